/*
 * Checks the token prints: single and multi-item tokens with their QR codes, status badges, audit
 * copies with a side watermark, and cycle summaries. Calls go through the service with a fixed
 * time and are read back from the recorded jobs, while the builders are called directly where
 * feeds, alignment or wrapping matter. The later tests cover designed pages, failing printers, a
 * missing printer and long item names. Token calls report failure by returning false, whereas a
 * summary that fails to print throws.
 */
#include "models/token_entry.h"
#include "models/billing_date_time.h"
#include "services/print_design/design_qr_matrix.h"
#include "services/printer_service/token_receipt_lines.h"
#include "support/receipt_figures.h"
#include "support/receipt_print_fixture.h"

#include <gtest/gtest.h>

namespace token_prints_test {

using namespace printer_detail;
using pelmar_test::ReceiptPrintFixture;

namespace {

class TokenPrintsTest : public ReceiptPrintFixture
{
protected:
    // The long token ids used below spell this same moment, down to the 120 milliseconds.
    const BillingDateTime time_ = BillingDateTime::local(2025, 3, 5, 9, 7, 45, 120);
};

// Drops the formatting of the lines so that their texts can be compared in one go.
std::vector<std::string> contents(const std::vector<PrintLine>& lines)
{
    std::vector<std::string> out;
    for (const PrintLine& line : lines)
        out.push_back(line.content);
    return out;
}

// The store name is put in capitals and spaced out, with three blanks between words, and the
// amount 120.0 loses its decimals. The QR text is passed with blanks around it and must be encoded
// without them.
TEST_F(TokenPrintsTest, SingleTokenPrintsLabelDateNameAmountIdAndQr)
{
    EXPECT_TRUE(store()->setString("storeName", "Velno Mart"));
    ASSERT_TRUE(service_.printToken("Masala Tea", 2, time_, "250305090745120", 120.0, nullptr,
                                    std::string("  T:250305090745120|Masala Tea x2  ")));
    ASSERT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_EQ(printer_->rawJobs[0].jobName, "Pelmar Receipt");
    const pelmar_test::EscPosDecoded paper = onlyReceipt();
    EXPECT_EQ(printedRows(), (std::vector<std::string>{"* V E L N O   M A R T *", "05/03/2025.            09:07:45",
                                                       "MASALA TEA x 2", "120", "*250305090745120*"}));
    ASSERT_EQ(paper.qrCodes.size(), 1u);
    EXPECT_EQ(paper.qrCodes[0].data, "T:250305090745120|Masala Tea x2");
    EXPECT_EQ(paper.qrCodes[0].moduleSize, 6);
    EXPECT_EQ(paper.qrCodes[0].align, 1);
}

// Having no QR text is not the same as having a blank one. Both give five lines, and only the feed
// of the id line tells them apart.
TEST_F(TokenPrintsTest, WithoutQrTextTheIdLineDoesNotFeedAndNoQrFollows)
{
    const std::vector<PrintLine> plain =
        singleTokenLines("* S T O R E *", "tea", 1, time_, "1", 10, std::nullopt, 6, 32);
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_EQ(plain[4].linefeed, 0);
    // Compares the whole line, so a change to any of its formatting values fails here too.
    EXPECT_EQ(plain[0], (PrintLine{"text", "* S T O R E *", 0, 1, 2, 2, 2, 3, 1}));
    // A blank QR text still feeds the id line but draws no code.
    const std::vector<PrintLine> blank = singleTokenLines("L", "tea", 1, time_, "1", 10, std::string("  "), 6, 32);
    ASSERT_EQ(blank.size(), 5u);
    EXPECT_EQ(blank[4].linefeed, 1);
}

// The fourth value of an item marks it as canceled. The token counts it anyway, 40 + 25.5 = 65.5,
// printed as 66, while the audit copy leaves it out and totals 40.00.
TEST_F(TokenPrintsTest, MultiItemTokenTotalCountsCanceledLinesAndAuditTotalDoesNot)
{
    const std::vector<TokenItem> items{{"Tea", 2, 40.0}, {"Vada Pav", 1, 25.5, true}};
    // On 80 mm paper the date and time share a line.
    const std::vector<PrintLine> lines =
        multiItemTokenLines("* S T O R E *", items, time_, "42", std::nullopt, 6, 42);
    EXPECT_EQ(contents(lines),
              (std::vector<std::string>{"* S T O R E *", "Date: 05-03-2025   Time: 09:07:45", "* ITEMS *",
                                        "Tea x2    40", "Vada Pav x1    26", std::string(29, '-'), "Total: 66",
                                        "Token ID: 42"}));
    EXPECT_EQ(lines[6].align, 2);
    EXPECT_EQ(lines[7].linefeed, 0);

    const TokenEntry entry(items, TokenEntry::kModeFromBilling, time_, "42");
    // The audit copy still lists the canceled item, marked as such and with its full amount.
    const std::vector<std::string> audit = buildAuditContentLines(entry, "Duplicate Token", time_);
    EXPECT_EQ(audit.back(), "TOTAL: Rs 40.00");
    EXPECT_EQ(audit[8], "CANCELED - Vada Pav x1  Rs 25.50");
}

// Prints the same layout through the service. The date line takes 16 + 3 + 14 = 33 characters, one
// more than the 32 of the narrow paper, so the wide paper is needed to keep it on one row.
TEST_F(TokenPrintsTest, MultiItemTokenGoesThroughTheDecoder)
{
    // The date line is wider than 58 mm paper holds.
    EXPECT_TRUE(store()->setString("billingPrinterPaperSize", "80mm"));
    ASSERT_TRUE(service_.printMultiItemToken({{"Tea", 2, 40.0}, {"Coffee", 1, 30.0}}, time_, "42", nullptr,
                                             std::string("QR")));
    EXPECT_EQ(printedRows(),
              (std::vector<std::string>{"* S T O R E *", "Date: 05-03-2025   Time: 09:07:45", "* ITEMS *",
                                        "Tea x2    40", "Coffee x1    30", std::string(29, '-'), "Total: 70",
                                        "Token ID: 42"}));
    EXPECT_EQ(onlyReceipt().qrCodes.at(0).data, "QR");
}

struct TokenQrCase
{
    const char* paper;
    // Sets the length of the QR text, and through it the size of the symbol.
    int items;
    // Dots per module on the paper, or 0 for "the largest that fits".
    int moduleSize;
};

class TokenQrSizeTest : public TokenPrintsTest, public ::testing::WithParamInterface<TokenQrCase>
{
};

// The QR text of a billing token of `items` lines.
std::string tokenQrText(int items)
{
    // The fixed part has 17 characters and an item with a one-digit index adds 36, so 1 item gives
    // 53 characters, 6 give 233 and 12 give 451.
    std::string text = "T|250305090745120";
    for (int i = 0; i < items; ++i)
        text += "|N,Masala%20Tea%20Large%20" + std::to_string(i) + ",2,120.00";
    return text;
}

// Sends the same text through the single and the multi-item token, because both have to choose the
// module size by the same rule.
TEST_P(TokenQrSizeTest, TokenQrPrintsAtAModuleSizeAPhoneReads)
{
    const TokenQrCase& c = GetParam();
    EXPECT_TRUE(store()->setString("billingPrinterPaperSize", c.paper));
    const std::string text = tokenQrText(c.items);
    ASSERT_TRUE(service_.printToken("Tea", 2, time_, "250305090745120", 120.0, nullptr, text));
    ASSERT_TRUE(service_.printMultiItemToken({{"Tea", 2, 40.0}, {"Coffee", 1, 30.0}}, time_, "42", nullptr, text));
    ASSERT_EQ(printer_->rawJobs.size(), 2u);
    // The width of the printable area in dots, which the whole symbol has to fit.
    const int paperDots = std::string(c.paper) == "80mm" ? 576 : 384;
    for (const auto& job : printer_->rawJobs) {
        const pelmar_test::EscPosDecoded paper = pelmar_test::decodeEscPos(job.bytes);
        ASSERT_EQ(paper.qrCodes.size(), 1u);
        EXPECT_EQ(paper.qrCodes[0].data, text);
        // Encodes the text again here to learn how many modules the symbol has per side, since the
        // decoded job gives only the data and the module size.
        const std::optional<DesignQrMatrix> symbol = DesignQrMatrix::encode(text);
        ASSERT_TRUE(symbol);
        if (c.moduleSize > 0) {
            EXPECT_EQ(paper.qrCodes[0].moduleSize, c.moduleSize);
        } else {
            // Too long for the usual size: the largest size whose symbol
            // still fits the paper.
            EXPECT_EQ(paper.qrCodes[0].moduleSize, paperDots / symbol->size());
            // Below 3 dots per module the code would be too fine for a phone to read.
            EXPECT_GE(paper.qrCodes[0].moduleSize, 3);
        }
        EXPECT_LE(paper.qrCodes[0].moduleSize * symbol->size(), paperDots);
    }
}

// The usual sizes are those of the bill's payment QR.
INSTANTIATE_TEST_SUITE_P(PaperAndLength, TokenQrSizeTest,
                         ::testing::Values(TokenQrCase{"58mm", 1, 6}, TokenQrCase{"80mm", 1, 8},
                                           TokenQrCase{"58mm", 6, 0}, TokenQrCase{"80mm", 12, 0}));

// The status is put in capitals with a blank between the letters, whatever case the caller passes.
TEST_F(TokenPrintsTest, StatusBadgeSpacesTheLetters)
{
    ASSERT_TRUE(service_.printStatusBadge("voided"));
    EXPECT_EQ(printedRows(), std::vector<std::string>{"V O I D E D"});
    EXPECT_EQ(statusBadgeLine("Saved"), (PrintLine{"text", "S A V E D", 0, 1, 1, 1, 1, 2, 1}));
}

struct WrapCase
{
    std::string text;
    std::vector<std::string> lines;
};

// Rows hold at most 28 characters, and runs of blanks or tabs become one blank. Blank text still
// gives one empty row. The last case breaks before ffff because 24 + 1 + 4 is 29.
TEST_F(TokenPrintsTest, AuditWrapCutsLongWords)
{
    const std::string w28(28, 'a');
    const std::string w29 = std::string(28, 'b') + "c";
    const std::string w60 = std::string(28, 'd') + std::string(28, 'e') + "ffff";
    const std::vector<WrapCase> cases{
        {"", {""}},
        {"   ", {""}},
        {w28, {w28}},
        {w29 + " next", {std::string(28, 'b'), "c", "next"}},
        {"one two " + w60 + " tail", {"one two", std::string(28, 'd'), std::string(28, 'e'), "ffff tail"}},
        {"alpha   beta\tgamma  ", {"alpha beta gamma"}},
        {"aaaa bbbb cccc dddd eeee ffff gggg", {"aaaa bbbb cccc dddd eeee", "ffff gggg"}},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(wrapAuditLine(c.text), c.lines) << c.text;
}

// The watermark word is trimmed, put in capitals and repeated down the rows, one letter at each
// edge. Row 5 of DUP takes letter 5 % 3 = 2, the P. With a letter and a blank on both sides, 28 of
// the 32 characters are left for the text.
TEST_F(TokenPrintsTest, AuditCopySpellsTheWatermarkDownBothEdges)
{
    EXPECT_EQ(applySideWatermark("TOKEN", " dup ", 5), "P TOKEN" + std::string(23, ' ') + " P");
    // Without a word there are no edge letters, but the text is still cut to 28 characters.
    EXPECT_EQ(applySideWatermark(std::string(30, 'x'), "", 0), std::string(28, 'x'));

    // The modification adds a line of 20.00 to the original 10.00, which gives the total of 30.00
    // checked at the end. The 20.00 is the amount of the whole line, not the price of one bun.
    const TokenEntry entry({{"Tea", 1, 10.0}}, TokenEntry::kModeFromBilling, time_, "250305090745120", false,
                           {TokenModification({{"Bun", 2, 20.0}}, time_, "MT7")});
    ASSERT_TRUE(service_.printAuditToken(entry, "Duplicate Token", "DUPLICATE"));
    const std::vector<std::string> rows = printedRows();
    // Has to stop the test if it fails, because rows up to index 12 are read below.
    ASSERT_GT(rows.size(), 12u);
    const std::string word = "DUPLICATE";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 32u) << i;
        // DUPLICATE has nine letters, so row 9 starts again with D.
        EXPECT_EQ(rows[i].front(), word[i % word.size()]) << i;
        EXPECT_EQ(rows[i].back(), word[i % word.size()]) << i;
    }
    EXPECT_EQ(rows[0], "D * S T O R E *" + std::string(15, ' ') + " D");
    EXPECT_EQ(rows[2].substr(2, 15), "DUPLICATE TOKEN");
    EXPECT_EQ(rows[8].substr(2, 22), "Mode: " + std::string(TokenEntry::kModeFromBilling) + "    ");
    EXPECT_EQ(rows[12].substr(2, 12), "MT CODE: MT7");
    EXPECT_EQ(rows.back().substr(2, 15), "TOTAL: Rs 30.00");
}

// Once the entry is marked voided, the call returns false and sends no raw job.
TEST_F(TokenPrintsTest, VoidedEntryIsNotPrintedAgain)
{
    TokenEntry entry({{"Tea", 1, 10.0}}, TokenEntry::kModeFromBilling, time_, "1");
    entry.markVoided();
    EXPECT_FALSE(service_.printAuditToken(entry, "Duplicate Token", "DUPLICATE"));
    EXPECT_TRUE(printer_->rawJobs.empty());
}

TEST_F(TokenPrintsTest, SummaryWithoutStoreNameOrScope)
{
    // No time is passed in, so the printed date and time depend on when the test runs and only
    // their labels are checked. The blank scope must leave out the summary row.
    service_.printSummary({{"Tea", 3}, {"Bun", 1}}, nullptr, "  ", 2, 70.5);
    const std::vector<std::string> rows = printedRows();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "CYCLE SUMMARY");
    // Date and time are too wide for one 58 mm line together.
    EXPECT_EQ(rows[1].rfind("Date: ", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("Time: ", 0), 0u) << rows[2];
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.end()),
              (std::vector<std::string>{"Tokens: 2", std::string(29, '-'), "Tea x 3", "Bun x 1", std::string(29, '-'),
                                        "Total Amount: Rs 70.50", std::string(29, '-')}));
    EXPECT_EQ(tokenSummaryHeading("Velno Mart"), "VELNO MART - CYCLE SUMMARY");
    // At 42 characters the date and time share the second line, which puts the scope at index 2.
    const std::vector<PrintLine> scoped = tokenSummaryLines("H", time_, "2025-03-05", 1, {}, 0, 42);
    EXPECT_EQ(scoped[2].content, "Summary: 2025-03-05");
    EXPECT_EQ(scoped.back().linefeed, 3);
}

