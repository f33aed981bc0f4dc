// The dashboard's hooks for purchases, supplier returns, supplier payments
// and parties, and the full pages of purchase entry and the party lists.
// Every hook runs its guards first, then one whole-store save through the
// store queue, applied to the snapshot current when the save runs.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/report_printing.h"
#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "components/navigation/app_navigator.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/controller/full_page.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/parties/party_dialog.h"
#include "screens/billing_dashboard/parties/party_list_screen.h"
#include "screens/billing_dashboard/parties/purchase_entry_screen.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"
#include "screens/billing_dashboard/parties/logic/purchase_stock_changes.h"
#include "services/printer_service/printer_service.h"
#include "models/stock_quantity.h"

#include <QPointer>

#include <stdexcept>

using billing_dashboard_screen::closeFullPage;
using billing_dashboard_screen::readyFuture;
using billing_dashboard_screen::savedFlag;
using billing_dashboard_screen::showFullPage;
using billing_dashboard_screen::dialog_kit::qText;
using namespace billing_parties;

namespace {

// The two guards of a dated save: the closed-day unlock, then the staff
// permission (not remembered for the session).
bool passesSaveGuards(BillingDashboardScreen* dashboard, const BillingDateTime& date, std::string_view actionText,
                      std::string_view permissionKey, std::string_view permissionText)
{
    // Either guard may outlast the dashboard, so self is tested after each call. The chain stops
    // at the first refusal: a day that stays locked means the permission is not asked for. On
    // false the dashboard may be gone, so a caller must return without touching its members, as
    // the save hooks below do.
    QPointer<BillingDashboardScreen> self(dashboard);
    return dashboard->requireClosedDayUnlock(date, qText(actionText)) && self
        && dashboard->requireStaffPermission(permissionKey, qText(permissionText)) && self;
}

} // namespace

// Collects what the entry page offers, then hands it over with two handlers. The lists are built
// from the store as it stands on opening; a product or supplier saved later is not added to them
// here.
void BillingDashboardScreen::openPurchaseEntry()
{
    QPointer<BillingDashboardScreen> self(this);
    // The self test comes before store() is read, since the permission call may end with this
    // dashboard destroyed.
    if (!requireStaffPermission(kAddPurchasePermissionKey, qText(kCreatePurchaseActionText)) || !self)
        return;
    std::vector<ProductPtr> products;
    // Products without managed stock are left out. With ten products of which three are stock
    // managed, the page gets those three; with none, the message below is shown and no page opens.
    for (const BillingRecordPtr<BillingProduct>& product : *store().products)
        if (stock_quantity::isStockManagedProduct(*product))
            products.push_back(product);
    std::vector<BillingParty> suppliers;
    for (const BillingRecordPtr<BillingParty>& party : *store().parties)
        if (party->type == BillingPartyType::supplier)
            suppliers.push_back(*party);
    // Products are checked before suppliers, so a store lacking both shows one message, the one
    // about products.
    if (products.empty()) {
        showSnackBar(this, qText(kNoStockProductsMessage));
        return;
    }
    if (suppliers.empty()) {
        showSnackBar(this, qText(kNoSuppliersMessage));
        return;
    }
    auto* page = new PurchaseEntryScreen(std::move(products), std::move(suppliers), activeBillingDate_);
    // The handler goes through the QPointer and not through this. If the dashboard has gone, the
    // page gets a finished false, the same answer as for a refused save.
    page->setSaveHandler([self](const BillingPurchase& purchase) {
        return self ? self->savePurchase(purchase) : readyFuture(false);
    });
    page->setCloseHandler([page] { closeFullPage(page); });
    showFullPage(this, page);
}

// The future gives false at once when a guard refuses, and nothing is queued then. Otherwise its
// value comes from the queued save, so a caller must wait for it before treating the purchase as
// stored.
QFuture<bool> BillingDashboardScreen::savePurchase(const BillingPurchase& purchase)
{
    // The closed-day guard looks at the purchase's own date, not at activeBillingDate_. The
    // permission is asked for again here although openPurchaseEntry asked on opening, so the save
    // does not depend on how the caller was reached.
    if (!passesSaveGuards(this, purchase.date, kSavePurchaseActionText, kAddPurchasePermissionKey,
                          kSavePurchasePermissionText))
        return readyFuture(false);
    // The purchase is captured by copy because the queue may run the function after this call has
    // returned, when the caller's reference may no longer be valid.
    QFuture<void> done = storeQueue_->save(
        [purchase](const BillingStoreSnapshot& latest) { return snapshotWithPurchase(latest, purchase); },
        QStringLiteral("Purchase"));
    return savedFlag(std::move(done), this);
}

