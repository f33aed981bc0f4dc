/*
 * Follows a receipt from the stored settings to the job that reaches the printer. The fixture
 * gives each test its own preference file, collects the debug lines and hands the service a
 * recording printer, so the road a print took shows in whether a raw, text or design job was
 * recorded. A test normally stores a printer name first, then prints, because the service looks
 * the printer up in the preferences. Tables cover the recognition of printer names, the merging
 * and clamping of profiles, and line widths; the remaining tests check the plain text layout and
 * the raw text bytes used when ESC/POS styling is not sent.
 */
#include "models/token_entry.h"
#include "models/billing_date_time.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/plain_text_receipt.h"
#include "services/printer_service/printer_service.h"
#include "services/preferences/preference_store.h"
#include "services/windows_print_service/print_debug_log.h"
#include "services/windows_print_service/raw_text_bytes.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/escpos_decoder.h"
#include "support/recording_print_service.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace printer_service_test {

using namespace printer_detail;
using pelmar_test::RecordingPrintService;
using pelmar_test::TempDir;

namespace {

// Shared ground for the tests that need stored settings or a printer. gtest constructs a new
// fixture object for each test, so job lists and debug lines start out empty.
class PrinterServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
        // The sink captures this fixture, which is why TearDown has to remove it before the object
        // is destroyed.
        print_debug_log::setSink([this](const std::string& line) { debug_.push_back(line); });
    }
    void TearDown() override { print_debug_log::setSink({}); }

    std::shared_ptr<PreferenceStore> store() { return PreferenceStore::instance(); }
    // Replaces the whole preference file, then reloads, since the store object may already hold
    // values from before the write. Use it for content the setters would not produce, such as a
    // value of the wrong type.
    void writeFile(const std::string& json)
    {
        // Qualified because the member of the same name would otherwise hide the support function.
        pelmar_test::writeFile(dir_.path() / "shared_preferences.json", json);
        store()->reload();
    }

    TempDir dir_;
    std::vector<std::string> debug_;
    // Must stay declared above service_: members are initialised in declaration order and the
    // service is built from this pointer. The tests keep using the same object to read the jobs.
    std::shared_ptr<RecordingPrintService> printer_ = std::make_shared<RecordingPrintService>();
    PrinterService service_{printer_};
};

// Leaves the type, weight and sizes at their defaults, so plain text tests deal only with content,
// alignment and feeds.
PrintLine line(std::string content, int align = 0, int linefeed = 1)
{
    PrintLine l;
    l.content = std::move(content);
    l.align = align;
    l.linefeed = linefeed;
    return l;
}

// ---- Stored printer ----

TEST_F(PrinterServiceTest, BlankStoredPrinterCountsAsNone)
{
    // Writes the key directly, because saveSelectedPrinterName would remove a blank name instead
    // of storing it. This way the reading side has to treat blanks as no printer.
    EXPECT_TRUE(store()->setString(WindowsPrintService::kSelectedPrinterKey, "   "));
    EXPECT_EQ(WindowsPrintService::loadSelectedPrinterName(), std::nullopt);
    EXPECT_FALSE(service_.verifyPrinterConnection());
    EXPECT_EQ(service_.selectedPrinter(), std::nullopt);
    EXPECT_FALSE(service_.isConnected());
    EXPECT_EQ(service_.printerAccessProblem(), "Select a Windows printer in Printer Settings first.");
}

TEST_F(PrinterServiceTest, SavedNameIsTrimmedAndABlankOneRemovesIt)
{
    // Saving trims the name before it is stored, so later reads and comparisons see "POS-58".
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("  POS-58  "));
    EXPECT_EQ(store()->getString(WindowsPrintService::kSelectedPrinterKey), "POS-58");
    EXPECT_TRUE(service_.verifyPrinterConnection());
    EXPECT_EQ(service_.selectedPrinter(), (PrinterDevice{"POS-58", "Windows printer", 0, true}));
    EXPECT_TRUE(service_.isConnected());
    EXPECT_EQ(service_.printerAccessProblem(), std::nullopt);
    // A blank name still reports success: it is the way to clear the choice, and the key is
    // removed instead of being left with an empty value.
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("  "));
    EXPECT_FALSE(store()->containsKey(WindowsPrintService::kSelectedPrinterKey));
    // Verification is run again before the state is checked, so isConnected reflects the removed
    // name and not the earlier success.
    EXPECT_FALSE(service_.verifyPrinterConnection());
    EXPECT_FALSE(service_.isConnected());
}

