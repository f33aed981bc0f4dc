/*
 * Writes bills, purchases and purchase returns as three CSV texts: a summary, the sales lines and
 * the purchase lines. The summary copies its figures from a net tax summary, while the two line
 * tables ask billing_tax_service for the breakdown of each item. Each builder fills its own
 * BillingCsvWriter field by field, ends each row with endRow() and hands the text over with
 * take(). Fields are matched to headings by position alone, so a column has to be added or moved
 * in the heading and in each row writer together.
 */
#include "services/billing_reports/billing_tax_export_service.h"

#include "services/billing_reports/billing_csv_writer.h"
#include "services/billing_reports/billing_report_rules.h"
#include "services/billing_tax/billing_tax_service.h"
#include "services/billing_tax/billing_tax_snapshot_readers.h"
#include "utils/money_rounding.h"

#include <algorithm>

using money_rounding::roundMoney;

namespace {

// One amount above 0 is enough. A line whose three amounts are all 0 or below counts as having no
// snapshot, and salesBreakdown() then leaves the service's gross as it is.
template <class Line>
bool carriesSnapshot(const Line& line)
{
    return line.taxableValue > 0 || line.taxAmount > 0 || line.cessAmount > 0;
}

// A stored line's tax as the summaries read it, except that the gross of a
// line with a snapshot is its quantity × rate as it stands, even below 0.
BillingItemTaxBreakdown salesBreakdown(const BillingBillItem& item, const BillingBill& bill)
{
    BillingItemTaxBreakdown breakdown = billing_tax_service::billItemSnapshotOrTaxBreakdown(item, bill);
    // Only the gross is replaced; taxable value, tax and cess stay as the service gave them. A
    // quantity of -2 at rate 50 with a taxable value above 0 gets a gross of -100.
    if (carriesSnapshot(item))
        breakdown.grossAmount = roundMoney(item.quantity * item.rate);
    return breakdown;
}

std::string categoryLabel(const std::string& category)
{
    // Normalized before the label is looked up. All three texts take their labels from here, so
    // one stored category reads the same in each.
    return BillingTaxCategory::label(BillingTaxCategory::normalize(category));
}

// Writes the ten fields under the second heading of the summary, in that order, with the source
// telling sales rows from purchase rows. Total Tax is added up here from tax and cess. A summary
// without category rows adds nothing.
void writeCategoryRows(BillingCsvWriter& csv, std::string_view source, const BillingTaxSummary& summary)
{
    for (const BillingTaxCategoryRow& row : summary.categoryRows()) {
        csv.text(source)
            .text(categoryLabel(row.taxCategory))
            .real(row.taxRate)
            .real(row.cessRate)
            .real(row.taxableValue)
            .real(row.taxAmount)
            .real(row.cessAmount)
            .real(roundMoney(row.taxAmount + row.cessAmount))
            .whole(row.documentCount)
            .whole(row.itemCount);
        csv.endRow();
    }
}

// Columns 5 to 10 of a purchase or purchase return line.
template <class Line>
void writeLineTaxFields(BillingCsvWriter& csv, const Line& line)
{
    // Both kinds of row share these six fields, so a change here shifts the columns of purchases
    // and returns alike.
    csv.text(line.productName)
        .text(line.hsnCode)
        .text(categoryLabel(line.taxCategory))
        .real(line.taxRate)
        .real(line.cessRate)
        .text(line.taxIncluded ? "Y" : "N");
}

} // namespace

// Builds the net summary itself, for callers that don't have one yet.
BillingTaxCsvBundle BillingTaxExportService::buildCsvBundle(const Records& records)
{
    return buildCsvBundle(records,
                          BillingTaxService::buildNetSummary(records.bills, records.purchaseReturns, records.purchases));
}

