#include "host_application.h"

#include "host_platform.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

#include <exception>

HostApplication::HostApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HostApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportStoppedAction(QString::fromUtf8(error.what()));
    } catch (...) {
        reportStoppedAction(QString());
    }
    return false;
}

QString HostApplication::stoppedActionLine(const QString& what)
{
    return QStringLiteral("pelmar: an action was stopped by an unexpected failure: ")
           + (what.isEmpty() ? QStringLiteral("no reason given") : what);
}

void HostApplication::reportStoppedAction(const QString& what)
{
    qWarning().noquote() << stoppedActionLine(what);
    // Without a screen (offscreen runs) nobody could answer a message box;
    // the debug line is the whole report there.
    const QString platform = platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") || telling_.exchange(true))
        return;
    // Told once the failed action has unwound, on the program's own thread,
    // whichever thread the failure came from.
    QTimer::singleShot(0, this, [this, what] {
        QMessageBox::warning(activeWindow(), QString::fromLatin1(pelmar_host::kWindowTitle),
                             QStringLiteral("That action could not be finished and was stopped. Check that your "
                                            "last change shows as you expect before going on.")
                                 + (what.isEmpty() ? QString() : QStringLiteral("\n\n") + what));
        telling_ = false;
    });
}
