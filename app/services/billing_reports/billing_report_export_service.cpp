/*
 * Builds the report files of a range in memory from the caller's records. buildBundle() works out
 * the shared profit, stock and tax figures once, then hands them to the PDF, stock, profit and tax
 * builders, so those files agree with each other. The public stock and profit builders compute
 * their own figures and go through the same local helpers. Each CSV builder here writes a heading
 * row, appends cells in exactly that order, closes every row with endRow() and finally takes the
 * text out of the writer. The credit report first gathers totals per borrower, then lists the
 * records behind them.
 */
#include "services/billing_reports/billing_report_export_service.h"

#include "services/billing_reports/billing_csv_writer.h"
#include "services/billing_reports/billing_profitability_service.h"
#include "services/billing_reports/billing_report_pdf_summary.h"
#include "services/billing_reports/billing_report_rules.h"
#include "services/billing_reports/billing_tax_export_service.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <unordered_map>

using money_rounding::roundMoney;

namespace {

// Joins the catalogue with its valuation by product id. The valuation must come from the same
// products: one without a matching row is still listed, but with zero values. Output follows the
// catalogue order.
std::string stockCsvOf(BillingRecordSpan<BillingProduct> products, const BillingStockValuationSummary& valuation)
{
    // Keys view the products' id text and values point into valuation.rows(), so the products and
    // the valuation must both outlive this map and stay unchanged while it is used.
    std::unordered_map<std::string_view, const BillingStockValuationRow*> valuationById;
    valuationById.reserve(valuation.rows().size());
    for (const BillingStockValuationRow& row : valuation.rows())
        valuationById[row.product->id] = &row;

    BillingCsvWriter csv;
    csv.textRow({"Product", "Category", "Unit", "Barcode", "Stock Mode", "Counter Stock", "Godown Stock",
                 "Counter Minimum", "Godown Minimum", "Purchase Price", "Counter Value", "Godown Value",
                 "Total Value"});
    for (const auto& product : products) {
        csv.text(product->name)
            .text(product->category)
            .text(product->unit)
            .text(product->barcode)
            .text(product->stockMode)
            .real(product->counterStock)
            .real(product->godownStock)
            .real(product->counterMinimumStock)
            .real(product->godownMinimumStock);
        // A missing purchase price goes through absent() rather than being written as 0, which
        // would read as a product that costs nothing.
        if (product->purchasePrice)
            csv.real(*product->purchasePrice);
        else
            csv.absent();
        const auto valued = valuationById.find(product->id);
        if (valued != valuationById.end()) {
            const BillingStockValuationRow& row = *valued->second;
            csv.real(row.counterValue).real(row.godownValue).real(roundMoney(row.counterValue + row.godownValue));
        } else {
            // Loose and kitchen products carry no stock to value.
            csv.whole(0).whole(0).whole(0);
        }
        csv.endRow();
    }
    return csv.take();
}

// Writes two tables into one file: the overall metrics as name and value pairs, then one row per
// product, most profitable first.
std::string profitCsvOf(const BillingProfitabilitySummary& summary)
{
    BillingCsvWriter csv;
    csv.textRow({"Metric", "Value"});
    const auto metric = [&csv](std::string_view name, double value) {
        csv.text(name).real(value);
        csv.endRow();
    };
    metric("Revenue", summary.revenue());
    metric("Known Cost", summary.knownCost());
    metric("Gross Profit", summary.grossProfit());
    metric("Expenses", summary.expenses());
    metric("Net Profit", summary.netProfit());
    metric("Gross Margin %", summary.marginPercent());
    metric("Net Margin %", summary.netMarginPercent());
    // Ends a row that has no cells, which separates the two tables.
    csv.endRow();
    csv.textRow({"Product", "Category", "Quantity", "Unit", "Revenue", "Known Cost", "Gross Profit", "Margin %",
                 "Cost Known"});
    for (const BillingProfitabilityRow& row : summary.topProfitRows()) {
        // A row marked "N" still shows the cost known so far and the profit based on it, while the
        // Known Cost metric above leaves that row out. The product rows therefore need not add up
        // to the metrics.
        csv.text(row.productName)
            .text(row.category)
            .real(row.quantity)
            .text(row.unit)
            .real(row.revenue)
            .real(row.knownCost)
            .real(row.profit())
            .real(row.marginPercent())
            .text(row.costKnown ? "Y" : "N");
        csv.endRow();
    }
    return csv.take();
}

// What a borrower owes in a range: credit sales less collections and credit
// returns, by party id, else by name.
struct CreditAccumulator
{
    // Taken from the first record seen for this borrower; a different spelling in a later record
    // does not change it.
    std::string displayName;
    double creditSales = 0;
    double collections = 0;
    double creditReturns = 0;
};

// Keeps one accumulator per borrower in the order borrowers first appear, which is also the row
// order of the report. The index stores positions rather than pointers, because the vector may
// move its elements as it grows.
class CreditBook
{
public:
    // Finds the borrower's accumulator or adds one. The returned reference holds only until the
    // next call, since adding a borrower can reallocate the vector; callers update one field at
    // once and drop it. The arguments may be temporaries, because the key and the name are copied.
    CreditAccumulator& accumulatorFor(const std::optional<std::string>& partyId,
                                      const std::optional<std::string>& partyName)
    {
        const std::string& id = partyId ? *partyId : empty_;
        const std::string& name = partyName ? *partyName : empty_;
        // A missing or blank id falls back to the name. Records with an id and records with only a
        // name therefore get separate entries, even when the names match.
        const std::string& key = text_utils::trim(id).empty() ? name : id;
        // The size before the push is the index the new element will get, so the push below must
        // follow every successful insertion. For an existing key the size is ignored and the
        // stored position is used.
        const auto [slot, inserted] = index_.try_emplace(key, accumulators_.size());
        if (inserted) {
            // Only the printed name is trimmed, not the key. Records that have neither an id nor a
            // name share one "Unknown borrower" entry.
            std::string displayName = text_utils::trim(name);
            accumulators_.push_back({displayName.empty() ? "Unknown borrower" : std::move(displayName)});
        }
        return accumulators_[slot->second];
    }

