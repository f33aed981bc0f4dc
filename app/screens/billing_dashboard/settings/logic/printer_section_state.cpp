/*
 * Turns the printer settings being edited into labels, test page text and a stored record, and
 * puts a chosen logo picture in place. Edits live in `controls`; settingsFromControls makes a
 * normalised copy, changeFromControls adds the pending logo, and storePrinterSettings checks the
 * logo, copies it and saves the record. If that save fails, the logo file is put back from bytes
 * read beforehand. storePrinterSettings asks neither saveRefusal nor
 * printerSettingsChangeNeedsAdmin, so a caller has to ask both before storing.
 */
#include "screens/billing_dashboard/settings/logic/printer_section_state.h"

#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "models/billing_date_time.h"
#include "services/windows_print_service/windows_print_service.h"
#include "models/billing_formatters.h"
#include "utils/decimal_text.h"
#include "utils/text_utils.h"
#include "utils/atomic_file.h"
#include "utils/utf8_path.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

namespace printer_settings {

namespace {

std::string oneDecimal(double value)
{
    return decimal_text::fixed(value, 1);
}

std::string lowerTrimmed(std::string_view text)
{
    return text_utils::toLowerAscii(text_utils::trim(text));
}

// The match is exact, so an empty or unknown mode also reads "Auto".
std::string printModeLabel(std::string_view mode)
{
    if (mode == "thermalRaw")
        return "Fast thermal raw";
    if (mode == "windowsGraphics")
        return "Windows graphics";
    return "Auto";
}

// An empty or unknown style falls through to "Compact table", in line with sampleBillPreview,
// which draws the table for a style other than "classic".
std::string templateStyleLabel(std::string_view style)
{
    if (style == "classic")
        return "Classic lines";
    if (style == "detailed")
        return "Detailed tax";
    if (style == "custom")
        return "Custom editable text";
    if (style == "designer")
        return "Visual drag/drop designer";
    return "Compact table";
}

} // namespace

PrinterSectionState::PrinterSectionState(const BillingPrinterSettings& settings) : controls(settings) {}

// The pending logo belongs to the controls being replaced. Left behind, it would be copied by the
// next save and would overwrite the logo path just loaded.
void PrinterSectionState::loadControls(const BillingPrinterSettings& settings)
{
    controls = settings;
    pendingLogo.reset();
}

// Works on a copy, so the controls keep the text as typed. The last assignment goes through a
// reference to the BillingPrintProfile base and so replaces just that part of `s`. It comes after
// the trimming so that printProfile works from the cleaned texts.
BillingPrinterSettings PrinterSectionState::settingsFromControls() const
{
    BillingPrinterSettings s = controls;
    s.upiId = text_utils::trim(controls.upiId);
    const std::string payee = text_utils::trim(controls.payeeName);
    s.payeeName = payee.empty() ? std::string(BillingPrinterSettings::kPayeeFallback) : payee;
    s.shopName = text_utils::trim(controls.shopName);
    s.address = text_utils::trim(controls.address);
    s.mobile = text_utils::trim(controls.mobile);
    s.logoPath = text_utils::trim(controls.logoPath);
    const std::string footer = text_utils::trim(controls.footerText);
    s.footerText = footer.empty() ? "Thank you" : footer;
    // The custom template and the layouts take the form a print job reads.
    static_cast<BillingPrintProfile&>(s) = s.printProfile();
    return s;
}

// Trims the id the way settingsFromControls does, so the value tested is the one that would be
// stored. With the estimate QR off, an invalid or blank id does not hold up a save.
std::optional<std::string> PrinterSectionState::saveRefusal() const
{
    if (controls.qrOnEstimate && !billing_home::isValidUpiId(text_utils::trim(controls.upiId)))
        return std::string(kInvalidUpiMessage);
    return std::nullopt;
}

// Starts from the defaults and copies back the fields that stay. A setting added to the record
// later is therefore reset here unless it joins this list.
void PrinterSectionState::resetPrintLayout()
{
    BillingPrinterSettings reset = BillingPrinterSettings::defaults();
    reset.upiId = controls.upiId;
    reset.payeeName = controls.payeeName;
    reset.qrOnEstimate = controls.qrOnEstimate;
    reset.paperSize = controls.paperSize;
    reset.windowsPrintMode = controls.windowsPrintMode;
    reset.shopName = controls.shopName;
    reset.address = controls.address;
    reset.mobile = controls.mobile;
    controls = reset;
}

// Reads the live controls, so a layout taken from the designer but not yet saved opens again as it
// was left.
DesignerOptions PrinterSectionState::designerRequest(DesignKind kind) const
{
    return DesignerOptions::forKind(kind, layoutOf(controls, kind), controls.paperSize);
}

bool PrinterSectionState::applyDesignerResult(DesignKind kind, const std::string& layout)
{
    if (text_utils::trim(layout).empty())
        return false;
    // The mutable layoutOf returns a reference into `controls`, so this assignment changes the
    // field for that kind. The layout goes in untrimmed; the trim above just tests for blank.
    layoutOf(controls, kind) = layout;
    if (designKindTexts(kind).switchesStyleToDesigner)
        controls.templateStyle = "designer";
    return true;
}

// Zero or a negative count means automatic width, with the same 42 and 32 columns as previewWidth.
// A positive count is shown as set, without the limits previewWidth puts on it.
std::string PrinterSectionState::lineWidthLabel(int chars) const
{
    if (chars > 0)
        return std::to_string(chars) + " chars";
    return controls.paperSize == "80mm" ? "Auto 42 chars" : "Auto 32 chars";
}

bool PrinterSectionState::logoOn() const
{
    return controls.logoEnabled && !controls.logoPath.empty();
}

// The pending logo is copied, not cleared, so a failed save can be tried again with the same
// picture. loadControls forgets it.
PrinterSettingsChange PrinterSectionState::changeFromControls() const
{
    return {settingsFromControls(), pendingLogo};
}

// Until the save, the path in the controls may name no file or still hold the old picture, so the
// preview has to read the user's own file.
std::string PrinterSectionState::logoPreviewPath() const
{
    return pendingLogo ? utf8_path::utf8FromPath(*pendingLogo) : controls.logoPath;
}

// Checks nothing itself. `copy` is just the path to show and store; storePrinterSettings works out
// the target again from `chosen`.
void PrinterSectionState::choosePrintLogo(const std::filesystem::path& chosen, const std::filesystem::path& copy)
{
    pendingLogo = chosen;
    // Stored as UTF-8, the form the print service reads it in.
    controls.logoPath = utf8_path::utf8FromPath(copy);
    controls.logoEnabled = true;
}

// The pending logo must go too, or the next save would copy it and fill in the logo path again. A
// logo file already in place is not deleted.
void PrinterSectionState::clearPrintLogo()
{
    pendingLogo.reset();
    controls.logoEnabled = false;
    controls.logoPath.clear();
}

// The footer needs its own trim and fallback here, because the controls hold it as typed.
std::string PrinterSectionState::layoutSummary() const
{
    const std::string footer = text_utils::trim(controls.footerText);
    return "Preview: " + lineWidthLabel(controls.lineWidthChars) + " | cut " + (controls.thermalAutoCut ? "on" : "off") +
           " | offset " + std::to_string(controls.thermalLeftOffsetChars) + " | font " +
           oneDecimal(controls.windowsFontSize) +
           " | logo " + (logoOn() ? "on" : "off") + " | " + (footer.empty() ? "Thank you" : footer);
}

std::string PrinterSectionState::logoNameLine() const
{
    return controls.logoPath.empty() ? "No custom bill logo selected" : fileName(controls.logoPath);
}

std::string PrinterSectionState::logoSwitchSubtitle() const
{
    return controls.logoPath.empty() ? "Choose a logo first." : "Logo prints at the top of billing receipts.";
}

// No name, an empty name and one made of blanks read the same.
std::string PrinterSectionState::printerNameLine() const
{
    const std::string name = text_utils::trim(selectedWindowsPrinterName.value_or(std::string()));
    return name.empty() ? "No Windows printer selected" : name;
}

// Ready means that the stored name is in the list last read, not that the printer answers. Both
// sides are trimmed and lower-cased, so " counter 1 " matches "Counter 1". A blank name returns
// early, so it cannot match a blank entry.
bool PrinterSectionState::printerReady() const
{
    const std::string stored = lowerTrimmed(selectedWindowsPrinterName.value_or(std::string()));
    if (stored.empty())
        return false;
    return std::any_of(windowsPrinters.begin(), windowsPrinters.end(),
                       [&](const std::string& name) { return lowerTrimmed(name) == stored; });
}

// Loading is tested first, since the list may still be the one from before the refresh.
std::string PrinterSectionState::printerStatusLine() const
{
    if (loadingWindowsPrinters)
        return "Checking printers...";
    return printerReady() ? "Ready" : "Not ready";
}

// Adds the stored name to the installed ones, so that a chosen printer which is no longer
// installed still appears in the list.
std::vector<std::string> PrinterSectionState::printerListEntries() const
{
    std::vector<std::string> entries = windowsPrinters;
    entries.push_back(selectedWindowsPrinterName.value_or(std::string()));
    return WindowsPrintService::printerNameList(entries);
}

// A blank scan changes the message but keeps the last code. After "12345" and then a blank scan,
// scannerStatusLine shows "Last scan: 12345." followed by the no-barcode message.
bool PrinterSectionState::handleScannerSubmitted(std::string_view text)
{
    const std::string code = text_utils::trim(text);
    if (code.empty()) {
        scannerTestMessage = std::string(kNoScanMessage);
        return false;
    }
    lastScannedCode = code;
    scannerTestMessage = std::string(kScanReceivedMessage);
    return true;
}

std::string PrinterSectionState::scannerStatusLine() const
{
    if (lastScannedCode.empty())
        return scannerTestMessage;
    return "Last scan: " + lastScannedCode + ". " + scannerTestMessage;
}

// Goes through settingsFromControls, so the page shows unsaved edits in the form a save would give
// them.
std::string PrinterSectionState::testPageText(const BillingDateTime& now) const
{
    const BillingPrinterSettings s = settingsFromControls();
    const std::string shop = s.shopName.empty() ? "Not set" : s.shopName;
    const std::string logo = s.logoEnabled && !s.logoPath.empty() ? fileName(s.logoPath) : "Off";
    // The empty last entry makes the page end with a line feed after the footer, since the loop
    // below puts line feeds only between entries.
    const std::vector<std::string> lines = {
        "PELMAR CUSTOM PRINT TEST",
        std::string(24, '-'),
        "Shop: " + shop,
        "Paper: " + s.paperSize,
        "Print mode: " + printModeLabel(s.windowsPrintMode),
        "Template: " + templateStyleLabel(s.templateStyle),
        "Width: " + lineWidthLabel(s.lineWidthChars),
        std::string("Auto cut: ") + (s.thermalAutoCut ? "On" : "Off"),
        "Thermal offset: " + std::to_string(s.thermalLeftOffsetChars) + " chars",
        "Font: " + oneDecimal(s.windowsFontSize) + " pt",
        "Logo: " + logo,
        std::string("Tax breakup: ") + (s.showTaxBreakup ? "On" : "Off"),
        "Date: " + billing_formatters::formatDateTime(now),
        "",
        s.footerText,
        "",
    };
    std::string page;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            page += '\n';
        page += lines[i];
    }
    return page;
}