// The net summary must come from the same records: the summary text is written from it alone,
// while the other two texts read the records, and they would disagree otherwise. Only the range
// label of the records reaches the summary.
BillingTaxCsvBundle BillingTaxExportService::buildCsvBundle(const Records& records, const BillingNetTaxSummary& net)
{
    return {buildSummaryCsv(net, records.rangeLabel), buildSalesCsv(records.bills),
            buildPurchasesCsv(records.purchaseReturns, records.purchases)};
}

// Gives the same text as the summary of the bundle, without building the two line tables.
std::string BillingTaxExportService::buildSummaryCsv(const Records& records)
{
    return buildSummaryCsv(
        BillingTaxService::buildNetSummary(records.bills, records.purchaseReturns, records.purchases),
        records.rangeLabel);
}

std::string BillingTaxExportService::buildSummaryCsv(const BillingNetTaxSummary& net, std::string_view rangeLabel)
{
    const BillingTaxSummary& output = net.outputSummary();
    const BillingTaxSummary& input = net.inputSummary();

    BillingCsvWriter csv;
    csv.textRow({"Section", "Metric", "Value"});
    csv.textRow({"Range", "Label", rangeLabel});
    // Ends the row as well, so each call below is one complete row under the three headings.
    const auto metric = [&csv](std::string_view section, std::string_view name, double value) {
        csv.text(section).text(name).real(value);
        csv.endRow();
    };
    metric("Output", "Taxable Value", output.taxableValue());
    metric("Output", "Tax", output.taxAmount());
    metric("Output", "Cess", output.cessAmount());
    metric("Output", "Total Tax", net.outputTaxAmount());
    metric("Input", "Taxable Value", input.taxableValue());
    metric("Input", "Tax Credit", net.inputTaxCredit());
    metric("Input", "Cess Credit", input.cessAmount());
    // Payable and credit balance are taken from the net summary as they stand, not worked out from
    // the rows above.
    metric("Net", "Tax Payable", net.netTaxPayable());
    metric("Net", "Credit Balance", net.inputCreditBalance());
    // A row without fields parts the three-column metrics from the ten-column category table that
    // follows in the same text.
    csv.endRow();
    csv.textRow({"Source", "Tax Category", "Tax Rate", "Cess Rate", "Taxable Value", "Tax", "Cess", "Total Tax",
                 "Documents", "Items"});
    writeCategoryRows(csv, "Sales", output);
    writeCategoryRows(csv, "Purchases", input);
    return csv.take();
}

// One row for each item, in the order of the bills and their items. A bill without items leaves no
// row, and no status is filtered out; the Status column carries it.
std::string BillingTaxExportService::buildSalesCsv(BillingRecordSpan<BillingBill> bills)
{
    BillingCsvWriter csv;
    // The count matches the rows of the loops below; the heading row is not in it.
    csv.reserveForRows(billing_report_rules::lineCountOf(bills), 170);
    csv.textRow({"Date", "Bill No", "Status", "Party", "Product", "HSN/SAC", "Tax Category", "Tax Rate",
                 "Cess Rate", "Tax Included", "Quantity", "Rate", "Line Gross", "Taxable Value", "Tax", "Cess",
                 "Total Tax", "Bill Discount", "Bill Total"});
    for (const auto& bill : bills) {
        for (const BillingBillItem& item : bill->items) {
            const BillingItemTaxBreakdown breakdown = salesBreakdown(item, *bill);
            // Bill Discount and Bill Total repeat on each line of a bill, so they can't be summed
            // down the column: a bill of 300 with three lines would add up to 900.
            csv.dateTime(bill->createdAt)
                .whole(bill->billNumber)
                .text(bill->status)
                .text(bill->partyName.value_or(""))
                .text(item.productName)
                .text(item.hsnCode)
                .text(categoryLabel(item.taxCategory))
                .real(item.taxRate)
                .real(item.cessRate)
                .text(item.taxIncluded ? "Y" : "N")
                .real(item.quantity)
                .real(item.rate)
                .real(breakdown.grossAmount)
                .real(breakdown.taxableValue)
                .real(breakdown.taxAmount)
                .real(breakdown.cessAmount)
                .real(roundMoney(breakdown.taxAmount + breakdown.cessAmount))
                .real(bill->discountAmount)
                .real(bill->total);
            csv.endRow();
        }
    }
    return csv.take();
}

