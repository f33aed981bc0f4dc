/*
 * Gathers the stock movements of one product at one location over a span of dates and turns them
 * into a printable ledger with a running balance. LedgerCollector walks purchases, purchase
 * returns, counter sales and transfers in turn, writes incoming goods as credit and outgoing goods
 * as debit, and sorts the result once at the end. productLedgerPrint() starts from the opening
 * stock of a report row and applies the entries in that order, so their order decides each printed
 * balance. stockPrintRows() uses no entries and prints the figures of finished report rows.
 */
#include "screens/billing_dashboard/stock/logic/stock_ledger.h"

#include "screens/billing_dashboard/shared/logic/product_line_lookup.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "models/billing_formatters.h"
#include "models/stock_quantity.h"

#include <algorithm>

namespace billing_stock {

namespace {

std::string supplierDetail(const std::string& supplierName, const std::string& invoiceNumber)
{
    return invoiceNumber.empty() ? supplierName : supplierName + " | Inv " + invoiceNumber;
}

// Collects the entries of one product; every list is walked in store order.
class LedgerCollector
{
public:
    // Records, product and location text are held by reference, not copied, so they must outlive
    // the collector; productLedgerEntries() uses it within a single expression.
    LedgerCollector(const StockReportRecords& records, const BillingProduct& product, std::string_view location,
                    const StockSpan& span)
        : records_(records), product_(product), location_(location), span_(span)
    {}

    // Meant for one call per collector, since the entries are moved out at the end. Each matching
    // line becomes an entry of its own, so a purchase that lists the product twice gives two.
    std::vector<LedgerEntryData> collect()
    {
        for (const BillingRecordPtr<BillingPurchase>& record : *records_.purchases) {
            if (record->stockLocation != location_ || !span_.contains(record->date))
                continue;
            for (const BillingPurchaseItem& line : record->items) {
                if (line.productId == product_.id)
                    push(record->date, purchaseEntry, "Purchase",
                         supplierDetail(record->supplierName, record->invoiceNumber), 0, line.quantity);
            }
        }
        for (const BillingRecordPtr<BillingPurchaseReturn>& record : *records_.purchaseReturns) {
            if (record->stockLocation != location_ || !span_.contains(record->date))
                continue;
            for (const BillingPurchaseReturnItem& line : record->items) {
                if (line.productId == product_.id)
                    push(record->date, purchaseReturnEntry, "Purchase return",
                         supplierDetail(record->supplierName, record->originalInvoiceNumber), line.quantity, 0);
            }
        }
        // Bills and sales returns are counted against the counter alone; a ledger for another
        // location shows no sales.
        if (location_ == kCounterLocation)
            collectSales();
        // One transfer has two sides: 5 units moved are a credit of 5 in the counter's ledger and
        // a debit of 5 in that of any other location.
        const bool counter = location_ == kCounterLocation;
        for (const BillingRecordPtr<BillingGtcTransfer>& record : *records_.gtcTransfers) {
            if (!span_.contains(record->date))
                continue;
            for (const BillingGtcItem& line : record->items) {
                if (line.productId == product_.id)
                    push(record->date, transferEntry, "GTC transfer", "Godown to counter",
                         counter ? 0 : line.quantity, counter ? line.quantity : 0);
            }
        }
        sortLedgerEntries(entries_);
        // A member is not moved on return by itself; without std::move the whole list would be
        // copied.
        return std::move(entries_);
    }

private:
    void collectSales()
    {
        // Built once and shared by all bill and return lines below.
        const billing_dashboard::ProductLineLookup lookup(*records_.products);
        for (const BillingRecordPtr<BillingBill>& bill : *records_.bills) {
            if (!span_.contains(bill->createdAt))
                continue;
            const std::string title = "Sale bill #" + std::to_string(bill->billNumber);
            for (const BillingBillItem& line : bill->items)
                pushDeduction(lookup, line, bill->createdAt, saleEntry, title, true);
        }
        for (const BillingRecordPtr<BillingSalesReturn>& record : *records_.salesReturns) {
            if (!span_.contains(record->date))
                continue;
            const std::string number = std::to_string(record->originalBillNumber);
            for (const BillingSalesReturnItem& line : record->items)
                pushDeduction(lookup, line, record->date, salesReturnEntry, "Sales return #" + number, false);
            // An exchange within a sales return goes both ways: the returned items above come in,
            // and the items given for them go out here.
            for (const BillingBillItem& line : record->exchangeItems)
                pushDeduction(lookup, line, record->date, exchangeEntry, "Exchange sale #" + number, true);
        }
    }