QFuture<bool> BillingDashboardScreen::savePurchaseReturn(const BillingPurchaseReturn& purchaseReturn)
{
    if (!passesSaveGuards(this, purchaseReturn.date, kSavePurchaseReturnActionText, kPurchaseReturnsPermissionKey,
                          kSavePurchaseReturnActionText))
        return readyFuture(false);
    // This first check answers at once from the store now in memory: a shortfall is shown to the
    // user and no save is queued.
    if (const std::optional<std::string> shortfall = purchaseReturnStockShortfall(store(), purchaseReturn)) {
        showSnackBar(this, QString::fromStdString(*shortfall));
        return readyFuture(false);
    }
    // A save still waiting when the check ran may take the stock first; the
    // check is made again on the snapshot the return is saved into.
    QFuture<void> done = storeQueue_->save(
        [purchaseReturn](const BillingStoreSnapshot& latest) {
            // Say 5 are in stock and two returns of 3 are sent quickly. Both pass the first check
            // against 5, but once the first is saved 2 remain, so the second stops here. Throwing
            // leaves the function before a new snapshot is built, and the failure travels through
            // the queue's future.
            if (const std::optional<std::string> shortfall = purchaseReturnStockShortfall(latest, purchaseReturn))
                throw std::runtime_error(*shortfall);
            return snapshotWithPurchaseReturn(latest, purchaseReturn);
        },
        QStringLiteral("Purchase return"));
    return savedFlag(std::move(done), this);
}

// Follows the same path as savePurchase, with the payment's own date for the closed-day guard. One
// action text serves both prompts.
QFuture<bool> BillingDashboardScreen::saveSupplierPayment(const BillingSupplierPayment& payment)
{
    if (!passesSaveGuards(this, payment.date, kSaveSupplierPaymentActionText, kPaySuppliersPermissionKey,
                          kSaveSupplierPaymentActionText))
        return readyFuture(false);
    QFuture<void> done = storeQueue_->save(
        [payment](const BillingStoreSnapshot& latest) { return snapshotWithSupplierPayment(latest, payment); },
        QStringLiteral("Supplier payment"));
    return savedFlag(std::move(done), this);
}

// Runs no guard of its own, so the permission must be asked for by the caller, as
// openAddPartyDialog does. It hands back the queue's own future, without the true or false that
// the dated saves give.
QFuture<void> BillingDashboardScreen::upsertParty(const BillingParty& party)
{
    return storeQueue_->save([party](const BillingStoreSnapshot& latest) { return snapshotWithParty(latest, party); },
                             QStringLiteral("Party"));
}

// Like upsertParty, this asks for no permission itself. The id is copied into the function, since
// the caller's string may be gone when the queue runs it.
QFuture<void> BillingDashboardScreen::deleteParty(const std::string& partyId)
{
    return storeQueue_->save(
        [partyId](const BillingStoreSnapshot& latest) { return snapshotWithoutParty(latest, partyId); },
        QStringLiteral("Party"));
}

// Gives the list page its data and a set of hooks, so that the page reaches the dashboard through
// these functions. The hooks that call the dashboard test self first and have an answer ready for
// when it is gone.
void BillingDashboardScreen::openPartyList(std::string_view partyType)
{
    QPointer<BillingDashboardScreen> self(this);
    PartyListHooks hooks;
    // A missing dashboard counts as a refusal, so an action that asks here does not go ahead
    // without one.
    hooks.requireStaffPermission = [self](std::string_view key, const QString& actionText) {
        return self && self->requireStaffPermission(key, actionText);
    };
    hooks.upsertParty = [self](const BillingParty& party) {
        return self ? self->upsertParty(party) : readyFuture();
    };
    hooks.deleteParty = [self](const std::string& id) { return self ? self->deleteParty(id) : readyFuture(); };
    hooks.saveCollection = [self](const BillingCollection& collection) {
        return self ? self->saveCollection(collection) : readyFuture(false);
    };
    hooks.saveSupplierPayment = [self](const BillingSupplierPayment& payment) {
        return self ? self->saveSupplierPayment(payment) : readyFuture(false);
    };
    hooks.savePurchaseReturn = [self](const BillingPurchaseReturn& purchaseReturn) {
        return self ? self->savePurchaseReturn(purchaseReturn) : readyFuture(false);
    };
    // The printer profile is fetched once, while the hooks are built, and kept in the function.
    // Printing therefore needs no access to the dashboard.
    hooks.printPartyList = [profile = printerSettings().printProfile()](
                               QWidget* context, const std::vector<BillingPartyPrintRow>& rows,
                               const std::string& filterLabel, const std::string& title) {
        return printBillingPartyList(PrinterService::instance(), context, profile, rows, filterLabel, title);
    };
    // While the dashboard lives, the page takes its time from activeDateTimeNow, as the
    // dashboard's other operations do. The system clock is just the fallback.
    hooks.now = [self] { return self ? self->activeDateTimeNow() : BillingDateTime::now(); };
    hooks.details.printLedger = [profile = printerSettings().printProfile()](
                                    QWidget* context, const printer_detail::BillingLedgerDocument& ledger) {
        return printBillingLedger(PrinterService::instance(), context, profile, ledger);
    };
    hooks.details.shareText = shareText;

    auto* page = new PartyListScreen(PartyListData::fromStore(partyType, store(), index()), std::move(hooks));
    page->setCloseHandler([page] { closeFullPage(page); });
    showFullPage(this, page);
}

void BillingDashboardScreen::openAddPartyDialog(std::string_view partyType)
{
    QPointer<BillingDashboardScreen> self(this);
    // Permission comes before the form is shown, because upsertParty does not ask for it when the
    // form saves.
    if (!requireStaffPermission(kManagePartiesPermissionKey, QStringLiteral("add a party")) || !self)
        return;
    // The form saves the party itself and closes once it is saved: a
    // refused save leaves it open with everything typed.
    (void)showPartyDialog(this, nullptr, partyType, [self](const BillingParty& party) {
        return self ? self->upsertParty(party) : readyFuture();
    });
}
