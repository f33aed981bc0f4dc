/*
 * Checks stock report rows, and the banner, totals, labels, ledger and print rows, against figures
 * worked out by hand. Products store the stock as it is now, so a past span is reached by working
 * backwards: saved movements after the span are undone to get its closing, and those inside it are
 * undone as well to get its opening. Open drafts are not yet in the stored stock, so they move the
 * closing and leave the opening alone. A test fills a Store, builds a filter with span, and passes
 * the rows to expectRow or on to the functions that consume them.
 */
#include "screens/billing_dashboard/stock/logic/stock_ledger.h"
#include "screens/billing_dashboard/shared/logic/stock_report.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/stock/stock_test_records.h"

#include <gtest/gtest.h>

namespace stock_report_test {

using namespace billing_stock;
using namespace stock_test;

namespace {

// A store on business date 5 March 2026, open drafts none.
struct Store
{
    StockReportRecords records;

    // The 9 o'clock time matters: several tests place movements at 11:00 or 12:00 on the same day,
    // and these must still fall inside the business date.
    Store() { records.activeDate = day(5, 9); }

    // Replaces the whole list rather than adding to it, as the other list setters do. A test can
    // therefore call it again on the same store to start over with other products. Returning the
    // store allows chaining.
    Store& products(std::vector<BillingRecordPtr<BillingProduct>> list)
    {
        records.products = makeRecordList(std::move(list));
        return *this;
    }
    Store& bills(std::vector<BillingRecordPtr<BillingBill>> list)
    {
        records.bills = makeRecordList(std::move(list));
        return *this;
    }
    Store& purchases(std::vector<BillingRecordPtr<BillingPurchase>> list)
    {
        records.purchases = makeRecordList(std::move(list));
        return *this;
    }
    Store& purchaseReturns(std::vector<BillingRecordPtr<BillingPurchaseReturn>> list)
    {
        records.purchaseReturns = makeRecordList(std::move(list));
        return *this;
    }
    Store& transfers(std::vector<BillingRecordPtr<BillingGtcTransfer>> list)
    {
        records.gtcTransfers = makeRecordList(std::move(list));
        return *this;
    }
    Store& returns(std::vector<BillingRecordPtr<BillingSalesReturn>> list)
    {
        records.salesReturns = makeRecordList(std::move(list));
        return *this;
    }
    // Slot 0 is the pending transfer and the other slots are open bills. A second call for the
    // same slot replaces the earlier draft.
    Store& draft(int slot, std::vector<billing_home::BillItem> lines)
    {
        billing_home::BillDraft d(slot);
        d.items = std::move(lines);
        records.drafts.insert_or_assign(slot, d);
        return *this;
    }
};

// A date left out stays unset in the filter, which has its own meaning: no dates is the business
// date alone, a From date alone is that single day, and a To date alone starts at the business
// date. The To day is included in full, so span(1, 4) holds a movement at noon on the 4th.
StockReportFilter span(std::optional<int> from, std::optional<int> to, std::string location = "counter")
{
    StockReportFilter filter;
    if (from)
        filter.fromDate = day(*from, 0);
    if (to)
        filter.toDate = day(*to, 0);
    filter.location = std::move(location);
    return filter;
}

// Filled by position in the tests, so the order of the fields must not change: {8, 5, 0, 0, 0, 0,
// 13} is opening 8, received 5 and closing 13.
struct Figures
{
    double opening, received, returned, gtcIn, gtcOut, sale, closing;
};

void expectRow(const StockReportRow& row, const Figures& f)
{
    EXPECT_DOUBLE_EQ(row.opening, f.opening) << row.product->name;
    EXPECT_DOUBLE_EQ(row.received, f.received) << row.product->name;
    EXPECT_DOUBLE_EQ(row.returned, f.returned) << row.product->name;
    EXPECT_DOUBLE_EQ(row.gtcIn, f.gtcIn) << row.product->name;
    EXPECT_DOUBLE_EQ(row.gtcOut, f.gtcOut) << row.product->name;
    EXPECT_DOUBLE_EQ(row.sale, f.sale) << row.product->name;
    EXPECT_DOUBLE_EQ(row.closing, f.closing) << row.product->name;
    // Every row has to balance, whatever figures the test expects, for instance 7 + 6 - 1 + 2 - 0
    // - 4 = 10. The tolerance covers fractions of a pack, which binary doubles cannot hold
    // exactly.
    EXPECT_NEAR(row.closing, row.opening + row.received - row.returned + row.gtcIn - row.gtcOut - row.sale, 1e-9);
}

// Needs at least one row. The result refers into the vector passed in, so with a temporary it
// lasts only to the end of the full expression; callers either use it at once or copy the row. The
// check is an EXPECT because GoogleTest's ASSERT macros need a function that returns void.
const StockReportRow& only(const std::vector<StockReportRow>& rows)
{
    EXPECT_EQ(rows.size(), 1u);
    return rows.front();
}

TEST(StockReport, CounterWorkedExample)
{
    Store store;
    store.products({product("p1", "Tea", 10)})
        .purchases({purchase(day(3), "counter", "p1", 5)})
        .bills({bill(1, day(4), {billLine("p1", 3)})});
    // The sale of 3 on the 4th lies after the span and is undone: 10 + 3 = 13 at closing. Taking
    // off the purchase inside the span gives 13 - 5 = 8 at opening.
    expectRow(only(stockReportRows(store.records, span(3, 3))), {8, 5, 0, 0, 0, 0, 13});
}

TEST(StockReport, GodownWorkedExample)
{
    Store store;
    store.products({product("p1", "Rice", 0, 20)})
        .transfers({transfer(day(3), "p1", 4)})
        .purchases({purchase(day(4), "godown", "p1", 6)});
    // The later purchase of 6 is undone, 20 - 6 = 14, and the 4 transferred out inside the span
    // are put back to give the opening of 18.
    expectRow(only(stockReportRows(store.records, span(3, 3, "godown"))), {18, 0, 0, 0, 4, 0, 14});
}

TEST(StockReport, OpenDraftsCountOnlyWhileTheSpanHoldsTheBusinessDate)
{
    Store store;
    // The two bills sell 2 + 1 = 3 and the transfer moves 4. The counter closes at 10 + 4 - 3 = 11
    // and the godown at 20 - 4 = 16.
    store.products({product("p1", "Tea", 10, 20)})
        .draft(1, {draftLine("p1", 2)})
        .draft(2, {draftLine("p1", 1)})
        .draft(0, {draftLine("p1", 4)});

    // No dates: the business date alone; the bills on the counter, the
    // transfer on both locations. The opening never moves.
    expectRow(only(stockReportRows(store.records, span({}, {}))), {10, 0, 0, 4, 0, 3, 11});
    expectRow(only(stockReportRows(store.records, span({}, {}, "godown"))), {20, 0, 0, 0, 4, 0, 16});
    // A longer span that contains the 5th gives the same figures as the business date alone.
    expectRow(only(stockReportRows(store.records, span(1, 9))), {10, 0, 0, 4, 0, 3, 11});

    // A span that ends before the business date.
    expectRow(only(stockReportRows(store.records, span(2, 3))), {10, 0, 0, 0, 0, 0, 10});
    // A To date alone, before the business date: an empty span.
    expectRow(only(stockReportRows(store.records, span({}, 3))), {10, 0, 0, 0, 0, 0, 10});
}

TEST(StockReport, FromDateAloneIsThatSingleDay)
{
    Store store;
    // The first and last bills sit right at the edges of the day: one minute before the 3rd
    // begins, and at the instant the 4th begins. Only the last is undone for the closing, 10 + 4 =
    // 14, and the middle one gives the opening, 14 + 2 = 16.
    store.products({product("p1", "Tea", 10)})
        .bills({bill(1, day(2, 23, 59), {billLine("p1", 1)}), bill(2, day(3, 0, 0), {billLine("p1", 2)}),
                bill(3, day(4, 0, 0), {billLine("p1", 4)})});
    const StockSpan s = stockReportSpan(span(3, {}), store.records.activeDate);
    EXPECT_EQ(s.from, day(3, 0));
    // The end is exclusive, midnight of the following day, so the bill at 00:00 on the 4th is
    // outside.
    EXPECT_EQ(s.end, day(4, 0));
    expectRow(only(stockReportRows(store.records, span(3, {}))), {16, 0, 0, 0, 0, 2, 14});
}

TEST(StockReport, ToDateAloneBeforeTheBusinessDateIsTheStockAtItsEnd)
{
    Store store;
    // The sale on the 4th is undone, giving 13. The purchase on the 2nd is older than the end of
    // the span and stays in, and the open bill of 2 does not count.
    store.products({product("p1", "Tea", 10)})
        .purchases({purchase(day(2), "counter", "p1", 5)})
        .bills({bill(1, day(4), {billLine("p1", 3)})})
        .draft(1, {draftLine("p1", 2)});
    // From the business date (5th) to the end of the 3rd: nothing in it.
    expectRow(only(stockReportRows(store.records, span({}, 3))), {13, 0, 0, 0, 0, 0, 13});
}

TEST(StockReport, SpanBeforeTheFirstMovementUndoesEverythingLater)
{
    Store store;
    // The last argument of the sales return holds the goods given in exchange. Bill, return and
    // exchange all end up in the sale figure, 3 - 1 + 2 = 4, while the purchase return has a
    // column of its own.
    store.products({product("p1", "Tea", 10)})
        .purchases({purchase(day(3), "counter", "p1", 6)})
        .purchaseReturns({purchaseReturn(day(4), "counter", "p1", 1)})
        .transfers({transfer(day(4), "p1", 2)})
        .bills({bill(1, day(4), {billLine("p1", 3)})})
        .returns({salesReturn(day(4, 12), 1, "p1", 1, {billLine("p1", 2)})});
    // 10 now = x + 6 − 1 + 2 − 3 + 1 − 2, so x = 7 before all of it.
    expectRow(only(stockReportRows(store.records, span(1, 2))), {7, 0, 0, 0, 0, 0, 7});
    // The same movements inside the span.
    expectRow(only(stockReportRows(store.records, span(1, 4))), {7, 6, 1, 2, 0, 4, 10});
}

TEST(StockReport, LooseSaleIsDeductedFromItsPackInPacks)
{
    Store store;
    auto pack = withChanges(product("pack", "Whisky 750", 5), [](BillingProduct& p) {
        p.unit = "bottle";
        p.packUnit = "ml";
        p.packSize = 750;
    });
    // One peg takes 60 ml, so the 5 sold take 300 ml, which is 0.4 of a 750 ml bottle. The stored
    // 5 bottles already reflect this sale, hence an opening of 5.4.
    auto loose = withChanges(product("peg", "Whisky peg", 0), [](BillingProduct& p) {
        p.stockMode = "loose";
        p.unit = "ml";
        p.stockSourceProductId = "pack";
        p.stockDeductionQuantity = 60;
    });
    store.products({pack, loose}).bills({bill(1, day(5, 11), {billLine("peg", 5, "Whisky peg", "ml")})});
    const StockReportRow row = only(stockReportRows(store.records, span({}, {})));
    // The loose product gets no row; its sale shows up on the pack.
    EXPECT_EQ(row.product->id, "pack");
    expectRow(row, {5.4, 0, 0, 0, 0, 0.4, 5});
}

TEST(StockReport, LineWithoutKnownIdMatchesByTrimmedNameAndExactUnit)
{
    Store store;
    // The id "gone" belongs to no product, so both lines fall back to name and unit. The first
    // matches after trimming and ignoring case. The second has "PCS" for "pcs" and is left out, so
    // 2 are undone and not 5.
    store.products({product("p1", "Green Tea", 10)})
        .bills({bill(1, day(5, 11), {billLine("gone", 2, "  green TEA ", "pcs")}),
                bill(2, day(5, 12), {billLine("gone", 3, "Green Tea", "PCS")})});
    expectRow(only(stockReportRows(store.records, span({}, {}))), {12, 0, 0, 0, 0, 2, 10});
}

TEST(StockReport, SalesReturnCountsOnTheCounterOnly)
{
    Store store;
    store.products({product("p1", "Tea", 10, 7)}).returns({salesReturn(day(5, 11), 4, "p1", 2)});
    // A return is a negative sale, not a receipt: 8 - (-2) = 10. The 4 in the record is the bill
    // number, and 2 is the quantity.
    expectRow(only(stockReportRows(store.records, span({}, {}))), {8, 0, 0, 0, 0, -2, 10});
    expectRow(only(stockReportRows(store.records, span({}, {}, "godown"))), {7, 0, 0, 0, 0, 0, 7});
}

TEST(StockReport, TransferIsGtcInOnTheCounterAndGtcOutOnTheGodown)
{
    Store store;
    // One record is seen from both sides: the counter had 10 - 3 = 7 before it and the godown 7 +
    // 3 = 10.
    store.products({product("p1", "Tea", 10, 7)}).transfers({transfer(day(5, 11), "p1", 3)});
    expectRow(only(stockReportRows(store.records, span({}, {}))), {7, 0, 0, 3, 0, 0, 10});
    expectRow(only(stockReportRows(store.records, span({}, {}, "godown"))), {10, 0, 0, 0, 3, 0, 7});
}

TEST(StockReport, PurchasesCountOnlyAtTheirLocation)
{
    Store store;
    store.products({product("p1", "Tea", 10, 7)}).purchases({purchase(day(5, 11), "godown", "p1", 3)});
    // The counter row stays untouched, while the godown opens at 7 - 3 = 4.
    expectRow(only(stockReportRows(store.records, span({}, {}))), {10, 0, 0, 0, 0, 0, 10});
    expectRow(only(stockReportRows(store.records, span({}, {}, "godown"))), {4, 3, 0, 0, 0, 0, 7});
}

TEST(StockReport, HideZeroDropsIdleEmptyProductsEvenWithAMinimum)
{
    Store store;
    // A minimum of 5 makes this product low at 0 stock, yet the filter's default still hides it,
    // because only stock and movements keep a row visible.
    auto empty = withChanges(product("p1", "Empty", 0), [](BillingProduct& p) { p.counterMinimumStock = 5; });
    auto kitchen = withChanges(product("k", "Paneer Tikka", 0), [](BillingProduct& p) {
        p.kotEnabled = true;
        p.kotType = " KITCHEN ";
    });
    auto loose = withChanges(product("l", "Loose Sugar", 0), [](BillingProduct& p) { p.stockMode = "loose"; });
    store.products({empty, kitchen, loose, product("p2", "Idle", 0)});
    EXPECT_TRUE(stockReportRows(store.records, span({}, {})).empty());

    StockReportFilter all = span({}, {});
    // Even with zero rows shown, the kitchen and loose products stay out, because they hold no
    // stock of their own. Only the two stocked products are listed.
    all.hideZeroStock = false;
    const auto rows = stockReportRows(store.records, all);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].product->name, "Empty");
    EXPECT_EQ(rows[1].product->name, "Idle");
    EXPECT_TRUE(rows[0].isLow());
}

