/*
 * Turns the saved records and the page's filter into what the bills page shows. billsRange
 * resolves the chosen dates against the active date, and visibleBillsRecords applies that range
 * and the search. Its result feeds both billingHistoryEntries, which makes the rows, and
 * billsFigures, which adds them up, so rows and totals agree as long as both get the same visible
 * records. The chip and flow functions then format those figures without selecting records again.
 * No state is kept between calls, and records travel as shared pointers.
 */
#include "screens/billing_dashboard/bills/logic/bills_page_figures.h"

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/date_range_filter.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_bills {

namespace {

using billing_dashboard_screen::dateOnly;
using billing_dashboard_screen::wholeRupeesText;
using billing_formatters::formatDateOnly;
using billing_formatters::formatTwoDecimals;

// Just a count of 1 drops the "s", so zero reads "0 items". The word must form its plural with a
// plain "s".
std::string plural(std::size_t count, const char* word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// For the kinds that carry a `date`; bills are picked by createdAt in visibleBillsRecords instead.
// The list's order is kept, which later decides the order of rows with equal times.
template <class Record>
std::vector<BillingRecordPtr<Record>> inRange(const BillingRecordList<Record>& records, const BillsRange& range)
{
    std::vector<BillingRecordPtr<Record>> kept;
    for (const BillingRecordPtr<Record>& record : *records)
        if (range.contains(record->date))
            kept.push_back(record);
    return kept;
}

} // namespace

// Trims as matchesBillSearch does. If the two disagreed, a query of blanks would match every bill
// and yet hide the other kinds of record.
bool BillsFilter::searching() const
{
    return !text_utils::trim(search).empty();
}

namespace {

// The shared date rules work on their own filter type. This is a copy, so a rule that changes it
// has no effect on the page's filter until the dates are written back.
billing_dashboard_screen::DateRangeFilter datesOf(const BillsFilter& filter)
{
    return {filter.from, filter.to};
}

} // namespace

// `last` is the day to show; contains() tests `first` and `end` alone, so changing `last` would
// not change which records are picked.
BillsRange billsRange(const BillsFilter& filter, const BillingDateTime& activeDate)
{
    const billing_dashboard_screen::DateSpan span = dateRangeSpan(datesOf(filter), activeDate);
    return {span.from, effectiveToDate(datesOf(filter), activeDate), span.end};
}

std::string billsRangeLabel(const BillsFilter& filter, const BillingDateTime& activeDate)
{
    return dateRangeText(datesOf(filter), activeDate);
}

std::string billsFromLabel(const BillsFilter& filter)
{
    return filter.from ? formatDateOnly(*filter.from) : "From";
}

std::string billsToLabel(const BillsFilter& filter)
{
    return filter.to ? formatDateOnly(*filter.to) : "To";
}

// The time of day is cut off first, as the filter holds whole days. Both dates are copied back,
// not just the picked one, because the rule may move the other. The search text passes through
// unchanged.
BillsFilter withPickedFrom(BillsFilter filter, const BillingDateTime& day)
{
    billing_dashboard_screen::DateRangeFilter dates = datesOf(filter);
    pickFilterFromDate(dates, dateOnly(day));
    filter.from = dates.fromDate;
    filter.to = dates.toDate;
    return filter;
}

BillsFilter withPickedTo(BillsFilter filter, const BillingDateTime& day)
{
    billing_dashboard_screen::DateRangeFilter dates = datesOf(filter);
    pickFilterToDate(dates, dateOnly(day));
    filter.from = dates.fromDate;
    filter.to = dates.toDate;
    return filter;
}

BillingDateTime fromPickerInitialDate(const BillsFilter& filter, const BillingDateTime& activeDate)
{
    return filter.from.value_or(activeDate);
}

// Without a To it falls back on the From, then on the active date: with From 5 March and no To,
// the picker opens on 5 March.
BillingDateTime toPickerInitialDate(const BillsFilter& filter, const BillingDateTime& activeDate)
{
    return filter.to.value_or(filter.from.value_or(activeDate));
}

// Cheap number checks come first, then the slot label, then the product names. Numbers match on
// any run of digits: " 12 " is trimmed to "12" and finds bill 312 as well as slot 12.
bool matchesBillSearch(const BillingBill& bill, std::string_view query,
                       const billing_dashboard_screen::SlotNames& slotNames)
{
    const std::string needle = text_utils::toLowerAscii(text_utils::trim(query));
    if (needle.empty())
        return true;
    // Compares letter case as it stands, so text with letters must be lower-cased before it is
    // passed in, as the needle was.
    const auto has = [&needle](const std::string& text) { return text.find(needle) != std::string::npos; };
    if (has(std::to_string(bill.billNumber)) || has(std::to_string(bill.slotNumber)))
        return true;
    const std::string label = billing_dashboard_screen::slotLabelFor(static_cast<int>(bill.slotNumber), slotNames);
    if (has(text_utils::toLowerAscii(label)))
        return true;
    return std::any_of(bill.items.begin(), bill.items.end(), [&](const BillingBillItem& item) {
        return has(text_utils::toLowerAscii(text_utils::trim(item.productName)));
    });
}

// Looks at the full lists, before range and search. A filter that hides everything is therefore a
// different case, worded by billsEmptyListTexts.
bool BillsRecords::isEmpty() const
{
    return bills->empty() && salesReturns->empty() && gtcTransfers->empty() && collections->empty();
}

BillsVisibleRecords visibleBillsRecords(const BillsRecords& records, const BillsFilter& filter,
                                        const BillingDateTime& activeDate,
                                        const billing_dashboard_screen::SlotNames& slotNames)
{
    const BillsRange range = billsRange(filter, activeDate);
    BillsVisibleRecords visible;
    for (const BillingRecordPtr<BillingBill>& bill : *records.bills)
        if (range.contains(bill->createdAt) && matchesBillSearch(*bill, filter.search, slotNames))
            visible.bills.push_back(bill);
    // Leaves the other three lists empty, so under a search billsFigures counts no transfers,
    // collections or returns, and no return lowers the credit or cash totals.
    if (filter.searching())
        return visible;
    visible.gtcTransfers = inRange(records.gtcTransfers, range);
    visible.collections = inRange(records.collections, range);
    visible.salesReturns = inRange(records.salesReturns, range);
    return visible;
}

// Each entry copies its record's own time into `time`, so the sort needs no knowledge of the kind.
// The order of the four loops is the order of rows with equal times.
std::vector<BillingHistoryEntry> billingHistoryEntries(const BillsVisibleRecords& visible)
{
    std::vector<BillingHistoryEntry> entries;
    entries.reserve(visible.bills.size() + visible.gtcTransfers.size() + visible.collections.size()
                    + visible.salesReturns.size());
    for (const auto& bill : visible.bills)
        entries.push_back({.time = bill->createdAt, .bill = bill});
    for (const auto& transfer : visible.gtcTransfers)
        entries.push_back({.time = transfer->date, .gtcTransfer = transfer});
    for (const auto& collection : visible.collections)
        entries.push_back({.time = collection->date, .collection = collection});
    for (const auto& salesReturn : visible.salesReturns)
        entries.push_back({.time = salesReturn->date, .salesReturn = salesReturn});
    // Stability keeps the loop order on ties; a plain sort could shuffle them. The comparison must
    // stay strict, as `>=` would not be a valid ordering.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BillingHistoryEntry& a, const BillingHistoryEntry& b) { return a.time > b.time; });
    return entries;
}

// One pass over each list. Collections stay in their own total and are not added to cash or
// online.
BillsFigures billsFigures(const BillsVisibleRecords& visible)
{
    BillsFigures figures;
    // Needed before the bill loop, which looks up each unpaid bill in it. It is built from the
    // visible returns, so a return outside the range does not lower the credit of a bill inside
    // it.
    const billing_returns::DueAdjustedByBillId dueAdjusted =
        billing_returns::salesReturnDueAdjustedByOriginalBillId(visible.salesReturns);
    for (const BillingRecordPtr<BillingBill>& bill : visible.bills) {
        ++figures.billCount;
        if (bill->discountAmount > 0)
            ++figures.discountedBillCount;
        figures.gross += bill->subtotal;
        figures.discount += bill->discountAmount;
        figures.net += bill->total;
        // A bill with any other status still counts in gross, discount and net but in neither paid
        // nor credit, so those two need not add up to net.
        if (bill->status == BillingBillStatus::paid) {
            ++figures.paidBillCount;
            figures.paid += bill->total;
        } else if (bill->status == BillingBillStatus::unpaid) {
            ++figures.creditBillCount;
            figures.credit += billing_returns::billOutstandingAfterReturns(*bill, dueAdjusted);
        }
        // Added whatever the status, and as received, which can include the tip: a bill of 500
        // with a tip of 20, swapped to cash, gives paid 500, cash 520 and tips 20.
        figures.cash += bill->cashPaid;
        figures.online += bill->upiPaid;
        figures.tips += bill->waiterTip;
    }
    for (const BillingRecordPtr<BillingGtcTransfer>& transfer : visible.gtcTransfers) {
        ++figures.transferCount;
        figures.transferQuantity += transfer->totalQuantity();
    }
    for (const BillingRecordPtr<BillingCollection>& collection : visible.collections) {
        ++figures.collectionCount;
        figures.collectionsAmount += collection->amount;
    }
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : visible.salesReturns) {
        ++figures.returnCount;
        figures.returnsAmount += salesReturn->total;
        figures.cashRefunds += salesReturn->cashRefund;
        figures.upiRefunds += salesReturn->upiRefund;
        // Cash and online are net of returns, while the refund totals are not. A return that
        // received 50 and refunded 200 in cash lowers cash by 150 and raises cashRefunds by 200,
        // so cash can fall below zero.
        figures.cash += salesReturn->cashReceived - salesReturn->cashRefund;
        figures.online += salesReturn->upiReceived - salesReturn->upiRefund;
    }
    return figures;
}

// Tips and returns get a chip only when there are some; the collections chip stays even at zero.
std::vector<std::string> billsFilterChips(const BillsFigures& f)
{
    std::vector<std::string> chips = {
        std::to_string(f.billCount) + " bills",
        std::to_string(f.transferCount) + " GTC | Qty " + stock_quantity::formatStockQty(f.transferQuantity),
        "Gross Rs " + formatTwoDecimals(f.gross),
        "Discount Rs " + formatTwoDecimals(f.discount) + " (" + std::to_string(f.discountedBillCount) + ")",
        "Net Rs " + formatTwoDecimals(f.net),
        "Paid Rs " + formatTwoDecimals(f.paid),
        "Credit Rs " + formatTwoDecimals(f.credit),
        "Cash Rs " + formatTwoDecimals(f.cash),
        "Online Rs " + formatTwoDecimals(f.online),
    };
    if (f.tips > 0)
        chips.push_back("Tips Rs " + formatTwoDecimals(f.tips));
    chips.push_back("Collections Rs " + formatTwoDecimals(f.collectionsAmount) + " ("
                    + std::to_string(f.collectionCount) + ")");
    if (f.returnCount > 0)
        chips.push_back("Returns Rs " + formatTwoDecimals(f.returnsAmount) + " (" + std::to_string(f.returnCount)
                        + ")");
    return chips;
}

// Rounds the same figures the chips show with two decimals, so a paid total of 99.60 reads "Rs
// 99.60" there and "Rs 100" here.
BillsFlowTexts billsFlowTexts(const BillsFigures& f)
{
    BillsFlowTexts texts;
    texts.paid = {"Rs " + wholeRupeesText(f.paid), std::to_string(f.paidBillCount) + " paid", ""};
    texts.credit = {"Rs " + wholeRupeesText(f.credit), std::to_string(f.creditBillCount) + " credit", ""};
    texts.cashAndUpi = {"Rs " + wholeRupeesText(f.cash) + " / " + wholeRupeesText(f.online), "Cash / UPI", ""};
    texts.collectionsAndTransfers = {"Rs " + wholeRupeesText(f.collectionsAmount) + " / "
                                         + std::to_string(f.transferCount),
                                     "Collect / GTC", "GTC qty " + stock_quantity::formatStockQty(f.transferQuantity)};
    // Tests the amount, whereas the chip tests the count: a return with a total of 0 gets a chip
    // but no metric here.
    if (f.returnsAmount > 0)
        texts.returns = BillsFlowMetricTexts{"Returns Rs " + wholeRupeesText(f.returnsAmount),
                                             "Refund cash Rs " + wholeRupeesText(f.cashRefunds) + " / UPI "
                                                 + wholeRupeesText(f.upiRefunds),
                                             ""};
    return texts;
}

BillsEmptyTexts billsEmptyListTexts(const BillsFilter& filter, const BillingDateTime& activeDate)
{
    // The search is checked first, so with both a search and dates set the message speaks of the
    // search.
    if (filter.searching())
        return {"No saved bills match this search",
                "Search checks bill number, slot number, slot name and product name from saved bills."};
    return {"No bills, returns, collections or GTC in this date range",
            "Showing " + billsRangeLabel(filter, activeDate) + ". Change From/To date to view older bills."};
}

ActiveDraftsSummary activeDraftsSummary(const billing_home::BillDraftMap& drafts,
                                        const billing_dashboard_screen::SlotNames& slotNames)
{
    // The map keeps the order the counter opened its bills in; this card
    // lists them by slot number instead.
    std::vector<std::pair<int, const billing_home::BillDraft*>> listed;
    // Pointers avoid copying the drafts; they hold because `drafts` is not changed while this
    // function runs.
    for (const auto& [slot, draft] : drafts)
        if (!draft.isEmpty())
            listed.emplace_back(slot, &draft);
    std::ranges::sort(listed, {}, &std::pair<int, const billing_home::BillDraft*>::first);

    ActiveDraftsSummary summary;
    // Adds the exact totals and rounds once at the end, so the line can differ from the sum of its
    // rows: two drafts of 10.40 each show "Rs 10", while the line shows "Rs 21".
    double sum = 0;
    for (const auto& [slot, listedDraft] : listed) {
        const billing_home::BillDraft& draft = *listedDraft;
        sum += draft.total();
        summary.rows.push_back({billing_dashboard_screen::slotLabelFor(slot, slotNames),
                                plural(draft.items.size(), "item"), "Rs " + wholeRupeesText(draft.total())});
    }
    // Counts the rows, so empty drafts are left out here too; with none left it reads "0 open
    // slots | Rs 0".
    summary.line = plural(summary.rows.size(), "open slot") + " | Rs " + wholeRupeesText(sum);
    return summary;
}

} // namespace billing_bills