// One printer name and whether the name alone marks it as a thermal printer that takes raw text.
struct ThermalNameCase
{
    const char* name;
    bool thermal;
};

class ThermalNames : public ::testing::TestWithParam<ThermalNameCase>
{
};

TEST_P(ThermalNames, AreRecognised)
{
    EXPECT_EQ(WindowsPrintService::supportsFastRawText(GetParam().name), GetParam().thermal) << GetParam().name;
}

// The rows fix the rule as it stands, including results a reader may not expect: "Position Laser"
// counts as thermal, while "EPSON-TM-T82" does not although "EPSON TM-T82" does. Surrounding
// blanks and letter case do not get in the way, and a blank name is not thermal. A change to the
// matching can alter the road a receipt takes, so such rows should be changed knowingly.
INSTANTIATE_TEST_SUITE_P(Names, ThermalNames,
                         ::testing::Values(ThermalNameCase{"  XP-58IIH  ", true}, ThermalNameCase{"EPSON TM-T82", true},
                                           ThermalNameCase{"Microsoft Print to PDF", false},
                                           ThermalNameCase{"Kitchen Printer", false},
                                           ThermalNameCase{"EPSON-TM-T82", false}, ThermalNameCase{"", false},
                                           ThermalNameCase{"   ", false}, ThermalNameCase{"TVS RP 3160", true},
                                           ThermalNameCase{"Position Laser", true},
                                           ThermalNameCase{"Rongta RP-80", true},
                                           ThermalNameCase{"Generic 80MM Series", true},
                                           ThermalNameCase{"HPRT TP805", true},
                                           ThermalNameCase{"Office Laser", false}));

TEST(WindowsPrintOptionsTest, SafeGettersClamp)
{
    // Each field is set outside its range, and the getters bring it to the nearest limit.
    WindowsPrintOptions options;
    options.fontSize = 4.0;
    options.logoWidth = 1000;
    options.paperSize = "80 mm";
    options.marginLeft = -1;
    options.marginBottom = 90;
    options.thermalLeftOffsetChars = 20;
    // The lower limit here is 5, whereas resolving a stored profile stops at 7, so the two ranges
    // are not interchangeable.
    EXPECT_EQ(options.safeFontSize(), 5.0);
    EXPECT_EQ(options.safeLogoWidth(), 420);
    // The size has to match exactly: "80 mm" with a blank in it is not "80mm" and falls to the
    // narrow paper.
    EXPECT_EQ(options.safePaperSize(), "58mm");
    EXPECT_EQ(options.safeMarginLeft(), 0);
    EXPECT_EQ(options.safeMarginBottom(), 80);
    EXPECT_EQ(options.safeThermalLeftOffsetChars(), 12);
    options.paperSize = "80mm";
    EXPECT_EQ(options.safePaperSize(), "80mm");
}

// ---- Profile ----

TEST_F(PrinterServiceTest, NothingStoredResolvesToTheDefaults)
{
    // With neither a base nor a stored value, resolving must add nothing of its own, so the whole
    // profile is compared.
    EXPECT_EQ(resolveActivePrintProfile(nullptr), BillingPrintProfile::defaults());
}

// A stored setting and the check to run on the profile resolved from it.
struct ClampCase
{
    const char* name;
    // Only the inside of the JSON object; the test adds the braces, so one case can list several
    // keys.
    const char* json;
    // A plain function pointer, so the lambdas in the table cannot capture and have to work from
    // the profile alone.
    void (*check)(const BillingPrintProfile&);
};

// Combines the store fixture with WithParamInterface instead of TestWithParam, which would bring
// in a second ::testing::Test base.
class ProfileClamps : public PrinterServiceTest, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(ProfileClamps, Apply)
{
    // The file must be written before the profile is resolved, since the stored values are read
    // from it.
    writeFile(std::string("{") + GetParam().json + "}");
    // The base carries recognisable values, so a case that keeps the base can be told apart from
    // one that yields an empty string or the stored text.
    BillingPrintProfile base;
    base.paperSize = "80mm";
    base.windowsPrintMode = "windowsGraphics";
    base.footerText = "Base footer";
    base.customReceiptTemplate = "BASE";
    GetParam().check(resolveActivePrintProfile(&base));
}

