#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QFuture>
#include <QString>
#include <QWidget>

#include "screens/billing_dashboard/core/dashboard_store_queue.h"
#include "screens/billing_dashboard/core/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/core/logic/slot_sections.h"
#include "screens/billing_dashboard/core/logic/staff_permissions.h"
#include "screens/billing_dashboard/home/logic/bill_draft.h"
#include "services/billing_store/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "services/shell/device_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct BillingBackupPreview;
namespace billing_dashboard_screen {
class StaffPermissionGate;
struct GuideInfo;
} // namespace billing_dashboard_screen
class DashboardShell;
class DashboardRecoveryView;
class QStackedWidget;

// The root page of billing mode and its controller. It holds the whole
// billing store in memory for as long as billing mode is open, with the open
// bills of every slot, the slot, preset, admin and guide settings, the
// business date and the open page; pages are built from these values and
// reach the store only through the operations below.
//
// Until the store has loaded, and while it needs recovery, nothing may change
// billing data: saves and drafts saves are refused with a message, so a save
// built from the empty snapshot can never delete the stored rows.
class BillingDashboardScreen : public QWidget
{
    Q_OBJECT
public:
    // The desktop layout applies from this window width on.
    static constexpr int kDesktopMinWidth = 980;
    static constexpr int kPageCount = 8;

    static constexpr std::string_view kLoadFailedMessage =
        "Billing data could not be loaded safely. Do not continue billing until the data is checked.";
    static constexpr std::string_view kStillLoadingMessage = "Billing data is still loading. Try again in a moment.";
    static constexpr std::string_view kNeedsRecoveryMessage = "Billing data needs recovery. Nothing was saved.";
    static constexpr std::string_view kBusinessPresetNotStoredMessage =
        "The business preset could not be stored. Please try again.";

    // `onClose` leaves billing mode once the user confirmed it; without one
    // the screen pops itself off its navigator.
    explicit BillingDashboardScreen(std::function<void()> onClose = {}, QWidget* parent = nullptr);
    ~BillingDashboardScreen() override;

    // --- State -----------------------------------------------------------

    const BillingStoreSnapshot& store() const;
    const billing_dashboard::BillingDashboardIndex& index() const;
    // The open bill of each slot. Change it in place, then persistDrafts().
    billing_home::BillDraftMap& drafts() { return drafts_; }
    const billing_home::BillDraftMap& drafts() const { return drafts_; }
    const BillingDateTime& activeBillingDate() const { return activeBillingDate_; }
    int bottomIndex() const { return bottomIndex_; }
    int selectedSlot() const { return selectedSlot_; }
    int slotCount() const { return slotLayout_.slotCount; }
    const billing_dashboard_screen::SlotNames& slotNames() const { return slotLayout_.names; }
    const billing_dashboard_screen::SlotSections& slotSections() const { return slotLayout_.sections; }
    const std::optional<DeviceCapabilityProfile>& deviceProfile() const { return deviceProfile_; }
    const std::string& businessPreset() const { return businessPreset_; }
    bool verticalSlots() const { return verticalSlots_; }
    bool guideMode() const { return guideMode_; }
    const billing_dashboard_screen::StaffAccess& staffAccess() const { return staffAccess_; }
    billing_dashboard_screen::StaffAccess& staffAccess() { return staffAccess_; }
    bool printInProgress() const { return printInProgress_; }
    const QString& printProgressMessage() const { return printProgressMessage_; }
    // The store name receipts would carry, read when billing mode opened.
    const std::string& printerStoreName() const { return printerStoreName_; }

    // The first load has succeeded and no failure is shown.
    bool isStoreReady() const { return storeLoaded_ && !storeLoadError_; }
    bool isShowingRecovery() const { return storeLoadError_.has_value(); }
    const std::optional<QString>& storeLoadError() const { return storeLoadError_; }
    const std::optional<QString>& storeLoadDatabasePath() const { return storeLoadDatabasePath_; }
    const std::optional<QString>& latestAutoBackupPath() const { return latestAutoBackupPath_; }

    bool isDesktopLayout() const { return width() >= kDesktopMinWidth; }
    // Nothing waiting to be saved or read.
    bool isStoreIdle() const { return storeQueue_->isIdle(); }

    bool isBusinessDateClosed(const BillingDateTime& dateTime) const;
    // Whether the business date has audit log entries (the Logs dot).
    bool hasActiveDateLogs() const;
    // Whether any slot (the transfer slot too) holds a line.
    bool hasActiveBills() const;
    std::string slotLabel(int slot) const;
    // The business date with the present clock time: the stamp of every
    // record made now.
    BillingDateTime activeDateTimeNow() const;
    // Low-stock warnings now, counting open bills and the open transfer.
    int alertCount() const;

    // --- Store -----------------------------------------------------------

    // Reads the store; a failure shows the recovery screen. "Retry load".
    void loadBillingStore();

    // The common save hook: `change` is applied to the latest saved snapshot
    // once every earlier save has ended, the result is saved whole, then the
    // snapshot and index are replaced together and the daily auto-backup
    // starts without being waited for. The future holds the failure; the
    // user has already been told in a snack bar.
    QFuture<void> saveBillingStore(DashboardStoreQueue::StoreChange change);

    // Stores every open bill that holds lines (stored drafts of emptied slots
    // disappear) and the new KOT cancel logs.
    QFuture<void> persistDrafts(BillingRecordList<BillingKotCancelLog> kotCancelLogs = {});

    // Restores a backup file chosen by the user, after a preview and a
    // confirmation, keeping a safety backup of the present data first.
    void restoreBackupFromFile();

