#pragma once

#include "services/printer_service/billing_print_profile.h"

#include <optional>
#include <string_view>

// The print service's own steps for the profile of a job. Internal to the
// print service: screens pass profiles and let the service resolve them.
namespace printer_detail {

// The profile refreshed from the stored printer settings just before a job:
// each field takes its stored value by its rule, else the base's (the given
// profile, or the defaults), and numbers are clamped. A key holding
// something unreadable keeps the base's value for that field alone. When the
// preference store cannot be read at all the base is used unchanged, after a
// debug line. Never throws.
BillingPrintProfile resolveActivePrintProfile(const BillingPrintProfile* profile);

// Characters per receipt line: the set width clamped to 24..64, or 32 on
// 58 mm and 42 on 80 mm paper when none is set.
int billingLineWidth(const BillingPrintProfile* profile);
// The width asked of the plain text: the set width clamped to 24..80, or
// none when no width is set.
std::optional<int> plainTextLineWidth(const BillingPrintProfile* profile);
// Printable thermal paper width in dots: 576 on 80 mm, else 384.
int thermalPaperDotWidth(const BillingPrintProfile* profile);

// Dots per QR module on a receipt: 6 on 58 mm and 8 on 80 mm paper, the
// sizes a phone reads from the bill's payment code.
int receiptQrModuleSize(const BillingPrintProfile& profile);
// The receipt size for a QR code of this text, made smaller only as far as
// the symbol needs to fit the paper's width; never below 1.
int fittedQrModuleSize(std::string_view text, const BillingPrintProfile& profile);

} // namespace printer_detail
