/*
 * Exercises the state behind the printer settings screen by setting its public control fields and
 * reading back what the state makes of them. The main path runs from controls to stored settings
 * through settingsFromControls or changeFromControls, and back again through loadControls. Around
 * that path sit the status texts, the test page, the designer handover and the free functions that
 * check and copy a logo or decide whether a change needs an admin. The tests share no state, so
 * they can run in any order. Logo tests write to their own temporary folder and use a fake picture
 * check, so no real image is needed.
 */
#include "screens/billing_dashboard/settings/logic/printer_section_state.h"
#include "models/billing_date_time.h"
#include "services/print_design/billing_print_design_layouts.h"
#include "support/temp_dir.h"

#include "support/text_lines.h"
#include "utils/utf8_path.h"

#include <gtest/gtest.h>

#include <fstream>

namespace printer_section_state_test {

namespace {

using namespace printer_settings;
using Layouts = BillingPrintDesignLayouts;

using pelmar_test::linesOf;

// Short texts are trimmed, and one that is blank after trimming falls back to its default, as the
// payee name and footer show. Layouts are treated differently: a blank one becomes the built-in
// layout, while one with any content is stored exactly as typed.
TEST(PrinterSectionStateTest, ControlsGiveTheStoredFormOfEachSetting)
{
    PrinterSectionState state;
    state.controls.upiId = "  shop@okbank ";
    state.controls.payeeName = "   ";
    state.controls.shopName = " Velno ";
    state.controls.footerText = " ";
    state.controls.customReceiptTemplate = " \n \n";
    state.controls.kotTemplate = "  ";
    // The two leading spaces must survive, since only a wholly blank layout is replaced. Trimming
    // this value the way the names are trimmed would break the check further down.
    state.controls.estimateReceiptTemplate = "  {\"elements\":[]}";
    state.controls.logoPath = " /tmp/logo.png ";
    // Two decimals are stored unrounded even though the labels show one. 9.25 has an exact binary
    // form, so comparing it with plain equality is sound.
    state.controls.windowsFontSize = 9.25;
    const BillingPrinterSettings s = state.settingsFromControls();
    EXPECT_EQ(s.upiId, "shop@okbank");
    EXPECT_EQ(s.payeeName, "PELMAR");
    EXPECT_EQ(s.shopName, "Velno");
    EXPECT_EQ(s.footerText, "Thank you");
    EXPECT_EQ(s.customReceiptTemplate, BillingPrintProfile::defaultCustomReceiptTemplate());
    EXPECT_EQ(s.kotTemplate, Layouts::builtIn(Layouts::Kind::kot));
    EXPECT_EQ(s.estimateReceiptTemplate, "  {\"elements\":[]}");
    EXPECT_EQ(s.logoPath, "/tmp/logo.png");
    EXPECT_EQ(s.windowsFontSize, 9.25);

    // Loading a value back shows every setting in its control. (The default
    // custom template loses its final line break on the way back.)
    state.controls.customReceiptTemplate = "{total}";
    // The text set just above has no final line break, so nothing is lost on the round trip and
    // the two structs can be compared whole. A setting that loading forgets shows up here if its
    // value differs from that of a fresh control.
    const BillingPrinterSettings typed = state.settingsFromControls();
    EXPECT_EQ(PrinterSectionState(typed).settingsFromControls(), typed);
}

// The ID is checked only while estimate QR is on, and it is trimmed first, so blanks around a good
// ID do no harm. The part before the at sign needs more than one letter: "a@okbank" is refused.
TEST(PrinterSectionStateTest, EstimateQrNeedsAValidUpiIdToSave)
{
    struct Case
    {
        const char* name;
        bool qr;
        std::string upi;
        bool refused;
    };
    for (const Case& c : {Case{"no at sign", true, "shopokbank", true}, Case{"one letter name", true, "a@okbank", true},
                          Case{"blank", true, "  ", true}, Case{"valid with blanks", true, " shop.name@okbank ", false},
                          Case{"QR off takes anything", false, "shopokbank", false}}) {
        PrinterSectionState state;
        state.controls.qrOnEstimate = c.qr;
        state.controls.upiId = c.upi;
        const std::optional<std::string> refusal = state.saveRefusal();
        // No refusal comes back as an empty optional, which reads as "" here, so a single
        // comparison covers both outcomes as well as the exact message.
        EXPECT_EQ(refusal.value_or(""), c.refused ? "Enter a valid UPI ID before enabling estimate QR." : "")
            << c.name;
    }
}

// A reset splits the controls in two: paper size, print mode, shop name and UPI ID stay, while
// margins, style, layouts, logo, footer, font and the item serial switch go back to their
// defaults. Each control is first moved away from its default, as otherwise a reset that skipped
// it would still pass.
TEST(PrinterSectionStateTest, ResetLayoutKeepsPaperAndBusinessDetails)
{
    PrinterSectionState state;
    state.controls.paperSize = "80mm";
    state.controls.windowsPrintMode = "thermalRaw";
    state.controls.shopName = "Velno";
    state.controls.upiId = "shop@okbank";
    // One margin starts above 12 and the other below it. Both must end at exactly 12, so limiting
    // the values to a range would not be enough.
    state.controls.marginLeft = 30;
    state.controls.marginBottom = 2;
    state.controls.templateStyle = "designer";
    state.controls.kotTemplate = "{}";
    state.controls.logoPath = "/x/bill-logo.png";
    state.controls.logoEnabled = true;
    state.controls.footerText = "Bye";
    state.controls.windowsFontSize = 12;
    state.controls.showItemSerial = true;
    state.resetPrintLayout();
    EXPECT_EQ(state.controls.paperSize, "80mm");
    EXPECT_EQ(state.controls.windowsPrintMode, "thermalRaw");
    EXPECT_EQ(state.controls.shopName, "Velno");
    EXPECT_EQ(state.controls.upiId, "shop@okbank");
    EXPECT_EQ(state.controls.marginLeft, 12);
    EXPECT_EQ(state.controls.marginBottom, 12);
    EXPECT_EQ(state.controls.templateStyle, "compact");
    EXPECT_EQ(state.controls.kotTemplate, Layouts::builtIn(Layouts::Kind::kot));
    // Path and switch are cleared together, so no switched-on logo without a file is left behind.
    EXPECT_EQ(state.controls.logoPath, "");
    EXPECT_FALSE(state.controls.logoEnabled);
    EXPECT_EQ(state.controls.footerText, "Thank you");
    EXPECT_EQ(state.controls.windowsFontSize, 9.0);
    EXPECT_FALSE(state.controls.showItemSerial);
}

TEST(PrinterSectionStateTest, DesignerResultsReplaceTheLayoutAndStyle)
{
    PrinterSectionState state;
    // A blank result returns false and leaves the style alone, so a designer that hands back
    // nothing cannot wipe a layout or switch the style.
    EXPECT_FALSE(state.applyDesignerResult(DesignKind::kot, "  \n"));
    EXPECT_EQ(state.controls.templateStyle, "compact");

    // This has to come before the KOT result. Once that one has set the style to "designer",
    // checking that the stock report leaves "compact" in place would no longer be possible.
    EXPECT_TRUE(state.applyDesignerResult(DesignKind::stockReport, "{\"stock\":1}"));
    EXPECT_EQ(state.controls.stockReportTemplate, "{\"stock\":1}");
    EXPECT_EQ(state.controls.templateStyle, "compact") << "the stock report always prints from its layout";

    EXPECT_TRUE(state.applyDesignerResult(DesignKind::kot, "{\"kot\":1}"));
    EXPECT_EQ(state.controls.kotTemplate, "{\"kot\":1}");
    EXPECT_EQ(state.controls.templateStyle, "designer");
}

TEST(PrinterSectionStateTest, DesignerRequestCarriesTheKindsLayoutAndTexts)
{
    PrinterSectionState state;
    state.controls.paperSize = "80mm";
    // A blank layout is swapped for the built-in one in the request, so the designer opens with
    // something to edit.
    state.controls.gtcTemplate = " ";
    DesignerOptions request = state.designerRequest(DesignKind::gtc);
    EXPECT_EQ(request.templateJson, Layouts::builtIn(Layouts::Kind::gtc));
    EXPECT_EQ(request.title, "GTC Designer");
    EXPECT_EQ(request.paperSize, "80mm");
    EXPECT_EQ(request.helpText, "Useful fields: {shop_name}, {title}, {gtc_id}, {date}, {time}, {total_out}, {footer}. "
                                "Use the GTC table object for rows.");
    // The allowed objects follow the kind: the GTC request offers its own table but no bill items,
    // and the bill receipt request further down does offer them.
    EXPECT_TRUE(request.allowGtcTable);
    EXPECT_FALSE(request.allowBillItems);

    // Only blank text is replaced by a built-in layout. Anything else is passed on without being
    // parsed, so text that is not valid JSON still reaches the designer.
    state.controls.designerReceiptTemplate = "unreadable";
    request = state.designerRequest(DesignKind::billReceipt);
    EXPECT_EQ(request.templateJson, "unreadable") << "handed over unchanged";
    EXPECT_EQ(request.title, "Bill Print Designer");
    EXPECT_TRUE(request.allowBillItems);
}

TEST(PrinterSectionStateTest, SummaryAndLabels)
{
    PrinterSectionState state;
    EXPECT_EQ(state.layoutSummary(), "Preview: Auto 32 chars | cut on | offset 0 | font 9.0 | logo off | Thank you");
    state.controls.paperSize = "80mm";
    // Zero stands for automatic width, which follows the paper: 32 characters at the start and 42
    // once the paper is 80mm. Any other number is shown as it is, without "Auto".
    EXPECT_EQ(state.lineWidthLabel(0), "Auto 42 chars");
    EXPECT_EQ(state.lineWidthLabel(48), "48 chars");
    // The switch alone does not turn the logo on. With no path chosen, logoOn stays false and the
    // subtitle asks for a logo first.
    state.controls.logoEnabled = true;
    EXPECT_EQ(state.logoNameLine(), "No custom bill logo selected");
    EXPECT_EQ(state.logoSwitchSubtitle(), "Choose a logo first.");
    EXPECT_FALSE(state.logoOn());
    // The name is cut after the last backslash too, so a Windows path gives "bill-logo.png" on any
    // platform the test runs on.
    state.controls.logoPath = "C:\\Users\\me\\print-assets\\bill-logo.png";
    state.controls.thermalAutoCut = false;
    state.controls.thermalLeftOffsetChars = 4;
    state.controls.windowsFontSize = 10.5;
    // The blank footer shows as "Thank you" in the summary, the same fallback that
    // settingsFromControls applies, so the preview matches what would be stored.
    state.controls.footerText = "  ";
    EXPECT_EQ(state.logoNameLine(), "bill-logo.png");
    EXPECT_EQ(state.layoutSummary(), "Preview: Auto 42 chars | cut off | offset 4 | font 10.5 | logo on | Thank you");
}

TEST(PrinterSectionStateTest, PrinterBoxReadiness)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> stored;
        std::vector<std::string> installed;
        std::string nameLine;
        std::string status;
        std::vector<std::string> entries;
    };
    // Readiness ignores case but the list compares exact spelling. A stored "pos-58" therefore
    // matches the installed "POS-58" and reads "Ready", yet is still added as an entry of its own.
    // The list is sorted, which is why "Office" moves ahead of "POS-58", and a stored printer that
    // is gone stays in it so the choice remains visible.
    const std::vector<Case> cases = {
        {"nothing stored or installed", std::nullopt, {}, "No Windows printer selected", "Not ready", {}},
        {"stored printer gone", "POS-58", {"Office"}, "POS-58", "Not ready", {"Office", "POS-58"}},
        {"case differs", "pos-58", {"POS-58", "Office"}, "pos-58", "Ready", {"Office", "POS-58", "pos-58"}},
        {"listed once", "POS-58", {"POS-58"}, "POS-58", "Ready", {"POS-58"}},
    };
    for (const Case& c : cases) {
        PrinterSectionState state;
        state.selectedWindowsPrinterName = c.stored;
        state.windowsPrinters = c.installed;
        EXPECT_EQ(state.printerNameLine(), c.nameLine) << c.name;
        EXPECT_EQ(state.printerStatusLine(), c.status) << c.name;
        EXPECT_EQ(state.printerListEntries(), c.entries) << c.name;
        // Loading outranks every other status, including "Ready", so the flag is raised last,
        // after the settled status has been checked.
        state.loadingWindowsPrinters = true;
        EXPECT_EQ(state.printerStatusLine(), "Checking printers...");
    }
}

