#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "screens/billing_dashboard/controller/dashboard_store_queue.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/staff_permissions.h"
#include "screens/billing_dashboard/shared/logic/stock_alerts.h"
#include "screens/billing_dashboard/home/billing_home_controller.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/shared/logic/borrower_collections.h"
#include "screens/billing_dashboard/returns/logic/sales_exchange_saving.h"
#include "screens/billing_dashboard/returns/logic/sales_return_saving.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_service.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "services/shell/device_service.h"

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct BillingBackupPreview;
namespace billing_dashboard_screen {
class PrintProgressOverlay;
class StaffPermissionGate;
struct GuideInfo;
} // namespace billing_dashboard_screen
class DashboardShell;
class DashboardRecoveryView;
class PrinterService;
class QStackedWidget;

// The root page of billing mode and its controller. It holds the whole
// billing store in memory for as long as billing mode is open, with the open
// bills of every slot, the slot, preset, admin and guide settings, the
// business date and the open page; pages are built from these values and
// reach the store only through the operations below.
//
// Until the store has loaded, and while it needs recovery, nothing may change
// billing data: saves and drafts saves are refused with a message, so a save
// built from the empty snapshot can never delete the stored rows. Before the
// first load has ended no open bill changes either: the load would put the
// stored open bills in place of whatever had been rung up.
class BillingDashboardScreen : public QWidget, public billing_home::BillingHomeController
{
    Q_OBJECT
public:
    using RefusedSave = billing_dashboard_screen::RefusedSave;

    // The desktop layout applies from this window width on.
    static constexpr int kDesktopMinWidth = 980;
    static constexpr int kPageCount = 8;

    static constexpr std::string_view kLoadFailedMessage =
        "Billing data could not be loaded safely. Do not continue billing until the data is checked.";
    static constexpr std::string_view kJournalKeptMessage =
        "The billing database file was not found, but its journal was, which may hold its latest changes. The "
        "journal was kept aside, as a new store would throw it away. Put the database file back or restore the "
        "latest backup; Retry load without either starts a new, empty store.";
    static constexpr std::string_view kStillLoadingMessage = "Billing data is still loading. Try again in a moment.";
    static constexpr std::string_view kNeedsRecoveryMessage = "Billing data needs recovery. Nothing was saved.";
    static constexpr std::string_view kDiskFullRefusalMessage =
        "Billing data could not be opened: the disk is full. Nothing was saved.";
    static constexpr std::string_view kHeldStoreRefusalMessage =
        "Billing data is open in another program. Nothing was saved.";
    static constexpr std::string_view kMissingStoreRefusalMessage =
        "Billing data is missing from its place. Nothing was saved.";
    static constexpr std::string_view kMissingStoreMessage =
        "The billing data is missing from its place, though this shop's records show it was there. If its file "
        "was moved or renamed, put it back and choose Try again.";
    static constexpr std::string_view kKeptCopyRefusalMessage =
        "Choose first what to do with the kept copy of the billing data. Nothing was saved.";
    static constexpr std::string_view kKeptCopyNote =
        "Go on without it only if its bills are not wanted: they stay in that file, and new bill numbers go on "
        "after theirs.";
    static constexpr std::string_view kStartEmptyStoreNote =
        "Start an empty store only if this shop is to begin again: its bill numbers would start again from 1.";
    static constexpr std::string_view kBusinessPresetNotStoredMessage = "Business preset not saved. Please try again.";
    static constexpr std::string_view kBillBeingSavedMessage = "This bill is being saved.";
    static constexpr std::string_view kBillsBeingSavedMessage = "A bill is being saved. Try again in a moment.";
    static constexpr std::string_view kSavingBeforeClosingMessage = "Saving billing data before closing...";
    static constexpr std::string_view kStaysOpenNote = "Billing mode stays open so that nothing is lost.";

    // `onClose` leaves billing mode once the user confirmed it; without one
    // the screen pops itself off its navigator.
    explicit BillingDashboardScreen(std::function<void()> onClose = {}, QWidget* parent = nullptr);
    ~BillingDashboardScreen() override;

    // --- State -----------------------------------------------------------

