/*
 * Checks the functions that turn billing records and a filter into the figures and texts of a
 * bills list, with no window involved. Small builders make shared const records dated March 2025,
 * and the active day is fixed at the 12th, so expected labels can be written out in full. The
 * figure tests follow one chain: visibleBillsRecords narrows the records by date and search,
 * billsFigures sums what is left, and billsFilterChips and billsFlowTexts format the sums. Two
 * tests share the data of records(), so a changed amount there shifts the expectations of both.
 */
#include "screens/billing_dashboard/bills/logic/bills_page_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bills_page_figures_test {

using namespace billing_bills;

namespace {

// Built without an hour. An unfiltered range must hold 00:00 of the 12th and leave out 00:00 of
// the 13th.
const BillingDateTime kActive = BillingDateTime::local(2025, 3, 12);

// The default of noon keeps a record well away from midnight. Tests of the range's edges pass the
// hour and minute themselves, such as 23:59.
BillingDateTime at(int day, int hour = 12, int minute = 0)
{
    return BillingDateTime::local(2025, 3, day, hour, minute);
}

// Total, cash and UPI are independent, so a bill can be part paid: total 1000 with 300 in cash
// leaves 700 owed. Every product gets quantity 1 at the full total as its rate, so the lines add
// up to the total only when one product is given.
BillingRecordPtr<BillingBill> bill(std::int64_t number, BillingDateTime createdAt, std::string status, double total,
                                   double cash, double upi, std::vector<std::string> products = {"Tea"},
                                   std::int64_t slot = 1)
{
    BillingBill b;
    b.id = "bill-" + std::to_string(number);
    b.billNumber = number;
    b.slotNumber = slot;
    b.createdAt = createdAt;
    for (std::string& name : products) {
        BillingBillItem item;
        // The vector is this function's own copy, so its strings can be moved out.
        item.productName = std::move(name);
        item.quantity = 1;
        item.rate = total;
        b.items.push_back(item);
    }
    b.subtotal = total;
    b.total = total;
    b.status = std::move(status);
    b.cashPaid = cash;
    b.upiPaid = upi;
    return std::make_shared<const BillingBill>(b);
}

// The refunds are not derived from the total: a return of 200 may pay back 150 in cash. No refund
// mode is set here, so a test that needs one changes a copy.
BillingRecordPtr<BillingSalesReturn> salesReturn(std::string billId, BillingDateTime date, double total,
                                                 double cashRefund, double upiRefund, double cashReceived = 0)
{
    BillingSalesReturn r;
    // Must come before the next line, which moves billId away.
    r.id = "ret-" + billId;
    r.originalBillId = std::move(billId);
    r.date = date;
    r.total = total;
    r.cashRefund = cashRefund;
    r.upiRefund = upiRefund;
    r.cashReceived = cashReceived;
    return std::make_shared<const BillingSalesReturn>(r);
}

BillingRecordPtr<BillingCollection> collection(BillingDateTime date, double amount)
{
    BillingCollection c;
    c.id = "col";
    c.date = date;
    c.amount = amount;
    return std::make_shared<const BillingCollection>(c);
}

BillingRecordPtr<BillingGtcTransfer> transfer(BillingDateTime date, double quantity)
{
    BillingGtcTransfer t;
    t.id = "gtc";
    t.date = date;
    t.items = {BillingGtcItem{"p1", "Rice", "kg", quantity}};
    return std::make_shared<const BillingGtcTransfer>(t);
}

// A day left out leaves that end of the filter unset, which is different from setting it to the
// active day: the labels and the pickers' first dates depend on it.
BillsFilter filter(std::optional<int> fromDay, std::optional<int> toDay, std::string search = "")
{
    BillsFilter f;
    if (fromDay)
        f.from = BillingDateTime::local(2025, 3, *fromDay);
    if (toDay)
        f.to = BillingDateTime::local(2025, 3, *toDay);
    f.search = std::move(search);
    return f;
}

TEST(BillsPageFigures, RangeAndItsLabel)
{
    // Each case pairs a moment in the range with one just beyond or well outside it. For From 5
    // and To 8, 23:59 on the 8th is inside, so the last day counts to its end, and 23:59 on the
    // 4th is outside.
    const struct
    {
        const char* name;
        BillsFilter filter;
        BillingDateTime inside;
        BillingDateTime outside;
        const char* label;
    } cases[] = {
        {"no filter is the active date", filter(std::nullopt, std::nullopt), at(12, 0, 0), at(13, 0, 0),
         "12 Mar 2025 active date"},
        {"only From is that one day", filter(10, std::nullopt), at(10, 23, 59), at(11, 0, 0),
         "10 Mar 2025 - 10 Mar 2025"},
        {"From and To include the last day", filter(5, 8), at(8, 23, 59), at(4, 23, 59), "05 Mar 2025 - 08 Mar 2025"},
        {"only To starts at the active date", filter(std::nullopt, 14), at(13, 9), at(11, 9),
         "12 Mar 2025 - 14 Mar 2025"},
    };
    for (const auto& c : cases) {
        const BillsRange range = billsRange(c.filter, kActive);
        EXPECT_TRUE(range.contains(c.inside)) << c.name;
        EXPECT_FALSE(range.contains(c.outside)) << c.name;
        EXPECT_EQ(billsRangeLabel(c.filter, kActive), c.label) << c.name;
    }
    // A To before the active date is never swapped: nothing is in range.
    const BillsRange empty = billsRange(filter(std::nullopt, 9), kActive);
    // Noon of the 9th would be inside if the ends were swapped to 9 - 12 March, and noon of the
    // 12th if To were ignored. Both must be out.
    EXPECT_FALSE(empty.contains(at(9)));
    EXPECT_FALSE(empty.contains(at(12)));
    EXPECT_EQ(billsRangeLabel(filter(std::nullopt, 9), kActive), "12 Mar 2025 - 09 Mar 2025");
    // With From unset the button shows its plain caption, although the range itself starts at the
    // active date.
    EXPECT_EQ(billsFromLabel(filter(std::nullopt, 9)), "From");
    EXPECT_EQ(billsToLabel(filter(std::nullopt, 9)), "09 Mar 2025");
}

TEST(BillsPageFigures, PickedDatesKeepTheRangeInOrder)
{
    // The picked From carries 15:00 and must be cut to midnight. It lies after the To of the 8th,
    // so To is pulled up to the 10th with it.
    BillsFilter f = withPickedFrom(filter(std::nullopt, 8), BillingDateTime::local(2025, 3, 10, 15));
    EXPECT_EQ(f.from, BillingDateTime::local(2025, 3, 10));
    EXPECT_EQ(f.to, BillingDateTime::local(2025, 3, 10));
    // The mirror case: a To of the 7th before a From of the 10th pulls From down. The next case
    // has To after From, and From stays on the 5th.
    f = withPickedTo(filter(10, std::nullopt), BillingDateTime::local(2025, 3, 7));
    EXPECT_EQ(f.from, BillingDateTime::local(2025, 3, 7));
    EXPECT_EQ(f.to, BillingDateTime::local(2025, 3, 7));
    f = withPickedTo(filter(5, std::nullopt), BillingDateTime::local(2025, 3, 7));
    EXPECT_EQ(f.from, BillingDateTime::local(2025, 3, 5));

    // The From picker starts on the active date even when To is set. The To picker starts on From
    // if there is one, otherwise on the active date.
    EXPECT_EQ(fromPickerInitialDate(filter(std::nullopt, 9), kActive), kActive);
    EXPECT_EQ(toPickerInitialDate(filter(5, std::nullopt), kActive), BillingDateTime::local(2025, 3, 5));
    EXPECT_EQ(toPickerInitialDate(filter(std::nullopt, std::nullopt), kActive), kActive);
}

TEST(BillsPageFigures, BillSearch)
{
    // The stored name has blanks around it and capitals, yet the query "garden" must find slot 4.
    const billing_dashboard_screen::SlotNames names = {{4, "  Garden Table "}};
    // The query is trimmed and compared without case, and may match part of the bill number, the
    // slot number, the slot's label or a product name. Slot 4 has a custom name, so its default
    // label "bill 4" finds nothing; slot 0 answers to "stock transfer".
    const struct
    {
        const char* name;
        BillingRecordPtr<BillingBill> bill;
        const char* query;
        bool matches;
    } cases[] = {
        {"empty query matches all", bill(1, at(12), "paid", 10, 10, 0), "   ", true},
        {"bill number 13 has the digit 3", bill(13, at(12), "paid", 10, 10, 0), "3", true},
        {"bill number 30", bill(30, at(12), "paid", 10, 10, 0), "3", true},
        {"slot number 3", bill(1, at(12), "paid", 10, 10, 0, {"Tea"}, 3), "3", true},
        {"neither number nor name", bill(1, at(12), "paid", 10, 10, 0, {"Tea"}, 2), "3", false},
        {"product name with a digit", bill(1, at(12), "paid", 10, 10, 0, {"Pepsi 300ml"}, 2), "3", true},
        {"default slot label", bill(1, at(12), "paid", 10, 10, 0, {"Tea"}, 2), " BILL 2 ", true},
        {"custom slot label", bill(1, at(12), "paid", 10, 10, 0, {"Tea"}, 4), "garden", true},
        {"custom name hides the default", bill(1, at(12), "paid", 10, 10, 0, {"Tea"}, 4), "bill 4", false},
        {"product name ignores case", bill(1, at(12), "paid", 10, 10, 0, {"  Masala Tea "}), "masala", true},
        {"transfer slot label", bill(1, at(12), "paid", 10, 10, 0, {"Tea"}, 0), "stock transfer", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesBillSearch(*c.bill, c.query, names), c.matches) << c.name;
}

// One bill of each status on the active day, and one of 999 on the day before that would visibly
// spoil the sums if it slipped through the date filter. The transfer of the 10th plays the same
// part for the transfers.
BillsRecords records()
{
    BillsRecords r;
    r.bills = makeRecordList<BillingBill>({
        bill(1, at(12, 9), "paid", 500, 300, 200),
        bill(2, at(12, 10), "unpaid", 1000, 300, 0),
        bill(3, at(12, 11), "saved", 80, 80, 0),
        bill(4, at(11, 11), "paid", 999, 999, 0),
    });
    r.salesReturns = makeRecordList<BillingSalesReturn>({
        salesReturn("bill-2", at(12, 12), 200, 150, 0),
        // Set against the due, but of the next day.
        [] {
            // The builder hands out a const record, so the refund mode is set on a copy that is
            // then shared anew.
            BillingSalesReturn adjusted = *salesReturn("bill-2", at(13, 12), 100, 0, 0);
            adjusted.refundMode = std::string(BillingRefundMode::creditAdjustment);
            return std::make_shared<const BillingSalesReturn>(adjusted);
        }(),
    });
    r.collections = makeRecordList<BillingCollection>({collection(at(12, 8), 120)});
    r.gtcTransfers = makeRecordList<BillingGtcTransfer>({transfer(at(12, 7), 2.5), transfer(at(10, 7), 1)});
    return r;
}

TEST(BillsPageFigures, FiguresFollowTheListedRecords)
{
    const BillsVisibleRecords visible = visibleBillsRecords(records(), filter(std::nullopt, std::nullopt), kActive, {});
    const BillsFigures f = billsFigures(visible);
    // The "saved" bill counts as a bill but neither as paid nor as credit: 3 = 1 paid + 1 unpaid +
    // 1 saved. Its 80 is part of the net, 500 + 1000 + 80 = 1580, but not of the paid 500.
    EXPECT_EQ(f.billCount, 3);
    EXPECT_EQ(f.paidBillCount, 1);
    EXPECT_EQ(f.creditBillCount, 1);
    EXPECT_EQ(f.net, 1580);
    EXPECT_EQ(f.paid, 500);
    // 1000 owed, 300 received. The return of the day (200) was refunded in
    // cash, so it leaves the due; the next day's credit adjustment is not
    // listed.
    EXPECT_EQ(f.credit, 700);
    // Cash comes from the bills of all three statuses, less the cash refund: 680 - 150 = 530. The
    // collection of 120 is kept out and has its own chip.
    EXPECT_EQ(f.cash, 300 + 300 + 80 - 150);
    EXPECT_EQ(f.online, 200);
    EXPECT_EQ(f.transferCount, 1);
    EXPECT_EQ(f.transferQuantity, 2.5);
    EXPECT_EQ(f.collectionCount, 1);
    EXPECT_EQ(f.returnCount, 1);
    EXPECT_EQ(f.returnsAmount, 200);
    EXPECT_EQ(f.cashRefunds, 150);
    EXPECT_EQ(billsFilterChips(f),
              (std::vector<std::string>{"3 bills", "1 GTC | Qty 2.50", "Gross Rs 1580.00", "Discount Rs 0.00 (0)",
                                        "Net Rs 1580.00", "Paid Rs 500.00", "Credit Rs 700.00", "Cash Rs 530.00",
                                        "Online Rs 200.00", "Collections Rs 120.00 (1)", "Returns Rs 200.00 (1)"}));
    // The flow texts show the same sums as the chips but without decimals: "Rs 500" against "Rs
    // 500.00".
    const BillsFlowTexts flow = billsFlowTexts(f);
    EXPECT_EQ(flow.paid.value, "Rs 500");
    EXPECT_EQ(flow.paid.label, "1 paid");
    EXPECT_EQ(flow.cashAndUpi.value, "Rs 530 / 200");
    EXPECT_EQ(flow.collectionsAndTransfers.value, "Rs 120 / 1");
    EXPECT_EQ(flow.collectionsAndTransfers.detail, "GTC qty 2.50");
    ASSERT_TRUE(flow.returns.has_value());
    EXPECT_EQ(flow.returns->value, "Returns Rs 200");
    EXPECT_EQ(flow.returns->label, "Refund cash Rs 150 / UPI 0");

    const std::vector<BillingHistoryEntry> history = billingHistoryEntries(visible);
    // Newest first across the kinds: the return at 12:00, bills 3, 2 and 1 at 11:00, 10:00 and
    // 9:00, the collection at 8:00, the transfer at 7:00.
    ASSERT_EQ(history.size(), 6u);
    EXPECT_TRUE(history[0].salesReturn);
    EXPECT_EQ(history[1].bill->billNumber, 3);
    EXPECT_TRUE(history[4].collection);
    EXPECT_TRUE(history[5].gtcTransfer);
}

TEST(BillsPageFigures, SearchShowsBillsOnly)
{
    const BillsVisibleRecords blanks =
        visibleBillsRecords(records(), filter(std::nullopt, std::nullopt, "   "), kActive, {});
    EXPECT_EQ(blanks.gtcTransfers.size(), 1u);
    EXPECT_EQ(blanks.collections.size(), 1u);

    // Finds bill 2 by its number. Bills 1 and 3 sit in slot 1 and sell "Tea", so nothing else
    // about them holds a 2.
    const BillsVisibleRecords searched =
        visibleBillsRecords(records(), filter(std::nullopt, std::nullopt, "2"), kActive, {});
    ASSERT_EQ(searched.bills.size(), 1u);
    EXPECT_EQ(searched.bills[0]->billNumber, 2);
    const BillsFigures f = billsFigures(searched);
    // Still 700 with the return out of the list, because its refund was in cash and did not lower
    // the due.
    EXPECT_EQ(f.credit, 700);
    EXPECT_EQ(f.transferCount, 0);
    const std::vector<std::string> chips = billsFilterChips(f);
    EXPECT_EQ(chips[1], "0 GTC | Qty 0");
    // The Returns chip is left out when no return is listed, which makes Collections the last one.
    EXPECT_EQ(chips.back(), "Collections Rs 0.00 (0)");
    EXPECT_FALSE(billsFlowTexts(f).returns.has_value());
    EXPECT_EQ(billsEmptyListTexts(filter(std::nullopt, std::nullopt, "x"), kActive).title,
              "No saved bills match this search");
    EXPECT_EQ(billsEmptyListTexts(filter(std::nullopt, 9), kActive).message,
              "Showing 12 Mar 2025 - 09 Mar 2025. Change From/To date to view older bills.");
}

TEST(BillsPageFigures, NegativeCashAndTips)
{
    BillsRecords r;
    // 110 in cash for a bill of 100 with a tip of 10. The whole 110 counts as cash, so the refund
    // of 300 below brings it to 110 - 300 = -190.
    BillingBill tipped = *bill(1, at(12), "paid", 100, 110, 0);
    tipped.waiterTip = 10;
    r.bills = makeRecordList<BillingBill>({std::make_shared<const BillingBill>(tipped)});
    r.salesReturns = makeRecordList<BillingSalesReturn>({salesReturn("other", at(12), 300, 300, 0)});
    const BillsFigures f = billsFigures(visibleBillsRecords(r, {}, kActive, {}));
    const std::vector<std::string> chips = billsFilterChips(f);
    EXPECT_EQ(chips[7], "Cash Rs -190.00");
    // The tips chip appears only when there are tips and goes in before Collections, so in this
    // test the later chips move one place on.
    EXPECT_EQ(chips[9], "Tips Rs 10.00");
    EXPECT_EQ(billsFlowTexts(f).cashAndUpi.value, "Rs -190 / 0");
}

TEST(BillsPageFigures, ActiveDrafts)
{
    billing_home::BillDraftMap drafts;
    // Slot 2 gets no item and must drop out of both the count and the rows.
    for (int slot : {0, 2, 5})
        drafts.emplace(slot, billing_home::BillDraft(slot));
    drafts.at(0).items.push_back(billing_home::BillItem({.productName = "Rice", .quantity = 2, .rate = 50}));
    drafts.at(5).items.push_back(billing_home::BillItem({.productName = "Tea", .quantity = 1, .rate = 12.5}));
    drafts.at(5).items.push_back(billing_home::BillItem({.productName = "Cake", .quantity = 1, .rate = 40}));
    const ActiveDraftsSummary summary = activeDraftsSummary(drafts, {{5, "Window"}});
    // 2 x 50 + 12.50 + 40 = 152.50, shown as 153: halves round up here, as with 52.50 and "Rs 53"
    // for slot 5.
    EXPECT_EQ(summary.line, "2 open slots | Rs 153");
    ASSERT_EQ(summary.rows.size(), 2u);
    EXPECT_EQ(summary.rows[0].label, "Stock Transfer");
    EXPECT_EQ(summary.rows[0].items, "1 item");
    EXPECT_EQ(summary.rows[1].label, "Window");
    EXPECT_EQ(summary.rows[1].items, "2 items");
    EXPECT_EQ(summary.rows[1].amount, "Rs 53");
    EXPECT_TRUE(activeDraftsSummary({}, {}).rows.empty());
}

} // namespace

} // namespace bills_page_figures_test