// A submitted code is trimmed before it is kept. A blank submission returns false and changes only
// the second half of the line, so the last good code stays on show beside the failure message.
TEST(PrinterSectionStateTest, ScannerTestKeepsTheLastCode)
{
    PrinterSectionState state;
    EXPECT_EQ(state.scannerStatusLine(), "Focus this field and scan a barcode to test the scanner.");
    EXPECT_TRUE(state.handleScannerSubmitted("  8901234567890 "));
    EXPECT_EQ(state.scannerStatusLine(),
              "Last scan: 8901234567890. Scan received. Enter/CR suffix is working for fast billing.");
    EXPECT_FALSE(state.handleScannerSubmitted(" "));
    EXPECT_EQ(state.scannerStatusLine(),
              "Last scan: 8901234567890. No barcode received. Check scanner power/pairing.");
}

TEST(PrinterSectionStateTest, TestPageListsTheControlsAsTheyStand)
{
    PrinterSectionState state;
    // The time is passed in rather than read from the clock, so the date line is predictable. The
    // month counts from 1: month 6, day 5 prints as "05 Jun".
    const BillingDateTime now = BillingDateTime::local(2026, 6, 5, 10, 25);
    const std::string page = state.testPageText(now);
    // The page must end with a line break. That break adds no extra entry to the split lines
    // below, where "Thank you" is the last one.
    EXPECT_EQ(page.back(), '\n');
    EXPECT_EQ(linesOf(page),
              (std::vector<std::string>{"PELMAR CUSTOM PRINT TEST", std::string(24, '-'), "Shop: Not set", "Paper: 58mm",
                                        "Print mode: Auto", "Template: Compact table", "Width: Auto 32 chars",
                                        "Auto cut: On", "Thermal offset: 0 chars", "Font: 9.0 pt", "Logo: Off",
                                        "Tax breakup: On", "Date: 05 Jun 2026 10:25", "", "Thank you"}));

    state.controls.shopName = " Velno ";
    state.controls.paperSize = "80mm";
    state.controls.windowsPrintMode = "thermalRaw";
    state.controls.templateStyle = "designer";
    state.controls.logoPath = "/data/print-assets/bill-logo.png";
    state.controls.logoEnabled = true;
    state.controls.showTaxBreakup = false;
    const std::vector<std::string> lines = linesOf(state.testPageText(now));
    EXPECT_EQ(lines[2], "Shop: Velno");
    EXPECT_EQ(lines[4], "Print mode: Fast thermal raw");
    EXPECT_EQ(lines[5], "Template: Visual drag/drop designer");
    EXPECT_EQ(lines[6], "Width: Auto 42 chars");
    EXPECT_EQ(lines[10], "Logo: bill-logo.png");
    EXPECT_EQ(lines[11], "Tax breakup: Off");
}