    template <class Line>
    void pushDeduction(const billing_dashboard::ProductLineLookup& lookup, const Line& line,
                       const BillingDateTime& date, ProductLedgerKind kind, const std::string& title, bool out)
    {
        // The lookup decides which product's stock a line draws on and by how much, so a line can
        // count here although its own productId is another one. Both the target and the quantity
        // are taken from the deduction, not from the line.
        const stock_quantity::StockDeduction deduction =
            lookup.lineDeduction(line.productId, line.productName, line.unit, line.stockSourceProductId, line.quantity);
        // The test for an empty target keeps lines without a target out even when the product's
        // own id is empty, as two empty ids would compare equal.
        if (deduction.targetProductId != product_.id || deduction.targetProductId.empty())
            return;
        push(date, kind, title, line.productName, out ? deduction.quantity : 0, out ? 0 : deduction.quantity);
    }

    // Callers give the quantity on one side and 0 on the other; out becomes the debit and in the
    // credit.
    void push(const BillingDateTime& date, ProductLedgerKind kind, std::string title, std::string detail,
              double out, double in)
    {
        entries_.push_back({.date = date,
                            .kind = kind,
                            .title = std::move(title),
                            .detail = std::move(detail),
                            .debit = out,
                            .credit = in});
    }

    const StockReportRecords& records_;
    const BillingProduct& product_;
    std::string_view location_;
    StockSpan span_;
    std::vector<LedgerEntryData> entries_;
};

} // namespace

std::vector<LedgerEntryData> productLedgerEntries(const StockReportRecords& records, const BillingProduct& product,
                                                  std::string_view location, const StockSpan& span)
{
    return LedgerCollector(records, product, location, span).collect();
}

ProductLedgerPrint productLedgerPrint(const StockReportRecords& records, const StockReportFilter& filter,
                                      const StockReportRow& row)
{
    using billing_dashboard_screen::formatProductStockQty;
    // The row must point to a product, as it is used without a null test.
    const BillingProduct& product = *row.product;
    const std::string locationLabel = stockLocationLabel(filter.location);
    const StockSpan span = stockReportSpan(filter, records.activeDate);

    ProductLedgerPrint print;
    print.name = product.name + " (" + locationLabel + ")";
    print.periodLabel = stockRangeLabel(filter, records.activeDate);

    // Opening 10, a credit of 5 and a debit of 3 give balances of 15 and 12, and 12 is the
    // closing. The row has to come from the same records and filter, or its opening does not fit
    // the entries.
    double balance = row.opening;
    const std::vector<LedgerEntryData> entries = productLedgerEntries(records, product, filter.location, span);
    for (const LedgerEntryData& entry : entries) {
        balance += entry.credit - entry.debit;
        print.rows.push_back({
            .dateText = billing_formatters::formatDateTime(entry.date),
            .title = entry.title,
            .detail = entry.detail,
            .debit = entry.debit,
            .credit = entry.credit,
            .balanceText = stock_quantity::formatMeasuredStockQty(product.packUnit, product.packSize, balance),
        });
    }
    // A product without movements still gets one row, dated at the start of the span; the closing
    // then equals the opening.
    if (entries.empty()) {
        print.rows.push_back({
            .dateText = billing_formatters::formatDateOnly(span.from),
            .title = "Opening balance",
            .detail = locationLabel,
            .debit = 0,
            .credit = 0,
            .balanceText = formatProductStockQty(product, row.opening),
        });
    }
    print.closing = balance;
    print.closingText = formatProductStockQty(product, balance);
    return print;
}

std::vector<BillingStockPrintRow> stockPrintRows(const std::vector<StockReportRow>& rows)
{
    using billing_dashboard_screen::formatProductStockQty;
    std::vector<BillingStockPrintRow> printRows;
    printRows.reserve(rows.size());
    for (const StockReportRow& row : rows) {
        const BillingProduct& product = *row.product;
        // Transfers are folded into the two movement columns: received 5 and gtcIn 2 print as 7,
        // while sale 3, gtcOut 0 and returned 1 print as 4. The closing is taken from the row and
        // not worked out again here.
        printRows.push_back({
            .name = product.name,
            .opening = formatProductStockQty(product, row.opening),
            .received = formatProductStockQty(product, row.received + row.gtcIn),
            .sold = formatProductStockQty(product, row.sale + row.gtcOut + row.returned),
            .closing = formatProductStockQty(product, row.closing),
        });
    }
    return printRows;
}

} // namespace billing_stock
