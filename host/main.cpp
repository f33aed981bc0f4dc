#include "app_loader.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelmar Billing"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pelmar Billing"));

    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();

    AppLoader loader(QApplication::applicationDirPath());
    QWidget* root = loader.createRootView(arguments);
    if (!root) {
        std::fprintf(stderr, "pelmar: %s\n", qPrintable(loader.error()));
        return 1;
    }
    window.setCentralWidget(root);

    // Three quarters of the screen, never below a usable counter size.
    QSize size(1280, 800);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        size = QSize(qMax(1024, available.width() * 3 / 4), qMax(700, available.height() * 3 / 4))
                   .boundedTo(available.isEmpty() ? size : available);
    }
    window.resize(size);
    window.show();
    return application.exec();
}
