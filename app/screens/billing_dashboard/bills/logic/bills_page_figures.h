#pragma once

// The rules of the bills page with no widgets: the date range and the bill
// search, the records of the range merged into one history, newest first,
// the counts and totals above it, and the texts of its cards.

#include "screens/billing_dashboard/shared/logic/slot_sections.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_bills {

// What the user chose on the page: both dates are days (local midnight) or
// absent; the search text is kept exactly as typed.
struct BillsFilter
{
    std::optional<BillingDateTime> from;
    std::optional<BillingDateTime> to;
    std::string search;

    bool hasDates() const { return from.has_value() || to.has_value(); }
    // Whether the search narrows the list to bills (blanks do not).
    bool searching() const;
};

// From the start of the first day up to, not including, the start of the
// day after the last. Never swapped or widened: a To before the first day
// gives an empty range.
struct BillsRange
{
    BillingDateTime first;
    BillingDateTime last;
    BillingDateTime end;

    bool contains(const BillingDateTime& time) const { return first <= time && time < end; }
};
BillsRange billsRange(const BillsFilter& filter, const BillingDateTime& activeDate);

// "05 Mar 2026 active date" without dates, else "{first} - {last}".
std::string billsRangeLabel(const BillsFilter& filter, const BillingDateTime& activeDate);
// "From" / "To", or the chosen date.
std::string billsFromLabel(const BillsFilter& filter);
std::string billsToLabel(const BillsFilter& filter);

// A picked From moves a To that lies before it; a picked To moves a From
// that lies after it.
BillsFilter withPickedFrom(BillsFilter filter, const BillingDateTime& day);
BillsFilter withPickedTo(BillsFilter filter, const BillingDateTime& day);
// The day each picker opens on.
BillingDateTime fromPickerInitialDate(const BillsFilter& filter, const BillingDateTime& activeDate);
BillingDateTime toPickerInitialDate(const BillsFilter& filter, const BillingDateTime& activeDate);

// Plain substring search, the query trimmed and lower-cased: bill number,
// slot number, slot label (the general preset's, with the custom names) or
// a line's product name. An empty query matches every bill.
bool matchesBillSearch(const BillingBill& bill, std::string_view query,
                       const billing_dashboard_screen::SlotNames& slotNames);

// The lists the page is given.
struct BillsRecords
{
    BillingRecordList<BillingBill> bills = makeRecordList<BillingBill>();
    BillingRecordList<BillingSalesReturn> salesReturns = makeRecordList<BillingSalesReturn>();
    BillingRecordList<BillingGtcTransfer> gtcTransfers = makeRecordList<BillingGtcTransfer>();
    BillingRecordList<BillingCollection> collections = makeRecordList<BillingCollection>();

    // Nothing at all was ever saved: the page shows its empty state.
    bool isEmpty() const;
};

// The records of the range. Bills keep the store order and must match the
// search; while a search is active the other kinds are left out.
struct BillsVisibleRecords
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    std::vector<BillingRecordPtr<BillingGtcTransfer>> gtcTransfers;
    std::vector<BillingRecordPtr<BillingCollection>> collections;
    std::vector<BillingRecordPtr<BillingSalesReturn>> salesReturns;
};
BillsVisibleRecords visibleBillsRecords(const BillsRecords& records, const BillsFilter& filter,
                                        const BillingDateTime& activeDate,
                                        const billing_dashboard_screen::SlotNames& slotNames);

// One row of the history: exactly one of the four records.
struct BillingHistoryEntry
{
    BillingDateTime time{};
    BillingRecordPtr<BillingBill> bill{};
    BillingRecordPtr<BillingGtcTransfer> gtcTransfer{};
    BillingRecordPtr<BillingCollection> collection{};
    BillingRecordPtr<BillingSalesReturn> salesReturn{};
};
// Newest first; entries of the same time keep the order bills, transfers,
// collections, returns.
std::vector<BillingHistoryEntry> billingHistoryEntries(const BillsVisibleRecords& visible);

// The counts and totals of the listed records, unrounded.
struct BillsFigures
{
    int billCount = 0;
    int paidBillCount = 0;
    int creditBillCount = 0;
    int discountedBillCount = 0;
    double gross = 0;
    double discount = 0;
    double net = 0;
    double paid = 0;
    // What the listed credit bills still owe after the listed returns.
    double credit = 0;
    double cash = 0;
    double online = 0;
    double tips = 0;
    int transferCount = 0;
    double transferQuantity = 0;
    int collectionCount = 0;
    double collectionsAmount = 0;
    int returnCount = 0;
    double returnsAmount = 0;
    double cashRefunds = 0;
    double upiRefunds = 0;
};
BillsFigures billsFigures(const BillsVisibleRecords& visible);

// The chips of the filter card, in order.
std::vector<std::string> billsFilterChips(const BillsFigures& figures);

// One metric of the "Bill Flow" card; money to the nearest rupee.
struct BillsFlowMetricTexts
{
    std::string value;
    std::string label;
    std::string detail;
};
struct BillsFlowTexts
{
    BillsFlowMetricTexts paid;
    BillsFlowMetricTexts credit;
    BillsFlowMetricTexts cashAndUpi;
    BillsFlowMetricTexts collectionsAndTransfers;
    // Shown only when the returns amount is above zero.
    std::optional<BillsFlowMetricTexts> returns;
};
BillsFlowTexts billsFlowTexts(const BillsFigures& figures);

// The empty list: by search, or by range.
struct BillsEmptyTexts
{
    std::string title;
    std::string message;
};
BillsEmptyTexts billsEmptyListTexts(const BillsFilter& filter, const BillingDateTime& activeDate);

// The open bills the empty page lists: those with a line, in increasing slot
// number.
struct ActiveDraftRow
{
    std::string label;
    std::string items;
    std::string amount;
};
struct ActiveDraftsSummary
{
    // "2 open slots | Rs 450".
    std::string line;
    std::vector<ActiveDraftRow> rows;
};
ActiveDraftsSummary activeDraftsSummary(const billing_home::BillDraftMap& drafts,
                                        const billing_dashboard_screen::SlotNames& slotNames);

} // namespace billing_bills