// Purchases come first and returns after them under the same 21 headings, so both loops must write
// the same number of fields in the same order.
std::string BillingTaxExportService::buildPurchasesCsv(BillingRecordSpan<BillingPurchaseReturn> purchaseReturns,
                                                       BillingRecordSpan<BillingPurchase> purchases)
{
    BillingCsvWriter csv;
    csv.textRow({"Date", "Invoice", "Supplier", "Payment Mode", "Product", "HSN/SAC", "Tax Category", "Tax Rate",
                 "Cess Rate", "Tax Included", "Quantity", "Rate", "Line Amount", "Taxable Value", "Input Tax",
                 "Input Cess", "Total Tax", "Line Total", "Purchase Total", "Paid", "Due"});
    for (const auto& purchase : purchases) {
        // Belongs to the whole purchase and repeats on each of its lines, as Paid and Due do.
        const double total = purchase->total();
        for (const BillingPurchaseItem& item : purchase->items) {
            const BillingItemTaxBreakdown breakdown = billing_tax_service::purchaseSnapshotOrCalculatedBreakdown(item);
            csv.dateTime(purchase->date).text(purchase->invoiceNumber).text(purchase->supplierName).text(
                purchase->paymentMode);
            writeLineTaxFields(csv, item);
            // Line Amount is the plain product, not passed through roundMoney(). Due stops at 0: a
            // total of 500 with 200 paid leaves 300, with 600 paid it leaves 0 rather than -100.
            csv.real(item.quantity)
                .real(item.rate)
                .real(item.quantity * item.rate)
                .real(breakdown.taxableValue)
                .real(breakdown.taxAmount)
                .real(breakdown.cessAmount)
                .real(roundMoney(breakdown.taxAmount + breakdown.cessAmount))
                .real(item.total())
                .real(total)
                .real(purchase->paidAmount)
                .real(std::max(total - purchase->paidAmount, 0.0));
            csv.endRow();
        }
    }
    // Returns take input tax back: their amounts are written negated, so a
    // zero shows as -0.00 and the column sums net out.
    for (const auto& purchaseReturn : purchaseReturns) {
        const double total = purchaseReturn->total();
        // Decides the last column alone: a credit adjustment of 200 shows -200 under Due, any
        // other refund mode shows 0.
        const bool creditAdjustment = purchaseReturn->refundMode == BillingRefundMode::creditAdjustment;
        for (const BillingPurchaseReturnItem& item : purchaseReturn->items) {
            const BillingItemTaxBreakdown breakdown =
                billing_tax_service::purchaseReturnSnapshotOrCalculatedBreakdown(item);
            // The prefix marks the row as a return in the Payment Mode column and keeps the refund
            // mode readable after it.
            csv.dateTime(purchaseReturn->date)
                .text(purchaseReturn->originalInvoiceNumber)
                .text(purchaseReturn->supplierName)
                .text("return:" + purchaseReturn->refundMode);
            writeLineTaxFields(csv, item);
            // The rate keeps its sign, so quantity times rate still gives the line amount: 3
            // returned at 40 read -3, 40 and -120. Tax and cess are rounded before the sign is
            // turned, so the total has the same size as it would on a purchase line.
            csv.real(-item.quantity)
                .real(item.rate)
                .real(-(item.quantity * item.rate))
                .real(-breakdown.taxableValue)
                .real(-breakdown.taxAmount)
                .real(-breakdown.cessAmount)
                .real(-roundMoney(breakdown.taxAmount + breakdown.cessAmount))
                .real(-item.total())
                .real(-total)
                .real(purchaseReturn->cashRefund + purchaseReturn->upiRefund);
            if (creditAdjustment)
                csv.real(-total);
            else
                csv.whole(0);
            csv.endRow();
        }
    }
    return csv.take();
}
