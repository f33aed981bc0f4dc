/*
 * Pins the exact text of receipt rows: cutting and wrapping, table columns, store label, header,
 * footer and tax block. The tests set a few fields on a BillingPrintProfile or build a small
 * BillingBill, call a builder and compare the strings with their blanks, so a column that moves by
 * one character fails. Tables are checked in two ways: exact rows for chosen figures, then
 * parameterised runs over several line widths that ask only that figures stay whole, in order and
 * within the line. The store label tests also need a preference file, which their fixture places
 * in a temporary directory.
 */
#include "models/billing_bill_records.h"
#include "models/billing_date_time.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/bill_receipt_lines.h"
#include "services/printer_service/receipt_text_kit.h"
#include "support/receipt_figures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace receipt_text_kit_test {

using namespace printer_detail;

namespace {

// Keeps the order but drops align, weight and linefeed, so a test that cares about those has to
// look at the PrintLine itself.
std::vector<std::string> contents(const std::vector<PrintLine>& lines)
{
    std::vector<std::string> texts;
    for (const PrintLine& line : lines)
        texts.push_back(line.content);
    return texts;
}

// Everything but the paper size stays at its default, including the flags that decide which
// columns and header lines appear.
BillingPrintProfile paper(const char* size)
{
    BillingPrintProfile profile;
    profile.paperSize = size;
    return profile;
}

TEST(ReceiptFit, CutsLongTextsShortOfTheLastColumn)
{
    // A text that fits the limit comes back whole; a longer one keeps one character less than the
    // limit, so ten letters at 9 give eight. At 1 a letter still remains, not an empty text.
    EXPECT_EQ(fitReceiptText("ABCDEFGHIJ", 10), "ABCDEFGHIJ");
    EXPECT_EQ(fitReceiptText("ABCDEFGHIJ", 9), "ABCDEFGH");
    EXPECT_EQ(fitReceiptText("ABCDEFGHIJ", 1), "A");
    // Outer blanks go and inner runs, tabs included, shrink to one before the length is measured.
    // Otherwise a limit of 3 would be used up by the leading spaces.
    EXPECT_EQ(fitReceiptText("   Paneer \t  Tikka  ", 3), "Pa");
    EXPECT_EQ(fitReceiptText("   Paneer \t  Tikka  ", 30), "Paneer Tikka");
    // Lengths count UTF-16 code units: "é" is one, not two bytes.
    EXPECT_EQ(fitReceiptText("caf\u00E9s", 5), "caf\u00E9s");
    EXPECT_EQ(separatorLine(5), "-----");
}

TEST(ReceiptColumns, TwoColumnsKeepABlankBetween)
{
    EXPECT_EQ(twoColumnReceiptLine("TOTAL", "250", 32), "TOTAL" + std::string(24, ' ') + "250");
    // The figure is served first: 32 less 3 for "250" and 1 for the blank leaves 28 for the label.
    // The label is too long for that, so it is cut to 27 and two blanks show.
    EXPECT_EQ(twoColumnReceiptLine(std::string(40, 'L'), "250", 32), std::string(27, 'L') + "  250");
    EXPECT_EQ(twoColumnReceiptLine("A", std::string(40, 'R'), 32), "A " + std::string(31, 'R'));
}

TEST(ReceiptWrap, WordsAndLimits)
{
    // A line may be filled to the last character: "THREE FOUR" is exactly 10, while "ONE TWO
    // THREE" would be 13 and breaks before "THREE".
    EXPECT_EQ(compactProfileLines("ONE TWO THREE FOUR", 10), (std::vector<std::string>{"ONE TWO", "THREE FOUR"}));
    // The two wrappers differ on a word longer than the line: compactProfileLines leaves it whole,
    // wrappedReceiptTextLines cuts it to 9 of 10 characters.
    EXPECT_EQ(compactProfileLines("ABCDEFGHIJKLMNO", 10), (std::vector<std::string>{"ABCDEFGHIJKLMNO"}));
    EXPECT_EQ(contents(wrappedReceiptTextLines("ABCDEFGHIJKLMNO", 2, 10)), (std::vector<std::string>{"ABCDEFGHI"}));
    EXPECT_TRUE(wrappedReceiptTextLines("   ", 3, 10).empty());
    // Five words at width 2 need five lines, but the limit of two drops "CC" and the rest. The
    // linefeed of 4 goes to the last line that is kept, the one before it feeds 1, so the extra
    // paper comes once after the block.
    const auto lines = wrappedReceiptTextLines("AA BB CC DD EE", 2, 2, 1, 4, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(contents(lines), (std::vector<std::string>{"AA", "BB"}));
    EXPECT_EQ(lines[0].linefeed, 1);
    EXPECT_EQ(lines[1].linefeed, 4);
    EXPECT_EQ(lines[1].align, 1);
    EXPECT_EQ(lines[1].weight, 1);
}

TEST(ReceiptTable, CellsAreCutFromTheirAlignedSide)
{
    // A right-aligned cell is a figure: never cut, whatever its column.
    EXPECT_EQ(fitReceiptColumn("12345.50", 7, true), "12345.50");
    // A name cell uses its full width, "Masala" in 6, whereas fitReceiptText would stop one short.
    // Neighbouring cells are parted by a blank of their own, so the last column of a cell can be
    // used.
    EXPECT_EQ(fitReceiptColumn("Masala Dosa", 6, false), "Masala");
    EXPECT_EQ(fitReceiptColumn("5", 4, true), "   5");
    // Width 0 means no column at all, and it wins over the rule that figures stay whole.
    EXPECT_EQ(fitReceiptColumn("5", 0, true), "");
    // Widths 5, 3 and 4 plus two blanks make 14 characters. The fourth cell has no width and is
    // left out.
    EXPECT_EQ(receiptTableLine({"Tea", "2", "10", "extra"}, {5, 3, 4}, {1, 2}), "Tea     2   10");
    EXPECT_EQ(fitReceiptColumn("ABCDEFGHIJKLMNO", 10, false), "ABCDEFGHIJ");
}

TEST(ReceiptTable, ItemNamesWrapToTwoRowsOnFiftyEightAndThreeOnEighty)
{
    const std::vector<std::string> cells = {"AAAA BBBB CCCC DDDD", "1", "10", "10"};
    const std::vector<int> widths = {4, 4, 6, 7};
    // Widths 4, 4, 6 and 7 with three blanks fill 24. The name needs four rows; the first argument
    // caps them at two here and three below, and the words past the cap are dropped. Rows after
    // the first carry blanks in place of the figures, so they keep the full 24.
    const auto rows58 = receiptTableWrappedRows(2, {1, 2, 3}, cells, widths, 0, 24, {});
    EXPECT_EQ(rows58, (std::vector<std::string>{"AAAA    1     10      10", "BBBB" + std::string(20, ' ')}));
    EXPECT_EQ(receiptTableWrappedRows(3, {1, 2, 3}, cells, widths, 0, 24, {}).size(), 3u);
}

// One expected layout. The widths leave out the single blanks between columns: 12 + 4 + 6 + 7 is
// 29, and three blanks bring it to 32. With a serial column the name gives up the room, 12 going
// to 9 for a column of 2 and its blank. At width 24 the name stays at 6 although only 4 are left,
// so that table takes 26.
struct TableWidthCase
{
    const char* paper;
    int width;
    bool serial;
    std::vector<int> widths;
    std::vector<std::string> labels;
};

class BillTableWidths : public ::testing::TestWithParam<TableWidthCase>
{
};

TEST_P(BillTableWidths, FillTheLine)
{
    BillingPrintProfile profile = paper(GetParam().paper);
    profile.showItemSerial = GetParam().serial;
    // Widths and labels must have the same number of entries in the same order, since cells are
    // matched to widths by position.
    EXPECT_EQ(billTableWidthsForProfile(GetParam().width, profile), GetParam().widths);
    EXPECT_EQ(billTableHeaderValues(profile), GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BillTableWidths,
    ::testing::Values(
        TableWidthCase{"58mm", 32, false, {12, 4, 6, 7}, {"Item", "Qty", "Rate", "Total"}},
        TableWidthCase{"58mm", 32, true, {2, 9, 4, 6, 7}, {"#", "Item", "Qty", "Rate", "Total"}},
        TableWidthCase{"80mm", 42, false, {18, 5, 7, 9}, {"Item", "Qty", "Rate", "Total"}},
        TableWidthCase{"80mm", 42, true, {3, 14, 5, 7, 9}, {"#", "Item", "Qty", "Rate", "Total"}},
        TableWidthCase{"58mm", 24, false, {6, 4, 6, 7}, {"Item", "Qty", "Rate", "Total"}}));

TEST(BillTable, CellsFollowTheShowFlags)
{
    BillingPrintProfile profile;
    profile.showItemSerial = true;
    profile.showItemRate = false;
    // The index counts from 0 and prints as 1. Hiding the rate removes only its cell: the total is
    // still 2 x 12.5 = 25.
    EXPECT_EQ(billItemTableValues("  masala tea ", 2, 12.5, 0, profile),
              (std::vector<std::string>{"1", "MASALA TEA", "2", "25"}));
    // These are positions among the visible cells. With the rate hidden the total moves from 4 to
    // 3, and the name at 1 is the cell left out of the set.
    EXPECT_EQ(billTableRightAligned(profile), (std::set<int>{0, 2, 3}));
    profile.uppercaseItemNames = false;
    EXPECT_EQ(printItemName("  masala tea ", profile), "masala tea");
}

TEST(ReceiptNumbers, CompactAndDated)
{
    EXPECT_EQ(formatBillingQuantity(2), "2");
    EXPECT_EQ(formatBillingQuantity(2.5), "2.50");
    // Decimals appear only if something remains after rounding to two places: 0.1 + 0.2 is not
    // exactly 0.3 in binary yet prints 0.30, while -3 prints none. Negative zero must lose its
    // sign, or an empty amount would read "-0".
    EXPECT_EQ(compactMoney(0.1 + 0.2), "0.30");
    EXPECT_EQ(compactMoney(-3), "-3");
    EXPECT_EQ(compactMoney(1.0 / 3), "0.33");
    EXPECT_EQ(compactMoney(-0.0), "0");
    EXPECT_EQ(twoDecimalMoney(12), "12.00");
    EXPECT_EQ(roundReceiptMoney(0.015), 0.02);
    // Day and month are both below 13, so the expected 05/03 proves that the day comes first.
    const BillingDateTime when = BillingDateTime::local(2025, 3, 5, 9, 7, 45);
    EXPECT_EQ(formatReceiptDate(when), "05/03/2025");
    EXPECT_EQ(formatReceiptTime(when), "09:07:45");
}

class StoreLabelTest : public ::testing::Test
{
protected:
    // Runs before each test body, after dir_ has been created. Every test thus starts on a path in
    // its own directory, and a store name saved by one cannot reach the next.
    void SetUp() override { PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string()); }
    pelmar_test::TempDir dir_;
};

TEST_F(StoreLabelTest, SpacedCapitalsFramedByStars)
{
    // Every character is followed by a blank, the space between words too, which is why words
    // stand three blanks apart. Runs of spaces are reduced first, or the gap would grow.
    EXPECT_EQ(formatStoreLabel("velno mart"), "* V E L N O   M A R T *");
    EXPECT_EQ(formatStoreLabel("  velno   mart  "), "* V E L N O   M A R T *");
    EXPECT_EQ(formatStoreLabel("  "), "* S T O R E *");
    // Nothing has been saved yet, and a missing name gives the same fallback as a blank one. The
    // save below must come after this check.
    EXPECT_EQ(getStoreLabel(), "* S T O R E *");
    EXPECT_TRUE(PreferenceStore::instance()->setString("storeName", "Chai Point"));
    EXPECT_EQ(getStoreLabel(), "* C H A I   P O I N T *");
}

TEST(ReceiptHeader, OnlyAMobileNumber)
{
    BillingPrintProfile profile;
    profile.mobile = " 98000 ";
    profile.showStoreUid = false;
    const auto lines = buildBillingHeaderLines(profile, "* S *");
    EXPECT_EQ(contents(lines), (std::vector<std::string>{"Mob: 98000", std::string(32, '-')}));
    EXPECT_EQ(lines[0].weight, 1);
    EXPECT_EQ(lines[0].align, 1);
}

TEST(ReceiptHeader, NoDetailsAndNoUidIsEmpty)
{
    BillingPrintProfile profile;
    profile.showStoreUid = false;
    // The dashes belong to the shop details: with none there is no separator, whether or not the
    // store label prints.
    EXPECT_TRUE(buildBillingHeaderLines(profile, "* S *", true).empty());
    profile.showStoreUid = true;
    const auto lines = buildBillingHeaderLines(profile, "* S T O R E *", true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].content, "* S T O R E *");
    EXPECT_EQ(lines[0].weight, 1);
}

TEST(ReceiptHeader, ShortShopNamesPrintLarge)
{
    BillingPrintProfile profile;
    // Sixteen letters at double width take 32 columns, the whole line; a seventeenth would need
    // 34, so the name falls back to normal size.
    profile.shopName = std::string(16, 'a');
    auto lines = buildBillingHeaderLines(profile, "* S *", true);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].content, std::string(16, 'A'));
    EXPECT_EQ(lines[1].width, 2);
    EXPECT_EQ(lines[1].height, 2);
    EXPECT_EQ(lines[1].fontZoom, 2);
    EXPECT_EQ(lines[1].weight, 2);
    profile.shopName = std::string(17, 'a');
    lines = buildBillingHeaderLines(profile, "* S *", true);
    EXPECT_EQ(lines[1].content, std::string(17, 'A'));
    EXPECT_EQ(lines[1].width, 1);
    EXPECT_EQ(lines[1].fontZoom, 1);
    EXPECT_EQ(lines.back().content, std::string(32, '-'));
    EXPECT_EQ(lines[2].content, "UID: * S *");
}

