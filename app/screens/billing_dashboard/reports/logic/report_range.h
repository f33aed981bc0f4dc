#pragma once

#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <vector>

// The period the reports page works on and the records that fall in it.
namespace billing_reports {

// [from, end): whole days, from the midnight of the first to the midnight
// after the last, so the last day counts in full.
struct ReportRange
{
    BillingDateTime from;
    // The midnight of the last day.
    BillingDateTime to;
    BillingDateTime end;
    // "05 Mar 2025 active date" without dates, else "01 Mar 2025 - 05 Mar 2025".
    std::string label;
    bool singleDate = true;

    bool contains(const BillingDateTime& time) const { return time >= from && time < end; }
};

// No dates: the active date alone. Only a from date: that day. Only a to
// date: from the active date to it (empty when it lies before).
ReportRange reportRangeFor(const std::optional<BillingDateTime>& fromDate,
                           const std::optional<BillingDateTime>& toDate, const BillingDateTime& activeDate);

// The picks of the date filter: choosing one end past the other moves the
// other to it.
struct ReportDates
{
    std::optional<BillingDateTime> from;
    std::optional<BillingDateTime> to;
};
ReportDates withFromDate(ReportDates dates, const BillingDateTime& picked);
ReportDates withToDate(ReportDates dates, const BillingDateTime& picked);

template <class T>
using RecordVector = std::vector<BillingRecordPtr<T>>;

// The records of the range, each list in stored order. Bills count by their
// creation time and only when "paid" or "unpaid"; every other record by its
// date.
struct ReportSelection
{
    RecordVector<BillingBill> paidBills;
    RecordVector<BillingBill> creditBills;
    // The paid bills, then the credit bills.
    RecordVector<BillingBill> bills;
    RecordVector<BillingCollection> collections;
    RecordVector<BillingExpense> expenses;
    RecordVector<BillingSalesReturn> salesReturns;
    RecordVector<BillingPurchase> purchases;
    RecordVector<BillingPurchaseReturn> purchaseReturns;
    RecordVector<BillingSupplierPayment> supplierPayments;
    RecordVector<BillingGtcTransfer> gtcTransfers;
};
ReportSelection selectReportRecords(const BillingStoreSnapshot& store, const ReportRange& range);

// The stored close of the range's day: the first in list order with its
// date key; none for a range of several days.
BillingRecordPtr<BillingDayClose> storedCloseFor(const BillingStoreSnapshot& store, const ReportRange& range);

// The page's own figures of a selection.
struct ReportFigures
{
    int billCount = 0;
    int paidCount = 0;
    int creditBillCount = 0;
    double netSales = 0;
    double gross = 0;
    double discountTotal = 0;
    int discountedBillCount = 0;
    double averageDiscount = 0;
    double cashSales = 0;
    double upiSales = 0;
    double cashRefunds = 0;
    double upiRefunds = 0;
    double cashNet = 0;
    double upiNet = 0;
    double cashShare = 0;
    double upiShare = 0;
    double cashCollections = 0;
    double upiCollections = 0;
    double collectionsTotal = 0;
    int collectionCount = 0;
    double received = 0;
    double receivable = 0;
    double averageBill = 0;
    double waiterTips = 0;
    double expenseTotal = 0;
    int gtcTransferCount = 0;
    double movedQuantity = 0;
};
ReportFigures reportFiguresFor(const ReportSelection& selection);

} // namespace billing_reports
