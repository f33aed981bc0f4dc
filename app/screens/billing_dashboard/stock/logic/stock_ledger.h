#pragma once

// What the stock page prints: the visible report as print rows, and the
// stock ledger of one product at one location over the report's span.

#include "screens/billing_dashboard/shared/logic/ledger_entry_data.h"
#include "screens/billing_dashboard/shared/logic/stock_report.h"
#include "services/printer_service/billing_report_print_rows.h"

#include <string>
#include <string_view>
#include <vector>

namespace billing_stock {

using billing_dashboard::LedgerEntryData;
using billing_dashboard::sortLedgerEntries;

// The kinds of the product stock ledger.
enum ProductLedgerKind : int
{
    purchaseEntry = 0,
    purchaseReturnEntry = 1,
    saleEntry = 2,
    salesReturnEntry = 3,
    exchangeEntry = 4,
    transferEntry = 5,
};

// The saved movements of a product at a location within the span, sorted.
// The open drafts are not in it. Debit is what left the location ("Out"),
// credit what entered it ("In").
std::vector<LedgerEntryData> productLedgerEntries(const StockReportRecords& records, const BillingProduct& product,
                                                  std::string_view location, const StockSpan& span);

// Everything the ledger print of a report row needs.
struct ProductLedgerPrint
{
    // "{product name} ({location label})".
    std::string name;
    std::string closingText;
    std::string periodLabel;
    std::vector<BillingLedgerPrintRow> rows;
    // The opening plus the saved movements of the span.
    double closing = 0;
};

// The ledger print of a row, from its opening: one row per entry with the
// running balance, or one "Opening balance" row when the span holds none.
ProductLedgerPrint productLedgerPrint(const StockReportRecords& records, const StockReportFilter& filter,
                                      const StockReportRow& row);

// The report's rows as printed: received with the transfers in, sold with
// the transfers out and the supplier returns.
std::vector<BillingStockPrintRow> stockPrintRows(const std::vector<StockReportRow>& rows);

} // namespace billing_stock
