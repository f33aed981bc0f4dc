#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/key_rules.h"
#include "components/modal_dialog.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "components/navigation/app_navigator.h"
#include "screens/billing_dashboard/controller/dashboard_recovery_view.h"
#include "screens/billing_dashboard/controller/dashboard_pages.h"
#include "screens/billing_dashboard/controller/dashboard_shell.h"
#include "screens/billing_dashboard/controller/print_progress_overlay.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/logic/stock_alerts.h"
#include "screens/billing_dashboard/shared/staff_permission_gate.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/shell/appearance_service.h"
#include "services/shell/store_service.h"
#include "models/billing_formatters.h"

#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>

using billing_dashboard::BillingDashboardIndex;
using namespace billing_dashboard_screen;

namespace {

// Set by the first resolution of the business date in this process run; it
// outlives a closed and reopened dashboard.
std::atomic<bool> activeDateResolvedThisRun{false};

// How often the dashboard looks whether the store file's check has ended.
constexpr int kFileCheckPollMs = 100;

QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The business date a load settles on, stored. A date the preference file
// refuses is still the day the rules chose (today, or the open bills' day),
// but the run is not marked as settled, so a later opening tries again, and
// the dashboard says it was not saved.
void resolveAndStoreActiveDate(DashboardLoadedStore& loaded)
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    const ActiveBillingDateResolution resolution =
        resolveActiveBillingDate(preferences->getString(kActiveBillingDatePreferenceKey),
                                 hasActiveBills(loaded.drafts), activeDateResolvedThisRun.load(),
                                 BillingDateTime::now());
    loaded.activeBillingDate = resolution.date;
    if (!resolution.store)
        return;
    loaded.activeDateStored =
        preferences->setString(kActiveBillingDatePreferenceKey, billing_formatters::dateKey(resolution.date));
    if (loaded.activeDateStored)
        activeDateResolvedThisRun = true;
}

// The last name of a path the store gives as UTF-8 text, as the shop's file
// manager shows it.
QString fileNameOf(const std::string& path)
{
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    return QString::fromStdU16String(file.filename().u16string());
}

// The working state of a snapshot just read or restored.
DashboardLoadedStore deriveLoadedStore(BillingStoreSnapshot snapshot)
{
    DashboardLoadedStore loaded;
    loaded.drafts = billing_dashboard_screen::detail::draftsFromStore(snapshot);
    resolveAndStoreActiveDate(loaded);
    loaded.index = BillingDashboardIndex::fromStore(snapshot);
    loaded.snapshot = std::move(snapshot);
    return loaded;
}

} // namespace