    const std::vector<CreditAccumulator>& accumulators() const { return accumulators_; }

private:
    // Stands in for a missing id or name, so accumulatorFor() can bind references without copying
    // strings.
    const std::string empty_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<CreditAccumulator> accumulators_;
};

// The part of a bill still owed, never below zero. A total of 500 with 200 received gives 300;
// with 550 received it gives 0, so an overpaid bill does not lower what the borrower owes on
// others.
double creditDueOf(const BillingBill& bill)
{
    const double due = bill.total - billing_store_service::billingBillReceivedAmount(bill);
    return due > 0 ? roundMoney(due) : 0;
}

} // namespace

BillingReportExportBundle BillingReportExportService::buildBundle(const Records& records)
{
    const billing_reports_detail::ReportFigures figures = billing_reports_detail::ReportFigures::of(records);
    // The tax files receive the net tax already worked out for the PDF instead of computing it
    // again.
    BillingTaxCsvBundle tax = BillingTaxExportService::buildCsvBundle({.bills = records.bills,
                                                                             .purchaseReturns = records.purchaseReturns,
                                                                             .purchases = records.purchases,
                                                                             .rangeLabel = records.rangeLabel},
                                                                            figures.netTax);
    std::vector<BillingReportExportFile> files;
    // The clock is read here and passed down, so the PDF code itself depends only on its
    // arguments.
    files.push_back({"report_summary.pdf",
                     billing_reports_detail::buildPdfSummary(records, figures, BillingDateTime::now())});
    files.push_back(BillingCsvWriter::csvFile("sales_report.csv", buildSalesCsv(records.bills)));
    files.push_back(BillingCsvWriter::csvFile("stock_report.csv", stockCsvOf(records.products, figures.stockValuation)));
    files.push_back(
        BillingCsvWriter::csvFile("purchase_returns.csv", buildPurchaseReturnsCsv(records.purchaseReturns)));
    files.push_back(BillingCsvWriter::csvFile("profit_report.csv", profitCsvOf(figures.profitability)));
    files.push_back(BillingCsvWriter::csvFile(
        "credit_report.csv", buildCreditCsv(records.bills, records.collections, records.salesReturns)));
    // The three tax texts are moved out of the bundle, so tax must not be read after these lines.
    files.push_back(BillingCsvWriter::csvFile("gst_tax_summary.csv", std::move(tax.summaryCsv)));
    files.push_back(BillingCsvWriter::csvFile("gst_tax_sales.csv", std::move(tax.salesCsv)));
    files.push_back(BillingCsvWriter::csvFile("gst_tax_purchases.csv", std::move(tax.purchasesCsv)));
    return BillingReportExportBundle(std::move(files));
}

