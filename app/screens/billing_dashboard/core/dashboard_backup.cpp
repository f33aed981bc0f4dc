// The dashboard's backup sheet and its two sharing actions. The restore
// itself lives in dashboard_restore.cpp.

#include "screens/billing_dashboard/core/billing_dashboard_screen.h"

#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/settings/backup_restore_sheet.h"
#include "services/billing_store/billing_backup_service.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <optional>

using namespace billing_dashboard_screen;

namespace {

// Creating a backup and sharing the latest one ask for this same key, so a staff member allowed
// one of them is allowed both.
constexpr std::string_view kBackupPermissionKey = "backupRestore";

// Goes through UTF-16 so that file names with non-Latin letters survive; the narrow string of a
// path depends on the code page on Windows.
QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

} // namespace

void BillingDashboardScreen::showBackupRestoreSheet()
{
    // The actions hold a guarded pointer instead of the bare screen, so one that fires after the
    // screen is gone does nothing.
    QPointer<BillingDashboardScreen> self(this);
    BackupRestoreSheet::Actions actions;
    actions.createBackup = [self] {
        if (self)
            self->createManualBackup();
    };
    actions.shareAutoBackup = [self] {
        if (self)
            self->shareLatestAutoBackup();
    };
    actions.restore = [self] {
        if (self)
            self->restoreBackupFromFile();
    };
    // The summary is computed here from the snapshot in memory, while the auto-backup lookup runs
    // on a worker and reaches the sheet as a future, so opening does not wait for it.
    auto* sheet = new BackupRestoreSheet(this, BillingBackupService::summaryFor(store()),
                                         QtConcurrent::run([] { return BillingBackupService::latestAutoBackupInfo(); }),
                                         std::move(actions));
    sheet->openSheet();
}

void BillingDashboardScreen::createManualBackup()
{
    QPointer<BillingDashboardScreen> self(this);
    // Asking for the PIN can keep events running, and the screen may be destroyed meanwhile. That
    // is why self is tested after the call and before any member is used.
    if (!requireStaffPermission(kBackupPermissionKey, QStringLiteral("create backup file")) || !self)
        return;
    const QString failed = QStringLiteral("Failed to create backup file.");
    // The snapshot is immutable and shared, so the worker reads it as it is now.
    QtConcurrent::run([snapshot = store()] { return BillingBackupService::createManualBackup(snapshot); })
        .then(this,
              [this, self](const std::filesystem::path& file) {
                  // The screen is the context of this continuation, so it runs on the screen's
                  // thread, where widgets may be touched, and is dropped if the screen is
                  // destroyed first.
                  shareFiles(this, {pathText(file)}, QStringLiteral("PELMAR full billing backup"));
                  // The share window runs its own event loop: the dashboard
                  // may have been closed by the time it returns.
                  if (!self)
                      return;
                  showSnackBar(this, QStringLiteral("Backup file created."));
              })
        .onFailed(this, [this, failed](const std::exception& error) {
            // Takes standard exceptions from the worker or from the step above, and logs their
            // text. Anything else thrown falls through to the last handler, which can only show
            // the message.
            qWarning().noquote() << "Manual billing backup failed:" << error.what();
            showSnackBar(this, failed);
        })
        .onFailed(this, [this, failed] { showSnackBar(this, failed); });
}

void BillingDashboardScreen::shareLatestAutoBackup()
{
    QPointer<BillingDashboardScreen> self(this);
    if (!requireStaffPermission(kBackupPermissionKey, QStringLiteral("share latest auto backup")) || !self)
        return;
    const QString failed = QStringLiteral("Failed to share auto backup.");
    QtConcurrent::run([] { return BillingBackupService::latestAutoBackupFile(); })
        .then(this,
              [this](const std::optional<std::filesystem::path>& file) {
                  // An empty result means that no auto backup exists, which is an ordinary answer
                  // with its own message; only exceptions reach the failure handlers below.
                  if (!file) {
                      showSnackBar(this, QStringLiteral("No auto backup found yet."));
                      return;
                  }
                  shareFiles(this, {pathText(*file)}, QStringLiteral("PELMAR latest auto backup"));
              })
        .onFailed(this, [this, failed](const std::exception& error) {
            qWarning().noquote() << "Sharing the auto backup failed:" << error.what();
            showSnackBar(this, failed);
        })
        .onFailed(this, [this, failed] { showSnackBar(this, failed); });
}