namespace billing_dashboard_screen::detail {

billing_home::BillDraftMap draftsFromStore(const BillingStoreSnapshot& snapshot)
{
    billing_home::BillDraftMap drafts;
    for (const BillingRecordPtr<BillingDraft>& stored : *snapshot.drafts) {
        if (!stored || stored->items.empty())
            continue;
        billing_home::BillDraft draft = billing_home::BillDraft::fromStoredDraft(*stored);
        const int slot = draft.slotNumber;
        drafts.insert_or_assign(slot, std::move(draft));
    }
    return drafts;
}

DashboardLoadedStore readStoreForDashboard()
{
    DashboardLoadedStore loaded = [] {
        try {
            return deriveLoadedStore(BillingStoreService::load());
        } catch (...) {
            // The recovery screen tells of what the open kept aside; a later
            // read must not tell of it again as if it had just happened.
            throw DashboardStoreReadFailure(std::current_exception(), BillingStoreService::takeFinishedRestore(),
                                            BillingStoreService::takeKeptRestoreNote(),
                                            BillingStoreService::takeKeptStoreFiles());
        }
    }();
    loaded.finishedRestore = BillingStoreService::takeFinishedRestore();
    loaded.keptRestoreNote = BillingStoreService::takeKeptRestoreNote();
    loaded.keptStoreFiles = BillingStoreService::takeKeptStoreFiles();
    // Started once the index is built, which it would otherwise take a core
    // from.
    loaded.fileCheck = BillingStoreService::fileCheck();
    return loaded;
}

DashboardLoadedStore restoreStoreForDashboard(const BillingStoreSnapshot& current, const BillingBackupPreview& preview,
                                              std::optional<std::string>* keptDatabase, bool keepSafetyCopy)
{
    // What the restore saved: the backup's data, its numbering continued.
    BillingStoreSnapshot saved;
    (void)BillingBackupService::restoreBackup(
        current, preview,
        [keptDatabase, &saved](const BillingStoreSnapshot& data) {
            if (keptDatabase)
                *keptDatabase = BillingStoreService::saveIntoNewDatabase(data, BillingDateTime::now());
            else
                BillingStoreService::save(data);
            saved = data;
        },
        keepSafetyCopy);
    DashboardLoadedStore restored = deriveLoadedStore(std::move(saved));
    // A restore note the restore could not use was kept before it went on,
    // and so was a folder in its way.
    restored.keptRestoreNote = BillingStoreService::takeKeptRestoreNote();
    restored.keptRestoreLeftovers = BillingStoreService::takeKeptRestoreLeftovers();
    return restored;
}

void setActiveDateResolvedThisRun(bool resolved)
{
    activeDateResolvedThisRun = resolved;
}

QStringList keptFilesText(const std::optional<BillingFinishedRestore>& finishedRestore,
                          const std::optional<std::string>& keptRestoreNote,
                          const std::vector<BillingKeptRestoreLeftover>& keptRestoreLeftovers,
                          const std::vector<BillingKeptStoreFile>& keptStoreFiles)
{
    QStringList kept;
    if (finishedRestore && finishedRestore->keptDatabasePath) {
        const QString path = QString::fromStdString(*finishedRestore->keptDatabasePath);
        kept << (finishedRestore->foundInPlace
                     ? QStringLiteral("The database file found in its place was kept at %1.").arg(path)
                     : QStringLiteral("The database that could not be read was kept at %1.").arg(path));
    }
    if (keptRestoreNote) {
        QString sentence = QStringLiteral("A backup restore note that could not be used was kept at %1.")
                               .arg(QString::fromStdString(*keptRestoreNote));
        // Set aside, the note moved no file; a restore that went on after it
        // did, and says where above.
        if (kept.isEmpty())
            sentence += QStringLiteral(" No database file was moved.");
        kept << sentence;
    }
    for (const BillingKeptRestoreLeftover& leftover : keptRestoreLeftovers)
        kept << (leftover.folder ? QStringLiteral("A folder found under the name %1 was kept at %2.")
                                 : QStringLiteral("A file found under the name %1 that could not be removed was kept "
                                                  "at %2."))
                    .arg(QString::fromStdString(leftover.foundUnder), QString::fromStdString(leftover.keptAt));
    for (const BillingKeptStoreFile& file : keptStoreFiles)
        kept << (file.kind == BillingKeptStoreFile::Kind::OpenFileWithoutName
                     ? QStringLiteral("The database file %1 was replaced or removed while it was open; everything it "
                                      "held, every change saved included, was kept at %2.")
                     : QStringLiteral("A journal found under the name %1 that was not the database's own was kept at "
                                      "%2, so that nothing of it was played into the store.")
                           .append(journalBillsText(file.bills)))
                    .arg(QString::fromStdString(file.foundUnder), QString::fromStdString(file.keptAt));
    return kept;
}

QString journalBillsText(const std::optional<std::int64_t>& bills)
{
    if (!bills)
        return {};
    if (*bills == 0)
        return QStringLiteral(" It holds no bills.");
    return *bills == 1 ? QStringLiteral(" It holds 1 bill.") : QStringLiteral(" It holds %1 bills.").arg(*bills);
}

QString missingStoreMessage(const BillingStoreMissingException& missing)
{
    QString message = dialog_kit::qText(BillingDashboardScreen::kMissingStoreMessage);
    if (const std::optional<BillingKeptCopy>& kept = missing.keptCopy())
        message += QStringLiteral(" A copy of it was kept on %1 as %2, with %3; Open kept copy goes on from it.")
                       .arg(QString::fromStdString(billing_formatters::formatDateTime(kept->keptAt)),
                            fileNameOf(kept->path),
                            kept->bills == 1 ? QStringLiteral("1 bill") : QStringLiteral("%1 bills").arg(kept->bills));
    if (!missing.latestBackup())
        return message + QStringLiteral(" Otherwise restore a backup of it with the restore tools.");
    const std::filesystem::path backup = std::filesystem::path(std::u8string(
        missing.latestBackup()->begin(), missing.latestBackup()->end()));
    message += QStringLiteral(" Otherwise restore the latest backup, %1")
                   .arg(QString::fromStdU16String(backup.filename().u16string()));
    if (missing.latestBackupTime())
        message += QStringLiteral(", written %1")
                       .arg(QString::fromStdString(billing_formatters::formatDateTime(*missing.latestBackupTime())));
    return message + QLatin1Char('.');
}

QString keptCopyMessage(const BillingKeptCopyFound& found)
{
    const auto bills = [](std::int64_t count) {
        return count == 1 ? QStringLiteral("1 bill") : QStringLiteral("%1 bills").arg(count);
    };
    QString message =
        QStringLiteral("A copy of the billing data kept on %1 holds %2 that the billing data in its place lacks. Open "
                       "the kept copy to go on billing from it.")
            .arg(QString::fromStdString(billing_formatters::formatDateTime(found.keptAt())),
                 bills(found.billsOnlyInCopy()));
    if (found.billsOnlyInStore() > 0)
        message += QStringLiteral(" The billing data in its place holds %1 that the copy lacks; it is kept aside as "
                                  "a file when the copy opens.")
                       .arg(bills(found.billsOnlyInStore()));
    return message;
}

} // namespace billing_dashboard_screen::detail

