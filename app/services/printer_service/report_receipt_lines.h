#pragma once

#include "services/printer_service/billing_ledger_print_row.h"
#include "services/printer_service/billing_party_print_row.h"
#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/billing_sales_print_row.h"
#include "services/printer_service/billing_stock_print_row.h"
#include "services/printer_service/receipt_text_kit.h"
#include "services/windows_print_service/print_line.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

class BillingDateTime;

// The text layouts of the ledger, stock report, party list and sold items
// report. Internal to the print service.
namespace printer_detail {

std::vector<ReceiptColumn> stockTableColumns();
std::vector<std::string> stockTableHeaderValues();
std::set<int> stockTableRightAligned();
// The fixed columns keep their widths; the name takes the rest, at least 8.
std::vector<int> stockTableWidthsForProfile(int lineWidth, const BillingPrintProfile& profile);

// The profile a stock report prints with: drawn by Windows in a smaller
// font on a wider line, without margins.
BillingPrintProfile stockPrintProfileWithSmallerFont(const BillingPrintProfile& profile);

struct LedgerLabels
{
    std::string debit = "Dr";
    std::string credit = "Cr";
};

std::vector<PrintLine> billingLedgerLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                          std::string_view name, std::string_view closingText,
                                          std::string_view periodLabel, const std::vector<BillingLedgerPrintRow>& rows,
                                          std::string_view title, const LedgerLabels& labels,
                                          const BillingDateTime& printedAt);
std::vector<PrintLine> billingStockReportLines(const BillingPrintProfile& stockProfile, std::string_view rangeLabel,
                                               const std::vector<BillingStockPrintRow>& rows, std::string_view title,
                                               const BillingDateTime& printedAt);
std::vector<PrintLine> billingPartyListLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                             const std::vector<BillingPartyPrintRow>& rows,
                                             std::string_view filterLabel, std::string_view title,
                                             const BillingDateTime& printedAt);
std::vector<PrintLine> billingSoldItemsLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                             std::string_view periodLabel,
                                             const std::vector<BillingSalesPrintRow>& rows, double totalAmount,
                                             double totalQuantity, const BillingDateTime& printedAt);

} // namespace printer_detail
