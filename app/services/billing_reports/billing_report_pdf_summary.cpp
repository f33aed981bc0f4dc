/*
 * Turns a range's records and the precomputed figures into printed lines, then into PDF bytes.
 * ReportFigures::of() runs first and its result is passed in, so profit, stock and tax are not
 * worked out again here. pdfSummaryLines() sums simple amounts straight from the records, reads
 * the rest from the figures, and asks the staff shift report for the last two sections.
 * buildPdfSummary() only lays those lines out, which lets the text be checked without reading a
 * PDF.
 */
#include "services/billing_reports/billing_report_pdf_summary.h"

#include "services/billing_reports/billing_profitability_service.h"
#include "services/billing_reports/billing_simple_pdf_document.h"
#include "services/billing_reports/billing_staff_shift_report_service.h"
#include "services/billing_tax/billing_tax_service.h"
#include "models/billing_formatters.h"
#include "utils/decimal_text.h"
#include "utils/money_rounding.h"

#include <algorithm>

using money_rounding::roundMoney;

namespace billing_reports_detail {

namespace {

// Shared limit for each of the three lists at the end: top products, staff and shift drawers.
constexpr std::size_t kListedRows = 8;

std::string oneDecimal(double value)
{
    return decimal_text::fixed(value, 1);
}

// Adds amount(record) over the records and rounds once at the end, so rounding errors do not build
// up per record. No records give 0. The callback receives the record itself, not the span's
// element, which is dereferenced here.
template <class Record, class Amount>
double sumOf(BillingRecordSpan<Record> records, Amount amount)
{
    double sum = 0;
    for (const auto& record : records)
        sum += amount(*record);
    return roundMoney(sum);
}

} // namespace

std::string moneyText(double amount)
{
    return billing_formatters::formatRupees(amount);
}

// The values are given by position and must follow the member order of ReportFigures: profit,
// stock, tax.
ReportFigures ReportFigures::of(const BillingReportExportService::Records& records)
{
    return {BillingProfitabilityService::buildSummary(
                {.bills = records.bills, .expenses = records.expenses, .products = records.products}),
            BillingProfitabilityService::buildStockValuation(records.products),
            BillingTaxService::buildNetSummary(records.bills, records.purchaseReturns, records.purchases)};
}

// Each element is one printed line; empty strings separate the sections. Section headings are
// printed even when nothing follows them.
std::vector<std::string> pdfSummaryLines(const BillingReportExportService::Records& records,
                                         const ReportFigures& figures, const BillingDateTime& generatedAt)
{
    std::int64_t paidCount = 0;
    std::int64_t creditCount = 0;
    double creditDue = 0;
    // A bill with any other status adds to neither count but is still part of the bill total, so
    // Paid and Credit may add up to less than Bills. Only unpaid bills add to the credit due.
    for (const auto& bill : records.bills) {
        if (bill->status == BillingBillStatus::paid) {
            ++paidCount;
        } else if (bill->status == BillingBillStatus::unpaid) {
            ++creditCount;
            creditDue += billing_store_service::billingBillDueAmount(*bill);
        }
    }
    // Takes in every bill whatever its status, including unpaid ones. Gross sales of 1000 with
    // returns of 150 print net sales of 850.
    const double grossSales = sumOf(records.bills, [](const BillingBill& bill) { return bill.total; });
    const double salesReturns =
        sumOf(records.salesReturns, [](const BillingSalesReturn& salesReturn) { return salesReturn.total; });
    // Revenue in the profit section takes no account of sales returns, so it need not equal Net
    // Sales above.
    const BillingProfitabilitySummary& profit = figures.profitability;
    const BillingStockValuationSummary& stock = figures.stockValuation;
    const BillingNetTaxSummary& tax = figures.netTax;

    // The generation time is converted to local time for printing. The credit due was summed
    // unrounded and is rounded here.
    std::vector<std::string> lines{
        "PELMAR Billing Report",
        "Range: " + records.rangeLabel,
        "Generated: " + generatedAt.toLocal().toIsoString(),
        "",
        "Sales Summary",
        "Bills: " + std::to_string(records.bills.size()) + " | Paid: " + std::to_string(paidCount) +
            " | Credit: " + std::to_string(creditCount),
        "Gross Sales: " + moneyText(grossSales),
        "Sales Returns: " + moneyText(salesReturns),
        "Net Sales: " + moneyText(roundMoney(grossSales - salesReturns)),
        "Cash Sales: " + moneyText(sumOf(records.bills, [](const BillingBill& bill) { return bill.cashPaid; })),
        "UPI Sales: " + moneyText(sumOf(records.bills, [](const BillingBill& bill) { return bill.upiPaid; })),
        "Credit Bills: " + moneyText(roundMoney(creditDue)),
        "Collections: " +
            moneyText(sumOf(records.collections, [](const BillingCollection& collection) { return collection.amount; })),
        "",
        "Profit Summary",
        "Revenue: " + moneyText(profit.revenue()),
        "Known Cost: " + moneyText(profit.knownCost()),
        "Gross Profit: " + moneyText(profit.grossProfit()),
        "Expenses: " + moneyText(sumOf(records.expenses, [](const BillingExpense& expense) { return expense.amount; })),
        "Net Profit: " + moneyText(profit.netProfit()),
        "Net Margin: " + oneDecimal(profit.netMarginPercent()) + "%",
        "",
        "Stock Summary",
        "Products: " + std::to_string(records.products.size()),
        "Supplier Returns: " + moneyText(sumOf(records.purchaseReturns,
                                               [](const BillingPurchaseReturn& purchaseReturn) {
                                                   return purchaseReturn.total();
                                               })),
        "Counter Value: " + moneyText(stock.counterValue()),
        "Godown Value: " + moneyText(stock.godownValue()),
        "Total Stock Value: " + moneyText(stock.totalValue()),
        "",
        "GST / Tax Summary",
        "Output Tax: " + moneyText(tax.outputTaxAmount()),
        "Input Credit: " + moneyText(tax.inputTaxCredit()),
        "Net Payable: " + moneyText(tax.netTaxPayable()),
        "Credit Balance: " + moneyText(tax.inputCreditBalance()),
        "",
        "Top Profit Items",
    };

    // Kept in a local because each call to topProfitRows() copies and sorts all the rows.
    const std::vector<BillingProfitabilityRow> topRows = profit.topProfitRows();
    // The smaller of the two sizes keeps the index in range: 3 products print 3 lines, 20 print 8.
    for (std::size_t i = 0; i < std::min(topRows.size(), kListedRows); ++i)
        lines.push_back(topRows[i].productName + ": " + moneyText(topRows[i].profit()) + " profit | " +
                        oneDecimal(topRows[i].marginPercent()) + "%");

    // The caller has already limited the records to the range.
    const BillingStaffShiftReportSummary staff =
        BillingStaffShiftReportService::buildSummary({.bills = records.bills,
                                                      .collections = records.collections,
                                                      .expenses = records.expenses,
                                                      .purchases = records.purchases,
                                                      .salesReturns = records.salesReturns,
                                                      .staffShifts = records.staffShifts,
                                                      .supplierPayments = records.supplierPayments});
    lines.emplace_back();
    lines.emplace_back("Staff Sales");
    // Rows are taken from the front in the order the staff report gives them; no sorting happens
    // here.
    for (std::size_t i = 0; i < std::min(staff.staffRows().size(), kListedRows); ++i) {
        const BillingStaffSalesRow& row = staff.staffRows()[i];
        lines.push_back(row.staffName + ": " + moneyText(row.netSales) + " | " + std::to_string(row.paidBillCount) +
                        " paid | " + std::to_string(row.creditBillCount) + " credit");
    }
    lines.emplace_back();
    lines.emplace_back("Shift Drawers");
    for (std::size_t i = 0; i < std::min(staff.shiftRows().size(), kListedRows); ++i) {
        const BillingShiftCashDrawerRow& row = staff.shiftRows()[i];
        // The test is for presence, not for a non-zero amount: a shift closed with 0 in the drawer
        // prints that amount, while one without a closing figure prints "Open".
        const std::string closing = row.shift.closingCash ? moneyText(*row.shift.closingCash) : "Open";
        lines.push_back(row.shift.staffName + ": opening " + moneyText(row.shift.openingCash) + " | expected " +
                        moneyText(row.expectedClosingCash()) + " | closing " + closing);
    }
    return lines;
}

// Reads no clock, so the printed text depends only on the arguments and the local time zone.
std::string buildPdfSummary(const BillingReportExportService::Records& records, const ReportFigures& figures,
                            const BillingDateTime& generatedAt)
{
    return SimplePdfDocument(pdfSummaryLines(records, figures, generatedAt)).build();
}

} // namespace billing_reports_detail
