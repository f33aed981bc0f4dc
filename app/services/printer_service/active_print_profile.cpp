/*
 * Works out the print profile a job uses and the paper measures that follow from it.
 * resolveActivePrintProfile copies a base profile and lays the stored printer settings over it
 * field by field, falling back to the base if reading throws. The remaining functions only read a
 * profile they are given: they turn its paper size and line width into characters per line, dots
 * across the paper and dots per QR module. They don't consult the store, so a caller that wants
 * current settings must resolve the profile first.
 */
#include "services/printer_service/active_print_profile.h"

#include "services/preferences/preference_store.h"
#include "services/print_design/design_qr_matrix.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/thermal_text.h"
#include "services/printer_service/printer_setting_keys.h"
#include "services/printer_service/printer_setting_reader.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace printer_detail {

namespace {

using namespace printer_setting_reader;

// Clamps while the value is still 64 bits wide; narrowing first could turn a stored 5000000000
// into an unrelated number inside the range. Low must not exceed high.
int clampInt(std::int64_t value, int low, int high)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}

// Lays stored settings over fields that already hold the base's values: a method that finds
// nothing usable leaves its field as it came. It keeps only a reference to the store, which must
// outlive it.
class ProfileReader
{
public:
    ProfileReader(PreferenceStore& store) : store_(store) {}

    // Stored text trimmed (a stored blank gives ""); absent: base.
    void trimmedText(std::string_view key, std::string& field)
    {
        if (const auto stored = readText(store_, key))
            field = text_utils::trim(*stored);
    }
    // Trimmed stored text when not blank; absent or blank: base.
    void nonBlankText(std::string_view key, std::string& field)
    {
        if (const auto stored = readText(store_, key)) {
            std::string trimmed = text_utils::trim(*stored);
            if (!trimmed.empty())
                field = std::move(trimmed);
        }
    }
    void flag(std::string_view key, bool& field)
    {
        if (const auto stored = readFlag(store_, key))
            field = *stored;
    }
    // The clamp applies to the base's value too, so a field can change with nothing stored: a base
    // logo width of 500 comes out as 420.
    void wholeNumber(std::string_view key, int& field, int low, int high)
    {
        std::int64_t value = field;
        if (const auto stored = readWholeNumber(store_, key))
            value = *stored;
        field = clampInt(value, low, high);
    }

private:
    PreferenceStore& store_;
};

// Fills its own copy of the base, so an exception halfway leaves the base untouched. The reader
// chosen for a field decides whether a blank clears it: a stored blank empties the shop name,
// address, mobile or logo path, but leaves the footer and the templates as the base has them.
BillingPrintProfile readProfile(PreferenceStore& store, const BillingPrintProfile& base)
{
    BillingPrintProfile profile = base;
    ProfileReader read(store);
    read.trimmedText(printer_setting_keys::shopName, profile.shopName);
    read.trimmedText(printer_setting_keys::address, profile.address);
    read.trimmedText(printer_setting_keys::mobile, profile.mobile);
    // A stored paper size is the user's choice and wins over the base either
    // way; only text that names neither size leaves the base's.
    if (const auto paper = readText(store, printer_setting_keys::paperSize)) {
        const std::string chosen = text_utils::trim(*paper);
        // Other code compares this text exactly, so only the two known spellings are let in.
        if (chosen == "80mm" || chosen == "58mm")
            profile.paperSize = chosen;
    }
    read.nonBlankText(printer_setting_keys::windowsPrintMode, profile.windowsPrintMode);
    read.trimmedText(printer_setting_keys::logoPath, profile.logoPath);
    read.flag(printer_setting_keys::logoEnabled, profile.logoEnabled);
    read.wholeNumber(printer_setting_keys::logoWidth, profile.logoWidth, 40, 420);
    read.nonBlankText(printer_setting_keys::footerText, profile.footerText);
    read.flag(printer_setting_keys::showStoreUid, profile.showStoreUid);
    read.flag(printer_setting_keys::showTaxBreakup, profile.showTaxBreakup);
    read.nonBlankText(printer_setting_keys::templateStyle, profile.templateStyle);
    read.flag(printer_setting_keys::showBillNumber, profile.showBillNumber);
    read.flag(printer_setting_keys::showSlotLabel, profile.showSlotLabel);
    read.flag(printer_setting_keys::showBillDateTime, profile.showBillDateTime);
    read.flag(printer_setting_keys::showPartyName, profile.showPartyName);
    read.flag(printer_setting_keys::showPaymentStatus, profile.showPaymentStatus);
    read.flag(printer_setting_keys::showItemSerial, profile.showItemSerial);
    read.flag(printer_setting_keys::showItemRate, profile.showItemRate);
    read.flag(printer_setting_keys::showItemTotal, profile.showItemTotal);
    if (const auto stored = readText(store, printer_setting_keys::customReceiptTemplate)) {
        // Only the right end is trimmed, so spaces that indent the template's first line survive.
        std::string kept = text_utils::trimRight(*stored);
        if (!kept.empty())
            profile.customReceiptTemplate = std::move(kept);
    }
    read.nonBlankText(printer_setting_keys::designerReceiptTemplate, profile.designerReceiptTemplate);
    read.nonBlankText(printer_setting_keys::estimateReceiptTemplate, profile.estimateReceiptTemplate);
    read.nonBlankText(printer_setting_keys::salesReturnTemplate, profile.salesReturnTemplate);
    read.nonBlankText(printer_setting_keys::stockReportTemplate, profile.stockReportTemplate);
    read.nonBlankText(printer_setting_keys::kotTemplate, profile.kotTemplate);
    read.nonBlankText(printer_setting_keys::gtcTemplate, profile.gtcTemplate);
    read.nonBlankText(printer_setting_keys::tokenReceiptTemplate, profile.tokenReceiptTemplate);
    read.nonBlankText(printer_setting_keys::tokenSummaryTemplate, profile.tokenSummaryTemplate);
    read.flag(printer_setting_keys::uppercaseItemNames, profile.uppercaseItemNames);
    read.flag(printer_setting_keys::kotLargeItems, profile.kotLargeItems);
    // Zero stands for no set width and must stay allowed. The two line width functions below
    // narrow the range further for their own use.
    read.wholeNumber(printer_setting_keys::lineWidthChars, profile.lineWidthChars, 0, 80);
    read.flag(printer_setting_keys::thermalAutoCut, profile.thermalAutoCut);
    read.wholeNumber(printer_setting_keys::thermalLeftOffsetChars, profile.thermalLeftOffsetChars, 0, 12);
    double fontSize = profile.windowsFontSize;
    if (const auto stored = readDecimal(store, printer_setting_keys::windowsFontSize))
        fontSize = *stored;
    // NaN is caught first because std::clamp would hand it back unchanged; an infinite size simply
    // ends at 7 or 16.
    profile.windowsFontSize = std::isnan(fontSize) ? 9.0 : std::clamp(fontSize, 7.0, 16.0);
    read.wholeNumber(printer_setting_keys::marginLeft, profile.marginLeft, 0, 80);
    read.wholeNumber(printer_setting_keys::marginRight, profile.marginRight, 0, 80);
    read.wholeNumber(printer_setting_keys::marginTop, profile.marginTop, 0, 80);
    read.wholeNumber(printer_setting_keys::marginBottom, profile.marginBottom, 0, 80);
    return profile;
}

} // namespace

