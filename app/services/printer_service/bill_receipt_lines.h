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

// A 58 mm two-column figure (compact, after `sign`) or an 80 mm
// `longText` + the amount with 2 decimals; a line too long for the width
// prints its amount right-aligned under the label.
std::vector<PrintLine> receiptAmountLines(bool is58, int width, std::string_view shortLabel,
                                          std::string_view longText, double value, int weight, int align80,
                                          std::string_view sign = "");
// The table header; on a line too narrow for the table, the figure labels go
// under the name's.
std::vector<PrintLine> billTableHeaderLines(const BillingPrintProfile& profile, int width);
// The rows of one line in the bill table, the name wrapping in its column.
std::vector<PrintLine> tableItemLines(const std::vector<std::string>& cells, const BillingPrintProfile& profile,
                                      int width);
std::vector<PrintLine> classicItemLines(std::string_view productName, double quantity, double rate, int index,
                                        const BillingPrintProfile& profile, int width);
std::vector<PrintLine> detailedItemLines(std::string_view category, std::string_view hsnCode,
                                         std::string_view taxCategory, double taxRate, double cessRate,
                                         const BillingPrintProfile& profile, int width);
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