TEST(StockReport, RowsSortByCategoryCodeUnitsThenLowerCaseName)
{
    Store store;
    // Products are given out of order on purpose. Categories compare by code unit, so "Dairy" and
    // "General" come before the lower-case "bakery", and a blank category is shown and sorted as
    // "General".
    store.products({product("1", "rusk", 1, 0, "bakery"), product("2", "Milk", 1, 0, "Dairy"),
                    product("3", "bun", 1, 0, "bakery"), product("4", "Atta", 1, 0, "  "),
                    product("5", "Curd", 1, 0, "Dairy")});
    const auto rows = stockReportRows(store.records, span({}, {}));
    std::vector<std::string> order;
    for (const auto& row : rows)
        order.push_back(row.category + "/" + row.product->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Dairy/Curd", "Dairy/Milk", "General/Atta", "bakery/bun",
                                                "bakery/rusk"}));

    StockReportFilter general = span({}, {});
    // The category filter trims and ignores case, unlike the sort. It compares with the shown
    // category, so "general" finds the product whose own category is blank.
    general.category = " general ";
    EXPECT_EQ(only(stockReportRows(store.records, general)).product->name, "Atta");
    StockReportFilter dairy = span({}, {});
    dairy.category = "DAIRY";
    EXPECT_EQ(stockReportRows(store.records, dairy).size(), 2u);
}