TEST(ReceiptHeader, AddressWrapsToTwoLinesOnFiftyEight)
{
    BillingPrintProfile profile = paper("58mm");
    // The first line holds 27 characters, and "Complex," would make it 36. The second ends at
    // "Pune" for the same reason, and "411001" would need a third line, which this paper does not
    // get.
    profile.address = "Shop 4, Ground Floor, Laxmi Complex, Near Bus Stand, Pune 411001";
    profile.showStoreUid = false;
    EXPECT_EQ(contents(buildBillingHeaderLines(profile, "")),
              (std::vector<std::string>{"Shop 4, Ground Floor, Laxmi", "Complex, Near Bus Stand, Pune", std::string(32, '-')}));
    profile = paper("80mm");
    profile.address = "MG Road";
    profile.showStoreUid = true;
    EXPECT_EQ(contents(buildBillingHeaderLines(profile, "* X *")),
              (std::vector<std::string>{"MG Road", "Pelmar UID: * X *", std::string(42, '-')}));
}

TEST(ReceiptFooter, PoweredByWrapsOnThirtyTwo)
{
    BillingPrintProfile profile;
    profile.footerText = "  ";
    // A blank footer text falls back to the first argument. The full "Powered by" phrase is 40
    // characters, so it breaks at 32 but stays on one line at 42.
    EXPECT_EQ(contents(billingFooterLines("Thank you", true, 2, profile, 32)),
              (std::vector<std::string>{"Thank you", "Powered by Pelmar Billing |", "Android + PC"}));
    profile = paper("80mm");
    profile.footerText = "Visit again";
    const auto lines = billingFooterLines("Thank you for your business", false, 3, profile, 42);
    EXPECT_EQ(contents(lines), (std::vector<std::string>{"Visit again", "Powered by Pelmar Billing | Android + PC"}));
    EXPECT_EQ(lines[0].linefeed, 3);
    profile.lineWidthChars = 24;
    // At 24 the phrase is shortened, not wrapped: wrapping would leave "Billing | Android + PC" as
    // the last line.
    EXPECT_EQ(contents(billingFooterLines("", false, 1, profile, 24)).back(), "Powered by Pelmar");
}

