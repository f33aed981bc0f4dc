// What a borrower owes after a sales return depends on how the return was
// settled, and every view that shows a due must agree: the bills page, the
// party details, the dashboard index and the reports page.

#include "screens/billing_dashboard/bills/logic/bills_page_figures.h"
#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/parties/logic/party_ledger.h"
#include "screens/billing_dashboard/reports/logic/report_range.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "support/record_lists.h"

#include <gtest/gtest.h>

namespace outstanding_after_refunds_test {

namespace {

// The bill is made at this moment, the returns follow an hour later, and the report range is given
// the same moment, so the figures don't depend on the day the test runs.
const BillingDateTime kDay = BillingDateTime::local(2025, 3, 5, 11);

BillingParty borrower()
{
    BillingParty party;
    party.id = "meena";
    party.name = "Meena";
    party.type = std::string(BillingPartyType::borrower);
    return party;
}

// A credit bill of 1000 on which 300 was received at the counter.
BillingBill creditBill()
{
    BillingBill bill;
    bill.id = "bill-1";
    bill.billNumber = 1;
    bill.createdAt = kDay;
    bill.subtotal = 1000;
    bill.total = 1000;
    // Unpaid with 300 received leaves 1000 - 300 = 700 owed, the starting due of the cases below.
    bill.status = std::string(BillingBillStatus::unpaid);
    bill.cashPaid = 300;
    bill.partyId = "meena";
    bill.partyName = "Meena";
    return bill;
}

// Builds a return against bill-1 without a discount: `total` fills subtotal and total alike. Cash
// and upi are stored as given and not checked against the total, so a split case has to pass parts
// that add up, such as 80 + 120 = 200.
BillingSalesReturn salesReturn(std::string id, std::string_view refundMode, double total, double cash, double upi)
{
    BillingSalesReturn record;
    record.id = std::move(id);
    // One hour in microseconds, so the return is dated 12:00 on the day of the bill.
    record.date = kDay.addMicroseconds(3'600'000'000);
    record.originalBillId = "bill-1";
    record.originalBillNumber = 1;
    record.partyId = "meena";
    record.partyName = "Meena";
    record.subtotal = total;
    record.total = total;
    record.refundMode = std::string(refundMode);
    record.cashRefund = cash;
    record.upiRefund = upi;
    record.settlementMode = std::string(BillingRefundMode::none);
    return record;
}

// An exchange of 200 worth of goods for 250, the customer paying 50 more.
BillingSalesReturn exchange()
{
    // The refund mode stays none because the 200 goes towards the new goods; only the gap of 250 -
    // 200 = 50 is settled, as cash received.
    BillingSalesReturn record = salesReturn("ex", BillingRefundMode::none, 200, 0, 0);
    BillingBillItem handedOut;
    handedOut.productName = "Cake";
    handedOut.quantity = 1;
    handedOut.rate = 250;
    record.exchangeItems = {handedOut};
    record.exchangeSubtotal = 250;
    record.exchangeTotal = 250;
    record.settlementMode = std::string(BillingRefundMode::cash);
    record.cashReceived = 50;
    return record;
}

struct Due
{
    double index;
    double billsPage;
    double partyDetails;
    double reports;
};

// Feeds the same bill and returns to each view in the shape that view takes, so a difference
// between the four figures comes from their rules and not from the data. The bills page and the
// party ledger get their bill listed by hand, so a second bill in the store would have to be added
// there too.
Due dueEverywhere(const std::vector<BillingSalesReturn>& returns)
{
    const BillingParty party = borrower();
    const BillingBill bill = creditBill();
    BillingStoreSnapshot::Changes changes;
    changes.parties = pelmar_test::listOf<BillingParty>({party});
    changes.bills = pelmar_test::listOf<BillingBill>({bill});
    changes.salesReturns = pelmar_test::listOf<BillingSalesReturn>(returns);
    const BillingStoreSnapshot store = BillingStoreSnapshot::empty().copyWith(changes);

    Due due{};
    due.index = billing_dashboard::BillingDashboardIndex::fromStore(store).borrowerOutstandingFor(party);

    billing_bills::BillsVisibleRecords visible;
    visible.bills = {store.bills->front()};
    visible.salesReturns.assign(store.salesReturns->begin(), store.salesReturns->end());
    due.billsPage = billing_bills::billsFigures(visible).credit;

    billing_parties::PartyLedgerRecords records;
    records.party = party;
    records.creditBills = {bill};
    records.salesReturns = returns;
    due.partyDetails = billing_parties::partyLedgerFigures(records).outstanding;

    // Both optional arguments are left empty, so kDay is the only date given; the bill at 11:00
    // and the returns at 12:00 must fall inside the range for the receivable to match.
    const billing_reports::ReportRange range = billing_reports::reportRangeFor(std::nullopt, std::nullopt, kDay);
    due.reports = billing_reports::reportFiguresFor(billing_reports::selectReportRecords(store, range)).receivable;
    return due;
}

TEST(OutstandingAfterRefunds, OnlyWhatIsSetAgainstTheDueLowersIt)
{
    struct Case
    {
        const char* name;
        std::vector<BillingSalesReturn> returns;
        double owed;
    };
    using Mode = std::string_view;
    // Starting from 700, only the credit adjustments count: 700 - 200 = 500, and in the mixed case
    // 700 - 100 = 600 with the cash refund of 150 left out. The last case takes 900 from 700 and
    // has to stop at 0, not go to -200.
    const Case cases[] = {
        {"no return", {}, 700},
        {"credit adjustment", {salesReturn("r", Mode(BillingRefundMode::creditAdjustment), 200, 0, 0)}, 500},
        {"cash refund", {salesReturn("r", Mode(BillingRefundMode::cash), 200, 200, 0)}, 700},
        {"UPI refund", {salesReturn("r", Mode(BillingRefundMode::upi), 200, 0, 200)}, 700},
        {"split refund", {salesReturn("r", Mode(BillingRefundMode::split), 200, 80, 120)}, 700},
        {"exchange", {exchange()}, 700},
        {"a cash refund and a credit adjustment",
         {salesReturn("r1", Mode(BillingRefundMode::cash), 150, 150, 0),
          salesReturn("r2", Mode(BillingRefundMode::creditAdjustment), 100, 0, 0)},
         600},
        {"adjustments beyond the due", {salesReturn("r", Mode(BillingRefundMode::creditAdjustment), 900, 0, 0)}, 0},
    };
    for (const Case& c : cases) {
        const Due due = dueEverywhere(c.returns);
        EXPECT_DOUBLE_EQ(due.index, c.owed) << c.name;
        EXPECT_DOUBLE_EQ(due.billsPage, c.owed) << c.name;
        EXPECT_DOUBLE_EQ(due.partyDetails, c.owed) << c.name;
        EXPECT_DOUBLE_EQ(due.reports, c.owed) << c.name;
    }
}

} // namespace

} // namespace outstanding_after_refunds_test