TEST(StockReport, SearchUsesNameAndProductTerms)
{
    Store store;
    store.products({product("1", "Basmati Rice", 1, 0, "Grains"), product("2", "Milk", 1, 0, "Dairy")});
    StockReportFilter filter = span({}, {});
    // The missing letter is intended: the search trims the text and tolerates a small typing
    // error.
    filter.searchText = "  basmti ";
    EXPECT_EQ(only(stockReportRows(store.records, filter)).product->name, "Basmati Rice");
    // No product name contains this word; Milk is found through its category.
    filter.searchText = "dairy";
    EXPECT_EQ(only(stockReportRows(store.records, filter)).product->name, "Milk");
    // Text of spaces alone counts as no search and keeps both rows.
    filter.searchText = "   ";
    EXPECT_EQ(stockReportRows(store.records, filter).size(), 2u);
}

TEST(StockReport, LowAndNegativeThresholds)
{
    struct Case
    {
        double closing, minimum;
        bool low, negative;
    };
    // Low means strictly below the minimum, so 5 against 5 is fine, and a minimum of 0 switches
    // the check off even at -1. Negative looks at the closing alone, so the last case is both.
    for (const Case& c : {Case{5, 5, false, false}, Case{4.5, 5, true, false}, Case{-1, 0, false, true},
                          Case{-1, 2, true, true}}) {
        StockReportRow row;
        row.product = product("p", "Tea", 0);
        row.closing = c.closing;
        row.minimum = c.minimum;
        EXPECT_EQ(row.isLow(), c.low) << c.closing << "/" << c.minimum;
        EXPECT_EQ(row.isNegative(), c.negative) << c.closing << "/" << c.minimum;
    }
}