TEST(ReceiptTax, RateLabels)
{
    EXPECT_EQ(taxRateLabel("gst", 18, 0), "GST 18%");
    EXPECT_EQ(taxRateLabel("gst", 28, 12), "GST 28%+C 12%");
    EXPECT_EQ(taxRateLabel("vat", 5, 0), "VAT / State Tax 5%");
    // The category decides before the rate does, so the 5 is ignored.
    EXPECT_EQ(taxRateLabel("none", 5, 0), "No Tax");
}

// Quantity is 1 and the rate is the sum of value, tax and cess, so the price includes the tax. The
// tax amounts are taken as given, not worked out from the rates.
BillingBillItem taxedLine(const char* hsn, const char* category, double rate, double taxable, double tax,
                          double cessRate = 0, double cess = 0)
{
    BillingBillItem line;
    line.productName = "Item";
    line.quantity = 1;
    line.rate = taxable + tax + cess;
    line.hsnCode = hsn;
    line.taxCategory = category;
    line.taxRate = rate;
    line.cessRate = cessRate;
    line.taxableValue = taxable;
    line.taxAmount = tax;
    line.cessAmount = cess;
    return line;
}

// GST at 18 on a line without HSN, at 5 under 2106, and an untaxed line.
BillingBill gstBill()
{
    BillingBill bill;
    bill.items = {taxedLine("", "gst", 18, 100, 18), taxedLine("2106", "gst", 5, 50, 2.5),
                  taxedLine("9999", "none", 0, 10, 0)};
    return bill;
}