// In the designed style each print becomes its own job, named after the token id or as a summary,
// and no raw job is sent. A blank scope appears on the page as all cycles.
TEST_F(TokenPrintsTest, DesignerStyleSendsDesignedPagesUnderTokenJobNames)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "designer"));
    ASSERT_TRUE(service_.printToken("Tea", 1, time_, "250305090745120", 10, nullptr, std::nullopt));
    service_.printSummary({{"Tea", 1}}, nullptr, "", 1, 10);
    ASSERT_EQ(printer_->designJobs.size(), 2u);
    EXPECT_EQ(printer_->designJobs[0].jobName, "Pelmar Token 250305090745120");
    EXPECT_EQ(printer_->designJobs[1].jobName, "Pelmar Token Summary");
    EXPECT_NE(printer_->designJobs[1].json.find("All cycles"), std::string::npos);
    EXPECT_TRUE(printer_->rawJobs.empty());

    printer_->designFailure = "Design print failed.";
    // Raw printing would still work here, yet the failed page is reported as false and the service
    // counts as disconnected.
    EXPECT_FALSE(service_.printMultiItemToken({{"Tea", 1, 10}}, time_, "7", nullptr, std::nullopt));
    EXPECT_FALSE(service_.isConnected());
    EXPECT_EQ(debug_.back(), "Multi-item print failed: Design print failed.");
    EXPECT_THROW(service_.printSummary({{"Tea", 1}}, nullptr, "", 1, 10), PrintDispatchError);
}