TEST(StockReport, BannerNamesTheFirstThreeLowRows)
{
    Store store;
    std::vector<BillingRecordPtr<BillingProduct>> list;
    for (const char* name : {"A", "B", "C", "D", "E"})
        list.push_back(withChanges(product(name, name, 1), [](BillingProduct& p) { p.counterMinimumStock = 2.5; }));
    // Without a minimum this product counts as negative but not as low, so the banner leaves it
    // out.
    list.push_back(product("N", "Negative", -1));
    store.products(list);
    const auto rows = stockReportRows(store.records, span({}, {}));
    // Three rows are named and the other 5 - 3 = 2 are only counted. Whole quantities print
    // without decimals and fractions with two, as in 1/2.50.
    EXPECT_EQ(stockAlertBannerText(rows, "Counter Stock"),
              "Counter Stock alert: 5 items below minimum. A (1/2.50), B (1/2.50), C (1/2.50) +2 more");
    EXPECT_EQ(stockReportSums(rows).negativeCount, 1);
    EXPECT_EQ(stockReportSums(rows).lowCount, 5);

    // A single low row gives the singular "item" and no "more" part. With no low row at all the
    // text is empty.
    store.products({list[0], list[5]});
    EXPECT_EQ(stockAlertBannerText(stockReportRows(store.records, span({}, {})), "Counter Stock"),
              "Counter Stock alert: 1 item below minimum. A (1/2.50)");
    store.products({list[5]});
    EXPECT_EQ(stockAlertBannerText(stockReportRows(store.records, span({}, {})), "Counter Stock"), "");
}