TEST(PrinterSectionStateTest, LogoExtensions)
{
    struct Case
    {
        const char* path;
        const char* extension;
    };
    // The extension comes back in lower case, and only for an accepted picture type. No dot, a
    // trailing dot and an unsupported type such as gif all give "", so callers cannot tell them
    // apart. In "/pics.png/logo" the dot belongs to the folder and must not count.
    for (const Case& c : {Case{"C:\\Pics\\LOGO.PNG", "png"}, Case{"/pics/shop.JpEg", "jpeg"}, Case{"a.bmp", "bmp"},
                          Case{"/pics/logo", ""}, Case{"/pics/logo.", ""}, Case{"/pics/logo.gif", ""},
                          Case{"/pics.png/logo", ""}}) {
        EXPECT_EQ(fileExtension(c.path), c.extension) << c.path;
    }
    // Both kinds of slash separate folders, even mixed in one path, and the last one of either
    // kind decides where the name starts.
    EXPECT_EQ(fileName("C:\\a/b\\c.png"), "c.png");
    EXPECT_EQ(fileName("plain"), "plain");
}

// Stands in for the image decoder: a "picture" is whatever starts "pic:".
bool fakePicture(std::string_view bytes)
{
    // Taking substr from 0 cannot throw, even for bytes shorter than four; they simply compare
    // unequal and are refused.
    return bytes.substr(0, 4) == "pic:";
}

