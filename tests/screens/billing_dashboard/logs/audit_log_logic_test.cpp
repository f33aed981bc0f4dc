/*
 * Pins down the billing log screen's logic: which records fall in a picked date range, in what
 * order they are listed, and the exact texts shown for them. The range and list tests turn a
 * filter into a span, gather the matching records and check the lists and chips. The text tests
 * skip that step and hand records straight to the formatters. Records are built inside the test
 * that uses them, so tests share only a constant business date and can run in any order. Expected
 * strings are compared whole, so a change in wording, rounding or separators fails here.
 */
#include "screens/billing_dashboard/shared/logic/date_range_filter.h"
#include "screens/billing_dashboard/logs/logic/audit_log_lists.h"
#include "screens/billing_dashboard/logs/logic/audit_log_texts.h"

#include "audit_log_test_records.h"

#include <gtest/gtest.h>

namespace audit_log_logic_test {

using namespace billing_logs;
using namespace billing_dashboard_screen;
using namespace logs_test;

namespace {

// The time of day is there on purpose: spans must still start at midnight, so a range that kept
// 14:07 would fail the date cases.
const BillingDateTime kActive = day(5, 14, 7);

// Leaving out the filter means neither date is picked, which selects the business date alone: from
// 5 March 00:00 up to 6 March 00:00.
AuditLogLists listsFor(const AuditLogRecords& records, const DateRangeFilter& filter = {})
{
    return auditLogLists(records, dateRangeSpan(filter, kActive));
}

} // namespace

// --- Date range ------------------------------------------------------------------

TEST(LogDateRange, FromAndToGiveTheSpanAndItsText)
{
    struct Case
    {
        // Printed on failure, since all cases run through the same loop and the line number alone
        // would not tell them apart.
        const char* name;
        DateRangeFilter filter;
        BillingDateTime from;
        // Exclusive bound: midnight after the last day, so a To of 8 March gives 9 March 00:00.
        BillingDateTime end;
        std::string text;
    };
    // The missing end is filled differently on the two sides. From alone covers just its own day
    // and does not run on to the business date, while To alone starts at the business date. From
    // at 09:00 is cut back to midnight. With To on 3 March the span runs from the 5th to the 4th,
    // so nothing can match, yet the text still shows the dates as picked.
    const std::vector<Case> cases = {
        {"no dates is the business date alone", {}, day(5, 0), day(6, 0), "05 Mar 2026 active date"},
        {"only From is that one day", {day(2, 9), std::nullopt}, day(2, 0), day(3, 0), "02 Mar 2026 - 02 Mar 2026"},
        {"only To runs from the business date", {std::nullopt, day(8, 0)}, day(5, 0), day(9, 0),
         "05 Mar 2026 - 08 Mar 2026"},
        {"To before the business date gives an empty span", {std::nullopt, day(3, 0)}, day(5, 0), day(4, 0),
         "05 Mar 2026 - 03 Mar 2026"},
        {"both dates", {day(1, 0), day(3, 0)}, day(1, 0), day(4, 0), "01 Mar 2026 - 03 Mar 2026"},
    };
    for (const Case& c : cases) {
        const DateSpan span = dateRangeSpan(c.filter, kActive);
        EXPECT_EQ(span.from, c.from) << c.name;
        EXPECT_EQ(span.end, c.end) << c.name;
        EXPECT_EQ(dateRangeText(c.filter, kActive), c.text) << c.name;
    }
}

TEST(LogDateRange, PickingOneEndPastTheOtherMovesTheOther)
{
    DateRangeFilter filter{day(2, 0), day(4, 0)};
    // The steps build on each other. From 6 March passes To 4 March and drags it to the 6th; then
    // To 1 March lands before From and pulls that back to the 1st.
    pickFilterFromDate(filter, day(6, 0));
    EXPECT_EQ(filter.toDate, day(6, 0));
    pickFilterToDate(filter, day(1, 0));
    EXPECT_EQ(filter.fromDate, day(1, 0));
    EXPECT_EQ(filter.toDate, day(1, 0));
}

TEST(LogDateRange, LastMinuteOfTheDayIsInsideAndNextMidnightOutside)
{
    AuditLogRecords records;
    // The two midnights test both bounds: 5 March 00:00 equals the start and is kept, 6 March
    // 00:00 equals the end and is left out.
    records.kotCancelLogs = makeRecordList<BillingKotCancelLog>(
        {kotLog("2026-03-06T00:00:00.000", 1, 0, "Midnight"), kotLog("2026-03-05T23:59:00.000", 1, 0, "Late"),
         kotLog("2026-03-05T00:00:00.000", 1, 0, "Early")});
    const AuditLogLists lists = listsFor(records);
    // Must be an ASSERT, because the next lines index the list and would read past its end if
    // records were missing.
    ASSERT_EQ(lists.kotCancelLogs.size(), 2u);
    EXPECT_EQ(lists.kotCancelLogs[0]->productName, "Late");
    EXPECT_EQ(lists.kotCancelLogs[1]->productName, "Early");

    // The span ends on 4 March, before it starts on the 5th, so even the record exactly at the
    // start is dropped.
    const AuditLogLists beforeActive = listsFor(records, {std::nullopt, day(3, 0)});
    EXPECT_TRUE(beforeActive.kotCancelLogs.empty());
}

// --- Lists and chips -----------------------------------------------------------------

TEST(AuditLogLists, SwapsCountByBillDateOrSwapTimeNewestFirst)
{
    AuditLogRecords records;
    records.bills = makeRecordList<BillingBill>({
        // Made earlier, swapped on the business date.
        swappedBill(1, "2026-03-01T10:00:00.000", {"2026-03-05T09:00:00.000"}),
        // Made on the business date, swapped later.
        swappedBill(2, "2026-03-05T11:00:00.000", {"2026-03-07T09:00:00.000"}),
        // Swapped twice on the day.
        swappedBill(3, "2026-03-04T11:00:00.000", {"2026-03-05T12:00:00.000", "2026-03-05T08:00:00.000"}),
        // Neither in range.
        swappedBill(4, "2026-03-01T11:00:00.000", {"2026-03-02T12:00:00.000"}),
    });
    const AuditLogLists lists = listsFor(records);
    // One entry per swap, not per bill: one each for bills 1 and 2, two for bill 3, none for bill
    // 4.
    ASSERT_EQ(lists.swaps.size(), 4u);
    // Sorting goes by swap time, not bill date: 7 March 09:00, then 5 March 12:00, 09:00 and
    // 08:00. That is why bill 1 sits between the two swaps of bill 3.
    EXPECT_EQ(lists.swaps[0].bill->billNumber, 2);
    EXPECT_EQ(lists.swaps[1].bill->billNumber, 3);
    EXPECT_EQ(lists.swaps[2].bill->billNumber, 1);
    EXPECT_EQ(lists.swaps[3].bill->billNumber, 3);
    EXPECT_EQ(billSwapTitle(lists.swaps[0]), "Bill #2 swapped");
    EXPECT_EQ(billSwapAmount(lists.swaps[0]), "Rs 250.00");
    EXPECT_EQ(billSwapDetail(lists.swaps[0]), "07 Mar 2026 09:00 | Slot 3 | Bill date 05 Mar 2026");
    EXPECT_EQ(billSwapChange(lists.swaps[0]), "Cash -> Credit / Unpaid");
}

TEST(AuditLogLists, ChipsOfAnEmptyDay)
{
    const AuditLogLists lists = listsFor({});
    // The count chips and the KOT and GTC quantity chips stay at zero, but the two return quantity
    // chips are left out when there are no such returns.
    EXPECT_EQ(auditLogChips(lists),
              (std::vector<std::string>{"0 swap logs", "0 return logs", "0 supplier return logs", "0 change logs",
                                        "0 GTC logs", "0 KOT cancel logs", "KOT made 0 / not made 0", "GTC Qty 0"}));
}

TEST(AuditLogLists, ChipsSumReturnsExchangesKotAndTransfers)
{
    AuditLogRecords records;
    // Amounts are summed before rounding: 10.40 + 10.20 = 20.60 shows as Rs 21, while rounding
    // first would give 20. The quantity is 2 + 1.5 = 3.50; the exchanged Cake is not part of it.
    records.salesReturns = makeRecordList<BillingSalesReturn>({
        salesReturn("2026-03-05T10:00:00.000", 10.40, {returnLine("Tea", 2)}),
        salesReturn("2026-03-05T11:00:00.000", 10.20, {returnLine("Bun", 1.5)}, {returnLine("Cake", 1)}, 10.20),
    });
    records.purchaseReturns = makeRecordList<BillingPurchaseReturn>(
        {purchaseReturn("pr1", "2026-03-05T09:00:00.000", "cash", {returnLine("Rice", 3, 40)})});
    // A single log holding both parts: it counts as one record in the log chip, and its 2 and 1
    // are split in the KOT chip.
    records.kotCancelLogs = makeRecordList<BillingKotCancelLog>({kotLog("2026-03-05T12:00:00.000", 2, 1)});
    records.gtcTransfers = makeRecordList<BillingGtcTransfer>({record<BillingGtcTransfer>(
        {{"id", "g1"}, {"date", "2026-03-05T08:00:00.000"},
         {"items", {{{"productId", "a"}, {"productName", "A"}, {"quantity", 2.5}}}}})});
    const AuditLogLists lists = listsFor(records);
    EXPECT_EQ(auditLogChips(lists),
              (std::vector<std::string>{"0 swap logs", "2 return logs", "1 supplier return logs", "0 change logs",
                                        "1 GTC logs", "1 KOT cancel logs", "Return Qty 3.50 | Rs 21",
                                        "Supplier Return Qty 3 | Rs 120", "KOT made 2 / not made 1",
                                        "GTC Qty 2.50"}));
    // Newest first.
    EXPECT_EQ(lists.salesReturns[0]->total, 10.20);
}

// --- Sales returns -------------------------------------------------------------------

TEST(AuditLogTexts, SalesReturnTiles)
{
    // Without exchange lines the bill reads as returned and the full total is shown as negative.
    // The preview stops after two of the three lines, and a note of spaces counts as no note.
    const auto plain = salesReturn("2026-03-05T10:05:00.000", 30,
                                   {returnLine("Tea", 1), returnLine("Bun", 2), returnLine("Cake", 3)}, {}, 0, "   ");
    EXPECT_EQ(salesReturnTitle(*plain), "Bill #7 returned");
    EXPECT_EQ(salesReturnAmount(*plain), "-Rs 30.00");
    EXPECT_EQ(salesReturnDetail(*plain, "Cash refund"), "05 Mar 2026 10:05 | Return 3 lines | Qty 6 | Cash refund");
    EXPECT_EQ(salesReturnPreview(*plain), "Return: Tea 1, Bun 2");
    EXPECT_EQ(noteLine(plain->note), "");

    // Exchange lines change the title, and equal totals give a zero without a sign. Qty still
    // covers the returned lines only.
    const auto even = salesReturn("2026-03-05T10:05:00.000", 20, {returnLine("Tea", 1)}, {returnLine("Cake", 1)}, 20,
                                  " swap ");
    EXPECT_EQ(salesReturnTitle(*even), "Bill #7 exchanged");
    EXPECT_EQ(salesReturnAmount(*even), "Rs 0.00");
    EXPECT_EQ(salesReturnDetail(*even, "Even exchange"),
              "05 Mar 2026 10:05 | Return 1 lines | Qty 1 | Exchange 1 lines | Even exchange");
    EXPECT_EQ(noteLine(even->note), "Note: swap");

    // The amount is the exchange total less the return total: 30 - 50 gives -20, and 42.5 - 30
    // below gives +12.50.
    const auto refunded = salesReturn("2026-03-05T10:05:00.000", 50, {returnLine("Tea", 1)}, {returnLine("Cake", 1)}, 30);
    EXPECT_EQ(salesReturnAmount(*refunded), "-Rs 20.00");
    const auto extra = salesReturn("2026-03-05T10:05:00.000", 30, {returnLine("Tea", 1)}, {returnLine("Cake", 1)}, 42.5);
    EXPECT_EQ(salesReturnAmount(*extra), "+Rs 12.50");

    // With nothing returned, the preview falls back to the exchange lines, under the same limit of
    // two.
    const auto onlyExchange = salesReturn("2026-03-05T10:05:00.000", 0, {}, {returnLine("Cake", 1), returnLine("Pie", 2),
                                                                            returnLine("Jam", 1)}, 10);
    EXPECT_EQ(salesReturnPreview(*onlyExchange), "Exchange: Cake 1, Pie 2");
}

TEST(AuditLogTexts, SalesReturnSummary)
{
    EXPECT_EQ(salesReturnSummary({}).first, "0 return records | Qty 0");
    EXPECT_EQ(salesReturnSummary({}).second,
              "Return Rs 0.00 | Refund Cash 0 | Refund UPI 0 | Received Cash 0 | Received UPI 0 | Credit adjusted 0");
    // Built from JSON to set the refund mode and the cash received. No adjusted amount is given,
    // yet 40 is expected from the total of 40.4. The return sum keeps paise, 40.4 + 10.2 = 50.60,
    // while the other sums round to whole rupees, so 5.6 shows as 6.
    auto credit = record<BillingSalesReturn>({{"id", "c"}, {"date", "2026-03-05T10:00:00.000"}, {"total", 40.4},
                                              {"items", {returnLine("Tea", 2)}}, {"refundMode", "credit_adjustment"},
                                              {"exchangeItems", {returnLine("Cake", 1)}}, {"cashReceived", 5.6}});
    const auto cash = salesReturn("2026-03-05T11:00:00.000", 10.2, {returnLine("Bun", 1)});
    const SummaryLines lines = salesReturnSummary({credit, cash});
    EXPECT_EQ(lines.first, "2 return records | Qty 3");
    EXPECT_EQ(lines.second,
              "Return Rs 50.60 | Refund Cash 10 | Refund UPI 0 | Received Cash 6 | Received UPI 0 | Credit adjusted 40");
}

// --- KOT cancellations -----------------------------------------------------------------

TEST(AuditLogTexts, KotLogWithBothPartsCountsOnceOnTopAndInBothGroups)
{
    // The first log has 2 made and 1 not made, the second only 3 not made. That gives 2 records
    // with quantity 6, split into 2 and 4.
    const RecordPtrs<BillingKotCancelLog> logs = {kotLog("2026-03-05T12:30:00.000", 2, 1),
                                                  kotLog("2026-03-05T12:00:00.000", 0, 3, "Tea")};
    const SummaryLines summary = kotCancelSummary(logs);
    EXPECT_EQ(summary.first, "2 cancel records | Qty 6");
    EXPECT_EQ(summary.second, "KOT generated qty 2 | KOT not generated qty 4");
    const auto& groups = kotCancelGroups();
    // Group order matters to the checks below: generated first, not generated second.
    ASSERT_EQ(groups.size(), 2u);
    const auto generated = kotCancelGroupLogs(groups[0], logs);
    const auto notGenerated = kotCancelGroupLogs(groups[1], logs);
    ASSERT_EQ(generated.size(), 1u);
    // A group reports its own share of a log, here 2 of 3. The first log is therefore in both
    // groups, and the badges add up to 3 logs for 2 records.
    EXPECT_EQ(groups[0].quantityOf(*generated[0]), 2);
    EXPECT_EQ(kotCancelGroupBadge(groups[0], generated), "1 | Qty 2");
    EXPECT_EQ(kotCancelGroupBadge(groups[1], notGenerated), "2 | Qty 4");
    EXPECT_EQ(kotCancelDetail(*logs[0]), "05 Mar 2026 12:30 | Slot 2 | Kitchen KOT");
    EXPECT_EQ(kotCancelQuantityChange(*logs[0]), "Bill quantity 4 -> 1");
}

// --- Supplier returns ------------------------------------------------------------------

TEST(AuditLogTexts, PurchaseReturnLabelsAndSums)
{
    // Tax is not in the price here, so it is added on top: 200 + 10 + 2 cess = 212, and with Salt
    // at 20 the return comes to 232.
    BillingJson taxed = returnLine("Oil", 2, 100);
    taxed["taxIncluded"] = false;
    taxed["taxableValue"] = 200;
    taxed["taxAmount"] = 10;
    taxed["cessAmount"] = 2;
    const auto adjusted = purchaseReturn("abcdefghijk", "2026-03-05T09:15:00.000", "credit_adjustment",
                                         {taxed, returnLine("Salt", 1, 20)}, "");
    const auto cash = purchaseReturn("ab12", "2026-03-05T10:00:00.000", "cash",
                                     {returnLine("A", 1), returnLine("B", 2), returnLine("C", 3), returnLine("D", 4),
                                      returnLine("E", 5)},
                                     "INV9", "  ");
    EXPECT_EQ(purchaseReturnRefundLabel(*adjusted), "Due adjustment");
    EXPECT_EQ(purchaseReturnRefundLabel(*cash), "Cash refund");
    // An empty invoice number swaps the "Inv" part of the title for the word "return".
    EXPECT_EQ(purchaseReturnTitle(*adjusted), "Ravi Traders return");
    EXPECT_EQ(purchaseReturnTitle(*cash), "Ravi Traders Inv INV9");
    EXPECT_EQ(purchaseReturnAmount(*adjusted), "-Rs 232.00");
    EXPECT_EQ(purchaseReturnDetail(*cash), "05 Mar 2026 10:00 | 5 lines | Qty 15 | Cash refund");
    // Supplier previews show up to three lines, one more than sales returns do.
    EXPECT_EQ(purchaseReturnPreview(*cash), "A 1, B 2, C 3");
    EXPECT_EQ(noteLine(cash->note), "");

    // Quantity is 2 + 1 for the first return plus 15 for the second. The money is 232 + 150 = 382,
    // and each return lands in the sum of its own refund mode.
    const SummaryLines lines = purchaseReturnSummary({adjusted, cash});
    EXPECT_EQ(lines.first, "2 supplier return records | Qty 18");
    EXPECT_EQ(lines.second, "Returned Rs 382.00 | Cash 150 | UPI 0 | Due adjusted 232");
    EXPECT_EQ(purchaseReturnSummary({}).second, "Returned Rs 0.00 | Cash 0 | UPI 0 | Due adjusted 0");
}

TEST(AuditLogTexts, PurchaseReturnDetails)
{
    BillingJson taxed = returnLine("Oil", 2, 100);
    taxed["taxIncluded"] = false;
    taxed["taxableValue"] = 200;
    taxed["taxAmount"] = 10;
    const auto adjusted = purchaseReturn("abcdefghijk", "2026-03-05T09:15:00.000", "credit_adjustment", {taxed}, "",
                                         "damaged");
    const PurchaseReturnDetails details = purchaseReturnDetails(*adjusted);
    // The id is cut to its first eight characters and put in capitals; the shorter "ab12" further
    // down is shown whole.
    EXPECT_EQ(details.returnId, "Return ID: ABCDEFGH");
    EXPECT_EQ(details.originalInvoice, "Original invoice: No invoice");
    EXPECT_EQ(details.mode, "Mode: Due adjustment");
    EXPECT_EQ(details.stock, "Stock: Godown Stock");
    ASSERT_EQ(details.lines.size(), 1u);
    EXPECT_EQ(details.lines[0].left, "Oil x 2 pcs");
    EXPECT_EQ(details.lines[0].right, "Rs 210.00");
    // The tax row is there because this return carries tax; the untaxed cash return below has a
    // single amount row.
    ASSERT_EQ(details.amounts.size(), 2u);
    EXPECT_EQ(details.amounts[1].left, "Input tax reversed");
    EXPECT_EQ(details.returnTotal, "Return: Rs 210.00");
    EXPECT_EQ(details.settlements, (std::vector<std::string>{"Supplier due adjusted: Rs 210.00"}));
    EXPECT_EQ(details.note, "Note: damaged");

    const auto cash = purchaseReturn("ab12", "2026-03-05T10:00:00.000", "cash", {returnLine("Salt", 1, 20)});
    const PurchaseReturnDetails plain = purchaseReturnDetails(*cash);
    EXPECT_EQ(plain.returnId, "Return ID: AB12");
    EXPECT_EQ(plain.amounts.size(), 1u);
    EXPECT_EQ(plain.settlements, (std::vector<std::string>{"Cash refund: Rs 20.00"}));
    EXPECT_EQ(plain.note, "");

    // A mode the reader would never give counts in none of the sums.
    BillingPurchaseReturn odd = *cash;
    odd.refundMode = "barter";
    // The copy takes over the cash refund of Rs 20, so it is cleared to leave the unknown mode as
    // the only thing tested.
    odd.cashRefund = 0;
    // The label has a fallback for unknown modes, but the settlements and mode sums do not. The
    // return itself still counts towards the returned total of Rs 20.00.
    EXPECT_EQ(purchaseReturnRefundLabel(odd), "Due adjustment");
    EXPECT_TRUE(purchaseReturnDetails(odd).settlements.empty());
    EXPECT_EQ(purchaseReturnSummary({std::make_shared<const BillingPurchaseReturn>(odd)}).second,
              "Returned Rs 20.00 | Cash 0 | UPI 0 | Due adjusted 0");
}

} // namespace audit_log_logic_test