TEST(ReceiptTax, BlockOnFiftyEight)
{
    // Rows do not follow the bill: the line without HSN comes first there but prints last as "-",
    // and 5% goes before 18%. The untaxed line gets no row, yet its 10 is part of TAXABLE 160. The
    // Cess total is missing because no line has any.
    const auto lines = billingReceiptTaxLines(gstBill(), true, 32, "----", true);
    EXPECT_EQ(contents(lines), (std::vector<std::string>{
                                   "TAX SUMMARY",
                                   "HSN      Taxable     Tax    Cess",
                                   "2106          50    2.50       0",
                                   "-            100      18       0",
                                   "GST 5%" + std::string(22, ' ') + "2.50",
                                   "GST 18%" + std::string(23, ' ') + "18",
                                   "TAXABLE" + std::string(22, ' ') + "160",
                                   "GST/VAT" + std::string(20, ' ') + "20.50",
                                   "TOTAL TAX" + std::string(18, ' ') + "20.50",
                                   "----",
                               }));
    EXPECT_EQ(lines[0].align, 0);
    EXPECT_EQ(lines[1].weight, 1);
    EXPECT_EQ(lines[8].weight, 1);
    EXPECT_EQ(lines[9].align, 1);
}

TEST(ReceiptTax, BlockOnEightyWithCess)
{
    BillingBill bill = gstBill();
    // Tax is 0 and cess 12, so the line counts as taxed through its cess alone. Its rate row shows
    // tax and cess together, and the separate Cess total now appears: 20.50 + 12 = 32.50.
    bill.items.push_back(taxedLine("2402", "gst", 28, 10, 0, 12, 12));
    const auto lines = billingReceiptTaxLines(bill, false, 42, "--", true);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0].content, "Tax Summary");
    EXPECT_EQ(lines[0].align, 1);
    EXPECT_EQ(lines[1].content, "HSN            Taxable      Tax     Cess");
    EXPECT_EQ(lines[5].content, "GST 5%" + std::string(32, ' ') + "2.50");
    EXPECT_EQ(lines[7].content, "GST 28%+C 12%" + std::string(27, ' ') + "12");
    EXPECT_EQ(lines[8].content, "Taxable Value" + std::string(23, ' ') + "Rs 170");
    EXPECT_EQ(lines[9].content, "GST/VAT" + std::string(27, ' ') + "Rs 20.50");
    EXPECT_EQ(lines[10].content, "Cess" + std::string(33, ' ') + "Rs 12");
    EXPECT_EQ(lines[11].content, "Total Tax" + std::string(25, ' ') + "Rs 32.50");
}