// Accepts both separators, even mixed: "C:\logos/shop.png" gives "shop.png". A path without a
// separator comes back whole, and one that ends in a separator gives an empty name.
std::string fileName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fileExtension(std::string_view path)
{
    return picture_files::pictureExtension(path);
}

namespace {

// Shared by checkPrintLogo and copyPrintLogo so that both refuse the same files with the same
// messages. `copy` decides whether the picture is written or just checked; either way success
// returns the target path, which is how a check can name a file it did not create.
LogoCopyResult placePrintLogo(const std::filesystem::path& chosen, const std::filesystem::path& supportFolder,
                              const picture_files::PictureCheck& isPicture, bool copy)
{
    // With the error code overload, a path that cannot be examined counts as not found instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(chosen, error))
        return {std::nullopt, "Selected logo file was not found."};
    const std::string extension = fileExtension(utf8_path::utf8FromPath(chosen));
    if (extension.empty())
        return {std::nullopt, std::string(kUnsupportedLogoMessage)};
    if (supportFolder.empty())
        return {std::nullopt, "Logo could not be saved: the program's own folder is not known"};
    // Only the extension varies: "My Shop.JPG" goes to bill-logo.jpg. An earlier bill-logo.png is
    // a different file and is left alone.
    const std::filesystem::path target = supportFolder / "print-assets" / ("bill-logo." + extension);
    const picture_files::CopyResult result = copy ? picture_files::copyPicture(chosen, target, isPicture)
                                                  : picture_files::checkPicture(chosen, isPicture);
    switch (result.outcome) {
    case picture_files::CopyOutcome::copied:
        return {target, "Print logo selected."};
    case picture_files::CopyOutcome::missing:
        return {std::nullopt, "Selected logo file was not found."};
    case picture_files::CopyOutcome::notPicture:
        return {std::nullopt, std::string(kUnsupportedLogoMessage)};
    // Leaves the switch for the return below, which adds the reason given by picture_files.
    case picture_files::CopyOutcome::failed:
        break;
    }
    return {std::nullopt, "Logo could not be saved: " + result.failure};
}

} // namespace