    const BillingStoreSnapshot& store() const override;
    const billing_dashboard::BillingDashboardIndex& index() const override;
    // The open bill of each slot. Change it in place, then persistDrafts().
    billing_home::BillDraftMap& drafts() { return drafts_; }
    const billing_home::BillDraftMap& drafts() const override { return drafts_; }
    const BillingDateTime& activeBillingDate() const override { return activeBillingDate_; }
    int bottomIndex() const { return bottomIndex_; }
    int selectedSlot() const override { return selectedSlot_; }
    int slotCount() const override { return slotLayout_.slotCount; }
    const billing_dashboard_screen::SlotNames& slotNames() const override { return slotLayout_.names; }
    const billing_dashboard_screen::SlotSections& slotSections() const override { return slotLayout_.sections; }
    const std::optional<DeviceCapabilityProfile>& deviceProfile() const { return deviceProfile_; }
    const std::string& businessPreset() const override { return businessPreset_; }
    bool verticalSlots() const override { return verticalSlots_; }
    bool guideMode() const override { return guideMode_; }
    int dashboardWidth() const override { return width(); }
    const billing_dashboard_screen::StaffAccess& staffAccess() const { return staffAccess_; }
    billing_dashboard_screen::StaffAccess& staffAccess() { return staffAccess_; }
    bool printInProgress() const { return printInProgress_; }
    const QString& printProgressMessage() const { return printProgressMessage_; }
    // The store name receipts would carry, read when billing mode opened.
    const std::string& printerStoreName() const { return printerStoreName_; }
    // The stored printer settings, read when billing mode opened.
    const BillingPrinterSettings& printerSettings() const { return printerSettings_; }

    // The first load has succeeded and no failure is shown.
    bool isStoreReady() const override { return storeLoaded_ && !storeLoadError_; }
    bool isShowingRecovery() const { return storeLoadError_.has_value(); }
    // The failure shown is a disk with no room for the store to open: the
    // screen offers to try again once room is made, and no restore.
    bool isShowingDiskFull() const { return storeLoadError_.has_value() && storeLoadDiskFull_; }
    // The failure shown is a store another program holds, or whose -shm
    // file this program may not write: it says so, with "Try again" alone,
    // and never offers a restore over a store in use.
    bool isShowingHeldStore() const { return storeLoadError_.has_value() && storeLoadHeld_.has_value(); }
    const std::optional<BillingStoreHeldException::Cause>& storeLoadHeld() const { return storeLoadHeld_; }
    // The failure shown is a store missing from its place where the shop's
    // backups show one was: "Try again" once the file is back, a restore of
    // the latest backup, or an empty store started on purpose.
    bool isShowingMissingStore() const { return storeLoadError_.has_value() && storeLoadMissing_; }
    // The failure shown is a copy kept beside the store that holds bills the
    // store lacks: "Open kept copy", or "Go on without it".
    bool isShowingKeptCopy() const
    {
        return storeLoadError_.has_value() && storeLoadKeptCopy_.has_value() && !storeLoadMissing_;
    }
    // The kept copy the failure shown offers to open: of a store that lacks
    // its bills, or of one missing from its place.
    const std::optional<QString>& storeLoadKeptCopy() const { return storeLoadKeptCopy_; }
    const std::optional<QString>& storeLoadError() const { return storeLoadError_; }
    const std::optional<QString>& storeLoadDatabasePath() const { return storeLoadDatabasePath_; }
    // The file other than the database's own whose move or read stopped the
    // load, when one did.
    const std::optional<QString>& storeLoadConcernedFile() const { return storeLoadConcernedFile_; }
    // What the failed load's open kept aside, a sentence for each.
    const QStringList& storeLoadKept() const { return storeLoadKept_; }
    const std::optional<QString>& latestAutoBackupPath() const { return latestAutoBackupPath_; }
    // A sentence for each open bill on screen that the store does not hold
    // as it stands: what leaving billing mode now would lose.
    QStringList unsavedOpenBills() const;

    bool isDesktopLayout() const { return width() >= kDesktopMinWidth; }
    // Nothing waiting to be saved or read.
    bool isStoreIdle() const { return storeQueue_->isIdle(); }
    // A checkout of the slot's bill is saving it; it cannot be checked out
    // again meanwhile.
    bool isSavingBill(int slot) const override { return savingBills_.contains(slot); }
    // Billing mode (or the window) closes once the saves asked for, and any
    // backup or restore under way, have ended.
    bool isClosingAfterSaves() const { return bool(afterSaves_); }
    // Until the first load has ended the open bills shown are not the
    // stored ones, which the load puts in their place: every action on an
    // open bill asks this first, and takes nothing when it answers true.
    bool refuseWhileStoreOpens() override;

