// The dashboard's backup sheet, its two sharing actions and the restore from
// a chosen backup file.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/backup_restore_widgets.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/settings/backup_restore_sheet.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/shell/long_work_pool.h"
#include "utils/free_heap_memory.h"
#include "utils/utf8_path.h"
#include "components/told_failure.h"

#include <QGuiApplication>
#include <QException>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

using namespace billing_dashboard_screen;
using billing_dashboard_screen::detail::backupWorkGate;

namespace {

constexpr std::string_view kBackupPermissionKey = "backupRestore";

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

const QString kRestoreFailedMessage = QStringLiteral("Failed to restore backup file.");
const QString kCreatingBackupText = QStringLiteral("Creating backup file...");
const QString kReadingBackupText = QStringLiteral("Reading backup file...");
const QString kRestoringBackupText = QStringLiteral("Restoring backup...");
constexpr int kRestoredMessageMs = 4000;
constexpr int kKeptDatabaseMessageMs = 12000;

// A preview read on a worker, or why it could not be read. Carried by hand so
// the format error keeps its type (and its message for the user).
struct PreviewOutcome
{
    std::optional<BillingBackupPreview> preview;
    std::optional<QString> formatError;
    bool failed = false;
};

PreviewOutcome readPreview(const QString& path)
{
    PreviewOutcome outcome;
    try {
        outcome.preview = BillingBackupService::previewFile(std::filesystem::path(path.toStdU16String())).get();
    } catch (const BillingBackupFormatError& error) {
        outcome.formatError = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Billing backup preview failed:" << error.what();
        outcome.failed = true;
    } catch (...) {
        outcome.failed = true;
    }
    return outcome;
}

// A disk-full message names a folder to clear: long enough to read it.
constexpr int kDiskFullMessageMs = 10000;

// A manual backup refused for want of space says so, and what to free: the
// backup holds about what the store's file holds, and the store needs its
// own room beside it to go on saving.
std::optional<QString> manualBackupDiskFull(std::exception_ptr failure)
{
    // The worker's own failure, as Qt carries it.
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& carried) {
        failure = carried.exception();
    } catch (...) {
    }
    std::uintmax_t storeSize = 0;
    try {
        std::error_code error;
        const std::filesystem::path store = utf8_path::pathFromUtf8(BillingStoreService::databasePath());
        const std::uintmax_t size = std::filesystem::file_size(store, error);
        if (!error)
            storeSize = size;
    } catch (...) {
    }
    return diskFullReason(failure, BillingBackupService::temporaryDirectory(),
                          BillingStoreDiskFullException::kRoomToFree + storeSize);
}

} // namespace

void billing_dashboard_screen::detail::setBackupWorkGateForTesting(std::function<void(std::string_view work)> gate)
{
    backupWorkGate() = std::move(gate);
}

void BillingDashboardScreen::showBackupRestoreSheet()
{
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
    QFuture<std::optional<BillingAutoBackupInfo>> latest =
        QtConcurrent::run(longWorkPool(), [] { return BillingBackupService::latestAutoBackupInfo(); });
    auto* sheet = new BackupRestoreSheet(this, BillingBackupService::summaryFor(store()), std::move(latest),
                                         std::move(actions));
    sheet->setBusy(backupWork_);
    backupSheet_ = sheet;
    // A backup still written once the sheet is closed shows over the screen.
    sheet->openSheet([self] {
        if (self)
            self->updateWorkOverlay();
    });
}

