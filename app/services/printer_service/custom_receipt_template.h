#pragma once

#include "services/print_design/design_page_assembly.h"
#include "services/print_design/designed_receipt_inputs.h"
#include "services/printer_service/billing_print_profile.h"
#include "services/printer_service/designed_profile.h"
#include "services/windows_print_service/print_line.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct BillingBill;
struct BillingBillItem;

// The shop's own text receipt: one receipt line per template line, "{key}"
// placeholders, an "{{items}}" … "{{/items}}" block repeated per bill line
// and leading tags [C] [R] [L] [B] [BB]. The placeholder maps are shared with
// the designed bill pages, so their keys and value forms bind both.
// Internal to the print service.
namespace printer_detail {

// Placeholder values in the order they are applied.
using ReceiptTokens = design_page_assembly::PlaceholderMap;

// "ESTIMATE", "PAID CASH+UPI", "CREDIT"...
std::string paymentStatusForPrint(const BillingBill& bill);

ReceiptTokens customBillTokens(const BillingBill& bill, const BillingPrintProfile& profile,
                               std::string_view slotText, std::string_view storeLabel, std::string_view title);
ReceiptTokens customBillItemTokens(const BillingBillItem& line, int index, const BillingPrintProfile& profile);
const std::vector<std::string>& defaultCustomBillItemLines();

// Every "{key}" replaced by its value from `tokens`, else from `more`, in one
// pass, so values are never expanded again; unknown placeholders stay as
// written.
std::string applyCustomBillTokens(std::string_view text, const ReceiptTokens& tokens, const ReceiptTokens& more = {});
std::vector<std::string> expandCustomBillTemplate(const BillingBill& bill, const ReceiptTokens& billTokens,
                                                  const BillingPrintProfile& profile);
PrintLine customTemplateTextLine(std::string_view text, int width);
// The same line, unless cutting it to the width would drop a digit of a
// figure: then its words go over as many lines as they need.
std::vector<PrintLine> customTemplateTextLines(std::string_view text, int width);
std::vector<PrintLine> buildCustomBillingReceiptLines(const BillingBill& bill, const BillingPrintProfile& profile,
                                                      int width, std::string_view slotText,
                                                      std::string_view storeLabel, std::string_view title);

} // namespace printer_detail
