/*
 * Checks the plain-text bill previews built from printer settings, and the summary texts shown for
 * the visual designs. Most tests start from fresh default settings, change a few fields, call
 * templatePreviewText and compare the result, often split into lines. Several of them read lines
 * by fixed index, so they rely on the line order that the first test spells out in full. The later
 * tests cover the custom and designer styles, the built-in layout of different design kinds, and
 * the two-column helper behind lines such as TOTAL.
 */
#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "screens/billing_dashboard/settings/logic/printer_template_previews.h"
#include "services/print_design/billing_print_design_layouts.h"

#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printer_template_previews_test {

namespace {

using namespace printer_settings;
using Layouts = BillingPrintDesignLayouts;

using pelmar_test::linesOf;

BillingPrinterSettings defaults()
{
    // Returns a new object by value, so a test can change its settings without affecting another
    // test or loop pass.
    return BillingPrinterSettings::defaults();
}

TEST(PrinterTemplatePreviewsTest, DefaultSettingsShowTheCompactSampleBill)
{
    // The defaults give 32 columns. Both two-column lines fill them exactly: "PAID BILL" (9) + 11
    // blanks + "#1024 Table1" (12), and "TOTAL" (5) + 24 blanks + "100" (3).
    const std::string rule(32, '-');
    EXPECT_EQ(linesOf(templatePreviewText(defaults())),
              (std::vector<std::string>{"PELMAR STORE", rule, "PAID BILL" + std::string(11, ' ') + "#1024 Table1", "05/06/2026 10:25",
                                        "Party: Customer Name", rule, "Item | Qty | Rate | Total",
                                        "SAMPLE PRODUCT | 2 | 50 | 100", rule, "TOTAL" + std::string(24, ' ') + "100",
                                        "PAID CASH", "Thank you"}));
    // The last character must be the end of "Thank you", so the preview may not close with a line
    // break.
    EXPECT_EQ(templatePreviewText(defaults()).back(), 'u') << "no final line feed";
}

TEST(PrinterTemplatePreviewsTest, WidthFollowsPaperAndLineWidth)
{
    struct Case
    {
        const char* name;
        std::string paper;
        // 0 lets the paper size decide the width; other values are held within 24 to 56, so 10
        // gives 24 and 70 gives 56.
        int lineWidth;
        std::size_t width;
    };
    for (const Case& c : {Case{"58 mm auto", "58mm", 0, 32}, Case{"80 mm auto", "80mm", 0, 42},
                          Case{"narrow setting raised to 24", "58mm", 10, 24},
                          Case{"wide setting lowered to 56", "80mm", 70, 56}, Case{"40 as set", "58mm", 40, 40}}) {
        BillingPrinterSettings s = defaults();
        s.paperSize = c.paper;
        s.lineWidthChars = c.lineWidth;
        const std::vector<std::string> lines = linesOf(templatePreviewText(s));
        // Index 1 is the first rule, 2 the bill heading and 9 the TOTAL line. Index 9 holds only
        // while the compact style puts a header and one item row at 6 and 7 and a rule at 8.
        EXPECT_EQ(lines[1], std::string(c.width, '-')) << c.name;
        EXPECT_EQ(lines[2].size(), c.width) << c.name;
        EXPECT_EQ(lines[9].size(), c.width) << c.name;
    }
}

TEST(PrinterTemplatePreviewsTest, ItemPartFollowsStyleAndColumns)
{
    struct Case
    {
        const char* name;
        std::string style;
        bool serial;
        bool rate;
        bool total;
        std::vector<std::string> itemLines;
    };
    // With the serial column the full row "1 | SAMPLE PRODUCT | 2 | 50 | 100" has 33 characters.
    // That exceeds 32, so it is cut to 31 and ends in "1" instead of "100".
    const std::vector<Case> cases = {
        {"serial row too long keeps W-1 columns", "compact", true, true, true,
         {"# | Item | Qty | Rate | Total", "1 | SAMPLE PRODUCT | 2 | 50 | 1"}},
        {"classic", "classic", false, true, true, {"SAMPLE PRODUCT", "Qty 2  Rate 50  Amt 100"}},
        {"classic without rate and total", "classic", false, false, false, {"SAMPLE PRODUCT", "Qty 2"}},
        {"detailed adds the tax line", "detailed", false, true, true,
         {"Item | Qty | Rate | Total", "SAMPLE PRODUCT | 2 | 50 | 100", "  HSN 2106 | GST/VAT 5%"}},
        {"compact without rate", "compact", false, false, true, {"Item | Qty | Total", "SAMPLE PRODUCT | 2 | 100"}},
    };
    for (const Case& c : cases) {
        BillingPrinterSettings s = defaults();
        s.templateStyle = c.style;
        s.showItemSerial = c.serial;
        s.showItemRate = c.rate;
        s.showItemTotal = c.total;
        const std::vector<std::string> lines = linesOf(templatePreviewText(s));
        // The item part starts at index 6, after shop name, rule, bill heading, date, party and
        // rule. Turning off the date or party line here would shift that start. The preview must
        // have at least 6 plus the expected number of lines for this range to be valid.
        const std::vector<std::string> items(lines.begin() + 6, lines.begin() + 6 + long(c.itemLines.size()));
        EXPECT_EQ(items, c.itemLines) << c.name;
        // The rule directly after the items proves that the style printed no further item line.
        EXPECT_EQ(lines[6 + c.itemLines.size()], std::string(32, '-')) << c.name;
    }
}

TEST(PrinterTemplatePreviewsTest, OptionalLinesAndTexts)
{
    BillingPrinterSettings s = defaults();
    s.showBillNumber = false;
    s.showSlotLabel = false;
    s.showBillDateTime = false;
    s.showPartyName = false;
    s.showPaymentStatus = false;
    s.uppercaseItemNames = false;
    s.shopName = "  velno   fresh  mart ";
    s.footerText = " Visit   again ";
    const std::vector<std::string> lines = linesOf(templatePreviewText(s));
    // Switched-off date, party and payment lines vanish without leaving blank ones. The bill
    // heading stays and is padded to 32 columns (9 + 23) although its right side is empty. Runs of
    // blanks in the shop name and footer shrink to one, and the shop name is still in capitals
    // with uppercaseItemNames off.
    EXPECT_EQ(lines, (std::vector<std::string>{"VELNO FRESH MART", std::string(32, '-'), "PAID BILL" + std::string(23, ' '),
                                               std::string(32, '-'), "Item | Qty | Rate | Total",
                                               "Sample Product | 2 | 50 | 100", std::string(32, '-'),
                                               "TOTAL" + std::string(24, ' ') + "100", "Visit again"}));
}

TEST(PrinterTemplatePreviewsTest, CustomStyleShowsTheTemplateAsTyped)
{
    BillingPrinterSettings s = defaults();
    s.templateStyle = "custom";
    s.customReceiptTemplate = "{shop_name}\n{{items}}\n  \n";
    // Placeholders stay unfilled, and the blank space and line breaks at the end are dropped.
    EXPECT_EQ(templatePreviewText(s), "{shop_name}\n{{items}}");
    s.customReceiptTemplate = "";
    // An empty template falls back to the built-in one. Its last character is removed from this
    // copy because the preview trims the end, so the comparison needs a built-in text with exactly
    // one trailing character to trim.
    std::string expected = BillingPrintProfile::defaultCustomReceiptTemplate();
    expected.pop_back();
    EXPECT_EQ(templatePreviewText(s), expected);
}

TEST(PrinterTemplatePreviewsTest, DesignerStyleCountsTheBillLayoutObjects)
{
    BillingPrinterSettings s = defaults();
    s.templateStyle = "designer";
    s.designerReceiptTemplate =
        R"({"pageWidth":384,"pageHeight":680,"elements":[{"type":"text"},{"type":"line"},{"type":"box"}]})";
    EXPECT_EQ(templatePreviewText(s), "Visual bill template\n3 positioned objects\n\nOpen Designer to move text, fields, "
                                      "images, lines, boxes and the item table.");
    // Text that is no layout counts as the built-in bill layout.
    s.designerReceiptTemplate = "not a layout";
    // Index 1 is the count line; 17 matches the billReceipt count in the next test.
    EXPECT_EQ(linesOf(templatePreviewText(s))[1], "17 positioned objects");
}

TEST(PrinterTemplatePreviewsTest, KindPreviewsCountTheBuiltInLayouts)
{
    struct Case
    {
        DesignKind kind;
        const char* first;
        int count;
    };
    for (const Case& c : {Case{DesignKind::billReceipt, "Visual bill template", 17},
                          Case{DesignKind::estimate, "Visual estimate template", 17},
                          Case{DesignKind::salesReturn, "Visual return/exchange template", 21},
                          Case{DesignKind::stockReport, "Visual stock report template", 8},
                          Case{DesignKind::kot, "Visual KOT template", 8},
                          Case{DesignKind::gtc, "Visual GTC template", 10},
                          Case{DesignKind::tokenReceipt, "Visual token receipt template", 10},
                          Case{DesignKind::tokenSummary, "Visual token summary template", 10}}) {
        const std::vector<std::string> lines = linesOf(kindPreviewText(defaults(), c.kind));
        ASSERT_EQ(lines.size(), 4u) << c.first;
        EXPECT_EQ(lines[0], c.first);
        EXPECT_EQ(lines[1], std::to_string(c.count) + " positioned objects") << c.first;
        EXPECT_EQ(lines[2], "");
        // The closing sentence is compared with the kind's own text table, so rewording it there
        // needs no change here, unlike the titles above.
        EXPECT_EQ(lines[3], designKindTexts(c.kind).previewLastLine);
        // With default settings no saved design replaces the built-in layout, for whichever kind
        // is listed.
        EXPECT_EQ(layoutOf(defaults(), c.kind), Layouts::builtIn(c.kind));
    }
}

TEST(PrinterTemplatePreviewsTest, TwoColumnsKeepTheRightTextAtTheEdge)
{
    // 5 characters, 2 blanks and 3 characters make up the 10 columns. In the next case "12" and
    // one separating blank leave 10 - 2 - 1 = 7 for the left text.
    EXPECT_EQ(previewTwoColumns("TOTAL", "100", 10), "TOTAL  100");
    // A left text longer than its room is cut to the room, not one less.
    EXPECT_EQ(previewTwoColumns("ABCDEFGHIJ", "12", 10), "ABCDEFG 12");
    // Outer blanks go and inner runs become one, giving "A B"; with no right text the line is
    // still padded to 6.
    EXPECT_EQ(previewTwoColumns("  A   B ", "", 6), "A B   ");
}

} // namespace

} // namespace printer_template_previews_test