    bool isBusinessDateClosed(const BillingDateTime& dateTime) const override;
    // Whether the business date has audit log entries (the Logs dot).
    bool hasActiveDateLogs() const;
    // Whether any slot (the transfer slot too) holds a line.
    bool hasActiveBills() const;
    std::string slotLabel(int slot) const override;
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

    // --- Open bills ------------------------------------------------------
    // Each edit changes the draft in memory at once, then stores every open
    // bill; the future ends with that save (or holds its failure, which the
    // user has already been told of, while the edit stays in memory).

    // The open bill of a slot, created empty (at the end of the map) when
    // the slot has none.
    billing_home::BillDraft& draftFor(int slot);
    // Adds an entered ("manual") or quick-added ("quick") line to the
    // selected slot's bill.
    QFuture<void> addItemToSelectedSlot(const billing_home::BillItem& item, std::string_view source) override;
    // Steps a line of the selected slot's bill. Taking back units already
    // sent to the kitchen asks its permission first; a kitchen reduction is
    // logged with what it took off the order.
    QFuture<void> changeSelectedSlotItemQuantity(int index, int delta) override;
    // A discount above 0 needs "applyDiscount", remembered for the session;
    // removing one asks nothing.
    QFuture<void> updateSelectedSlotDiscount(std::string_view discountType, double discountValue) override;

    // Runs a print job behind the print-progress overlay ("Printing" over
    // `message`) and hands back its value or its failure unchanged.
    template <class T>
    QFuture<T> withPrintProgress(const QString& message, std::function<QFuture<T>()> action);

    // --- Counter prints (dashboard_print_actions.cpp) -------------------------
    // Each prints from the selected slot's open bill and says how it went in
    // a snack bar; only what went out is marked printed.

    QFuture<void> printSelectedKot();
    // Asks "Confirm Token Print" after the job and stores the token, voided
    // when the user says it did not print.
    QFuture<void> printSelectedBillingToken();
    QFuture<void> printSelectedEstimate();
    // The transfer slot: saves its lines as a godown-to-counter transfer
    // (stock moved, one movement per line), printing the slip when asked;
    // or prints them as a draft slip without saving anything.
    QFuture<void> saveSelectedGtc(bool print);
    QFuture<void> printSelectedGtcDraft();
    // The print service of the counter's jobs: the program's own unless a
    // test handed one over.
    PrinterService& printerService();
    void setPrinterService(std::shared_ptr<PrinterService> service);

    // --- Checkout ----------------------------------------------------------

    // Paid ("paid") or credit ("unpaid") checkout of the selected slot's
    // bill: guards, payment or borrower dialog, confirmation, one whole-store
    // save, the draft removed and a message. True once saved.
    QFuture<bool> saveSelectedBill(std::string_view status) override;
    // "Payment received by?", then the split dialog for UPI; none on cancel.
    std::optional<billing_home::PaymentSplit> collectPaidPayment(double total, double initialTip);
    // The credit bill dialog over the store's borrowers.
    std::optional<billing_home::CreditBillSelection> collectCreditBillSelection(double total);
    bool confirmSaveBill(const BillingBill& bill);
    // The open staff shift, opened last when several are; null when none.
    const BillingStaffShift* activeStaffShift() const;

    // --- Borrower collection -------------------------------------------------

    // The home page's collect action: permission, picker over the borrowers
    // who owe, the collection dialog, which closes once its collection is
    // saved.
    QFuture<void> openBorrowerCollectionFromHome() override;
    std::vector<billing_parties::BorrowerCollectionOption> collectableBorrowers() const;
    double borrowerOutstandingTotal(const BillingParty& borrower) const;
    // Stores a collection after the closed-day unlock for its date; true
    // once saved. Asks no staff permission: its openers do.
    QFuture<bool> saveCollection(const BillingCollection& collection,
                                 RefusedSave refused = RefusedSave::answersFalse);