    // --- Catalogue (billing_dashboard_screen_products.cpp) ------------------

    // The product hooks. Each writes one product log entry and saves the
    // whole store; they check no permission or closed day (their callers
    // asked already) and show nothing beyond the common save failure.
    // Adds or replaces a product and puts it at the head of the catalogue.
    QFuture<void> upsertProduct(const BillingProduct& product);
    // Takes a product out; an unknown id saves the store unchanged.
    QFuture<void> deleteProduct(const std::string& productId);
    // Replaces the whole catalogue with an imported one, in its order.
    QFuture<void> replaceBillingProducts(std::vector<BillingRecordPtr<BillingProduct>> products);
    // The first product of the current snapshot with exactly this id.
    BillingRecordPtr<BillingProduct> productById(std::string_view id) const;

    // --- Shell -----------------------------------------------------------

    // The only way to change the page; pages 2, 3, 4, 5 and 7 ask their view
    // permission first.
    void selectBottomIndex(int index);

    // The slot operations: selecting the transfer slot asks "useGtc";
    // rename, merge and shift ask nothing.
    void selectSlot(int slot);
    void renameSlot(int slot);
    void mergeSelectedSlot();
    void shiftSelectedSlot();

    // Changes the business preset: asks only the product-setup permission
    // (no closed-day lock), saves the store with the change's product log
    // entry at the top, then stores the preference and installs the preset.
    // The save skips the index rebuild and the auto-backup. When the save
    // or the preference write fails the old preset stays and the user is
    // told. The current preset asks and changes nothing.
    void saveBusinessPreset(const std::string& key);

    // May the action go ahead: with admin control on, a key that is not
    // allowed asks for the admin PIN.
    bool requireStaffPermission(std::string_view key, const QString& actionText, bool rememberForSession = false);
    bool requireAdminAccess(const QString& actionText);
    // The guard of every dated save: a closed business day needs an unlock.
    bool requireClosedDayUnlock(const BillingDateTime& dateTime, const QString& actionText);
    billing_dashboard_screen::StaffPermissionGate& permissionGate() { return *gate_; }

    // Opens a guide sheet without waiting for it.
    void showGuide(const billing_dashboard_screen::GuideInfo& info);
    // In guide mode shows the sheet and answers true; the caller then does
    // nothing else.
    bool showGuideIfEnabled(const billing_dashboard_screen::GuideInfo& info);

    void setGuideMode(bool on);
    void openAlertsSheet();
    void openPrinterSettingsSheet();
    void openBackupRestoreSheet();
    void openAdminSettingsDialog();
    void openBillingDatePicker();
    void openSlotSettings();
    // Stores and applies a new business date.
    void saveActiveBillingDate(const BillingDateTime& date);

    // The print-progress overlay over the dashboard.
    void setPrintProgress(bool inProgress, const QString& message = QString());

    // The back guard: asks "Close billing mode?" and leaves on Close.
    void handleBackNavigation();
    bool confirmCloseBillingMode();

signals:
    // Any state the pages are built from has changed.
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadSlotSettings();
    void loadPrinterSettings();
    void ensureSlotSettingsCoverDrafts();
    void applyLoadedStore(const DashboardLoadedStore& loaded);
    void showLoadFailure(std::exception_ptr error);
    void updateRefusalMessage();
    void handleAppearanceChanged();
    void rebuild();
    void installBackGuard();
    void closeBillingMode();
    BillingRecordList<BillingDraft> storedDrafts() const;

    std::function<void()> onClose_;
    DashboardStoreQueue* storeQueue_;

    billing_home::BillDraftMap drafts_;
    std::string printerStoreName_;
    BillingDateTime activeBillingDate_;
    int bottomIndex_ = 0;
    int selectedSlot_ = 1;
    billing_dashboard_screen::SlotLayout slotLayout_;
    std::optional<DeviceCapabilityProfile> deviceProfile_;
    std::string businessPreset_ = "general";
    bool verticalSlots_ = false;
    billing_dashboard_screen::StaffAccess staffAccess_;
    std::unique_ptr<billing_dashboard_screen::StaffPermissionGate> gate_;
    bool guideMode_ = false;
    bool printInProgress_ = false;
    QString printProgressMessage_ = QStringLiteral("Sending print to printer...");
    bool storeLoaded_ = false;
    std::optional<QString> storeLoadError_;
    std::optional<QString> storeLoadDatabasePath_;
    std::optional<QString> latestAutoBackupPath_;

    bool lastLayoutDesktop_ = false;
    bool backGuardInstalled_ = false;
    bool closing_ = false;

    QStackedWidget* views_;
    DashboardShell* shell_;
    DashboardRecoveryView* recovery_;
};

// Internal to the dashboard; its tests use them.
namespace billing_dashboard_screen::detail {

// The open bills of a snapshot by slot: every stored draft that holds a line,
// a later one of the same slot replacing an earlier one.
billing_home::BillDraftMap draftsFromStore(const BillingStoreSnapshot& snapshot);

// Reads the store, its open bills, the business date and the index: the
// dashboard's load, run off the UI thread. The business date is stored even
// when the dashboard has closed meanwhile.
DashboardLoadedStore readStoreForDashboard();

// Keeps a restore-safety backup of `current`, saves the backup's snapshot
// whole and gives the working state of it, business date included.
DashboardLoadedStore restoreStoreForDashboard(const BillingStoreSnapshot& current, const BillingBackupPreview& preview);

// Whether the business date was resolved once in this process run; a test
// that simulates an application start clears it.
void setActiveDateResolvedThisRun(bool resolved);

} // namespace billing_dashboard_screen::detail