// With both ways of printing failing, the message that comes through is that of the text job, so
// the raw job is not the last attempt.
TEST_F(TokenPrintsTest, FailedTextJobYieldsFalseAndNoPrinterSendsNothing)
{
    printer_->rawFailure = "Raw failed.";
    printer_->textFailure = "Text failed.";
    EXPECT_FALSE(service_.printToken("Tea", 1, time_, "1", 10));
    EXPECT_EQ(debug_.back(), "[PRINT ERROR]: Text failed.");
    EXPECT_FALSE(service_.isConnected());

    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(""));
    // Clears what the failed attempts above recorded, so that the empty lists at the end speak
    // only for the calls made without a printer.
    printer_->rawJobs.clear();
    printer_->textJobs.clear();
    EXPECT_FALSE(service_.printStatusBadge("SAVED"));
    // Having no printer selected is not an error for a summary: it returns quietly, unlike the
    // failed dispatch in the previous test, which throws.
    EXPECT_NO_THROW(service_.printSummary({{"Tea", 1}}, nullptr, "", 1, 10));
    EXPECT_TRUE(printer_->rawJobs.empty());
    EXPECT_TRUE(printer_->textJobs.empty());
}

// A name too long for one row may wrap, but its quantity and amount must still follow it in
// reading order and no row may exceed 32 characters.
TEST_F(TokenPrintsTest, ALongItemNameKeepsItsQuantityAndAmount)
{
    ASSERT_TRUE(service_.printToken("Paneer Butter Masala Plate", 2, time_, "7", 540.0));
    ASSERT_TRUE(service_.printMultiItemToken({{"Paneer Butter Masala Full", 2, 540.0}}, time_, "8"));
    ASSERT_EQ(printer_->rawJobs.size(), 2u);
    // Two jobs were recorded, so each is decoded on its own.
    const std::vector<std::string> single = pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes).printedTexts();
    const std::vector<std::string> multi = pelmar_test::decodeEscPos(printer_->rawJobs[1].bytes).printedTexts();
    EXPECT_TRUE(pelmar_test::readsInOrder(single, {"PANEER", "BUTTER", "MASALA", "PLATE", "x", "2", "540"}))
        << pelmar_test::joinedRows(single);
    EXPECT_TRUE(pelmar_test::readsInOrder(multi, {"Paneer", "Butter", "Masala", "Full", "x2", "540"}))
        << pelmar_test::joinedRows(multi);
    // The multi-item date line no longer loses its last digit either.
    EXPECT_TRUE(pelmar_test::readsInOrder(multi, {"Time:", "09:07:45"})) << pelmar_test::joinedRows(multi);
    pelmar_test::expectRowsWithin(single, 32, "token");
    pelmar_test::expectRowsWithin(multi, 32, "multi-item token");
}

} // namespace

} // namespace token_prints_test