TEST(PrinterSectionStateTest, ChosenLogosAreCopiedIntoTheProgramsFolder)
{
    pelmar_test::TempDir dir;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed on. With a named stream still open, the copy could
        // read an incomplete file.
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return dir.file(name);
    };
    // This is only a path. The folder does not exist yet, so the first copy has to create both it
    // and "print-assets".
    const std::filesystem::path support = dir.file("support");
    // The copy always takes the name "bill-logo" plus the lower-case extension, so "LOGO.PNG" ends
    // up as "bill-logo.png" whatever the source was called.
    LogoCopyResult png = copyPrintLogo(write("LOGO.PNG", "pic:png"), support, fakePicture);
    ASSERT_TRUE(png.copy.has_value()) << png.message;
    EXPECT_EQ(*png.copy, support / "print-assets" / "bill-logo.png");
    EXPECT_EQ(png.message, "Print logo selected.");
    LogoCopyResult jpg = copyPrintLogo(write("shop.jpg", "pic:jpg"), support, fakePicture);
    ASSERT_TRUE(jpg.copy.has_value());
    EXPECT_TRUE(std::filesystem::exists(support / "print-assets" / "bill-logo.png")) << "the other copy stays";
    // This copy lands on the existing "bill-logo.png" and must replace it. A plain
    // std::filesystem::copy_file reports an error when the target exists, so overwriting has to be
    // asked for.
    LogoCopyResult again = copyPrintLogo(write("new.png", "pic:newer"), support, fakePicture);
    ASSERT_TRUE(again.copy.has_value());
    std::ifstream copied(*again.copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "pic:newer");

    // The name has an accepted extension, so the missing file itself is what gets reported. Files
    // that exist but have no usable extension get the message about accepted types instead, even
    // when their bytes pass the picture check.
    EXPECT_EQ(copyPrintLogo(dir.file("missing.png"), support, fakePicture).message, "Selected logo file was not found.");
    EXPECT_EQ(copyPrintLogo(write("logo", "pic:x"), support, fakePicture).message, "Choose a PNG, JPG, JPEG, or BMP logo.");
    EXPECT_EQ(copyPrintLogo(write("logo.", "pic:x"), support, fakePicture).message, "Choose a PNG, JPG, JPEG, or BMP logo.");
    // A picture name on bytes that are no picture is refused and copies
    // nothing over the logo in place.
    const LogoCopyResult fake = copyPrintLogo(write("fake.png", "MZ not a picture"), support, fakePicture);
    EXPECT_FALSE(fake.copy.has_value());
    EXPECT_EQ(fake.message, "Choose a PNG, JPG, JPEG, or BMP logo.");
    std::ifstream kept(support / "print-assets" / "bill-logo.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "pic:newer");
}

