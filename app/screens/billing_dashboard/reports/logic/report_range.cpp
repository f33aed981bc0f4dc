/*
 * Settles which period the reports page covers, picks the records that fall in it and adds them
 * up. The shared date filter decides the effective dates; the resulting half-open range then
 * drives each time test through ReportRange::contains. Summing works on a finished selection alone
 * and never goes back to the store, so whatever the selection leaves out is missing from every
 * figure. Only the stored close is looked up in the store separately, by the day of the range.
 */
#include "screens/billing_dashboard/reports/logic/report_range.h"

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "screens/billing_dashboard/shared/logic/date_range_filter.h"

#include <algorithm>

namespace billing_reports {

namespace {

// Serves the record types that carry a `date`; bills are selected by createdAt and so have their
// own loop. The pointers are copied, not the records.
template <class T>
RecordVector<T> inRange(const BillingRecordList<T>& records, const ReportRange& range)
{
    RecordVector<T> selected;
    for (const BillingRecordPtr<T>& record : *records)
        if (range.contains(record->date))
            selected.push_back(record);
    return selected;
}

} // namespace

ReportRange reportRangeFor(const std::optional<BillingDateTime>& fromDate,
                           const std::optional<BillingDateTime>& toDate, const BillingDateTime& activeDate)
{
    const billing_dashboard_screen::DateRangeFilter dates{fromDate, toDate};
    ReportRange range;
    range.from = billing_dashboard_screen::effectiveFromDate(dates, activeDate);
    range.to = billing_dashboard_screen::effectiveToDate(dates, activeDate);
    range.end = billing_dashboard_screen::dateRangeSpan(dates, activeDate).end;
    range.label = billing_dashboard_screen::dateRangeText(dates, activeDate);
    // With a to date before the from date, say 5 March to 3 March, the end is midnight of 4 March:
    // contains() matches nothing, and singleDate is false, so no stored close is looked up either.
    range.singleDate = billing_formatters::dateKey(range.from) == billing_formatters::dateKey(range.to);
    return range;
}

ReportDates withFromDate(ReportDates dates, const BillingDateTime& picked)
{
    // The shared filter may move the other end as well, so both of its dates are handed back and
    // not just the picked one.
    billing_dashboard_screen::DateRangeFilter filter{dates.from, dates.to};
    billing_dashboard_screen::pickFilterFromDate(filter, picked);
    return {filter.fromDate, filter.toDate};
}

ReportDates withToDate(ReportDates dates, const BillingDateTime& picked)
{
    billing_dashboard_screen::DateRangeFilter filter{dates.from, dates.to};
    billing_dashboard_screen::pickFilterToDate(filter, picked);
    return {filter.fromDate, filter.toDate};
}

ReportSelection selectReportRecords(const BillingStoreSnapshot& store, const ReportRange& range)
{
    ReportSelection selection;
    for (const BillingRecordPtr<BillingBill>& bill : *store.bills) {
        if (!range.contains(bill->createdAt))
            continue;
        if (bill->status == BillingBillStatus::paid)
            selection.paidBills.push_back(bill);
        else if (bill->status == BillingBillStatus::unpaid)
            selection.creditBills.push_back(bill);
    }
    // Store order is lost between the two kinds: paid A, credit B, paid C become A, C, B.
    // buildSoldItemRows takes its product names and the order of ties from this sequence.
    selection.bills = selection.paidBills;
    selection.bills.insert(selection.bills.end(), selection.creditBills.begin(), selection.creditBills.end());
    selection.collections = inRange(store.collections, range);
    selection.expenses = inRange(store.expenses, range);
    selection.salesReturns = inRange(store.salesReturns, range);
    selection.purchases = inRange(store.purchases, range);
    selection.purchaseReturns = inRange(store.purchaseReturns, range);
    selection.supplierPayments = inRange(store.supplierPayments, range);
    selection.gtcTransfers = inRange(store.gtcTransfers, range);
    return selection;
}

BillingRecordPtr<BillingDayClose> storedCloseFor(const BillingStoreSnapshot& store, const ReportRange& range)
{
    if (!range.singleDate)
        return nullptr;
    return billing_dashboard_screen::closedDayFor(store, range.from);
}

// The fields start at 0 and are filled in steps that build on each other: netSales before
// averageBill, the net cash and UPI before received, collectionsTotal before receivable.
ReportFigures reportFiguresFor(const ReportSelection& selection)
{
    ReportFigures figures;
    figures.billCount = int(selection.bills.size());
    figures.paidCount = int(selection.paidBills.size());
    figures.creditBillCount = int(selection.creditBills.size());

    double billTotals = 0;
    for (const BillingRecordPtr<BillingBill>& bill : selection.bills) {
        billTotals += bill->total;
        figures.gross += bill->subtotal;
        figures.discountTotal += bill->discountAmount;
        if (bill->discountAmount > 0)
            ++figures.discountedBillCount;
        figures.cashSales += bill->cashPaid;
        figures.upiSales += bill->upiPaid;
    }
    // Returns count by their own date, whatever day their bill was made. Net sales can therefore
    // be negative: bills of 200 and returns of 300 give -100.
    double returnTotals = 0;
    for (const BillingRecordPtr<BillingSalesReturn>& salesReturn : selection.salesReturns) {
        returnTotals += salesReturn->total;
        figures.cashRefunds += salesReturn->cashRefund;
        figures.upiRefunds += salesReturn->upiRefund;
    }
    // Both sums stay unrounded until here, so rounding happens once on the difference and does not
    // build up bill by bill.
    figures.netSales = money_rounding::roundMoney(billTotals - returnTotals);
    // The average is taken over the discounted bills alone: discounts of 0, 20 and 40 give 60 / 2
    // = 30, not 20.
    figures.averageDiscount =
        figures.discountedBillCount > 0 ? figures.discountTotal / figures.discountedBillCount : 0.0;
    figures.cashNet = figures.cashSales - figures.cashRefunds;
    figures.upiNet = figures.upiSales - figures.upiRefunds;
    const double netSum = figures.cashNet + figures.upiNet;
    // Net cash of 600 and net UPI of 400 give shares of 0.6 and 0.4. When the sum is 0 or less,
    // both shares stay 0, which also avoids dividing by zero.
    if (netSum > 0) {
        figures.cashShare = figures.cashNet / netSum;
        figures.upiShare = figures.upiNet / netSum;
    }
    for (const BillingRecordPtr<BillingCollection>& collection : selection.collections) {
        if (collection->paymentMode == BillingCollectionMode::cash)
            figures.cashCollections += collection->amount;
        else if (collection->paymentMode == BillingCollectionMode::upi)
            figures.upiCollections += collection->amount;
        // The total takes in each collection whatever its mode, while received, below, adds only
        // the cash and UPI parts.
        figures.collectionsTotal += collection->amount;
    }
    figures.collectionCount = int(selection.collections.size());
    figures.received = figures.cashNet + figures.cashCollections + figures.upiNet + figures.upiCollections;

    // Built from the selected returns, so a return dated outside the range does not lower what a
    // bill still owes here.
    const billing_returns::DueAdjustedByBillId dueAdjusted =
        billing_returns::salesReturnDueAdjustedByOriginalBillId(selection.salesReturns);
    double outstanding = 0;
    for (const BillingRecordPtr<BillingBill>& bill : selection.creditBills)
        outstanding += billing_returns::billOutstandingAfterReturns(*bill, dueAdjusted);
    // Collections come off as one sum, not matched to single bills: 800 outstanding less 300
    // collected leaves 500, and with 1000 collected the floor holds it at 0.
    figures.receivable = std::max(0.0, outstanding - figures.collectionsTotal);

    // Net sales, with returns already taken off, are spread over paid and credit bills alike: 900
    // over 3 bills gives 300. Without bills it is 0.
    figures.averageBill = figures.billCount > 0 ? figures.netSales / figures.billCount : 0.0;
    // Tips are added from paid bills only; a tip on a credit bill is left out.
    for (const BillingRecordPtr<BillingBill>& bill : selection.paidBills)
        figures.waiterTips += bill->waiterTip;
    for (const BillingRecordPtr<BillingExpense>& expense : selection.expenses)
        figures.expenseTotal += expense->amount;
    figures.gtcTransferCount = int(selection.gtcTransfers.size());
    for (const BillingRecordPtr<BillingGtcTransfer>& transfer : selection.gtcTransfers)
        figures.movedQuantity += transfer->totalQuantity();
    return figures;
}

} // namespace billing_reports