// Text settings do not share one rule for blanks. An empty print mode, a blank footer and a blank
// template keep the base, but a blank shop name replaces it with an empty one. The print mode is
// trimmed without being checked against known modes, so "laser" passes through. Numbers are
// clamped, and whole numbers and decimals are both accepted: a font size of 11 reads as 11.0 and a
// margin of 20.0 as 20. A template loses blanks and line breaks at its end but keeps those at its
// start, where they are layout.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileClamps,
    ::testing::Values(
        ClampCase{"stored 58mm wins over a base of 80mm", R"("flutter.billingPrinterPaperSize": " 58mm ")",
                  [](const BillingPrintProfile& p) {
                      // The stored value has blanks around it and is still recognised. The next
                      // two checks show that the line width and dot width follow the resolved
                      // paper and not the base's 80mm.
                      EXPECT_EQ(p.paperSize, "58mm");
                      EXPECT_EQ(billingLineWidth(&p), 32);
                      EXPECT_EQ(thermalPaperDotWidth(&p), 384);
                  }},
        ClampCase{"stored paper size naming neither keeps the base", R"("flutter.billingPrinterPaperSize": "A4")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.paperSize, "80mm"); }},
        ClampCase{"print mode trimmed", R"("flutter.billingPrinterWindowsPrintMode": " thermalRaw ")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.windowsPrintMode, "thermalRaw"); }},
        ClampCase{"empty print mode keeps the base", R"("flutter.billingPrinterWindowsPrintMode": "")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.windowsPrintMode, "windowsGraphics"); }},
        ClampCase{"unknown print mode stays", R"("flutter.billingPrinterWindowsPrintMode": "laser")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.windowsPrintMode, "laser"); }},
        ClampCase{"logo width 10", R"("flutter.billingPrinterLogoWidth": 10)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.logoWidth, 40); }},
        ClampCase{"logo width 1000", R"("flutter.billingPrinterLogoWidth": 1000)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.logoWidth, 420); }},
        ClampCase{"line width 100", R"("flutter.billingPrinterLineWidthChars": 100)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.lineWidthChars, 80); }},
        ClampCase{"left offset 30", R"("flutter.billingPrinterThermalLeftOffsetChars": 30)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.thermalLeftOffsetChars, 12); }},
        ClampCase{"font size 20.0", R"("flutter.billingPrinterWindowsFontSize": 20.0)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.windowsFontSize, 16.0); }},
        ClampCase{"font size 3.0", R"("flutter.billingPrinterWindowsFontSize": 3.0)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.windowsFontSize, 7.0); }},
        ClampCase{"font size as a whole number", R"("flutter.billingPrinterWindowsFontSize": 11)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.windowsFontSize, 11.0); }},
        ClampCase{"margin -5", R"("flutter.billingPrinterMarginTop": -5)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.marginTop, 0); }},
        ClampCase{"margin as a decimal", R"("flutter.billingPrinterMarginLeft": 20.0)",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.marginLeft, 20); }},
        ClampCase{"blank footer keeps the base", R"("flutter.billingPrinterFooterText": "   ")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.footerText, "Base footer"); }},
        ClampCase{"blank shop name gives empty", R"("flutter.billingPrinterShopName": "   ")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.shopName, ""); }},
        ClampCase{"template keeps leading blanks", R"("flutter.billingPrinterCustomReceiptTemplate": "  A\nB  \n\n")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.customReceiptTemplate, "  A\nB"); }},
        ClampCase{"blank template keeps the base", R"("flutter.billingPrinterCustomReceiptTemplate": " \n \n")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.customReceiptTemplate, "BASE"); }},
        ClampCase{"the UPI keys are not read", R"("flutter.billingPrinterUpiId": "x@y")",
                  [](const BillingPrintProfile& p) { EXPECT_EQ(p.shopName, ""); }},
        ClampCase{"an unreadable key keeps its base value alone",
                  R"("flutter.billingPrinterLogoWidth": "wide", "flutter.billingPrinterShopName": "Velno")",
                  [](const BillingPrintProfile& p) {
                      // The test's base does not set a logo width, so 160 is the value a new
                      // profile starts with. The shop name after the bad entry is still read, so
                      // one wrong type does not spoil the rest.
                      EXPECT_EQ(p.logoWidth, 160);
                      EXPECT_EQ(p.shopName, "Velno");
                  }}));

TEST_F(PrinterServiceTest, StoredEightyOverABaseOfFiftyEight)
{
    // The setter takes the key without the "flutter." prefix that the JSON cases spell out; both
    // forms reach the same setting.
    EXPECT_TRUE(store()->setString("billingPrinterPaperSize", "80mm"));
    EXPECT_EQ(resolveActivePrintProfile(nullptr).paperSize, "80mm");
}

// Nothing is stored here, so the limits must also apply to values that come from the base: a
// margin of 500 becomes 80 and a logo width of 1 becomes 40.
TEST_F(PrinterServiceTest, BaseOutOfRangeIsClampedToo)
{
    BillingPrintProfile base;
    base.marginLeft = 500;
    base.logoWidth = 1;
    const BillingPrintProfile resolved = resolveActivePrintProfile(&base);
    EXPECT_EQ(resolved.marginLeft, 80);
    EXPECT_EQ(resolved.logoWidth, 40);
}

// One line width setting and paper with the three widths derived from them.
struct WidthCase
{
    // 0 means that no width was chosen and the paper decides.
    int lineWidthChars;
    const char* paper;
    int billing;
    // Empty when no width was chosen; the plain text layout then works out its width from the
    // lines themselves.
    std::optional<int> plain;
    int dots;
};

class LineWidths : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(LineWidths, FollowThePaperAndTheSetting)
{
    BillingPrintProfile profile;
    profile.lineWidthChars = GetParam().lineWidthChars;
    profile.paperSize = GetParam().paper;
    EXPECT_EQ(billingLineWidth(&profile), GetParam().billing);
    EXPECT_EQ(plainTextLineWidth(&profile), GetParam().plain);
    EXPECT_EQ(thermalPaperDotWidth(&profile), GetParam().dots);
}

// The two character widths share the lower limit of 24 but not the upper one: 70 is cut to 64 for
// the receipt layout and stays 70 for plain text. A chosen width never changes the dots, so 48
// characters on 58mm still go with 384. Paper that is not exactly "80mm" is treated as the narrow
// one.
INSTANTIATE_TEST_SUITE_P(Table, LineWidths,
                         ::testing::Values(WidthCase{0, "80mm", 42, std::nullopt, 576},
                                           WidthCase{0, "58mm", 32, std::nullopt, 384},
                                           WidthCase{20, "58mm", 24, 24, 384}, WidthCase{70, "80mm", 64, 70, 576},
                                           WidthCase{48, "58mm", 48, 48, 384},
                                           WidthCase{0, "80 mm", 32, std::nullopt, 384}));

TEST(LineWidthsWithoutProfile, AreThoseOfFiftyEight)
{
    // A null profile is a valid argument to all three functions and gives the same widths as 58mm
    // paper with no chosen width.
    EXPECT_EQ(billingLineWidth(nullptr), 32);
    EXPECT_EQ(plainTextLineWidth(nullptr), std::nullopt);
    EXPECT_EQ(thermalPaperDotWidth(nullptr), 384);
}

TEST(ProfileGetters, LogoNeedsAPath)
{
    BillingPrintProfile profile;
    profile.logoEnabled = true;
    // The switch is on but the path is only blanks, so no logo is reported, and windowsOptions
    // must pass on that result and not the bare switch.
    profile.logoPath = "   ";
    EXPECT_FALSE(profile.hasLogo());
    EXPECT_FALSE(profile.windowsOptions().logoEnabled);
    // The test creates no such file: a path that is not blank is enough here, and whether it can
    // be read is settled when the logo is loaded.
    profile.logoPath = "/logo.png";
    EXPECT_TRUE(profile.windowsOptions().logoEnabled);
}

// ---- Plain text ----

TEST(PlainText, AlignsOnTheLongestLineOrTheGivenWidth)
{
    // The longest line has 10 characters, but the width does not drop below 32, hence 32 - 10 = 22
    // blanks.
    EXPECT_EQ(printLinesToPlainText({line("0123456789", 2)}, std::nullopt), std::string(22, ' ') + "0123456789\n");
    // Too long on purpose: 90 characters plus the "[QR] " mark make 95, which tests the upper
    // limit of the measured width.
    PrintLine qr = line(std::string(90, 'q'), 2);
    qr.type = "qrcode";
    const std::string text = printLinesToPlainText({line("abc", 2), qr}, std::nullopt);
    // The width stops at 80, so "abc" gets 80 - 3 = 77 blanks. Together with the line break that
    // makes the 81 characters compared.
    EXPECT_EQ(text.substr(0, 81), std::string(77, ' ') + "abc\n");
    // The minimum of 32 also applies to a given width: 24 is raised, leaving 32 - 3 = 29 blanks.
    EXPECT_EQ(printLinesToPlainText({line("abc", 2)}, 24), std::string(29, ' ') + "abc\n");
    // One spare column halves to 0 in whole numbers, so a centred line of 31 gets no blank.
    EXPECT_EQ(alignPlainLine(std::string(31, 'x'), 1, 32), std::string(31, 'x'));
    // A line longer than the width comes back whole; aligning never cuts text.
    EXPECT_EQ(alignPlainLine(std::string(40, 'x'), 2, 32), std::string(40, 'x'));
    EXPECT_EQ(alignPlainLine("ab", 1, 32), std::string(15, ' ') + "ab");
    // Alignments other than centre and right act as left, and left lines get no trailing blanks.
    EXPECT_EQ(alignPlainLine("ab", 5, 32), "ab");
}

TEST(PlainText, QrLinesShowTheirTextAndFeedsRepeat)
{
    PrintLine qr = line("", 0);
    qr.type = "qrcode";
    // A QR line without content still leaves a mark, so its place in the receipt stays visible in
    // plain text.
    EXPECT_EQ(plainLineContent(qr), "[QR]");
    qr.content = "upi://pay  ";
    EXPECT_EQ(plainLineContent(qr), "[QR] upi://pay");
    // Feed 3 gives three line breaks, while feed 0 still gives one. This differs from the ESC/POS
    // text line, where feed 0 leaves the row open.
    EXPECT_EQ(printLinesToPlainText({line("A", 0, 3), line("B", 0, 0)}, std::nullopt), "A\n\n\nB\n");
    EXPECT_EQ(printLinesToPlainText({line("   ", 0, 1)}, std::nullopt), "\n");
}

// ---- Dispatch ----

TEST_F(PrinterServiceTest, ThermalRawModeSendsEscPosWhateverTheName)
{
    // A name that is not recognised as thermal, so only the chosen mode can explain the raw job.
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office Laser"));
    BillingPrintProfile profile;
    profile.windowsPrintMode = "thermalRaw";
    service_.printReceiptLines({line("TOTAL 250", 1)}, &profile);
    ASSERT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_EQ(printer_->rawJobs[0].jobName, "Pelmar Receipt");
    EXPECT_EQ(printer_->rawJobs[0].printerName, "Office Laser");
    const auto decoded = pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes);
    EXPECT_EQ(decoded.lines.at(0).text, "TOTAL 250");
    EXPECT_EQ(decoded.lines.at(0).align, 1);
    EXPECT_TRUE(printer_->textJobs.empty());
    // No verification was called in this test: the successful print itself marks the service as
    // connected.
    EXPECT_TRUE(service_.isConnected());
}

TEST_F(PrinterServiceTest, AutoModeWithAnOfficePrinterGoesStraightToPlainText)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office Laser"));
    // The print mode is left as constructed, which behaves as auto: the printer's name then
    // decides, and "Office Laser" does not count as thermal.
    BillingPrintProfile profile;
    profile.marginLeft = 30;
    service_.printReceiptLines({line("Hello", 1)}, &profile);
    EXPECT_TRUE(printer_->rawJobs.empty());
    ASSERT_EQ(printer_->textJobs.size(), 1u);
    // Centred in the minimum width of 32: (32 - 5) / 2 = 13 blanks in whole numbers.
    EXPECT_EQ(printer_->textJobs[0].text, std::string(13, ' ') + "Hello\n");
    // The plain text road has to carry the profile's page settings along in the options.
    EXPECT_EQ(printer_->textJobs[0].options.marginLeft, 30);
    EXPECT_EQ(printer_->textJobs[0].printerName, "Office Laser");
}

// A printer the platform reports as a raw queue is a thermal printer,
// whatever its name: "Auto" sends it ESC/POS bytes.
TEST_F(PrinterServiceTest, AutoModeWithARawQueueSendsEscPos)
{
    // The recording printer reports this name as a raw queue. "Counter" is meant to show that the
    // report is enough without a telling name.
    printer_->rawQueues = {"Counter"};
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Counter"));
    BillingPrintProfile profile;
    service_.printReceiptLines({line("TOTAL 250", 1)}, &profile);
    ASSERT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_EQ(pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes).lines.at(0).text, "TOTAL 250");
    EXPECT_TRUE(printer_->textJobs.empty());
    // Its plain text, on the drawn engine, goes as the printer's own text too.
    profile.windowsPrintMode = "windowsGraphics";
    // The recorder keeps earlier jobs, so the second raw job is proof that this print was sent raw
    // too.
    service_.printReceiptLines({line("TOTAL 250", 1)}, &profile);
    ASSERT_EQ(printer_->rawJobs.size(), 2u);
    EXPECT_TRUE(printer_->textJobs.empty());
}

// Reprints and badges keep their fixed layout but take the road of the
// chosen engine, like every other print.
TEST_F(PrinterServiceTest, ReprintsAndBadgesFollowTheChosenEngine)
{
    const TokenEntry entry({{"Masala Tea", 2, 30.0}}, TokenEntry::kModeFromBilling, BillingDateTime::now(), "77");
    struct Case
    {
        const char* printer;
        const char* engine;
        bool escPos;
    };
    // Both printers are tried with an explicit engine and with auto, so each outcome occurs once
    // because of the name and once because of the setting.
    const Case cases[] = {
        {"Office Laser", "thermalRaw", true},
        {"Office Laser", "auto", false},
        {"POS-58", "auto", true},
        {"POS-58", "windowsGraphics", false},
    };
    // All rows share one fixture, so the job lists are emptied each time; otherwise the counts
    // below would include the previous row.
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.printer) + " / " + row.engine);
        printer_->rawJobs.clear();
        printer_->textJobs.clear();
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(row.printer));
        // The engine goes into the preferences because the reprint and badge calls take no profile
        // argument.
        EXPECT_TRUE(store()->setString("billingPrinterWindowsPrintMode", row.engine));
        ASSERT_TRUE(service_.printAuditToken(entry, "Duplicate Token", "DUPLICATE"));
        ASSERT_TRUE(service_.printStatusBadge("saved"));
        if (!row.escPos) {
            // The drawn road's plain text; a receipt printer's name still
            // takes it as its own text.
            EXPECT_EQ(printer_->textJobs.size() + printer_->rawJobs.size(), 2u);
            // A raw job on this road must hold text only, so decoding it may not turn up any QR
            // code.
            for (const auto& job : printer_->rawJobs)
                EXPECT_TRUE(pelmar_test::decodeEscPos(job.bytes).qrCodes.empty());
            continue;
        }
        ASSERT_EQ(printer_->rawJobs.size(), 2u);
        EXPECT_TRUE(printer_->textJobs.empty());
        const auto reprint = pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes).printedTexts();
        // Searches inside each printed text, since the item name may share its row with other
        // columns.
        EXPECT_NE(std::find_if(reprint.begin(), reprint.end(),
                               [](const std::string& text) { return text.find("Masala Tea") != std::string::npos; }),
                  reprint.end());
        // The badge keeps its ESC/POS size: double width and height.
        const auto badge = pelmar_test::decodeEscPos(printer_->rawJobs[1].bytes);
        // Stops the test before the first row is read from an empty list.
        ASSERT_FALSE(badge.lines.empty());
        EXPECT_EQ(badge.lines[0].widthFactor, 2);
    }
}

TEST_F(PrinterServiceTest, GraphicsModeOnAThermalPrinterSendsThePlainTextAsRawText)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-58"));
    BillingPrintProfile profile;
    profile.windowsPrintMode = "windowsGraphics";
    service_.printReceiptLines({line("Chai \u20B9 10")}, &profile);
    ASSERT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_TRUE(printer_->textJobs.empty());
    // No ESC/POS styling: the plain text as single-byte text, then feed and cut.
    const std::vector<std::uint8_t> expected = {27, 64, 'C', 'h', 'a', 'i', ' ', 'R', 's', ' ', '1', '0', 13, 10,
                                                13, 10, 27, 100, 4, 29, 86, 66, 0};
    // The text "Chai Rs 10\n" gives its own line end, 13 10, and the raw text builder adds one
    // more after the text, which is why the pair appears twice before the feed and the cut.
    EXPECT_EQ(printer_->rawJobs[0].bytes, expected);
}

TEST_F(PrinterServiceTest, WithoutProfileTheNameDecidesAndDefaultOptionsApply)
{
    // With no profile there is no mode either, so an unrecognised name leads to the text job and
    // the defaults serve as options.
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Kitchen Printer"));
    service_.printReceiptLines({line("KOT")}, nullptr);
    ASSERT_EQ(printer_->textJobs.size(), 1u);
    EXPECT_EQ(printer_->textJobs[0].options, WindowsPrintOptions::defaults());
    // The same call with a recognised name now takes the raw road; the text job from before stays
    // in its own list.
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("XP-58"));
    service_.printReceiptLines({line("KOT")}, nullptr);
    ASSERT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_EQ(pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes).lines.at(0).text, "KOT");
}

TEST_F(PrinterServiceTest, FailedEscPosFallsBackToPlainText)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-80"));
    // Makes raw jobs fail while text jobs still work. The recorder keeps failed jobs too, so
    // attempts can be counted.
    printer_->rawFailure = "Unable to open Windows printer.";
    service_.printReceiptLines({line("Bill")}, nullptr);
    // The ESC/POS job, then plain text tried raw again before the text job.
    EXPECT_EQ(printer_->rawJobs.size(), 2u);
    ASSERT_EQ(printer_->textJobs.size(), 1u);
    EXPECT_EQ(printer_->textJobs[0].text, "Bill\n");
    // The failed attempts do not leave the service disconnected once the text job has gone
    // through.
    EXPECT_TRUE(service_.isConnected());
    ASSERT_GE(debug_.size(), 2u);
    // Each fallback logs its own wording in the order of the attempts, so the two lines show which
    // step gave up.
    EXPECT_EQ(debug_[0], "Windows thermal raw receipt failed, falling back: Unable to open Windows printer.");
    EXPECT_EQ(debug_[1], "Windows raw print failed, falling back: Unable to open Windows printer.");
}

TEST_F(PrinterServiceTest, TimedOutRawJobIsNotSentAgain)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("POS-80"));
    // Differs from the fallback test above only in the failure text, and that decides the outcome:
    // after a timeout the job may still come out of the printer, so sending the receipt again
    // could print it twice.
    printer_->rawFailure = "Windows raw print timed out.";
    try {
        service_.printReceiptLines({line("Bill")}, nullptr);
        // FAIL returns from the test instead of throwing, so the catch below does not swallow it.
        FAIL() << "a timed-out receipt must be reported";
    } catch (const PrintDispatchError& error) {
        EXPECT_STREQ(error.what(), "Windows raw print timed out.");
    }
    EXPECT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_TRUE(printer_->textJobs.empty());
}