BillingDashboardScreen::BillingDashboardScreen(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)), storeQueue_(new DashboardStoreQueue(this))
{
    setObjectName("billingDashboardScreen");
    activeBillingDate_ = dateOnly(BillingDateTime::now());

    views_ = new QStackedWidget(this);
    views_->setObjectName("billingDashboardViews");
    shell_ = new DashboardShell(*this, views_);
    recovery_ = new DashboardRecoveryView(*this, views_);
    views_->addWidget(shell_);
    views_->addWidget(recovery_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(views_);
    // Over the dashboard and the recovery screen alike; the sheets and snack
    // bars opened later stand above it.
    workOverlay_ = new PrintProgressOverlay(this);
    workOverlay_->hide();

    connect(&AppearanceService::instance(), &AppearanceService::changed, this,
            &BillingDashboardScreen::handleAppearanceChanged);
    connect(storeQueue_, &DashboardStoreQueue::storeReplaced, this, &BillingDashboardScreen::rebuild);
    connect(storeQueue_, &DashboardStoreQueue::saveFailed, this,
            [this](const QString& message, bool) { handleSaveFailed(message); });
    connect(storeQueue_, &DashboardStoreQueue::savedButNotShown, this,
            [this](const QString& message) { showSnackBar(this, message); });
    // Closed from the event loop, not from inside the queue, which goes
    // with the dashboard.
    connect(storeQueue_, &DashboardStoreQueue::idle, this, [this] {
        if (afterSaves_)
            QTimer::singleShot(0, this, [this] { closeIfSaved(); });
    });
    updateRefusalMessage();

    StaffPermissionGate::Calls calls = StaffPermissionGate::securityServiceCalls();
    calls.addSecurityChangeLog = [this](const std::string& details) {
        const BillingDateTime time = activeDateTimeNow();
        saveBillingStore([details, time](const BillingStoreSnapshot& latest) {
            return snapshotWithSecurityChangeLog(latest, details, time);
        });
    };
    calls.settingsChanged = [this] { rebuild(); };
    gate_ = std::make_unique<StaffPermissionGate>(this, staffAccess_, std::move(calls));

    // The slot settings are read before the store so that the store load's
    // cover rule always sees them; reading the preference file is quick.
    loadSlotSettings();
    loadBillingStore();
    loadPrinterSettings();
    rebuild();
    QTimer::singleShot(0, this, [this] {
        GuideToggleIntro::start(this, [this]() -> QWidget* { return shell_->guideToggle(); });
    });
}

BillingDashboardScreen::~BillingDashboardScreen()
{
    // A backup's busy cursor is the application's; it goes with the screen.
    if (!backupWork_.isEmpty())
        QGuiApplication::restoreOverrideCursor();
    if (guardedWindow_ && guardedWindow_ != this)
        guardedWindow_->removeEventFilter(this);
    // Whatever ends billing mode, what the shop asked to save is saved; the
    // jobs still read the open bills, which live until this returns.
    destroying_ = true;
    storeQueue_->finishAllBeforeClosing();
}

const BillingStoreSnapshot& BillingDashboardScreen::store() const
{
    return storeQueue_->store();
}

const BillingDashboardIndex& BillingDashboardScreen::index() const
{
    return storeQueue_->index();
}

bool BillingDashboardScreen::isBusinessDateClosed(const BillingDateTime& dateTime) const
{
    return billing_dashboard_screen::isBusinessDateClosed(store(), dateTime);
}

bool BillingDashboardScreen::hasActiveDateLogs() const
{
    return index().hasLogsForDate(activeBillingDate_);
}

bool BillingDashboardScreen::hasActiveBills() const
{
    return billing_dashboard_screen::hasActiveBills(drafts_);
}

std::string BillingDashboardScreen::slotLabel(int slot) const
{
    return slotLabelFor(slot, slotLayout_.names, businessPreset_);
}

BillingDateTime BillingDashboardScreen::activeDateTimeNow() const
{
    return dateWithCurrentTime(activeBillingDate_);
}

int BillingDashboardScreen::alertCount() const
{
    return alertCount_.count(store().products, drafts_);
}

// --- Loads -------------------------------------------------------------------

void BillingDashboardScreen::loadSlotSettings()
{
    const std::shared_ptr<PreferenceStore> preferences = PreferenceStore::instance();
    deviceProfile_ = DeviceCapabilityService::loadProfile();
    businessPreset_ = normalizeBusinessPreset(preferences->getString(kBusinessPresetPreferenceKey));
    slotLayout_ = slotLayoutFromStored(preferences->getInt(kSlotCountPreferenceKey),
                                       preferences->getString(kSlotSectionsPreferenceKey),
                                       preferences->getString(kSlotNamesPreferenceKey), businessPreset_);
    verticalSlots_ = preferences->getBool(kVerticalSlotsPreferenceKey).value_or(false);
    staffAccess_ = StaffAccess::fromStored(preferences->getBool(kAdminEnabledPreferenceKey),
                                           preferences->getString(kAdminPinPreferenceKey),
                                           preferences->getString(kStaffPermissionsPreferenceKey));
    guideMode_ = readGuideMode();
    selectedSlot_ = selectedSlotWithinCount(selectedSlot_, slotLayout_.slotCount);
    ensureSlotSettingsCoverDrafts();
}

void BillingDashboardScreen::ensureSlotSettingsCoverDrafts()
{
    const std::optional<SlotCoverChange> change =
        coverHighestActiveSlot(slotLayout_, businessPreset_, selectedSlot_, highestActiveDraftSlot(drafts_));
    if (!change)
        return;
    slotLayout_ = change->layout;
    selectedSlot_ = change->selectedSlot;
    // A failed write leaves the wider layout in memory for this session and
    // the stored one whole; the next load widens it again from the open
    // bills, which are stored, so nothing shown here is lost.
    if (!storeSlotLayout(encodeSlotLayout(slotLayout_.names, slotLayout_.sections)))
        qWarning() << "The slots grown to show the open bills could not be stored";
}

bool BillingDashboardScreen::storeSlotLayout(const StoredSlotLayout& stored, std::optional<bool> verticalSlots)
{
    std::vector<std::pair<std::string_view, BillingJson>> values = {
        {kSlotCountPreferenceKey, stored.slotCount},
        {kSlotSectionsPreferenceKey, stored.sectionsText},
        {kSlotNamesPreferenceKey, stored.namesText},
    };
    if (verticalSlots)
        values.emplace_back(kVerticalSlotsPreferenceKey, *verticalSlots);
    return PreferenceStore::instance()->setValues(values);
}

void BillingDashboardScreen::loadPrinterSettings()
{
    printerStoreName_ = StoreService::getStoreName().value_or(std::string());
    // Reading the preference file is quick. A settings file that cannot be
    // read at all keeps the defaults the dashboard started with.
    try {
        printerSettings_ = BillingPrinterSettings::load(StoreService::getStoreName());
    } catch (const std::exception& error) {
        qDebug() << "Printer settings load failed:" << error.what();
    }
}

void BillingDashboardScreen::loadBillingStore()
{
    readBillingStore([] { return detail::readStoreForDashboard(); });
}

void BillingDashboardScreen::readBillingStore(std::function<DashboardLoadedStore()> read,
                                              std::function<QStringList()> toldOnceRead)
{
    // A check still watched belongs to the store read before this one.
    ++storeReadCount_;
    storeQueue_->read([read = std::move(read)](const BillingStoreSnapshot&) { return read(); },
                      [this, toldOnceRead = std::move(toldOnceRead)](const DashboardLoadedStore& loaded) {
                          applyLoadedStore(loaded);
                          // The daily backup waits for the file's check: a
                          // backup of a store whose pages hide rows would be
                          // the one the recovery screen offers.
                          watchFileCheck(loaded.fileCheck, loaded.snapshot);
                          QStringList told = toldOnceRead ? toldOnceRead() : QStringList();
                          told << detail::keptFilesText(loaded.finishedRestore, loaded.keptRestoreNote, {},
                                                        loaded.keptStoreFiles);
                          if (!loaded.finishedRestore && told.isEmpty())
                              return;
                          const QString lead =
                              loaded.finishedRestore
                                  ? QStringLiteral("A backup restore that was stopped part-way has been finished.")
                                  : QString();
                          showRestoredMessage(lead, told);
                      },
                      [this](std::exception_ptr error) { showLoadFailure(error); });
}

void BillingDashboardScreen::watchFileCheck(std::shared_future<void> check, const BillingStoreSnapshot& snapshot)
{
    const int read = storeReadCount_;
    const auto settle = [this, read, check, snapshot]() {
        if (read != storeReadCount_ || !isStoreReady())
            return;
        try {
            check.get();
        } catch (...) {
            showLoadFailure(std::current_exception());
            return;
        }
        DashboardStoreQueue::startDailyAutoBackup(snapshot);
    };
    if (!check.valid() || check.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        settle();
        return;
    }
    // Polled on the UI thread: no thread is left waiting on a check when the
    // dashboard goes.
    auto* poll = new QTimer(this);
    poll->setInterval(kFileCheckPollMs);
    connect(poll, &QTimer::timeout, this, [poll, check, settle] {
        if (check.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        poll->stop();
        poll->deleteLater();
        settle();
    });
    poll->start();
}

void BillingDashboardScreen::applyLoadedStore(const DashboardLoadedStore& loaded)
{
    storeLoadError_.reset();
    storeLoadDiskFull_ = false;
    storeLoadHeld_.reset();
    storeLoadMissing_ = false;
    storeLoadKeptCopy_.reset();
    storeLoadDatabasePath_.reset();
    storeLoadConcernedFile_.reset();
    storeLoadKept_.clear();
    latestAutoBackupPath_.reset();
    activeBillingDate_ = loaded.activeBillingDate;
    drafts_ = loaded.drafts;
    ensureSlotSettingsCoverDrafts();
    storeLoaded_ = true;
    storeQueue_->setAcceptsChanges(true);
    updateRefusalMessage();
    rebuild();
    if (!loaded.activeDateStored)
        showSnackBar(this, QString::fromStdString(billingDateNotStoredMessage(activeBillingDate_)));
}

void BillingDashboardScreen::showLoadFailure(std::exception_ptr error)
{
    QStringList kept;
    try {
        std::rethrow_exception(error);
    } catch (const DashboardStoreReadFailure& failure) {
        error = failure.cause();
        kept = detail::keptFilesText(failure.finishedRestore(), failure.keptRestoreNote(), {},
                                     failure.keptStoreFiles());
    } catch (...) {
    }
    qWarning().noquote() << "Billing store load failed:" << describe(error);
    QString message = QString::fromUtf8(kLoadFailedMessage.data(), qsizetype(kLoadFailedMessage.size()));
    std::optional<QString> databasePath;
    std::optional<QString> concernedFile;
    bool diskFull = false;
    std::optional<BillingStoreHeldException::Cause> held;
    bool missing = false;
    std::optional<QString> keptCopy;
    std::optional<QString> latestBackup;
    try {
        std::rethrow_exception(error);
    } catch (const BillingStoreDiskFullException& exception) {
        message = QString::fromStdString(exception.message());
        diskFull = true;
    } catch (const BillingStoreHeldException& exception) {
        message = QString::fromStdString(exception.message());
        databasePath = QString::fromStdString(exception.databasePath());
        held = exception.cause();
    } catch (const BillingStoreMissingException& exception) {
        message = detail::missingStoreMessage(exception);
        databasePath = QString::fromStdString(exception.databasePath());
        missing = true;
        if (exception.keptCopy())
            keptCopy = QString::fromStdString(exception.keptCopy()->path);
        if (exception.latestBackup())
            latestBackup = QString::fromStdString(*exception.latestBackup());
    } catch (const BillingKeptCopyFound& exception) {
        message = detail::keptCopyMessage(exception);
        databasePath = QString::fromStdString(exception.databasePath());
        keptCopy = QString::fromStdString(exception.keptCopy());
    } catch (const BillingStoreLoadException& exception) {
        message = QString::fromStdString(exception.message());
        databasePath = QString::fromStdString(exception.databasePath());
    } catch (const BillingJournalKeptAside& exception) {
        message = QString::fromUtf8(kJournalKeptMessage.data(), qsizetype(kJournalKeptMessage.size()));
        databasePath = QString::fromStdString(exception.databasePath());
        for (const BillingKeptJournal& journal : exception.kept())
            kept << QStringLiteral("The journal found under the name %1 without its database file was kept at %2.")
                        .append(detail::journalBillsText(journal.bills))
                        .arg(QString::fromStdString(journal.foundUnder), QString::fromStdString(journal.keptAt));
    } catch (const std::filesystem::filesystem_error& exception) {
        // The file whose move or read stopped the load.
        if (!exception.path1().empty())
            concernedFile = QString::fromStdU16String(exception.path1().u16string());
    } catch (...) {
    }
    // Whatever stopped the load, the screen names the store's file.
    if (!databasePath) {
        try {
            databasePath = QString::fromStdString(BillingStoreService::databasePath());
        } catch (...) {
        }
    }
    if (concernedFile && databasePath && QDir::cleanPath(*concernedFile) == QDir::cleanPath(*databasePath))
        concernedFile.reset();

    // A store its disk has no room for needs room, not a backup, and one in
    // use by another program needs that program closed; a missing store
    // names the backup the store found.
    std::optional<QString> backupPath = latestBackup;
    try {
        if (!diskFull && !held && !missing && !keptCopy)
            if (const std::optional<BillingAutoBackupInfo> info = BillingBackupService::latestAutoBackupInfo())
                backupPath = QString::fromStdU16String(info->path.u16string());
    } catch (...) {
        // The recovery screen shows without a backup line.
    }

    storeLoadError_ = message;
    storeLoadDiskFull_ = diskFull;
    storeLoadHeld_ = held;
    storeLoadMissing_ = missing;
    storeLoadKeptCopy_ = keptCopy;
    storeLoadDatabasePath_ = databasePath;
    storeLoadConcernedFile_ = concernedFile;
    storeLoadKept_ = kept;
    latestAutoBackupPath_ = backupPath;
    storeQueue_->setAcceptsChanges(false);
    updateRefusalMessage();
    rebuild();
}

QStringList BillingDashboardScreen::unsavedOpenBills() const
{
    // Both sides go through the stored form, less its time stamp.
    const auto content = [](const billing_home::BillDraft& draft) {
        BillingJson json = draft.toStoredDraft().toJson();
        json.erase("updatedAt");
        return json;
    };
    std::map<int, BillingJson> stored;
    for (const BillingRecordPtr<BillingDraft>& draft : *store().drafts)
        if (draft)
            stored.insert_or_assign(int(draft->slotNumber), content(billing_home::BillDraft::fromStoredDraft(*draft)));
    QStringList unsaved;
    for (const auto& [slot, draft] : drafts_) {
        if (draft.isEmpty())
            continue;
        const auto found = stored.find(slot);
        if (found != stored.end() && found->second == content(draft))
            continue;
        unsaved << QStringLiteral("The open bill of %1 (%2 qty, %3) is not saved.")
                       .arg(QString::fromStdString(slotLabel(slot)))
                       .arg(draft.itemCount())
                       .arg(QString::fromStdString(billing_formatters::formatRupees(draft.total())));
    }
    return unsaved;
}

bool BillingDashboardScreen::refuseWhileStoreOpens()
{
    if (storeLoaded_)
        return false;
    // A first load that failed shows the recovery screen, which has no bill
    // to act on; the words are those of its refused saves.
    showSnackBar(this, storeRefusalMessage());
    return true;
}

QString BillingDashboardScreen::storeRefusalMessage() const
{
    if (!storeLoadError_)
        return dialog_kit::qText(kStillLoadingMessage);
    if (storeLoadHeld_)
        return dialog_kit::qText(kHeldStoreRefusalMessage);
    if (storeLoadMissing_)
        return dialog_kit::qText(kMissingStoreRefusalMessage);
    if (storeLoadKeptCopy_)
        return dialog_kit::qText(kKeptCopyRefusalMessage);
    return dialog_kit::qText(storeLoadDiskFull_ ? kDiskFullRefusalMessage : kNeedsRecoveryMessage);
}

void BillingDashboardScreen::updateRefusalMessage()
{
    storeQueue_->setRefusalMessage(storeRefusalMessage());
}

void BillingDashboardScreen::startEmptyStore()
{
    if (!isShowingMissingStore() || !storeQueue_->isIdle())
        return;
    QPointer<BillingDashboardScreen> self(this);
    const bool confirmed = confirmYesNo(
        this, QStringLiteral("Start an empty store?"),
        QStringLiteral("Billing starts again with no products, bills or parties, and bill numbers start again from "
                       "1, repeating numbers this shop has already given. The backups stay where they are; one can "
                       "still be restored later."),
        QStringLiteral("Start empty store"), QStringLiteral("Cancel"), nullptr, ConfirmStart::No);
    if (!self || !confirmed || !isShowingMissingStore())
        return;
    readBillingStore([] {
        BillingStoreService::startEmptyStore();
        return detail::readStoreForDashboard();
    });
}

void BillingDashboardScreen::openKeptCopy()
{
    if (!storeLoadKeptCopy_ || !(isShowingKeptCopy() || isShowingMissingStore()) || !storeQueue_->isIdle())
        return;
    const std::string copy = storeLoadKeptCopy_->toStdString();
    auto aside = std::make_shared<std::optional<std::string>>();
    readBillingStore(
        [copy, aside] {
            *aside = BillingStoreService::openKeptCopy(copy, BillingDateTime::now());
            return detail::readStoreForDashboard();
        },
        [copy, aside] {
            QStringList told{QStringLiteral("Opened the kept copy %1.").arg(fileNameOf(copy))};
            if (*aside)
                told << QStringLiteral("The billing data that was in its place was kept at %1.")
                            .arg(QString::fromStdString(**aside));
            return told;
        });
}

void BillingDashboardScreen::goOnWithoutKeptCopy()
{
    if (!isShowingKeptCopy() || !storeQueue_->isIdle())
        return;
    const std::string copy = storeLoadKeptCopy_->toStdString();
    readBillingStore(
        [copy] {
            BillingStoreService::keepStoreWithoutKeptCopy(copy);
            return detail::readStoreForDashboard();
        },
        [] { return QStringList{QStringLiteral("Billing goes on without the kept copy, which stays where it is.")}; });
}

// --- Saves -------------------------------------------------------------------

QFuture<void> BillingDashboardScreen::saveBillingStore(DashboardStoreQueue::StoreChange change)
{
    return storeQueue_->save(std::move(change));
}

BillingRecordList<BillingDraft> BillingDashboardScreen::storedDrafts() const
{
    std::vector<BillingRecordPtr<BillingDraft>> stored;
    for (const auto& [slot, draft] : drafts_)
        if (!draft.isEmpty())
            stored.push_back(std::make_shared<const BillingDraft>(draft.toStoredDraft()));
    return makeRecordList(std::move(stored));
}

QFuture<void> BillingDashboardScreen::persistDrafts(BillingRecordList<BillingKotCancelLog> kotCancelLogs)
{
    // The drafts are taken when the save's turn comes, so a burst of edits
    // ends with the last state stored whatever order the saves finish in.
    return storeQueue_->saveDrafts([this] { return storedDrafts(); }, std::move(kotCancelLogs));
}

// --- Page and slot -----------------------------------------------------------

void BillingDashboardScreen::selectBottomIndex(int index)
{
    if (index < 0 || index >= kPageCount || isShowingRecovery())
        return;
    // In guide mode the page still opens: the guide explains it on the way.
    if (guideMode_)
        showGuide(bottomNavGuide(index));
    const DashboardPageInfo& page = dashboardPage(index);
    if (!page.permissionKey.empty()) {
        QPointer<BillingDashboardScreen> self(this);
        const bool allowed = requireStaffPermission(page.permissionKey, QString::fromUtf8(page.actionText.data()));
        if (!self || !allowed)
            return;
    }
    bottomIndex_ = index;
    rebuild();
}

// --- Permissions and guide ---------------------------------------------------

bool BillingDashboardScreen::requireStaffPermission(std::string_view key, const QString& actionText,
                                                    bool rememberForSession)
{
    return gate_->requireStaffPermission(key, actionText.toStdString(), rememberForSession);
}

bool BillingDashboardScreen::requireAdminAccess(const QString& actionText)
{
    return gate_->requireAdminAccess(actionText.toStdString());
}

bool BillingDashboardScreen::requireClosedDayUnlock(const BillingDateTime& dateTime, const QString& actionText)
{
    return gate_->requireClosedDayUnlock(store(), dateTime, actionText.toStdString());
}

void BillingDashboardScreen::showGuide(const GuideInfo& info)
{
    billing_dashboard_screen::showGuide(this, info);
}

bool BillingDashboardScreen::showGuideIfEnabled(const GuideInfo& info)
{
    return billing_dashboard_screen::showGuideIfEnabled(guideMode_, this, info);
}

// --- Tools -------------------------------------------------------------------

void BillingDashboardScreen::setGuideMode(bool on)
{
    if (!writeGuideMode(on)) {
        showSnackBar(this, QString::fromLatin1(kGuideModeNotSavedMessage));
        return;
    }
    guideMode_ = on;
    rebuild();
    showSnackBar(this, guideModeChangedMessage(on));
}

void BillingDashboardScreen::openBackupRestoreSheet()
{
    QPointer<BillingDashboardScreen> self(this);
    if (!requireStaffPermission("backupRestore", QStringLiteral("open backup and restore")) || !self)
        return;
    showBackupRestoreSheet();
}

void BillingDashboardScreen::openAdminSettingsDialog()
{
    gate_->openAdminSettingsDialog();
}

// --- Frame -------------------------------------------------------------------

void BillingDashboardScreen::rebuild()
{
    // The saves that end as the dashboard goes have no page to show.
    if (destroying_)
        return;
    const bool recoveryShown = views_->currentWidget() == recovery_;
    views_->setCurrentWidget(isShowingRecovery() ? static_cast<QWidget*>(recovery_) : shell_);
    shell_->rebuild();
    // Laid out only while it shows: the dashboard is rebuilt after every
    // save of the open bills, and the switch to it rebuilds it first.
    if (isShowingRecovery())
        recovery_->rebuild();
    updateWorkOverlay();
    // The switch would hand the keys to the back button, and the next
    // scan's Enter would leave billing mode with the recovery screen.
    if (isShowingRecovery() && !recoveryShown)
        recovery_->focusStart();
    installBackGuard();
    emit stateChanged();
}

void BillingDashboardScreen::showSelectedSlot()
{
    if (destroying_)
        return;
    if (isShowingRecovery() || views_->currentWidget() != shell_ || !shell_->refreshBuiltPage()) {
        rebuild();
        return;
    }
    emit stateChanged();
}

void BillingDashboardScreen::handleAppearanceChanged()
{
    rebuild();
}

void BillingDashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    workOverlay_->setGeometry(rect());
    if (isDesktopLayout() != lastLayoutDesktop_) {
        lastLayoutDesktop_ = isDesktopLayout();
        rebuild();
    }
}

void BillingDashboardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    installBackGuard();
    guardWindowClose();
}