// Checking and copying are separate steps. The check returns the path the copy would have without
// writing anything, and the state then holds the picked source until the change is saved.
TEST(PrinterSectionStateTest, APickedLogoIsCheckedAndWaitsForSave)
{
    pelmar_test::TempDir dir;
    const std::filesystem::path support = dir.file("support");
    std::ofstream(dir.file("Shop.BMP"), std::ios::binary) << "pic:bmp";
    std::ofstream(dir.file("text.bmp"), std::ios::binary) << "hello";
    const LogoCopyResult checked = checkPrintLogo(dir.file("Shop.BMP"), support, fakePicture);
    ASSERT_TRUE(checked.copy.has_value()) << checked.message;
    EXPECT_EQ(*checked.copy, support / "print-assets" / "bill-logo.bmp");
    EXPECT_EQ(checked.message, "Print logo selected.");
    EXPECT_FALSE(std::filesystem::exists(support)) << "a check copies nothing";
    EXPECT_EQ(checkPrintLogo(dir.file("text.bmp"), support, fakePicture).message,
              "Choose a PNG, JPG, JPEG, or BMP logo.");

    PrinterSectionState state;
    // The first path is the file the user picked, the second is where its copy will go. Picking is
    // enough to make logoOn true, as no switch is set here.
    state.choosePrintLogo(dir.file("Shop.BMP"), *checked.copy);
    EXPECT_TRUE(state.logoOn());
    EXPECT_EQ(state.logoNameLine(), "bill-logo.bmp");
    // The preview reads the picked file because the copy does not exist yet, while the name line
    // above already shows the future copy.
    EXPECT_EQ(state.logoPreviewPath(), utf8_path::utf8FromPath(dir.file("Shop.BMP")));
    // The change carries both ends of the copy still to be made: the settings name the target, and
    // newLogo names the source.
    const PrinterSettingsChange change = state.changeFromControls();
    EXPECT_EQ(change.settings.logoPath, utf8_path::utf8FromPath(*checked.copy));
    EXPECT_EQ(change.newLogo, dir.file("Shop.BMP"));
    // Stored settings coming back forget the pick; so does Clear.
    state.loadControls(change.settings);
    EXPECT_FALSE(state.changeFromControls().newLogo.has_value());
    EXPECT_EQ(state.logoPreviewPath(), change.settings.logoPath);
    // Picked again because loading the settings dropped the first pick; without this, Clear would
    // have no pending logo to remove.
    state.choosePrintLogo(dir.file("Shop.BMP"), *checked.copy);
    state.clearPrintLogo();
    EXPECT_FALSE(state.pendingLogo.has_value());
    EXPECT_FALSE(state.logoOn());
}