LogoCopyResult checkPrintLogo(const std::filesystem::path& chosen, const std::filesystem::path& supportFolder,
                              const picture_files::PictureCheck& isPicture)
{
    return placePrintLogo(chosen, supportFolder, isPicture, false);
}

LogoCopyResult copyPrintLogo(const std::filesystem::path& chosen, const std::filesystem::path& supportFolder,
                             const picture_files::PictureCheck& isPicture)
{
    return placePrintLogo(chosen, supportFolder, isPicture, true);
}

namespace {

// What stood under a file's name before a copy replaced it.
struct FileBefore
{
    // False tells putFileBack to delete the new file instead of writing old bytes. True with empty
    // `bytes` stands for a file of zero length.
    bool existed = false;
    std::string bytes;
};

// Keeps three cases apart: no file there (`existed` false), a file with its bytes, and no value
// when the file cannot be opened. In the last case storePrinterSettings stops before it overwrites
// something it could not restore.
std::optional<FileBefore> readFileBefore(const std::filesystem::path& path)
{
    std::error_code error;
    // An error is no proof that the file is absent. Taking it as absent would let putFileBack
    // delete a logo that had been there, so that case goes on to the open below.
    if (!std::filesystem::exists(path, error) && !error)
        return FileBefore{};
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    FileBefore before{true, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    if (in.bad())
        return std::nullopt;
    return before;
}

// Empty when the file is as it was, else why not.
std::string putFileBack(const std::filesystem::path& path, const FileBefore& before)
{
    // Exceptions become text because the caller is already reporting a failed save and adds this
    // reason to that message.
    try {
        if (before.existed)
            atomic_file::writeFileAtomically(path, before.bytes);
        else
            std::filesystem::remove(path);
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return {};
}

} // namespace

// The order matters: check the new logo, read the old file, copy, then save. A refusal before the
// copy leaves both the logo file and the settings untouched. For a new PNG over an existing
// bill-logo.png, a failed save writes the old bytes back; if there was no bill-logo.png, the new
// one is removed.
PrinterSettingsStoreResult storePrinterSettings(const PrinterSettingsChange& change,
                                                const std::filesystem::path& supportFolder,
                                                const picture_files::PictureCheck& isPicture)
{
    BillingPrinterSettings settings = change.settings;
    std::optional<std::filesystem::path> logo;
    FileBefore logoBefore;
    if (change.newLogo) {
        // The check comes first because it names the target, whose present bytes must be read
        // before the copy replaces them.
        const LogoCopyResult planned = checkPrintLogo(*change.newLogo, supportFolder, isPicture);
        if (!planned.copy)
            return {false, settings, planned.message};
        // The logo on every receipt is replaced in place; a save that then
        // fails must leave the old one printing.
        const std::optional<FileBefore> before = readFileBefore(*planned.copy);
        if (!before)
            return {false, settings, "Logo could not be saved: the current logo could not be read"};
        const LogoCopyResult copied = copyPrintLogo(*change.newLogo, supportFolder, isPicture);
        if (!copied.copy)
            return {false, settings, copied.message};
        logo = *copied.copy;
        logoBefore = *before;
        // The path comes from the copy just made, whatever the controls held.
        settings.logoPath = utf8_path::utf8FromPath(*logo);
    }
    if (settings.save())
        return {true, settings, {}};
    std::string message(kSettingsNotSavedMessage);
    // Set only after a successful copy, so a change without a new logo has nothing to put back.
    if (logo) {
        if (const std::string failure = putFileBack(*logo, logoBefore); !failure.empty())
            message += " The old logo could not be put back: " + failure;
    }
    // Returns the settings as handed in, since the local ones may name a copy that has just been
    // undone.
    return {false, change.settings, message};
}

// One difference is enough, and swapping the two arguments gives the same answer. A protected
// setting added to the record must be added here as well, or it could be changed without the
// permission.
bool printerSettingsChangeNeedsAdmin(const BillingPrinterSettings& a, const BillingPrinterSettings& b)
{
    // Blanks around a text do not count as a change, because settingsFromControls trims them
    // anyway. The custom template below is trimmed at its end only, so a change to its leading
    // spaces does count.
    const auto trimmedDiffers = [](const std::string& x, const std::string& y) {
        return text_utils::trim(x) != text_utils::trim(y);
    };
    return trimmedDiffers(a.upiId, b.upiId) || trimmedDiffers(a.payeeName, b.payeeName) ||
           trimmedDiffers(a.shopName, b.shopName) || trimmedDiffers(a.address, b.address) ||
           trimmedDiffers(a.mobile, b.mobile) || trimmedDiffers(a.logoPath, b.logoPath) ||
           trimmedDiffers(a.footerText, b.footerText) || a.qrOnEstimate != b.qrOnEstimate ||
           a.windowsPrintMode != b.windowsPrintMode || a.logoEnabled != b.logoEnabled ||
           a.logoWidth != b.logoWidth || a.showStoreUid != b.showStoreUid || a.showTaxBreakup != b.showTaxBreakup ||
           a.templateStyle != b.templateStyle || a.showBillNumber != b.showBillNumber ||
           a.showSlotLabel != b.showSlotLabel || a.showBillDateTime != b.showBillDateTime ||
           a.showPartyName != b.showPartyName || a.showPaymentStatus != b.showPaymentStatus ||
           a.showItemSerial != b.showItemSerial || a.showItemRate != b.showItemRate ||
           a.showItemTotal != b.showItemTotal || a.uppercaseItemNames != b.uppercaseItemNames ||
           a.kotLargeItems != b.kotLargeItems || a.lineWidthChars != b.lineWidthChars ||
           a.thermalAutoCut != b.thermalAutoCut || a.thermalLeftOffsetChars != b.thermalLeftOffsetChars ||
           a.marginLeft != b.marginLeft || a.marginRight != b.marginRight || a.marginTop != b.marginTop ||
           a.marginBottom != b.marginBottom ||
           text_utils::trimRight(a.customReceiptTemplate) != text_utils::trimRight(b.customReceiptTemplate) ||
           // Every layout can carry a QR element, and so another payee's
           // UPI link: each is as protected as the bill's own.
           trimmedDiffers(a.designerReceiptTemplate, b.designerReceiptTemplate) ||
           trimmedDiffers(a.estimateReceiptTemplate, b.estimateReceiptTemplate) ||
           trimmedDiffers(a.salesReturnTemplate, b.salesReturnTemplate) ||
           trimmedDiffers(a.stockReportTemplate, b.stockReportTemplate) ||
           trimmedDiffers(a.kotTemplate, b.kotTemplate) || trimmedDiffers(a.gtcTemplate, b.gtcTemplate) ||
           trimmedDiffers(a.tokenReceiptTemplate, b.tokenReceiptTemplate) ||
           trimmedDiffers(a.tokenSummaryTemplate, b.tokenSummaryTemplate) ||
           oneDecimal(a.windowsFontSize) != oneDecimal(b.windowsFontSize);
}

} // namespace printer_settings