TEST(ReceiptTax, NoBlockWithoutTaxOrWhenSwitchedOff)
{
    EXPECT_TRUE(billingReceiptTaxLines(gstBill(), true, 32, "-", false).empty());
    BillingBill untaxed;
    untaxed.items = {taxedLine("", "none", 0, 10, 0)};
    EXPECT_TRUE(billingReceiptTaxLines(untaxed, true, 32, "-", true).empty());
    // 34 characters still take the narrow table, 35 the wide one, whose
    // figures then go under the HSN code: the table is 40 wide.
    EXPECT_EQ(billingReceiptTaxLines(gstBill(), true, 34, "-", true)[1].content.size(), 32u);
    const auto wide = billingReceiptTaxLines(gstBill(), true, 35, "-", true);
    EXPECT_EQ(wide[1].content, "HSN");
    // Eight blanks and 27 characters of figures fill the 35 exactly.
    EXPECT_EQ(wide[2].content, std::string(8, ' ') + "  Taxable      Tax     Cess");
    EXPECT_EQ(billingReceiptTaxLines(gstBill(), true, 40, "-", true)[1].content.size(), 40u);
}

struct FigureLine
{
    const char* name;
    double quantity;
    double rate;
    // The figures as the table prints them: quantity, rate and total.
    std::vector<std::string> figures;
};