TEST(StockReport, LocationTotalsIgnoreTheSpanAndCountTheDrafts)
{
    Store store;
    // Its 100 would stand out in the counter total, so the expected sums prove that loose products
    // are left out.
    auto loose = withChanges(product("l", "Loose", 100), [](BillingProduct& p) { p.stockMode = "loose"; });
    store.products({product("p1", "Tea", 10, 20), product("p2", "Milk", 1, 2), loose})
        .draft(1, {draftLine("p1", 2)})
        .draft(0, {draftLine("p2", 1)});
    const StockLocationTotals totals = stockLocationTotals(store.records);
    // Tea 10 less the 2 on the open bill, plus milk 1 and the 1 being transferred in, makes 10.
    // The godown gives that 1 away: 20 + 2 - 1 = 21.
    EXPECT_DOUBLE_EQ(totals.counter, 10 - 2 + 1 + 1);
    EXPECT_DOUBLE_EQ(totals.godown, 20 + 2 - 1);
}

TEST(StockReport, LabelsOfLocationAndRange)
{
    EXPECT_EQ(stockLocationLabel("counter"), "Counter Stock");
    EXPECT_EQ(stockLocationLabel("purchase"), "Purchase");
    EXPECT_EQ(stockLocationLabel("godown"), "Godown Stock");
    // Any location that is not known gets the godown label.
    EXPECT_EQ(stockLocationLabel("anything"), "Godown Stock");
    // With no dates the label names the active date. A From date alone is repeated as the end, and
    // a To date alone takes the active date as its start.
    EXPECT_EQ(stockRangeLabel(span({}, {}), day(5, 9)), "05 Mar 2026 active date");
    EXPECT_EQ(stockRangeLabel(span(2, {}), day(5, 9)), "02 Mar 2026 - 02 Mar 2026");
    EXPECT_EQ(stockRangeLabel(span({}, 7), day(5, 9)), "05 Mar 2026 - 07 Mar 2026");
}

