// The dashboard's side of the bills page: the page fed from the store and
// the controller's hooks, and the hook that stores a changed saved bill.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "screens/billing_dashboard/bills/bills_section.h"
#include "screens/billing_dashboard/bills/logic/payment_swap.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/controller/dashboard_pages.h"
#include "screens/billing_dashboard/controller/dashboard_section_page.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/shared/logic/party_rules.h"

#include <QPointer>


using billing_dashboard_screen::readyFuture;
using billing_dashboard_screen::savedFlag;
using billing_dashboard_screen::dialog_kit::qText;

// Saved bills pass through here both ways: billsSectionInputs reads the dashboard's store and
// state into the inputs of the bills section, and a bill changed there comes back through the
// updateBill hook to the screen's method of that name. That method runs its guards first and
// queues the swap last, so a refused guard answers with a ready false and nothing queued. The
// hooks hold the dashboard by reference, so it must outlive whatever calls them.
QFuture<bool> BillingDashboardScreen::updateBill(const BillingBill& bill,
                                                 const std::optional<BillingParty>& newBorrower)
{
    // A guard may keep the user waiting, and the screen can be gone when it returns. The pointer
    // turns null then, so it is tested after each guard and before a member is used.
    const QPointer<BillingDashboardScreen> self(this);
    // The day that has to be open is the one the bill was created on, not today.
    if (!requireClosedDayUnlock(bill.createdAt, qText(billing_bills::kUpdateBillActionText)) || !self)
        return readyFuture(false);
    // Party permission matters only when the swap also brings in a new borrower. Without one the
    // whole test is skipped.
    if (newBorrower && (!requireStaffPermission(billing_parties::kManagePartiesPermissionKey,
                                                qText(billing_parties::kAddPartyActionText)) ||
                        !self))
        return readyFuture(false);
    // The job can run after the caller's bill is gone, so it shares ownership of a copy.
    auto changed = std::make_shared<const BillingBill>(bill);
    QFuture<void> done = storeQueue_->save(
        [changed, newBorrower](const BillingStoreSnapshot& latest) {
            // Swapping inside the snapshot handed to the job keeps what earlier queued saves
            // wrote. One built from store() now would drop it.
            return billing_bills::snapshotWithSwappedBill(latest, changed, newBorrower);
        },
        QStringLiteral("Bill"));
    return savedFlag(std::move(done), this);
}

namespace {

billing_bills::BillsSectionInputs billsSectionInputs(BillingDashboardScreen& dashboard)
{
    const BillingStoreSnapshot& store = dashboard.store();
    billing_bills::BillsSectionInputs inputs;
    inputs.records.bills = store.bills;
    inputs.records.salesReturns = store.salesReturns;
    inputs.records.gtcTransfers = store.gtcTransfers;
    inputs.records.collections = store.collections;
    // The section takes parties as plain values, so each shared record is dereferenced and copied.
    inputs.parties.reserve(store.parties->size());
    for (const BillingRecordPtr<BillingParty>& party : *store.parties)
        inputs.parties.push_back(*party);
    inputs.drafts = dashboard.drafts();
    inputs.slotNames = dashboard.slotNames();
    inputs.activeDate = dashboard.activeBillingDate();
    inputs.guideMode = dashboard.guideMode();
    inputs.showGuide = [&dashboard](const billing_dashboard_screen::GuideInfo& info) { dashboard.showGuide(info); };
    inputs.updateBill = [&dashboard](const BillingBill& bill, const std::optional<BillingParty>& newBorrower) {
        return dashboard.updateBill(bill, newBorrower);
    };
    inputs.openSalesReturn = [&dashboard](const BillingBill& bill) { dashboard.openSalesReturn(bill); };
    inputs.openSalesExchange = [&dashboard](const BillingBill& bill) { dashboard.openSalesExchange(bill); };
    inputs.openBilling = [&dashboard] { dashboard.selectBottomIndex(0); };
    inputs.requireStaffPermission = [&dashboard](std::string_view key, const QString& actionText) {
        return dashboard.requireStaffPermission(key, actionText, false);
    };
    return inputs;
}

} // namespace

QWidget* buildDashboardBillsPage(BillingDashboardScreen& dashboard, QWidget* parent)
{
    // The input builder is passed as a function, not as a finished value, so the store is read
    // when the page builder calls it.
    return billing_dashboard_screen::buildSectionPage<billing_bills::BillsSection>(dashboard, 1, billsSectionInputs,
                                                                                   parent);
}
