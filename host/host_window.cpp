#include "host_window.h"

#include "host_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

HostWindow::HostWindow(QWidget* root)
{
    setObjectName("hostWindow");
    setWindowTitle(QString::fromLatin1(pelmar_host::kWindowTitle));
    setCentralWidget(root);
}

void HostWindow::showFirstTime()
{
    // The monitor nearest to the logical origin decides the scale.
    const QPoint origin(10, 10);
    QScreen* screen = QGuiApplication::screenAt(origin);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    const pelmar_host::WindowRect physical = pelmar_host::initialWindowRect(scale);
    // Qt places windows in logical units and scales them itself; dividing
    // the cut physical values back keeps both systems on the same pixels.
    setGeometry(QRect(qRound(physical.x / scale), qRound(physical.y / scale), qRound(physical.width / scale),
                      qRound(physical.height / scale)));

    // Everything is styled and laid out before the window appears, so its
    // first frame is the application's and never an empty one.
    ensurePolished();
    if (QWidget* root = centralWidget())
        root->ensurePolished();
#ifdef _WIN32
    pelmar_host::applyTitleBarTheme(reinterpret_cast<void*>(winId()));
#endif
    show();
}

void HostWindow::comeForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    qInfo().noquote() << "pelmar: window brought forward for another start";
}

void HostWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (firstFrameSeen_)
        return;
    firstFrameSeen_ = true;
    // Reported once the frame that is being painted has gone to the screen.
    QTimer::singleShot(0, this, [this] { emit firstFrameDrawn(); });
}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
#ifdef _WIN32
    if (pelmar_host::isThemeChangeNativeMessage(message))
        pelmar_host::applyTitleBarTheme(reinterpret_cast<void*>(winId()));
#endif
    return QMainWindow::nativeEvent(eventType, message, result);
}