void BillingDashboardScreen::setBackupWork(const QString& work)
{
    if (work.isEmpty() != backupWork_.isEmpty()) {
        if (work.isEmpty())
            QGuiApplication::restoreOverrideCursor();
        else
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    backupWork_ = work;
    if (auto* sheet = qobject_cast<BackupRestoreSheet*>(backupSheet_.data()))
        sheet->setBusy(work);
    updateWorkOverlay();
    // A close asked for meanwhile waited for this work.
    if (work.isEmpty() && isClosingAfterSaves())
        QTimer::singleShot(0, this, [this] { closeIfSaved(); });
}

bool BillingDashboardScreen::showsBackupWorkOverScreen() const
{
    // The open sheet shows the work itself, under its actions.
    return !backupWork_.isEmpty() && !(backupSheet_ && backupSheet_->isVisible());
}

void BillingDashboardScreen::createManualBackup()
{
    QPointer<BillingDashboardScreen> self(this);
    if (!backupWork_.isEmpty())
        return;
    if (!requireStaffPermission(kBackupPermissionKey, QStringLiteral("create backup file")) || !self
        || !backupWork_.isEmpty())
        return;
    const QString failed = QStringLiteral("Failed to create backup file.");
    setBackupWork(kCreatingBackupText);
    // The snapshot is immutable and shared, so the worker reads it as it is now.
    QtConcurrent::run(longWorkPool(), [snapshot = store(), gate = backupWorkGate()] {
        if (gate)
            gate("backup");
        return BillingBackupService::createManualBackup(snapshot);
    })
        .then(this,
              [this, self](const std::filesystem::path& file) {
                  setBackupWork({});
                  // Billing mode closing waited for the file; it goes
                  // without a share window left over it.
                  if (isClosingAfterSaves())
                      return;
                  shareFiles(this, {pathText(file)}, QStringLiteral("PELMAR full billing backup"));
                  // The share window runs its own event loop: the dashboard
                  // may have been closed by the time it returns.
                  if (!self)
                      return;
                  showSnackBar(this, QStringLiteral("Backup file created."));
              })
        .onFailed(this, [this, failed](const std::exception& error) {
            qWarning().noquote() << "Manual billing backup failed:" << error.what();
            setBackupWork({});
            // Run inside Qt's catch of the failure: the current exception is
            // that failure, with its own type.
            if (const std::optional<QString> full = manualBackupDiskFull(std::current_exception()))
                showSnackBar(this, QStringLiteral("Backup file not created. ") + *full, kDiskFullMessageMs);
            else
                showSnackBar(this, failed);
        })
        .onFailed(this, [this, failed] {
            setBackupWork({});
            showSnackBar(this, failed);
        });
}

void BillingDashboardScreen::shareLatestAutoBackup()
{
    QPointer<BillingDashboardScreen> self(this);
    if (!requireStaffPermission(kBackupPermissionKey, QStringLiteral("share latest auto backup")) || !self)
        return;
    const QString failed = QStringLiteral("Failed to share auto backup.");
    QtConcurrent::run(longWorkPool(), [] { return BillingBackupService::latestAutoBackupFile(); })
        .then(this,
              [this](const std::optional<std::filesystem::path>& file) {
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

void BillingDashboardScreen::restoreBackupFromFile()
{
    QPointer<BillingDashboardScreen> self(this);
    if (!backupWork_.isEmpty())
        return;
    if (!requireStaffPermission("backupRestore", QStringLiteral("restore billing backup")) || !self
        || !backupWork_.isEmpty())
        return;
    restoreChosenBackup();
}

void BillingDashboardScreen::restoreLatestBackup()
{
    QPointer<BillingDashboardScreen> self(this);
    if (!isShowingMissingStore() || !latestAutoBackupPath_ || !backupWork_.isEmpty())
        return;
    if (!requireStaffPermission("backupRestore", QStringLiteral("restore billing backup")) || !self
        || !backupWork_.isEmpty() || !latestAutoBackupPath_)
        return;
    restoreBackupFile(*latestAutoBackupPath_);
}

void BillingDashboardScreen::restoreChosenBackup()
{
    QPointer<BillingDashboardScreen> self(this);
    const QString path = chooseBackupFile(this);
    if (!self || !backupWork_.isEmpty())
        return;
    if (path.isEmpty()) {
        // The sheet that had the keys is gone.
        focusPage();
        return;
    }
    restoreBackupFile(path);
}

void BillingDashboardScreen::restoreBackupFile(const QString& path)
{
    setBackupWork(kReadingBackupText);
    // A large file is parsed off the UI thread; so is a small one, at no cost.
    QtConcurrent::run(longWorkPool(), [path, gate = backupWorkGate()] {
        if (gate)
            gate("read");
        return readPreview(path);
    }).then(this, toldOnFailure(this, "Backup restore", [this](QFuture<PreviewOutcome> read) {
        setBackupWork({});
        const PreviewOutcome outcome = read.result();
        // Closing waited for the reading; nothing has been written, and no
        // question is asked of a shop that is leaving.
        if (isClosingAfterSaves())
            return;
        if (outcome.formatError) {
            showSnackBar(this, *outcome.formatError);
            return;
        }
        if (outcome.failed || !outcome.preview) {
            showSnackBar(this, kRestoreFailedMessage);
            return;
        }
        QPointer<BillingDashboardScreen> guard(this);
        const BillingBackupPreview preview = *outcome.preview;
        const bool confirmed = showBackupRestorePreview(this, BillingBackupService::summaryFor(store()), preview);
        if (!guard || !confirmed)
            return;
        const QString fileName = QString::fromStdString(preview.fileName);
        // Without a loaded store the safety backup holds nothing of the
        // database; its rows, readable or not, survive only in the file
        // itself. So the file is kept aside whole and the backup goes into a
        // new one: a file SQLite cannot open could not take it anyway.
        const bool keepDatabaseFile = !isStoreReady();
        // A store missing from its place leaves nothing in memory to keep: a
        // copy of that empty store would pass for the latest backup.
        const bool keepSafetyCopy = !isShowingMissingStore();
        auto keptDatabase = std::make_shared<std::optional<std::string>>();
        // The safety backup and the new database are written on the store's
        // worker; the window answers meanwhile.
        setBackupWork(kRestoringBackupText);
        storeQueue_->read(
            [preview, keepDatabaseFile, keepSafetyCopy, keptDatabase,
             gate = backupWorkGate()](const BillingStoreSnapshot& current) {
                if (gate)
                    gate("restore");
                return detail::restoreStoreForDashboard(current, preview,
                                                        keepDatabaseFile ? keptDatabase.get() : nullptr,
                                                        keepSafetyCopy);
            },
            [this, fileName, keptDatabase](const DashboardLoadedStore& restored) {
                setBackupWork({});
                activeBillingDate_ = restored.activeBillingDate;
                drafts_ = restored.drafts;
                // A backup may hold open bills beyond the present slot count;
                // the slots grow to show them, as after a load.
                ensureSlotSettingsCoverDrafts();
                if (selectedSlot_ < 1 || selectedSlot_ > slotCount())
                    selectedSlot_ = 1;
                rebuild();
                const std::optional<BillingFinishedRestore> replaced =
                    *keptDatabase ? std::optional(BillingFinishedRestore{.keptDatabasePath = *keptDatabase})
                                  : std::nullopt;
                QStringList notes =
                    detail::keptFilesText(replaced, restored.keptRestoreNote, restored.keptRestoreLeftovers);
                if (!restored.activeDateStored)
                    notes << QString::fromStdString(billingDateNotStoredMessage(activeBillingDate_));
                showRestoredMessage(QStringLiteral("Restored ") + fileName + QStringLiteral("."), notes);
                // Once the pages the old store was shown in have gone.
                QTimer::singleShot(0, this, [] { returnFreeHeapMemory(); });
                // A store that was missing from its place is in place now:
                // nothing else stands between the shop and its data.
                if (isShowingMissingStore())
                    loadBillingStore();
            },
            [this](std::exception_ptr error) {
                setBackupWork({});
                try {
                    std::rethrow_exception(error);
                } catch (const BillingRestoreRefused& refused) {
                    showSnackBar(this, QString::fromUtf8(refused.what()));
                    return;
                } catch (const BillingStoreHeldException& held) {
                    // Nothing was moved: the store is in use, not lost.
                    showSnackBar(this, QString::fromStdString(held.message()));
                    return;
                } catch (const BillingRestoreBlocked& blocked) {
                    // The file in the way is named whole, so the message
                    // stays long enough to read its path.
                    showRestoredMessage({}, {QString::fromUtf8(blocked.what())});
                    return;
                } catch (const std::exception& exception) {
                    qWarning().noquote() << "Billing backup restore failed:" << exception.what();
                } catch (...) {
                }
                showSnackBar(this, kRestoreFailedMessage);
            });
    }));
}

void BillingDashboardScreen::showRestoredMessage(const QString& lead, const QStringList& kept)
{
    if (kept.isEmpty()) {
        showSnackBar(this, lead, kRestoredMessageMs);
        return;
    }
    QStringList sentences = kept;
    if (!lead.isEmpty())
        sentences.prepend(lead);
    showSnackBar(this, sentences.join(QLatin1Char(' ')), kKeptDatabaseMessageMs);
}