TEST_F(PrinterServiceTest, NothingSentFailsWithTheWindowsMessage)
{
    try {
        // No printer has been stored, so the message of the refused print surfaces in the
        // exception and no job is recorded.
        service_.printReceiptLines({line("Bill")}, nullptr);
        FAIL() << "no printer is stored";
    } catch (const PrintDispatchError& error) {
        EXPECT_STREQ(error.what(), "Select a Windows printer first.");
    }
    EXPECT_TRUE(printer_->rawJobs.empty());
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office Laser"));
    // An office printer goes straight to the text job. That is the last road, so its failure has
    // nothing to fall back to and is thrown.
    printer_->textFailure = "Windows print timed out.";
    EXPECT_THROW(service_.printReceiptLines({line("Bill")}, nullptr), PrintDispatchError);
}

TEST_F(PrinterServiceTest, ARawJobNeedsAPrinterAndBytes)
{
    // The bytes are fine here; the blank printer name alone causes the refusal.
    EXPECT_EQ(printer_->printRawBytes({1}, "job", "  "), (WindowsPrintResult{false, "Select a Windows printer first."}));
    EXPECT_EQ(printer_->printRawBytes({}, "job", "POS"), (WindowsPrintResult{false, "Print data is empty."}));
    // The printer name is trimmed in the result message, and the blank job name is replaced by the
    // default.
    EXPECT_EQ(printer_->printRawBytes({1}, "  ", " POS "), (WindowsPrintResult{true, "Sent to POS"}));
    // Index 0 is the third call, because the two refused ones never reached the recorder.
    EXPECT_EQ(printer_->rawJobs.at(0).jobName, "Pelmar Receipt");
    // This call takes no printer name and relies on the stored one, so it fails until a name is
    // saved below. Its default job name differs from that of raw jobs.
    EXPECT_EQ(printer_->printDesignJson("{}", " ", {}).message, "Select a Windows printer first.");
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office"));
    printer_->printDesignJson("{}", " ", {});
    EXPECT_EQ(printer_->designJobs.at(0).jobName, "Pelmar Designed Receipt");
}