TEST(ProductLedger, EntriesInDateAndKindOrderWithRunningBalance)
{
    Store store;
    auto tea = product("p1", "Tea", 10, 20);
    // The records are listed out of time order, and several share a time, so the ledger has to
    // sort by time and then by kind: a purchase before a sale at 10:00, and a return before its
    // exchange at 11:00. The one sales return record gives two entries. The godown purchase must
    // not appear on the counter ledger.
    store.products({tea})
        .purchases({purchase(day(4, 10), "counter", "p1", 5, "Ravi", "INV-1"),
                    purchase(day(4, 10), "godown", "p1", 9)})
        .purchaseReturns({purchaseReturn(day(4, 12), "counter", "p1", 1)})
        .bills({bill(7, day(4, 10), {billLine("p1", 2, "Tea")}), bill(8, day(6), {billLine("p1", 1, "Tea")})})
        .returns({salesReturn(day(4, 11), 7, "p1", 1, {billLine("p1", 3, "Tea")})})
        .transfers({transfer(day(4, 9), "p1", 4)});
    StockReportFilter filter = span(4, 4);
    const StockReportRow row = only(stockReportRows(store.records, filter));
    // The row was made with the same filter, so both cover one location and span. The balance
    // starts from the opening of 7 and runs 11, 16, 14, 15, 12, 11; credits add stock and debits
    // take it away.
    const ProductLedgerPrint print = productLedgerPrint(store.records, filter, row);

    std::vector<std::string> titles;
    // Each entry is flattened to one string so that a single comparison checks order, wording and
    // balance. Casting to int loses nothing, as the quantities here are whole.
    for (const auto& r : print.rows)
        titles.push_back(r.dateText + " " + r.title + " | " + r.detail + " | " + std::to_string(int(r.debit)) + "/"
                         + std::to_string(int(r.credit)) + " = " + r.balanceText);
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "04 Mar 2026 09:00 GTC transfer | Godown to counter | 0/4 = 11",
                          "04 Mar 2026 10:00 Purchase | Ravi | Inv INV-1 | 0/5 = 16",
                          "04 Mar 2026 10:00 Sale bill #7 | Tea | 2/0 = 14",
                          "04 Mar 2026 11:00 Sales return #7 |  | 0/1 = 15",
                          "04 Mar 2026 11:00 Exchange sale #7 | Tea | 3/0 = 12",
                          "04 Mar 2026 12:00 Purchase return | Ravi Traders | Inv INV-7 | 1/0 = 11",
                      }));
    // The sale on the 6th is undone: 10 + 1 = 11 at the end of the 4th.
    EXPECT_DOUBLE_EQ(row.opening, 7);
    EXPECT_EQ(print.closingText, "11");
    EXPECT_EQ(print.name, "Tea (Counter Stock)");
    EXPECT_EQ(print.periodLabel, "04 Mar 2026 - 04 Mar 2026");
    // The saved movements alone: the report's closing agrees with no drafts.
    EXPECT_DOUBLE_EQ(print.closing, row.closing);

    // The godown ledger: its purchase and the transfer out.
    filter.location = "godown";
    // A new row is needed once the location changes, because the old one holds counter figures.
    // The godown goes from 15 to 20: the transfer, a credit on the counter, is a debit of 4 here,
    // and the purchase adds 9.
    const StockReportRow godownRow = only(stockReportRows(store.records, filter));
    const ProductLedgerPrint godown = productLedgerPrint(store.records, filter, godownRow);
    ASSERT_EQ(godown.rows.size(), 2u);
    EXPECT_EQ(godown.rows[0].title, "GTC transfer");
    EXPECT_DOUBLE_EQ(godown.rows[0].debit, 4);
    EXPECT_EQ(godown.rows[1].title, "Purchase");
    EXPECT_EQ(godown.rows[1].detail, "Ravi Traders");
    EXPECT_DOUBLE_EQ(godown.closing, godownRow.closing);
}