    // Restores a backup file chosen by the user, after a preview and a
    // confirmation, keeping a safety backup of the present data first.
    void restoreBackupFromFile();
    // For a store missing from its place: restores the latest backup found
    // (latestAutoBackupPath), after the same permission, preview and
    // confirmation, then loads the store.
    void restoreLatestBackup();
    // For a store missing from its place: once "Start an empty store?" is
    // confirmed, makes a new, empty store and loads it.
    void startEmptyStore();
    // For a copy kept beside the store that holds bills the store lacks (or
    // beside a store missing from its place, for the first): the copy
    // becomes the store (the store's files kept aside whole), or billing
    // goes on without it, its numbers after the copy's; then the load.
    void openKeptCopy();
    void goOnWithoutKeptCopy();
    // The backup sheet (dashboard_backup.cpp). Each asks "backupRestore"
    // first. The sheet shows the store's counts and the latest daily
    // auto-backup; a manual backup is written off the UI thread and handed
    // to the share sheet, as is the latest auto-backup.
    void showBackupRestoreSheet();
    void createManualBackup();
    void shareLatestAutoBackup();

    // --- Purchases and parties -------------------------------------------
    // The guarded hooks answer false, with nothing stored, when a guard
    // refuses; a refused save answers as `refused` asks (false unless a
    // form that stays open wants the words). Each change is applied to the
    // latest saved snapshot when its turn comes.

    // The stock page's purchase action: permission, the purchase bill entry
    // as a full page, and its purchase saved through savePurchase(). The
    // entry stays open with its lines when the save is refused.
    void openPurchaseEntry();
    // Closed-day unlock, then "addPurchase"; stock in, purchase prices and
    // one movement per line.
    QFuture<bool> savePurchase(const BillingPurchase& purchase);
    // Closed-day unlock, "purchaseReturns", then the location must hold what
    // goes back.
    QFuture<bool> savePurchaseReturn(const BillingPurchaseReturn& purchaseReturn,
                                     RefusedSave refused = RefusedSave::answersFalse);
    // Closed-day unlock, then "paySuppliers".
    QFuture<bool> saveSupplierPayment(const BillingSupplierPayment& payment,
                                      RefusedSave refused = RefusedSave::answersFalse);
    // Neither checks anything: their callers ask "manageParties".
    QFuture<void> upsertParty(const BillingParty& party);
    QFuture<void> deleteParty(const std::string& partyId);
    // The supplier or borrower list as a full page.
    void openPartyList(std::string_view partyType);
    // The parties page's add buttons: permission, the party dialog, the save.
    void openAddPartyDialog(std::string_view partyType);

    // --- Sales returns and exchanges (dashboard_returns.cpp) ---------------
    // The "Return items" and "Exchange items" actions of a saved bill. Both
    // run in guide mode too, are dated on the business date whatever the
    // bill's date, ask "salesReturns", and save the return first among the
    // returns with its goods moved on counter stock. The last form of each
    // closes once the return is saved, and stays open over a refused save.
    // True once saved.
    QFuture<bool> openSalesReturn(const BillingBill& bill);
    // Paid bills only: goods back, other stock products out, the difference
    // received or refunded.
    QFuture<bool> openSalesExchange(const BillingBill& bill);
    // The bill's lines that can come back, judged on the current catalogue.
    std::vector<BillingBillItem> returnableStockItemsForBill(const BillingBill& bill) const;
    // The current catalogue with a return's or exchange's goods moved.
    BillingRecordList<BillingProduct> productsAfterSalesReturn(const BillingSalesReturn& salesReturn) const;
    // "Refund mode", then the split for a split refund; none on cancel.
    std::optional<billing_returns::RefundChoice> collectSalesReturnRefund(bool unpaid, double amount);
    // No dialog for an even exchange; none on cancel.
    std::optional<billing_returns::ExchangeSettlementChoice> collectExchangeSettlement(double exchangeTotal,
                                                                                       double returnTotal);

    // --- Reports: day close, staff shifts, expenses (dashboard_reports.cpp) ---
    // The day close asks nothing itself (its opener asked "closeDay"); the
    // others run the closed-day unlock on their date, then their permission,
    // and answer false with nothing stored when one refuses. A refused save
    // answers as `refused` asks; the day close's future holds the failure,
    // whose what() is what the user was told.