TEST_F(PrinterServiceTest, PrinterNamesThatCouldReadAsOptionsAreRefused)
{
    const WindowsPrintResult refused{false, "Printer name is not valid."};
    // A leading dash is refused for raw bytes; the next two lines do the same for a line break and
    // a control character inside the name.
    EXPECT_EQ(printer_->printRawBytes({1}, "job", "-Command evil"), refused);
    EXPECT_EQ(printer_->printText("x", "job", {}, std::string("POS\n58")), refused);
    EXPECT_EQ(printer_->printText("x", "job", {}, std::string("POS\x01")), refused);
    // Stored directly under the key, so the name is first judged when printing. The check has to
    // cover names from the store as well as those passed in.
    EXPECT_TRUE(store()->setString(WindowsPrintService::kSelectedPrinterKey, "-File x.ps1"));
    EXPECT_EQ(printer_->printDesignJson("{}", "job", {}), refused);
    EXPECT_TRUE(printer_->rawJobs.empty());
    EXPECT_TRUE(printer_->textJobs.empty());
    EXPECT_TRUE(printer_->designJobs.empty());
    // A dash further inside the name is fine; only the first position matters.
    EXPECT_TRUE(printer_->printText("x", "job", {}, std::string("HP LaserJet-400")).success);
}

// ---- Raw text ----