// Writes one row per bill line and repeats the bill's own amounts on each. A bill of 300 with
// three lines shows 300 three times, so adding up the Bill Total column counts it three times. A
// bill without lines does not appear at all.
std::string BillingReportExportService::buildSalesCsv(BillingRecordSpan<BillingBill> bills)
{
    BillingCsvWriter csv;
    // Rows are lines, not bills, so the reservation is based on the line count.
    csv.reserveForRows(billing_report_rules::lineCountOf(bills), 160);
    csv.textRow({"Date", "Bill No", "Staff", "Status", "Party", "Product", "Category", "Quantity", "Unit", "Rate",
                 "Line Total", "Bill Subtotal", "Bill Discount", "Bill Total", "Cash Paid", "UPI Paid",
                 "Waiter Tip"});
    for (const auto& bill : bills) {
        if (bill->items.empty())
            continue;
        std::string staff = text_utils::trim(bill->staffName);
        if (staff.empty())
            staff = "Unassigned";
        for (const BillingBillItem& item : bill->items) {
            // The line total is quantity times rate, before the bill discount: 3 at 40 gives 120
            // whatever the discount.
            csv.dateTime(bill->createdAt)
                .whole(bill->billNumber)
                .text(staff)
                .text(bill->status)
                .text(bill->partyName.value_or(""))
                .text(item.productName)
                .text(item.category)
                .real(item.quantity)
                .text(item.unit)
                .real(item.rate)
                .real(item.quantity * item.rate)
                .real(bill->subtotal)
                .real(bill->discountAmount)
                .real(bill->total)
                .real(bill->cashPaid)
                .real(bill->upiPaid)
                .real(bill->waiterTip);
            csv.endRow();
        }
    }
    return csv.take();
}

std::string BillingReportExportService::buildStockCsv(BillingRecordSpan<BillingProduct> products)
{
    return stockCsvOf(products, BillingProfitabilityService::buildStockValuation(products));
}

// Like the sales file, this has one row per returned item, with the return's total, refunds and
// note repeated on each row.
std::string BillingReportExportService::buildPurchaseReturnsCsv(BillingRecordSpan<BillingPurchaseReturn> purchaseReturns)
{
    BillingCsvWriter csv;
    csv.textRow({"Date", "Original Invoice", "Supplier", "Refund Mode", "Stock Location", "Product", "Quantity",
                 "Unit", "Rate", "Line Total", "Input Tax Reversed", "Return Total", "Cash Refund", "UPI Refund",
                 "Note"});
    for (const auto& purchaseReturn : purchaseReturns) {
        // Worked out once per return, since every item row repeats it.
        const double total = purchaseReturn->total();
        for (const BillingPurchaseReturnItem& item : purchaseReturn->items) {
            // The reversed input tax covers tax and cess together: 18 and 2 give 20.
            csv.dateTime(purchaseReturn->date)
                .text(purchaseReturn->originalInvoiceNumber)
                .text(purchaseReturn->supplierName)
                .text(purchaseReturn->refundMode)
                .text(purchaseReturn->stockLocation)
                .text(item.productName)
                .real(item.quantity)
                .text(item.unit)
                .real(item.rate)
                .real(item.total())
                .real(item.taxAmount + item.cessAmount)
                .real(total)
                .real(purchaseReturn->cashRefund)
                .real(purchaseReturn->upiRefund)
                .text(purchaseReturn->note);
            csv.endRow();
        }
    }
    return csv.take();
}