    // Replaces any stored close of the same business date and puts it first.
    QFuture<void> saveDayClose(const BillingDayClose& close);
    // Adds or replaces (by id) an expense at the front; "manageExpenses".
    QFuture<bool> saveExpense(const BillingExpense& expense, RefusedSave refused = RefusedSave::answersFalse);
    QFuture<bool> deleteExpense(const BillingExpense& expense);
    // "manageStaffShifts"; refused while another shift is open.
    QFuture<bool> startStaffShift(const BillingStaffShift& shift, RefusedSave refused = RefusedSave::answersFalse);
    // Takes the closed copy of a shift and puts it first.
    QFuture<bool> closeStaffShift(const BillingStaffShift& shift, RefusedSave refused = RefusedSave::answersFalse);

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

    // --- Bills (dashboard_bills.cpp) ------------------------------------------

    // Replaces the stored bill of the same id by `bill`, in place, after the
    // closed-day unlock of the bill's creation date ("update bill"). A
    // borrower new to the store (added in the payment swap's picker) also
    // needs "manageParties" ("add a party") and is stored in the same save.
    // Everything is asked before anything changes. Asks no other staff
    // permission (its callers do) and shows no message of its own. True
    // once saved; false when refused or the save failed.
    QFuture<bool> updateBill(const BillingBill& bill, const std::optional<BillingParty>& newBorrower = std::nullopt);

    // --- Shell -----------------------------------------------------------

    // The only way to change the page; pages 2, 3, 4, 5 and 7 ask their view
    // permission first.
    void selectBottomIndex(int index);

    // The slot operations: selecting the transfer slot asks "useGtc";
    // rename, merge and shift ask nothing.
    void selectSlot(int slot) override;
    void renameSlot(int slot) override;
    void mergeSelectedSlot() override;
    void shiftSelectedSlot() override;

    // Changes the business preset: asks only the product-setup permission
    // (no closed-day lock), saves the store with the change's product log
    // entry at the top, then stores the preference and installs the preset.
    // The save skips the index rebuild and the auto-backup. When the save
    // or the preference write fails the old preset stays and the user is
    // told. The current preset asks and changes nothing.
    void saveBusinessPreset(const std::string& key);

    // May the action go ahead: with admin control on, a key that is not
    // allowed asks for the admin PIN.
    bool requireStaffPermission(std::string_view key, const QString& actionText,
                                bool rememberForSession = false) override;
    bool requireAdminAccess(const QString& actionText);
    // The guard of every dated save: a closed business day needs an unlock.
    bool requireClosedDayUnlock(const BillingDateTime& dateTime, const QString& actionText);
    billing_dashboard_screen::StaffPermissionGate& permissionGate() { return *gate_; }

    // Opens a guide sheet without waiting for it.
    void showGuide(const billing_dashboard_screen::GuideInfo& info) override;
    // In guide mode shows the sheet and answers true; the caller then does
    // nothing else.
    bool showGuideIfEnabled(const billing_dashboard_screen::GuideInfo& info);

    void setGuideMode(bool on);
    void openAlertsSheet();
    // The "Printer Settings" sheet (dashboard_printer_settings.cpp).
    void openPrinterSettingsSheet();
    // "selectPrinter", then the printer picker; the choice is stored at once.
    void selectBillingPrinter();
    // Asks "editPrinterDetails" when a protected setting changes or a new
    // logo comes with the settings, then copies that logo into place,
    // stores all 42 settings and keeps the value. True once stored; refused
    // or failed, nothing is copied or stored.
    bool savePrinterSettings(const BillingPrinterSettings& settings,
                             const std::optional<std::filesystem::path>& newLogo = std::nullopt);
    void openBackupRestoreSheet();
    void openAdminSettingsDialog();
    void openBillingDatePicker();
    void openSlotSettings();
    // Stores a new business date and applies it once stored; false, with
    // the dashboard left on the stored date, when it could not be stored.
    bool saveActiveBillingDate(const BillingDateTime& date);

    // The print-progress overlay over the screen.
    void setPrintProgress(bool inProgress, const QString& message = QString());

