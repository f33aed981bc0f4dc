#pragma once

#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "screens/billing_dashboard/settings/logic/printer_template_previews.h"
#include "screens/designer/logic/designer_options.h"
#include "utils/picture_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BillingDateTime;

namespace printer_settings {

inline constexpr std::string_view kScannerSuffixKey = "pcBarcodeScannerSuffix";
inline constexpr std::string_view kScannerIdleMessage = "Focus this field and scan a barcode to test the scanner.";
inline constexpr std::string_view kScanReceivedMessage = "Scan received. Enter/CR suffix is working for fast billing.";
inline constexpr std::string_view kNoScanMessage = "No barcode received. Check scanner power/pairing.";
inline constexpr std::string_view kInvalidUpiMessage = "Enter a valid UPI ID before enabling estimate QR.";
inline constexpr std::string_view kTestPageJobName = "Pelmar Layout Test";
inline constexpr std::string_view kUnsupportedLogoMessage = "Choose a PNG, JPG, JPEG, or BMP logo.";
inline constexpr std::string_view kSettingsNotSavedMessage =
    "Printer settings not saved: the settings file could not be written.";

// What the sheet hands over to be stored: every control as a settings
// value, and a logo picked since the last save, which the save copies into
// place once it is allowed.
struct PrinterSettingsChange
{
    BillingPrinterSettings settings;
    std::optional<std::filesystem::path> newLogo;
};

// The working copy the printer settings sheet edits: one value per control,
// copied from the stored settings when the sheet opens and after each
// successful save, and turned back into a settings value whenever something
// is to be stored, previewed or test-printed. Nothing here stores anything.
struct PrinterSectionState
{
    // One value per control, held as a settings record: the texts exactly
    // as typed, every other setting as its control shows it.
    BillingPrinterSettings controls;
    // A logo picked since the settings were last stored: the user's own
    // file, copied into place only by a save the permission check lets
    // through. Meanwhile the logo path control names where that copy will
    // go, and the stored logo stays as it is.
    std::optional<std::filesystem::path> pendingLogo;

    // The printer and scanner tools.
    std::optional<std::string> selectedWindowsPrinterName;
    std::vector<std::string> windowsPrinters;
    bool loadingWindowsPrinters = false;
    bool testingWindowsPrinter = false;
    std::string scannerSuffix = "enter";
    std::string lastScannedCode;
    std::string scannerTestMessage = std::string(kScannerIdleMessage);

    explicit PrinterSectionState(const BillingPrinterSettings& settings = BillingPrinterSettings::defaults());

    // Copies all 42 settings into the controls and forgets a picked logo;
    // the printer and scanner fields stay as they are.
    void loadControls(const BillingPrinterSettings& settings);
    // A new settings value from the controls: texts trimmed, a blank payee
    // "PELMAR", a blank footer "Thank you", a blank custom template or
    // layout its built-in default. Numbers are taken as they are.
    BillingPrinterSettings settingsFromControls() const;
    // The settings from the controls with the logo picked since the last
    // save: what Save and every change stored at once hand over.
    PrinterSettingsChange changeFromControls() const;

    // The message that keeps "Save" from storing, or none: with the estimate
    // QR on, the UPI id must be one a payment app accepts.
    std::optional<std::string> saveRefusal() const;

    // Puts the receipt layout controls back to their defaults. The UPI
    // fields, paper size, print engine and business details stay.
    void resetPrintLayout();

    // The designer's inputs for a kind: the kind's layout (its built-in one
    // when blank), the paper size and the kind's texts and tools.
    DesignerOptions designerRequest(DesignKind kind) const;
    // Takes a layout the designer saved: a blank one changes nothing
    // (false); otherwise it becomes the kind's layout and, for every kind
    // but the stock report, the receipt style turns to "designer".
    bool applyDesignerResult(DesignKind kind, const std::string& layout);

    // "40 chars", or "Auto 42 chars" / "Auto 32 chars" by the paper size.
    std::string lineWidthLabel(int chars) const;
    // The logo prints: switched on and a file chosen.
    bool logoOn() const;
    // The picture the thumbnail and the test page show: a picked logo while
    // it waits for Save, else the stored copy.
    std::string logoPreviewPath() const;
    // Takes a picked logo that `checkPrintLogo` accepted: it waits for the
    // next save, switched on.
    void choosePrintLogo(const std::filesystem::path& chosen, const std::filesystem::path& copy);
    void clearPrintLogo();
    // "Preview: Auto 32 chars | cut on | offset 0 | font 9.0 | logo off | Thank you".
    std::string layoutSummary() const;
    std::string logoNameLine() const;
    std::string logoSwitchSubtitle() const;

    // The printer box: the stored name or "No Windows printer selected",
    // and "Checking printers...", "Ready" or "Not ready".
    std::string printerNameLine() const;
    bool printerReady() const;
    std::string printerStatusLine() const;
    // The installed printers and the stored name, each once, sorted
    // ignoring case.
    std::vector<std::string> printerListEntries() const;

    // The scanner test: true when a code arrived (the field is then cleared
    // and keeps the focus for the next scan).
    bool handleScannerSubmitted(std::string_view text);
    std::string scannerStatusLine() const;

    // The 16 lines of the layout test page, each ended by a line feed.
    std::string testPageText(const BillingDateTime& now) const;
};

// The part of a path after its last slash or backslash.
std::string fileName(std::string_view path);
// "png", "jpg", "jpeg" or "bmp" in lower case, else empty.
std::string fileExtension(std::string_view path);

// Where a chosen logo is copied: <folder>/print-assets/bill-logo.<ext>.
struct LogoCopyResult
{
    std::optional<std::filesystem::path> copy;
    std::string message;
};
// Whether a chosen file can be the logo: it exists, its name ends in one of
// the four picture extensions and `isPicture` decodes it. Copies nothing;
// `copy` is where the copy would go, the message "Print logo selected." or
// why the file is refused.
[[nodiscard]] LogoCopyResult checkPrintLogo(const std::filesystem::path& chosen,
                                            const std::filesystem::path& supportFolder,
                                            const picture_files::PictureCheck& isPicture);
// The same checks, then the copy into the program's own folder, replacing an
// earlier copy of the same extension.
[[nodiscard]] LogoCopyResult copyPrintLogo(const std::filesystem::path& chosen,
                                           const std::filesystem::path& supportFolder,
                                           const picture_files::PictureCheck& isPicture);

// What a save from the sheet did: the settings as stored, or why nothing
// was.
struct PrinterSettingsStoreResult
{
    bool stored = false;
    BillingPrinterSettings settings;
    std::string message;
};
// Stores a change the permission check let through. A picked logo is copied
// over print-assets/bill-logo.<ext> first and the settings name that copy;
// then all 42 settings go in one write. When that write fails the logo file
// is put back as it stood, so what prints is always what is stored.
[[nodiscard]] PrinterSettingsStoreResult storePrinterSettings(const PrinterSettingsChange& change,
                                                              const std::filesystem::path& supportFolder,
                                                              const picture_files::PictureCheck& isPicture);


// Whether storing `next` over `current` changes a setting that needs the
// staff permission "editPrinterDetails". Only the paper size is free to
// change; every layout is protected, each compared trimmed.
bool printerSettingsChangeNeedsAdmin(const BillingPrinterSettings& current, const BillingPrinterSettings& next);

} // namespace printer_settings