std::string BillingReportExportService::buildProfitCsv(BillingRecordSpan<BillingBill> bills,
                                                       BillingRecordSpan<BillingExpense> expenses,
                                                       BillingRecordSpan<BillingProduct> products)
{
    return profitCsvOf(
        BillingProfitabilityService::buildSummary({.bills = bills, .expenses = expenses, .products = products}));
}

// Writes a table of borrower totals, then the bills, collections and credit returns that make them
// up. Both passes must keep the same status and refund mode filters and the same amounts, or the
// details stop matching the totals.
std::string BillingReportExportService::buildCreditCsv(BillingRecordSpan<BillingBill> bills,
                                                       BillingRecordSpan<BillingCollection> collections,
                                                       BillingRecordSpan<BillingSalesReturn> salesReturns)
{
    CreditBook book;
    for (const auto& bill : bills)
        if (bill->status == BillingBillStatus::unpaid)
            book.accumulatorFor(bill->partyId, bill->partyName).creditSales += creditDueOf(*bill);
    // Every collection counts, even from a borrower without a credit bill in the range; that
    // borrower gets a row of their own.
    for (const auto& collection : collections)
        book.accumulatorFor(collection->borrowerId, collection->borrowerName).collections += collection->amount;
    // Returns refunded in another way do not reduce the debt, so they are left out here and in the
    // list below.
    for (const auto& salesReturn : salesReturns)
        if (salesReturn->refundMode == BillingRefundMode::creditAdjustment)
            book.accumulatorFor(salesReturn->partyId, salesReturn->partyName).creditReturns += salesReturn->total;

    BillingCsvWriter csv;
    csv.textRow({"Borrower", "Credit Sales", "Collections", "Credit Returns", "Outstanding"});
    for (const CreditAccumulator& borrower : book.accumulators()) {
        // A bill of 500 with 200 received adds 300 of credit sales; a collection of 100 and a
        // credit return of 50 leave 150. With a collection of 400 the result is -150, which is
        // printed as 0, while the other columns keep their full sums.
        const double outstanding = borrower.creditSales - borrower.collections - borrower.creditReturns;
        csv.text(borrower.displayName)
            .real(borrower.creditSales)
            .real(borrower.collections)
            .real(borrower.creditReturns)
            .real(roundMoney(std::max(outstanding, 0.0)));
        csv.endRow();
    }
    csv.endRow();
    csv.textRow({"Section", "Date", "Reference", "Borrower", "Mode", "Amount"});
    for (const auto& bill : bills) {
        if (bill->status != BillingBillStatus::unpaid)
            continue;
        // Any amount received makes the bill "part paid", otherwise it is "credit". The amount is
        // what remains due, not the bill total.
        csv.text("Credit Bill")
            .dateTime(bill->createdAt)
            .text("Bill #" + std::to_string(bill->billNumber))
            .text(bill->partyName.value_or(""))
            .text(billing_store_service::billingBillReceivedAmount(*bill) > 0 ? "part paid" : "credit")
            .real(creditDueOf(*bill));
        csv.endRow();
    }
    for (const auto& collection : collections) {
        csv.text("Collection")
            .dateTime(collection->date)
            .text(collection->id)
            .text(collection->borrowerName)
            .text(collection->paymentMode)
            .real(collection->amount);
        csv.endRow();
    }
    for (const auto& salesReturn : salesReturns) {
        if (salesReturn->refundMode != BillingRefundMode::creditAdjustment)
            continue;
        // Details print the name stored on the record, so a missing party stays blank here
        // although the totals show "Unknown borrower".
        csv.text("Credit Return")
            .dateTime(salesReturn->date)
            .text("Return Bill #" + std::to_string(salesReturn->originalBillNumber))
            .text(salesReturn->partyName.value_or(""))
            .text("credit adjustment")
            .real(salesReturn->total);
        csv.endRow();
    }
    return csv.take();
}