    // The back action of the app bars, the recovery screen and Escape: the
    // back guard, or straight out of the recovery screen, which cannot save
    // and has said what is not saved.
    void navigateBack();
    // The back guard: asks "Close billing mode?" and leaves on Close.
    void handleBackNavigation();
    bool confirmCloseBillingMode();

signals:
    // Any state the pages are built from has changed.
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A close of the window waits for the saves asked for.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape that no field or page used acts as back.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<PrinterService> printerService_;
    void loadSlotSettings();
    void loadPrinterSettings();
    void ensureSlotSettingsCoverDrafts();
    // The slot count, sections and labels, with the reverse-L flag when
    // given, in one write: all stored, or none.
    static bool storeSlotLayout(const billing_dashboard_screen::StoredSlotLayout& stored,
                                std::optional<bool> verticalSlots = std::nullopt);
    // Reads the store with `read` on the store's worker; a failure shows the
    // recovery screen. Once read, what `toldOnceRead` gives is told first,
    // before what the read kept aside.
    void readBillingStore(std::function<DashboardLoadedStore()> read,
                          std::function<QStringList()> toldOnceRead = {});
    void applyLoadedStore(const DashboardLoadedStore& loaded);
    void showLoadFailure(std::exception_ptr error);
    // Why a change is refused before the store is usable: it still loads, or
    // it needs recovery.
    QString storeRefusalMessage() const;
    void updateRefusalMessage();
    void handleAppearanceChanged();
    void rebuild();
    // After a change of the selected slot alone: only the open page shows
    // it, so the page is refreshed in place and the app bar, the overlays
    // and the back guard are left as they are.
    void showSelectedSlot();
    void installBackGuard();
    void guardWindowClose();
    void closeBillingMode();
    // Runs `close` once every save asked for (and the backup work under way)
    // has ended, showing that it saves meanwhile; a save that fails then
    // cancels it and says so.
    void closeAfterSaves(std::function<void()> close);
    void closeIfSaved();
    // Nothing saved, read, backed up or restored is still under way.
    bool isIdleForClosing() const;
    // Says so and answers true while a checkout is saving a bill.
    bool refuseWhileBillsAreSaved();
    void handleSaveFailed(const QString& message);
    // The restore once the user may restore: file, preview, confirmation.
    void restoreChosenBackup();
    // The restore of `path` once chosen: preview, confirmation, restore.
    void restoreBackupFile(const QString& path);
    // What the manual backup or the restore is doing, shown by a busy
    // cursor and on the backup sheet, or, with no sheet open, on the overlay
    // over the whole screen, which holds the keys meanwhile; empty once it
    // has ended, when the keys go to the page's first control. Either
    // refuses to start while one runs.
    void setBackupWork(const QString& work);
    bool showsBackupWorkOverScreen() const;
    // The screen takes no keys: closing waits for its saves, or a backup's
    // work shows over the screen.
    bool holdsKeys() const;
    // The overlay over the screen (a print, the saves a close waits for, a
    // backup's work) and the keys it holds.
    void updateWorkOverlay();
    // The keys to the open page's first control, or to where the recovery
    // screen's keys start (see DashboardRecoveryView::focusStart).
    void focusPage();
    // Tells of a restore done: `lead`, then what was kept aside (see
    // keptFilesText), shown long enough to read a path.
    void showRestoredMessage(const QString& lead, const QStringList& kept);
    // After a load: once the store's file has passed its check, the daily
    // auto-backup of `snapshot`; when it fails, the recovery screen.
    void watchFileCheck(std::shared_future<void> check, const BillingStoreSnapshot& snapshot);
    BillingRecordList<BillingDraft> storedDrafts() const;
    // The stored open bills but the one of `slot`.
    BillingRecordList<BillingDraft> storedDraftsWithout(int slot) const;
    QFuture<void> applyDraftEdit(BillingRecordList<BillingKotCancelLog> kotCancelLogs = {});

    std::function<void()> onClose_;
    DashboardStoreQueue* storeQueue_;

    billing_home::BillDraftMap drafts_;
    // The low-stock warnings counted on every build: the catalogue is
    // weighed once per list.
    mutable billing_dashboard::BillingAlertCount alertCount_;
    std::string printerStoreName_;
    BillingPrinterSettings printerSettings_ = BillingPrinterSettings::defaults();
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
    bool storeLoadDiskFull_ = false;
    std::optional<BillingStoreHeldException::Cause> storeLoadHeld_;
    bool storeLoadMissing_ = false;
    std::optional<QString> storeLoadKeptCopy_;
    std::optional<QString> storeLoadDatabasePath_;
    std::optional<QString> storeLoadConcernedFile_;
    QStringList storeLoadKept_;
    std::optional<QString> latestAutoBackupPath_;
    // Counts the store's reads, so that a file check answers only for the
    // read that started it.
    int storeReadCount_ = 0;