void BillingDashboardScreen::guardWindowClose()
{
    QWidget* window = this->window();
    if (window == guardedWindow_)
        return;
    if (guardedWindow_ && guardedWindow_ != this)
        guardedWindow_->removeEventFilter(this);
    guardedWindow_ = window;
    // Installed after the window's own exit question, so it is asked first:
    // the question comes once the saves have ended.
    window->installEventFilter(this);
}

bool BillingDashboardScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != guardedWindow_ || event->type() != QEvent::Close || isIdleForClosing())
        return QWidget::eventFilter(watched, event);
    event->ignore();
    if (!afterSaves_)
        closeAfterSaves([window = guardedWindow_] {
            if (window)
                window->close();
        });
    return true;
}

bool BillingDashboardScreen::isIdleForClosing() const
{
    // A restore reads its file before it is a store job, and asks its
    // question in between: closing then would drop it half-way.
    return storeQueue_->isIdle() && backupWork_.isEmpty();
}

void BillingDashboardScreen::closeAfterSaves(std::function<void()> close)
{
    if (isIdleForClosing()) {
        close();
        return;
    }
    afterSaves_ = std::move(close);
    rebuild();
}

void BillingDashboardScreen::closeIfSaved()
{
    // A save asked for meanwhile is waited for too.
    if (!afterSaves_ || !isIdleForClosing())
        return;
    std::function<void()> close = std::exchange(afterSaves_, nullptr);
    QPointer<BillingDashboardScreen> self(this);
    close();
    // A window whose exit was not confirmed stays, and so does the page.
    if (self)
        rebuild();
}