// The three lines whose figures the item table used to cut on 58 mm paper.
const std::vector<FigureLine> kWideFigureLines = {
    {"TEA", 1, 12345.50, {"1", "12345.50", "12345.50"}},
    {"GHEE", 3, 4333.50, {"3", "4333.50", "13000.50"}},
    {"RICE", 999, 99999, {"999", "99999", "99899001"}},
};

struct FigureTableCase
{
    const char* paper;
    bool serial;
    // The characters per line setting; 0 for the paper's own width.
    int lineWidthChars;
};

class BillTableFigures : public ::testing::TestWithParam<FigureTableCase>
{
};

TEST_P(BillTableFigures, EveryFigurePrintsWholeWithinTheLine)
{
    BillingPrintProfile profile = paper(GetParam().paper);
    profile.showItemSerial = GetParam().serial;
    // The width goes to tableItemLines as an argument; the profile's own lineWidthChars is left
    // alone.
    const int width = GetParam().lineWidthChars > 0 ? GetParam().lineWidthChars : profile.is58mm() ? 32 : 42;
    for (std::size_t i = 0; i < kWideFigureLines.size(); ++i) {
        const FigureLine& line = kWideFigureLines[i];
        const int index = static_cast<int>(i);
        const std::vector<std::string> rows =
            contents(tableItemLines(billItemTableValues(line.name, line.quantity, line.rate, index, profile),
                                    profile, width));
        std::vector<std::string> wanted;
        if (GetParam().serial)
            wanted.push_back(std::to_string(index + 1));
        wanted.push_back(line.name);
        wanted.insert(wanted.end(), line.figures.begin(), line.figures.end());
        // The figures may stand beside the name or on rows below it, so only their order is
        // compared. A cut figure no longer matches.
        EXPECT_TRUE(pelmar_test::readsInOrder(rows, wanted)) << pelmar_test::joinedRows(rows);
        pelmar_test::expectRowsWithin(rows, width, line.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Papers, BillTableFigures,
    ::testing::Values(FigureTableCase{"58mm", false, 0}, FigureTableCase{"58mm", true, 0},
                      FigureTableCase{"80mm", false, 0}, FigureTableCase{"80mm", true, 0},
                      FigureTableCase{"58mm", false, 24}, FigureTableCase{"58mm", true, 24},
                      FigureTableCase{"80mm", true, 24}, FigureTableCase{"80mm", false, 30},
                      FigureTableCase{"58mm", true, 48}, FigureTableCase{"80mm", true, 64}));

TEST(BillTableFigures, AFittingLinePrintsAsBeforeAndALongFigureMovesUnderTheName)
{
    BillingPrintProfile profile = paper("58mm");
    EXPECT_EQ(contents(tableItemLines(billItemTableValues("Masala Tea", 2, 45, 0, profile), profile, 32)),
              (std::vector<std::string>{"MASALA TEA      2     45      90"}));
    // "PANEER BUTTER" is 13 characters for a column of 12, and the two-row limit drops "MASALA".
    // Each 12345.50 needs 8 characters where the columns offer 6 and 7, so the figures get a row
    // of their own, still ending at column 32.
    const std::vector<std::string> paneer = billItemTableValues("Paneer Butter Masala", 1, 12345.5, 0, profile);
    EXPECT_EQ(contents(tableItemLines(paneer, profile, 32)),
              (std::vector<std::string>{"PANEER", "BUTTER", "          " "   1 12345.50 12345.50"}));
    // Figures too wide for one line go over several, each after its label.
    EXPECT_EQ(contents(tableItemLines(billItemTableValues("Gold", 999, 999999999, 0, profile), profile, 24)),
              (std::vector<std::string>{"GOLD", "  Qty 999 Rate 999999999", "      Total 998999999001"}));
}

struct TaxWidthCase
{
    bool is58;
    int width;
};

class TaxBlockFigures : public ::testing::TestWithParam<TaxWidthCase>
{
};

TEST_P(TaxBlockFigures, TaxableValuesAndRatesPrintWholeWithinTheLine)
{
    BillingBill bill;
    // 12.5% of 12345.50 is 1543.19 and 1.5% is 185.18, together 1728.37. The rate label alone is
    // 30 characters, so on 32 it cannot share a row with that sum; it is therefore checked word by
    // word.
    bill.items = {taxedLine("2106", "vat", 12.5, 12345.50, 1543.19, 1.5, 185.18)};
    const std::vector<std::string> rows =
        contents(billingReceiptTaxLines(bill, GetParam().is58, GetParam().width, "-", true));
    EXPECT_TRUE(pelmar_test::readsInOrder(rows, {"2106", "12345.50", "1543.19", "185.18"}))
        << pelmar_test::joinedRows(rows);
    EXPECT_TRUE(pelmar_test::readsInOrder(rows, {"VAT", "/", "State", "Tax", "12.50%+C", "1.50%", "1728.37"}))
        << pelmar_test::joinedRows(rows);
    pelmar_test::expectRowsWithin(rows, GetParam().width, "tax block");
}

INSTANTIATE_TEST_SUITE_P(Widths, TaxBlockFigures,
                         ::testing::Values(TaxWidthCase{true, 24}, TaxWidthCase{true, 32}, TaxWidthCase{false, 35},
                                           TaxWidthCase{false, 42}, TaxWidthCase{true, 48},
                                           TaxWidthCase{false, 64}));

} // namespace

} // namespace receipt_text_kit_test