TEST(PrinterSectionStateTest, LogosUnderNonAsciiNamesAreCopiedAndNamedInUtf8)
{
    pelmar_test::TempDir dir;
    // A shop folder and a logo named in Devanagari, as a file dialog hands
    // them over: UTF-8 text.
    const std::string folderText = utf8_path::utf8FromPath(dir.path()) + "/\xE0\xA4\xA6\xE0\xA5\x81\xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xA8";
    // The folder must exist before the logo is written, since ofstream creates files but not
    // folders. Going through pathFromUtf8 matters on Windows, where a path built from a plain
    // string is read in the system code page instead of UTF-8.
    std::filesystem::create_directories(utf8_path::pathFromUtf8(folderText));
    const std::string chosenText = folderText + "/\xE0\xA4\xB2\xE0\xA5\x8B\xE0\xA4\x97\xE0\xA5\x8B.PNG";
    std::ofstream(utf8_path::pathFromUtf8(chosenText), std::ios::binary) << "pic:png";
    // Searching bytes for a dot or slash is sound in UTF-8, because every byte of a multi-byte
    // character is 0x80 or above and cannot be mistaken for either.
    EXPECT_EQ(fileExtension(chosenText), "png");

    const LogoCopyResult copied =
        copyPrintLogo(utf8_path::pathFromUtf8(chosenText), utf8_path::pathFromUtf8(folderText), fakePicture);
    ASSERT_TRUE(copied.copy.has_value()) << copied.message;
    EXPECT_EQ(copied.message, "Print logo selected.");
    EXPECT_TRUE(std::filesystem::exists(*copied.copy));
    const std::string copyText = utf8_path::utf8FromPath(*copied.copy);
    // Searching with rfind from position 0 can match only at the very start, so this is a prefix
    // test: the copy must lie under the same folder text, byte for byte.
    EXPECT_EQ(copyText.rfind(folderText, 0), 0u) << copyText;
    EXPECT_EQ(fileName(copyText), "bill-logo.png");
    EXPECT_EQ(utf8_path::pathFromUtf8(copyText), *copied.copy);
}