bool BillingDashboardScreen::holdsKeys() const
{
    return bool(afterSaves_) || showsBackupWorkOverScreen();
}

void BillingDashboardScreen::updateWorkOverlay()
{
    const bool held = holdsKeys();
    // While it closes or a backup's work runs, no key starts anything that
    // would outlast it or build on the data being replaced (a checkout's
    // dialogs, a page change, Escape out of billing mode).
    views_->setEnabled(!held);
    if (showsBackupWorkOverScreen()) {
        workOverlay_->setTitle(QStringLiteral("Backup and restore"));
        workOverlay_->setMessage(backupWork_);
    } else if (afterSaves_) {
        // Closing waits for the saves asked for under the same overlay.
        workOverlay_->setTitle(QStringLiteral("Saving"));
        workOverlay_->setMessage(dialog_kit::qText(kSavingBeforeClosingMessage));
    } else {
        workOverlay_->setTitle(QStringLiteral("Printing"));
        workOverlay_->setMessage(printProgressMessage_);
    }
    const bool shown = held || printInProgress_;
    if (shown)
        workOverlay_->setGeometry(rect());
    workOverlay_->setVisible(shown);
    // Disabled, the page lost its keys; left alone they would fall to the
    // first control of the window, the app bar's Back, one Enter from
    // leaving the counter.
    const bool released = keysHeld_ && !held;
    keysHeld_ = held;
    if (released)
        focusPage();
}

