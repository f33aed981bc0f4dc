#pragma once

#include "services/printer_service/billing_print_profile.h"
#include "services/windows_print_service/print_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BillingBill;
struct BillingBillItem;

// The text layouts of bills and estimates (compact, classic, detailed and
// the shop's own template). Internal to the print service.
namespace printer_detail {

// The slot label trimmed, or "S" + the slot number when it is blank.
std::string receiptSlotText(const BillingBill& bill, std::string_view slotLabel);

std::vector<PrintLine> classicBillItemLines(const BillingBillItem& line, int index, const BillingPrintProfile& profile,
                                            int width);
// The category, HSN and tax rate of a line; only in the detailed style.
std::vector<PrintLine> detailedBillItemLines(const BillingBillItem& line, const BillingPrintProfile& profile,
                                             int width);
// The payment QR and the amount under it; none for a blank QR text.
std::vector<PrintLine> billQrLines(const BillingBill& bill, const std::optional<std::string>& qrData,
                                   const BillingPrintProfile& profile);

// Every line of a bill or estimate in the profile's text style.
std::vector<PrintLine> billingReceiptLines(const BillingBill& bill, const BillingPrintProfile& profile,
                                           std::string_view slotText, std::string_view storeLabel,
                                           std::string_view title, const std::optional<std::string>& qrData);

} // namespace printer_detail
