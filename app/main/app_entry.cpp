#include "main/app_entry.h"

#include "components/dialog_screen_fit.h"
#include "components/key_rules.h"
#include "components/scroll_wheel_guard.h"
#include "main/app_start_up_qt.h"
#include "main/root_view.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

#include <exception>

namespace {

// The host ends when no root view comes back, so the user has to be told why
// here. Without a screen (offscreen runs) nobody could answer a dialog, and
// the host's standard error carries the outcome.
void reportStartUpFailure(const QString& message)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        qCritical("%s", qPrintable(message));
        return;
    }
    QMessageBox::critical(nullptr, QStringLiteral("Pelmar Billing"), message);
}

} // namespace

QWidget* pelmarAppMain(int argc, const char* const* argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Nothing thrown may cross into the host, another program's code: a
    // failure here is a start-up that failed, and the user is told why.
    try {
        const app_main::StartUpResult startUp = app_main::runStartUp();
        if (!startUp.ok) {
            reportStartUpFailure(startUp.message);
            return nullptr;
        }
        app_main::setPlatformStartupFuture(app_main::initializePlatformServices());
        installScrollWheelGuard();
        installKeyRules();
        installDialogScreenFit();
        return new PelmarApp;
    } catch (const std::exception& error) {
        reportStartUpFailure(QStringLiteral("Pelmar Billing could not start.\n\n%1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        reportStartUpFailure(QStringLiteral("Pelmar Billing could not start."));
    }
    return nullptr;
}
