// A stand-in for the application library: it records the arguments the host
// hands its entry, NUL after each, in the file named by PELMAR_FAKE_APP_RECORD
// and, when PELMAR_FAKE_APP_QUIT is set, ends the application once its view
// is up, as a user closing the window would. When PELMAR_FAKE_APP_THROW is
// set, a button's handler throws once the view is up, with that text.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" Q_DECL_EXPORT QWidget* pelmarAppMain(int argc, const char* const* argv)
{
    if (const char* record = std::getenv("PELMAR_FAKE_APP_RECORD")) {
        if (FILE* file = std::fopen(record, "wb")) {
            for (int i = 0; i < argc; ++i)
                std::fwrite(argv[i], 1, std::char_traits<char>::length(argv[i]) + 1, file);
            std::fclose(file);
        }
    }
    if (std::getenv("PELMAR_FAKE_APP_QUIT"))
        QTimer::singleShot(100, QCoreApplication::instance(), &QCoreApplication::quit);
    auto* view = new QLabel(QStringLiteral("stand-in application"));
    view->setObjectName("fakeRootView");
    if (const char* failure = std::getenv("PELMAR_FAKE_APP_THROW")) {
        auto* button = new QPushButton(QStringLiteral("Save"), view);
        QObject::connect(button, &QPushButton::clicked, [text = std::string(failure)] { throw std::runtime_error(text); });
        QTimer::singleShot(0, button, &QPushButton::click);
    }
    return view;
}
