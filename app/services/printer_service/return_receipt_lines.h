#pragma once

#include "services/printer_service/billing_print_profile.h"
#include "services/windows_print_service/print_line.h"

#include <string>
#include <string_view>
#include <vector>

struct BillingSalesReturn;
struct BillingSalesReturnItem;

// The text layout of a sales return or exchange. Internal to the print
// service.
namespace printer_detail {

// The first 8 characters of the id, upper-cased.
std::string returnIdText(std::string_view id);
std::vector<PrintLine> detailedSalesReturnItemLines(const BillingSalesReturnItem& line,
                                                    const BillingPrintProfile& profile, int width);
std::vector<PrintLine> salesReturnReceiptLines(const BillingSalesReturn& salesReturn,
                                               const BillingPrintProfile& profile, std::string_view storeLabel);

} // namespace printer_detail