    bool lastLayoutDesktop_ = false;
    bool backGuardInstalled_ = false;
    bool closing_ = false;
    QString backupWork_;
    QPointer<QWidget> backupSheet_;
    // The work overlay held the keys when last updated.
    bool keysHeld_ = false;
    bool destroying_ = false;
    std::function<void()> afterSaves_;
    QPointer<QWidget> guardedWindow_;
    // The slots whose bill a checkout is saving, with the checkout's number.
    std::map<int, int> savingBills_;
    int checkoutCount_ = 0;

    QStackedWidget* views_;
    DashboardShell* shell_;
    DashboardRecoveryView* recovery_;
    billing_dashboard_screen::PrintProgressOverlay* workOverlay_;
};

template <class T>
QFuture<T> BillingDashboardScreen::withPrintProgress(const QString& message, std::function<QFuture<T>()> action)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    QPointer<BillingDashboardScreen> self(this);
    const auto end = [self] {
        if (self)
            self->setPrintProgress(false);
    };
    const auto run = [self, promise, action = std::move(action), end] {
        QFuture<T> job;
        try {
            job = action();
        } catch (...) {
            end();
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        job.then(QtFuture::Launch::Sync, [self, promise, end](QFuture<T> done) {
            // The job may end on a worker; the overlay is the UI thread's.
            QMetaObject::invokeMethod(
                self ? static_cast<QObject*>(self.data()) : QCoreApplication::instance(),
                [self, promise, end, done]() mutable {
                    end();
                    try {
                        if constexpr (std::is_void_v<T>)
                            done.waitForFinished();
                        else
                            promise->addResult(done.result());
                    } catch (...) {
                        promise->setException(std::current_exception());
                    }
                    promise->finish();
                },
                Qt::QueuedConnection);
        });
    };
    setPrintProgress(true, message);
    // The overlay is drawn before the print work starts.
    QTimer::singleShot(16, run);
    return future;
}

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
// whole (its next bill number continued above its bills, or the restore is
// refused with BillingRestoreRefused before anything is written) and gives
// the working state of it, business date included. With
// `keptDatabase`, for a store that could not be read, the snapshot goes into
// a new database file and the path the old file was kept at is put there
// (BillingStoreService::saveIntoNewDatabase). Without `keepSafetyCopy` (a
// store missing from its place, where `current` is empty) no safety backup
// is written.
DashboardLoadedStore restoreStoreForDashboard(const BillingStoreSnapshot& current, const BillingBackupPreview& preview,
                                              std::optional<std::string>* keptDatabase = nullptr,
                                              bool keepSafetyCopy = true);

// Whether the business date was resolved once in this process run; a test
// that simulates an application start clears it.
void setActiveDateResolvedThisRun(bool resolved);

// Runs `gate` on the worker of every manual backup ("backup"), backup file
// read ("read"), restore ("restore") and daily auto-backup ("daily") started
// from now on, before the work itself: a test holds the work there. An empty
// function removes it.
void setBackupWorkGateForTesting(std::function<void(std::string_view work)> gate);

// What an open of the store (or a restore) kept aside, a sentence for each:
// where a finished restore kept the database it replaced, where a restore
// note that could not be used was kept, where each folder or file a restore
// found in the way of its new file was kept, under the name it was found
// under, and where the store kept a file that lost its name while open or a
// journal that was not its own. Empty when nothing was.
QStringList keptFilesText(const std::optional<BillingFinishedRestore>& finishedRestore,
                          const std::optional<std::string>& keptRestoreNote,
                          const std::vector<BillingKeptRestoreLeftover>& keptRestoreLeftovers = {},
                          const std::vector<BillingKeptStoreFile>& keptStoreFiles = {});

// The message of a store missing from its place: kMissingStoreMessage, then
// what to restore, the latest backup's file and when it was written, when
// one was found.
QString missingStoreMessage(const BillingStoreMissingException& missing);

// The message of a kept copy holding bills the store lacks: when it was
// kept, how many bills of each the other lacks, and what opening it does.
QString keptCopyMessage(const BillingKeptCopyFound& found);

// " It holds <n> bills." of a journal set aside, told after where it was
// kept; empty when its bills could not be counted.
QString journalBillsText(const std::optional<std::int64_t>& bills);

} // namespace billing_dashboard_screen::detail