TEST(RawText, OffsetCutAndLineEnds)
{
    WindowsPrintOptions options;
    options.thermalLeftOffsetChars = 2;
    options.autoCut = true;
    // Offset 2 gives a margin of 24 dots and leaves 384 - 24 = 360, sent as 104, 1. The line break
    // becomes 13 10, and the last line gets its own line end before the feed and cut.
    EXPECT_EQ(windows_print_detail::rawTextBytes("A\nB", options),
              (std::vector<std::uint8_t>{27, 64, 29, 76, 24, 0, 29, 87, 104, 1, 'A', 13, 10, 'B', 13, 10, 27, 100, 4,
                                         29, 86, 66, 0}));
    options.thermalLeftOffsetChars = 0;
    options.autoCut = false;
    // With offset 0 the margin commands disappear. An existing "\r\n" is not doubled, and without
    // the cut two more line ends follow the one that closes the text.
    EXPECT_EQ(windows_print_detail::rawTextBytes("A\r\nB", options),
              (std::vector<std::uint8_t>{27, 64, 'A', 13, 10, 'B', 13, 10, 13, 10, 13, 10}));
}

TEST(RawText, TakesItsWidthFromThePaperAndPrintsSingleBytes)
{
    WindowsPrintOptions options;
    options.paperSize = "80mm";
    options.thermalLeftOffsetChars = 2;
    // Two initialise bytes and the four-byte margin command come first, so the width command
    // starts at 6 and the text at 10. Raw text counts 12 dots per character on this paper too,
    // whereas the receipt builder takes 14.
    const auto bytes = windows_print_detail::rawTextBytes("\u0915\u20B9", options);
    // 576 − 24 dots on 80 mm paper.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 6, bytes.begin() + 10),
              (std::vector<std::uint8_t>{29, 87, 40, 2}));
    // The unmappable letter takes one byte and the rupee sign two, the same replacements as in the
    // ESC/POS text.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 10, bytes.begin() + 13),
              (std::vector<std::uint8_t>{'?', 'R', 's'}));
}

} // namespace

} // namespace printer_service_test