BillingPrintProfile resolveActivePrintProfile(const BillingPrintProfile* profile)
{
    // The const reference keeps the chosen base alive until the return, even when the conditional
    // yields a temporary.
    const BillingPrintProfile& base = profile ? *profile : BillingPrintProfile::defaults();
    try {
        // Opening the store belongs inside the try as well, so a failure there also ends in the
        // fallback.
        return readProfile(*PreferenceStore::instance(), base);
    } catch (const std::exception& error) {
        print_debug_log::write(std::string("Active Windows print profile fallback used: ") + error.what());
    } catch (...) {
        print_debug_log::write("Active Windows print profile fallback used: unknown error");
    }
    return base;
}

int billingLineWidth(const BillingPrintProfile* profile)
{
    const int set = profile ? profile->lineWidthChars : 0;
    // Without a profile the narrow paper's 32 applies. A set width of 10 is raised to 24, and one
    // of 70 is cut to 64.
    if (set < 1)
        return profile && !profile->is58mm() ? 42 : 32;
    return std::clamp(set, 24, 64);
}

std::optional<int> plainTextLineWidth(const BillingPrintProfile* profile)
{
    // An empty result leaves the width to the caller. The upper limit is higher than for receipts:
    // a set width of 70 stays 70 here.
    if (!profile || profile->lineWidthChars < 1)
        return std::nullopt;
    return std::clamp(profile->lineWidthChars, 24, 80);
}

int thermalPaperDotWidth(const BillingPrintProfile* profile)
{
    // A missing profile or any other paper text counts as narrow, so the result errs towards
    // fitting.
    return profile && profile->paperSize == "80mm" ? 576 : 384;
}

int receiptQrModuleSize(const BillingPrintProfile& profile)
{
    return profile.is58mm() ? 6 : 8;
}

int fittedQrModuleSize(std::string_view text, const BillingPrintProfile& profile)
{
    const int preferred = receiptQrModuleSize(profile);
    // Measured on the single-byte text the printer is sent.
    const std::vector<std::uint8_t> bytes = thermal_text::latin1Bytes(thermal_text::safeText(text));
    const std::optional<DesignQrMatrix> symbol =
        DesignQrMatrix::encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Text that cannot be encoded has no symbol to measure, so the usual size is returned and no
    // error is raised.
    if (!symbol || symbol->size() < 1)
        return preferred;
    // Whole-number division rounds down, so the symbol never exceeds the paper unless the floor of
    // 1 applies. On 80 mm, 81 modules give 576 / 81 = 7 dots; 57 modules would allow 10 but stay
    // at the preferred 8.
    return std::clamp(thermalPaperDotWidth(&profile) / symbol->size(), 1, preferred);
}

} // namespace printer_detail