TEST(ProductLedger, NoEntryGivesTheOpeningBalanceRow)
{
    Store store;
    store.products({product("p1", "Tea", 10)});
    // Nothing moved on these days, so the ledger shows one row instead of none. It has the first
    // day of the span as its date, without a time, and the location label as its detail.
    StockReportFilter filter = span(2, 3);
    const ProductLedgerPrint print = productLedgerPrint(store.records, filter, only(stockReportRows(store.records, filter)));
    ASSERT_EQ(print.rows.size(), 1u);
    EXPECT_EQ(print.rows[0].dateText, "02 Mar 2026");
    EXPECT_EQ(print.rows[0].title, "Opening balance");
    EXPECT_EQ(print.rows[0].detail, "Counter Stock");
    EXPECT_EQ(print.rows[0].balanceText, "10");
    EXPECT_EQ(print.closingText, "10");
}

TEST(StockPrintRows, ReceivedAndSoldFoldTheTransfersAndReturns)
{
    auto pack = withChanges(product("p", "Oil", 0), [](BillingProduct& p) {
        p.packUnit = "ml";
        p.packSize = 1000;
    });
    // The row is filled by hand, so this checks only how the columns are combined. Received
    // becomes 1 + 0.5 = 1.5 and sold becomes 1 + 0.25 = 1.25, and the printed columns still
    // balance: 2 + 1.5 - 1.25 = 2.25.
    StockReportRow row{.product = pack, .category = "General"};
    row.opening = 2;
    row.received = 1;
    row.gtcIn = 0.5;
    row.returned = 0.25;
    row.sale = 1;
    row.closing = 2.25;
    const auto printed = stockPrintRows({row});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].name, "Oil");
    // The expected texts come from the same formatter the stock screens use, so a change in
    // quantity format does not break this test, but a wrong sum does.
    EXPECT_EQ(printed[0].opening, billing_dashboard_screen::formatProductStockQty(*pack, 2));
    EXPECT_EQ(printed[0].received, billing_dashboard_screen::formatProductStockQty(*pack, 1.5));
    EXPECT_EQ(printed[0].sold, billing_dashboard_screen::formatProductStockQty(*pack, 1.25));
    EXPECT_EQ(printed[0].closing, billing_dashboard_screen::formatProductStockQty(*pack, 2.25));
}

} // namespace

} // namespace stock_report_test
