#pragma once

// The receipt lines of the report prints: a ledger (product stock, supplier,
// borrower) and the stock report's text table, with the stock report's
// smaller-font profile and its designed page. The screens compute every
// figure; these only lay the rows out. Internal to the print service.

#include "models/billing_date_time.h"
#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/billing_report_print_rows.h"
#include "services/windows_print_service/print_line.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace printer_detail {

// A ledger as its screen hands it over.
struct BillingLedgerDocument
{
    std::string name;
    std::string closingText;
    std::string periodLabel;
    std::vector<BillingLedgerPrintRow> rows;
    std::string title;
    std::string debitLabel = "Dr";
    std::string creditLabel = "Cr";
};

// The store header, the title, the name, the period, then per row its date,
// title, detail, debit and credit and balance, then the closing and the
// printing date.
std::vector<PrintLine> billingLedgerLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                          const BillingLedgerDocument& ledger, const BillingDateTime& printedAt);

// "ITEM NAME", "OP", "REC", "SALE", "CLO"; the figures right-aligned, 6 wide;
// the name takes the rest of the line (at least 8).
std::vector<std::string> stockTableHeaderValues();
std::set<int> stockTableRightAligned();
std::vector<int> stockTableWidthsForProfile(int lineWidth);

// The profile a stock report prints with: drawn by Windows in a font 6 points
// smaller (5 to 16), at least 38 characters a line on 58 mm paper and 50 on
// 80 mm, without margins.
BillingPrintProfile stockPrintProfileWithSmallerFont(const BillingPrintProfile& profile);

// The text table of the stock report for the stock print profile.
std::vector<PrintLine> billingStockReportLines(const BillingPrintProfile& stockProfile, std::string_view rangeLabel,
                                               const std::vector<BillingStockPrintRow>& rows, std::string_view title,
                                               const BillingDateTime& printedAt);

// The designed page of the stock report, from the profile's stock layout.
std::string stockReportDesignJson(const BillingPrintProfile& stockProfile, std::string_view rangeLabel,
                                  const std::vector<BillingStockPrintRow>& rows, std::string_view title,
                                  const BillingDateTime& printedAt);

} // namespace printer_detail
