/*
 * Declares two report layouts that take a print profile, the store label and finished rows, and
 * return print lines for the caller to send on.
 */
#pragma once

#include "services/printer_service/billing_party_print_row.h"
#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/billing_sales_print_row.h"
#include "services/printer_service/receipt_text_kit.h"
#include "services/windows_print_service/print_line.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

// A forward declaration is enough, as the date is passed by reference here; the source file
// includes the full type.
class BillingDateTime;

// The text layouts of the party list and the sold items report. Internal to the print service.
namespace printer_detail {

// Rows are numbered in the order given, and a blank filter label is left out.
std::vector<PrintLine> billingPartyListLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                             const std::vector<BillingPartyPrintRow>& rows,
                                             std::string_view filterLabel, std::string_view title,
                                             const BillingDateTime& printedAt);
// Rows must arrive sorted and ranked, with both totals already worked out.
std::vector<PrintLine> billingSoldItemsLines(const BillingPrintProfile& profile, std::string_view storeLabel,
                                             std::string_view periodLabel,
                                             const std::vector<BillingSalesPrintRow>& rows, double totalAmount,
                                             double totalQuantity, const BillingDateTime& printedAt);

} // namespace printer_detail