void BillingDashboardScreen::focusPage()
{
    if (isShowingRecovery())
        recovery_->focusStart();
    else
        shell_->focusPage();
}

void BillingDashboardScreen::handleSaveFailed(const QString& message)
{
    if (!afterSaves_) {
        showSnackBar(this, message);
        return;
    }
    afterSaves_ = nullptr;
    closing_ = false;
    rebuild();
    showSnackBar(this, message + QLatin1Char(' ') + dialog_kit::qText(kStaysOpenNote));
}

void BillingDashboardScreen::installBackGuard()
{
    AppNavigator* navigator = AppNavigator::of(this);
    if (!navigator || !navigator->holds(this))
        return;
    // The recovery screen has no back guard: nothing can be saved there, and
    // its card says what is not.
    const bool wanted = !isShowingRecovery();
    if (wanted == backGuardInstalled_)
        return;
    backGuardInstalled_ = wanted;
    if (wanted)
        navigator->setPopGuard(this, [self = QPointer<BillingDashboardScreen>(this)] {
            if (self)
                self->handleBackNavigation();
        });
    else
        navigator->setPopGuard(this, {});
}

void BillingDashboardScreen::keyPressEvent(QKeyEvent* event)
{
    // Dialogs are windows of their own and take their Escape themselves; a
    // field that clears itself on Escape accepts it before it gets here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Under the work overlay no key leaves billing mode.
        if (!holdsKeys())
            navigateBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BillingDashboardScreen::navigateBack()
{
    if (closing_)
        return;
    if (isShowingRecovery()) {
        closeBillingMode();
        return;
    }
    handleBackNavigation();
}

void BillingDashboardScreen::handleBackNavigation()
{
    if (closing_ || isShowingRecovery())
        return;
    QPointer<BillingDashboardScreen> self(this);
    const bool close = confirmCloseBillingMode();
    if (!self || !close)
        return;
    closeBillingMode();
}

bool BillingDashboardScreen::confirmCloseBillingMode()
{
    QDialog dialog(this);
    dialog.setObjectName("closeBillingModeDialog");
    dialog.setWindowTitle(QStringLiteral("Close billing mode?"));
    dialog.setModal(true);
    dialog.setMinimumWidth(380);
    auto* title = new QLabel(QStringLiteral("Close billing mode?"), &dialog);
    title->setObjectName("closeBillingModeTitle");
    auto* message =
        new QLabel(QStringLiteral("Any active bills and GTC drafts will stay saved. Close billing mode now?"), &dialog);
    message->setObjectName("closeBillingModeMessage");
    message->setWordWrap(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName("closeBillingModeCancelButton");
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    close->setObjectName("closeBillingModeCloseButton");
    // A cashier leaves the counter on purpose, with a click or a deliberate
    // Tab: an Enter that slipped answers no.
    close->setAutoDefault(false);
    cancel->setDefault(true);
    cancel->setFocus(Qt::OtherFocusReason);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(close);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(6);
    layout->addLayout(actions);

    const DashboardColors colors = dashboardColors();
    dialog.setStyleSheet(QStringLiteral("QDialog#closeBillingModeDialog { background-color: %1; }"
                                        "QLabel { color: %2; background: transparent; }"
                                        "QLabel#closeBillingModeTitle { font-size: 18px; font-weight: bold; }"
                                        "QLabel#closeBillingModeMessage { color: %3; }")
                             .arg(cssColor(colors.surface), cssColor(colors.text), cssColor(colors.mutedText)));
    cancel->setStyleSheet(textButtonStyle(colors.accentStrong));
    close->setStyleSheet(filledButtonStyle());
    // Dismissing the dialog in any other way answers no.
    return dialog.exec() == QDialog::Accepted;
}

void BillingDashboardScreen::closeBillingMode()
{
    closing_ = true;
    closeAfterSaves([this] {
        if (onClose_) {
            onClose_();
            return;
        }
        if (AppNavigator* navigator = AppNavigator::of(this))
            navigator->pop();
    });
}
