/*
 * Adds up the documents of one local day into a day-close summary. Each list is passed over once
 * against the same start and end, and documents outside them are skipped. Sales and returns work
 * on the same three sales amounts, so those end up net. The sums run mostly unrounded and are
 * brought to paise together at the end.
 */
#include "services/billing_reports/billing_day_close_service.h"

#include "services/billing_reports/billing_report_rules.h"
#include "utils/money_rounding.h"

#include <algorithm>

using billing_report_rules::isUpi;
using money_rounding::roundMoney;

namespace {

// Collections, expenses and supplier payments split the same way.
template <class Record>
void addPayments(BillingRecordSpan<Record> records, const BillingDateTime& start, const BillingDateTime& end,
                 double& cash, double& upi, std::int64_t& count)
{
    // A mode that isUpi does not accept counts as cash. The amounts are added to what the caller's
    // totals already hold.
    for (const auto& record : records) {
        if (!billing_report_rules::inRange(record->date, start, end))
            continue;
        (isUpi(record->paymentMode) ? upi : cash) += record->amount;
        ++count;
    }
}

} // namespace

BillingDayCloseSummary BillingDayCloseService::buildSummary(const Records& records)
{
    const BillingDateTime start = billing_report_rules::startOfLocalDay(records.businessDate);
    const BillingDateTime end = start.addMicroseconds(billing_report_rules::kBusinessDayMicroseconds);
    BillingDayCloseSummary summary;
    summary.businessDate = start;

    for (const auto& bill : records.bills) {
        if (!billing_report_rules::inRange(bill->createdAt, start, end))
            continue;
        if (bill->status == BillingBillStatus::paid) {
            ++summary.paidBillCount;
        } else if (bill->status == BillingBillStatus::unpaid) {
            ++summary.creditBillCount;
            // Only the part of the total not yet received is credit: a total of 500 with 200
            // received adds 300. A bill received in full or beyond adds nothing, yet is still
            // counted.
            const double due = bill->total - billing_store_service::billingBillReceivedAmount(*bill);
            if (due > 0)
                summary.creditSales += roundMoney(due);
        }
        // Done whatever the status, so the part paid on an unpaid bill lands here and only its
        // remainder in creditSales.
        summary.cashSales += bill->cashPaid;
        summary.upiSales += bill->upiPaid;
    }

    // A return is taken off the day it is made, whatever day its bill was.
    for (const auto& salesReturn : records.salesReturns) {
        if (!billing_report_rules::inRange(salesReturn->date, start, end))
            continue;
        // A credit adjustment pays no money back, so it lowers the credit sales by the whole
        // return and leaves the refund amounts out.
        if (salesReturn->refundMode == BillingRefundMode::creditAdjustment) {
            summary.creditSales -= salesReturn->total;
        } else {
            summary.cashSales -= salesReturn->cashRefund;
            summary.upiSales -= salesReturn->upiRefund;
        }
        // Added for either refund mode: 100 refunded in cash and 30 received in cash lower
        // cashSales by 70.
        summary.cashSales += salesReturn->cashReceived;
        summary.upiSales += salesReturn->upiReceived;
    }

    for (const auto& purchase : records.purchases) {
        if (!billing_report_rules::inRange(purchase->date, start, end))
            continue;
        (isUpi(purchase->paymentMode) ? summary.upiPurchasePayments : summary.cashPurchasePayments) +=
            purchase->paidAmount;
        // Counted even when paidAmount is 0, so the count can rise without any payment.
        ++summary.purchaseCount;
    }
    addPayments(records.collections, start, end, summary.cashCollections, summary.upiCollections,
                summary.collectionCount);
    addPayments(records.expenses, start, end, summary.cashExpenses, summary.upiExpenses, summary.expenseCount);
    addPayments(records.supplierPayments, start, end, summary.cashSupplierPayments, summary.upiSupplierPayments,
                summary.supplierPaymentCount);

    summary.openingCash = roundMoney(std::max(records.openingCash, 0.0));
    // Pointers let the loop round the fields in place. A new amount field has to be listed here
    // too, or it keeps its unrounded sum; openingCash is already rounded above.
    for (double* amount :
         {&summary.cashSales, &summary.upiSales, &summary.creditSales, &summary.cashCollections,
          &summary.upiCollections, &summary.cashPurchasePayments, &summary.upiPurchasePayments,
          &summary.cashSupplierPayments, &summary.upiSupplierPayments, &summary.cashExpenses,
          &summary.upiExpenses})
        *amount = roundMoney(*amount);
    return summary;
}