// Two settings are compared in a normalised form, so differences that vanish in it need no admin.
// A new paper size is the one real change listed here that stays free.
TEST(PrinterSectionStateTest, ProtectedChanges)
{
    using Change = void (*)(BillingPrinterSettings&);
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; one with a
        // capture would not convert.
        Change change;
        bool protectedChange;
    };
    // The blanks that are ignored depend on the field. Layouts and the shop name disregard them on
    // both sides, the custom template only on the right, so a blank on its left counts as a
    // change. Fonts are compared at one decimal: 9.04 reads 9.0 like the default and is free,
    // while 9.06 reads 9.1 and is protected.
    const Case cases[] = {
        {"paper size", [](BillingPrinterSettings& s) { s.paperSize = "80mm"; }, false},
        {"blanks around every other layout",
         [](BillingPrinterSettings& s) {
             // Pointers are used because an initializer list cannot hold references, and the loop
             // has to edit the settings themselves. The bill layout is left out as it has its own
             // case.
             for (std::string* layout : {&s.estimateReceiptTemplate, &s.salesReturnTemplate, &s.stockReportTemplate,
                                         &s.kotTemplate, &s.gtcTemplate, &s.tokenReceiptTemplate,
                                         &s.tokenSummaryTemplate})
                 *layout = "\n " + *layout + " ";
         },
         false},
        {"estimate layout", [](BillingPrinterSettings& s) { s.estimateReceiptTemplate = "{}"; }, true},
        {"return layout", [](BillingPrinterSettings& s) { s.salesReturnTemplate = "{}"; }, true},
        {"stock report layout", [](BillingPrinterSettings& s) { s.stockReportTemplate = "{}"; }, true},
        {"KOT layout", [](BillingPrinterSettings& s) { s.kotTemplate = "{}"; }, true},
        {"transfer layout", [](BillingPrinterSettings& s) { s.gtcTemplate = "{}"; }, true},
        {"token layout", [](BillingPrinterSettings& s) { s.tokenReceiptTemplate = "{}"; }, true},
        {"token summary layout", [](BillingPrinterSettings& s) { s.tokenSummaryTemplate = "{}"; }, true},
        {"blanks around the shop name", [](BillingPrinterSettings& s) { s.shopName = "  "; }, false},
        {"blanks right of the custom template",
         [](BillingPrinterSettings& s) { s.customReceiptTemplate += "  \n"; }, false},
        {"font 9.04 reads 9.0", [](BillingPrinterSettings& s) { s.windowsFontSize = 9.04; }, false},
        {"blanks around the bill layout",
         [](BillingPrinterSettings& s) { s.designerReceiptTemplate = " " + s.designerReceiptTemplate + "\n"; }, false},
        {"shop name", [](BillingPrinterSettings& s) { s.shopName = "Velno"; }, true},
        {"blanks left of the custom template",
         [](BillingPrinterSettings& s) { s.customReceiptTemplate = " " + s.customReceiptTemplate; }, true},
        {"font 9.06 reads 9.1", [](BillingPrinterSettings& s) { s.windowsFontSize = 9.06; }, true},
        {"bill layout", [](BillingPrinterSettings& s) { s.designerReceiptTemplate = "{}"; }, true},
        {"template style", [](BillingPrinterSettings& s) { s.templateStyle = "designer"; }, true},
        {"print engine", [](BillingPrinterSettings& s) { s.windowsPrintMode = "thermalRaw"; }, true},
        {"UPI id", [](BillingPrinterSettings& s) { s.upiId = "shop@okbank"; }, true},
        {"estimate QR", [](BillingPrinterSettings& s) { s.qrOnEstimate = true; }, true},
        {"a chip", [](BillingPrinterSettings& s) { s.showItemSerial = true; }, true},
        {"a margin", [](BillingPrinterSettings& s) { s.marginBottom = 20; }, true},
    };
    for (const Case& c : cases) {
        // Each case starts again from the defaults and applies one change, so a failure points to
        // the case named in the message and not to something left over from an earlier one.
        BillingPrinterSettings next = BillingPrinterSettings::defaults();
        c.change(next);
        EXPECT_EQ(printerSettingsChangeNeedsAdmin(BillingPrinterSettings::defaults(), next), c.protectedChange) << c.name;
    }
}

} // namespace

} // namespace printer_section_state_test
