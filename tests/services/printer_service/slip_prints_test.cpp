/*
 * Checks two kinds of slip: KOT slips, which group the ordered items by station, and GTC slips,
 * which list stock going from godown to counter. Most tests print through the service and read the
 * rows, character sizes or job names from the recording printer, while a few call the line
 * builders directly. The designed style gets the closest look, because it sends one job per
 * station where the text style sends one job for all, and that decides whether a fallback to text
 * is still possible after a failure.
 */
#include "models/billing_bill_records.h"
#include "models/billing_catalogue_records.h"
#include "services/printer_service/slip_receipt_lines.h"
#include "support/receipt_figures.h"
#include "support/receipt_print_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace slip_prints_test {

using namespace printer_detail;
using pelmar_test::ReceiptPrintFixture;

namespace {

// Shares one fixed time between the tests, so that the printed date is always 05/03/2025 20:15:05,
// and turns the store uid setting off after the base setup.
class SlipPrintsTest : public ReceiptPrintFixture
{
protected:
    void SetUp() override
    {
        ReceiptPrintFixture::SetUp();
        EXPECT_TRUE(store()->setBool("billingPrinterShowStoreUid", false));
    }
    const BillingDateTime time_ = BillingDateTime::local(2025, 3, 5, 20, 15, 5);
};

// Fills only the name, quantity and station; the slips checked here show no prices.
BillingBillItem kotLine(std::string name, double quantity, std::string type)
{
    BillingBillItem line;
    line.productName = std::move(name);
    line.quantity = quantity;
    line.kotType = std::move(type);
    return line;
}

// Three items make only two slips, because the blank station of the second item counts as Kitchen.
// The quantities cover both number forms: 2 prints as is, while 0.5 prints as 0.50.
std::vector<BillingBillItem> threeStations()
{
    return {kotLine("Mojito", 2, "Bar"), kotLine("Paneer Tikka", 0.5, "  "), kotLine("Dal", 3, "Kitchen")};
}

// Both stations share a single text job, one slip below the other. The optional last argument
// reports which stations were printed.
TEST_F(SlipPrintsTest, KotSlipsForTwoStationsInOneTextJob)
{
    std::vector<std::string> printed;
    ASSERT_TRUE(service_.printBillingKot(threeStations(), nullptr, time_, "Table 3", 3, &printed));
    EXPECT_EQ(printed, (std::vector<std::string>{"Bar", "Kitchen"}));
    const std::string rule(32, '-');
    const std::vector<std::string> rows = printedRows();
    const auto first = std::find(rows.begin(), rows.end(), "KOT - BAR");
    ASSERT_NE(first, rows.end());
    // Six rows cover the whole head of the Bar slip and its single item: title, table with slot,
    // time, rule, name and quantity.
    const std::vector<std::string> bar(first, first + 6);
    EXPECT_EQ(bar, (std::vector<std::string>{"KOT - BAR", "Table 3                   Slot 3", "05/03/2025 20:15:05",
                                             rule, "MOJITO", " Qty 2"}));
    const auto second = std::find(rows.begin(), rows.end(), "KOT - KITCHEN");
    ASSERT_NE(second, rows.end());
    // Skips the title, table and time rows. Comparing everything down to the end of the job also
    // proves that the mojito is not repeated here and that a rule closes the slip.
    EXPECT_EQ(std::vector<std::string>(second + 3, rows.end()),
              (std::vector<std::string>{rule, "PANEER TIKKA", " Qty 0.50", "DAL", " Qty 3", rule}));
}

// The line at index 1 has zoom 1 on the default paper. On 80 mm paper the title is found by its
// text instead of its position, and must have both zoom and width 2.
TEST_F(SlipPrintsTest, KotTitleZoomFollowsPaperAndLargeItems)
{
    BillingPrintProfile profile;
    const KotGroup group{"Bar", {kotLine("Mojito", 1, "Bar")}};
    EXPECT_EQ(kotSectionLines(group, profile, "L", time_, "T", 1)[1].fontZoom, 1);
    profile.paperSize = "80mm";
    const std::vector<PrintLine> wide = kotSectionLines(group, profile, "L", time_, "T", 1);
    const auto title = std::find_if(wide.begin(), wide.end(), [](const PrintLine& l) { return l.content == "KOT - BAR"; });
    ASSERT_NE(title, wide.end());
    EXPECT_EQ(title->fontZoom, 2);
    EXPECT_EQ(title->width, 2);
}

// One paper size paired with one value of the large items setting, which must not affect the size
// of a title.
struct TitleSizeCase
{
    const char* paper;
    bool largeItems;
};

// Adds only the parameter interface, since the slip fixture already derives from the test base
// class and TestWithParam would bring in a second one.
class SlipTitleSizeTest : public SlipPrintsTest, public ::testing::WithParamInterface<TitleSizeCase>
{
};

// The printed row of a title, with its character size.
pelmar_test::EscPosDecoded::Line printedRow(const pelmar_test::EscPosDecoded& paper, const std::string& text)
{
    const auto row = std::find_if(paper.lines.begin(), paper.lines.end(),
                                  [&](const pelmar_test::EscPosDecoded::Line& l) { return l.text == text; });
    EXPECT_NE(row, paper.lines.end()) << text;
    // A missing title has already failed the expectation above, so an empty line is returned to
    // let the caller go on without reading past the end.
    return row == paper.lines.end() ? pelmar_test::EscPosDecoded::Line{} : *row;
}

// Looks at the decoded bytes, not at the built lines, so it checks the size that the printer is
// really told to use. The KOT job comes first and the transfer second, and the indexes below
// depend on that order.
TEST_P(SlipTitleSizeTest, KotAndTransferTitlesPrintDoubleSize)
{
    EXPECT_TRUE(store()->setString("billingPrinterPaperSize", GetParam().paper));
    EXPECT_TRUE(store()->setBool("billingPrinterKotLargeItems", GetParam().largeItems));
    ASSERT_TRUE(service_.printBillingKot(threeStations(), nullptr, time_, "Table 3", 3));
    BillingGtcTransfer transfer;
    transfer.id = "DRAFT";
    transfer.date = time_;
    transfer.items = {{"p1", "Chips", "pcs", 2}};
    ASSERT_TRUE(service_.printBillingGtc(nullptr, {}, "DRAFT GTC", transfer, std::string("PRINT ONLY - NOT SAVED")));
    ASSERT_EQ(printer_->rawJobs.size(), 2u);
    const pelmar_test::EscPosDecoded kot = pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes);
    const pelmar_test::EscPosDecoded gtc = pelmar_test::decodeEscPos(printer_->rawJobs[1].bytes);
    // The pairs hold pointers, so the decoded jobs are not copied for each title.
    for (const auto& [paper, title] : {std::pair{&kot, "KOT - BAR"}, std::pair{&kot, "KOT - KITCHEN"},
                                       std::pair{&gtc, "DRAFT GTC"}}) {
        const pelmar_test::EscPosDecoded::Line row = printedRow(*paper, title);
        EXPECT_EQ(row.widthFactor, 2) << title;
        EXPECT_EQ(row.heightFactor, 2) << title;
        EXPECT_TRUE(row.bold) << title;
        EXPECT_EQ(row.align, 1) << title;
    }
    // The lines under the titles stay at normal size.
    EXPECT_EQ(printedRow(gtc, "GODOWN -> COUNTER").widthFactor, 1);
}

// Covers each paper with the setting on and off.
INSTANTIATE_TEST_SUITE_P(PaperAndLargeItems, SlipTitleSizeTest,
                         ::testing::Values(TitleSizeCase{"58mm", true}, TitleSizeCase{"58mm", false},
                                           TitleSizeCase{"80mm", true}, TitleSizeCase{"80mm", false}));

// The caller passes an 80 mm profile, but the stored 58 mm setting decides.
TEST_F(SlipPrintsTest, StoredFiftyEightMillimetrePaperWinsOverAnEightyBase)
{
    BillingPrintProfile base;
    base.paperSize = "80mm";
    EXPECT_TRUE(store()->setString("billingPrinterPaperSize", "58mm"));
    ASSERT_TRUE(service_.printBillingKot({kotLine("Dal", 1, "Kitchen")}, &base, time_, "Table 3", 3));
    const std::vector<std::string> rows = printedRows();
    // The length of the rule gives away the width in use: 32 dashes on 58 mm paper and 42 on 80
    // mm.
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::string(32, '-')), rows.end()) << ::testing::PrintToString(rows);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), std::string(42, '-')), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Table 3                   Slot 3"), rows.end());
}

// Takes the first designed page and refuses every later one.
class SecondDesignFails : public pelmar_test::RecordingPrintService
{
protected:
    WindowsPrintResult sendDesignJson(const std::string& json, const std::string& jobName,
                                      const WindowsPrintOptions& options, const std::string& printerName) override
    {
        // The list is still empty on the first call. The base class records that job, so from the
        // second call on the failure text is set before the job is passed on.
        if (!designJobs.empty())
            designFailure = "Second station failed.";
        return RecordingPrintService::sendDesignJson(json, jobName, options, printerName);
    }
};

// Designed pages go out one job per station, each named after the slot and the station, and no raw
// job follows.
TEST_F(SlipPrintsTest, DesignedKotSendsOneJobPerStation)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "designer"));
    std::vector<std::string> printed;
    ASSERT_TRUE(service_.printBillingKot(threeStations(), nullptr, time_, "Table 3", 3, &printed));
    ASSERT_EQ(printer_->designJobs.size(), 2u);
    EXPECT_EQ(printer_->designJobs[0].jobName, "Pelmar KOT 3 Bar");
    EXPECT_EQ(printer_->designJobs[1].jobName, "Pelmar KOT 3 Kitchen");
    EXPECT_TRUE(printer_->rawJobs.empty());
    EXPECT_EQ(printed.size(), 2u);
}

// The Bar slip is already out when Kitchen fails. A text fallback would hold both stations in one
// job and so print Bar a second time; the call therefore stops, returns false and reports Bar
// alone as printed.
TEST_F(SlipPrintsTest, DesignedKotStopsAfterALaterStationFails)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "designer"));
    auto printer = std::make_shared<SecondDesignFails>();
    // This test needs its own service, because the one in the fixture is tied to the ordinary
    // recording printer.
    PrinterService service(printer);
    std::vector<std::string> printed;
    EXPECT_FALSE(service.printBillingKot(threeStations(), nullptr, time_, "Table 3", 3, &printed));
    EXPECT_EQ(printed, std::vector<std::string>{"Bar"});
    EXPECT_TRUE(printer->rawJobs.empty());
    EXPECT_TRUE(printer->textJobs.empty());
    EXPECT_EQ(debug_.back(), "Billing KOT print failed: Second station failed.");
    EXPECT_FALSE(service.isConnected());
}

// When the very first page fails nothing has been printed yet, so all stations can go into one
// text job and both are reported as printed.
TEST_F(SlipPrintsTest, DesignedKotFallsBackToTextWhenTheFirstStationFails)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "designer"));
    printer_->designFailure = "Design script failed.";
    std::vector<std::string> printed;
    ASSERT_TRUE(service_.printBillingKot(threeStations(), nullptr, time_, "Table 3", 3, &printed));
    EXPECT_EQ(debug_.front(), "Billing KOT design print failed, using fallback: Design script failed.");
    EXPECT_EQ(printer_->rawJobs.size(), 1u);
    EXPECT_EQ(printed.size(), 2u);
}

// No stock figures are passed, so the rows are made from the transfer itself and the godown and
// after columns show a dash. The total adds unlike items together: 12 and 1.5 give 13.50.
TEST_F(SlipPrintsTest, DraftTransferSlip)
{
    BillingGtcTransfer transfer;
    transfer.id = "DRAFT";
    transfer.date = time_;
    transfer.items = {{"p1", "Coke 500ml", "pcs", 12}, {"p2", "Chips", "pcs", 1.5}};
    ASSERT_TRUE(service_.printBillingGtc(nullptr, {}, "DRAFT GTC", transfer, std::string("PRINT ONLY - NOT SAVED")));
    const std::string rule(32, '-');
    const std::vector<std::string> rows = printedRows();
    const auto first = std::find(rows.begin(), rows.end(), "DRAFT GTC");
    ASSERT_NE(first, rows.end());
    EXPECT_EQ(std::vector<std::string>(first, rows.end()),
              (std::vector<std::string>{"DRAFT GTC", "GODOWN -> COUNTER", "GODOWN STOCK OUT", "GTC #DRAFT",
                                        "05/03/2025 20:15:05", rule, "Name             G    OUT     C", rule,
                                        "COKE 500ML       -   [12]     -", "CHIPS            - [1.50]     -", rule,
                                        "Total Out                  13.50", "G=Godown OUT=Outgoing C=After",
                                        "PRINT ONLY - NOT SAVED"}));
    // Without a note the legend becomes the last line, and it then has to carry the closing feed
    // of 3.
    const std::vector<PrintLine> saved = gtcSlipLines(BillingPrintProfile{}, "L", gtcRowsFromTransfer(transfer),
                                                      "SAVED GTC", transfer, std::nullopt);
    EXPECT_EQ(saved.back().content, "G=Godown OUT=Outgoing C=After");
    EXPECT_EQ(saved.back().linefeed, 3);
}

// The layout switches between 34 and 35 characters. With one blank between columns, the narrow set
// takes 12 + 5 + 6 + 5 + 3 = 31 of 32 characters, and the wide set takes 18 + 6 + 8 + 7 + 3 = 42
// of 42.
TEST_F(SlipPrintsTest, TransferColumnWidths)
{
    EXPECT_EQ(gtcColumnWidths(32), (std::vector<int>{12, 5, 6, 5}));
    EXPECT_EQ(gtcColumnWidths(34), (std::vector<int>{12, 5, 6, 5}));
    EXPECT_EQ(gtcColumnWidths(35), (std::vector<int>{18, 6, 8, 7}));
    EXPECT_EQ(gtcColumnWidths(42), (std::vector<int>{18, 6, 8, 7}));
}

// An empty order and a transfer without items are refused with false before a raw job is sent.
TEST_F(SlipPrintsTest, NothingToPrintYieldsFalse)
{
    EXPECT_FALSE(service_.printBillingKot({}, nullptr, time_, "T", 1));
    EXPECT_FALSE(service_.printBillingGtc(nullptr, {}, "SAVED GTC", BillingGtcTransfer{}));
    EXPECT_TRUE(printer_->rawJobs.empty());
}

class TransferFigures : public SlipPrintsTest, public ::testing::WithParamInterface<const char*>
{
};

// On 58 mm paper the figures are wider than their columns: 1250.50 needs 7 characters where the
// column has 5, and [12.50] needs 7 where it has 6. They must still print whole and in order,
// within 32 or 42 characters.
TEST_P(TransferFigures, StockQuantitiesWithDecimalsPrintWhole)
{
    EXPECT_TRUE(store()->setString("billingPrinterPaperSize", GetParam()));
    BillingGtcTransfer transfer;
    transfer.id = "T1";
    transfer.date = time_;
    transfer.items = {{"p1", "Basmati Rice", "kg", 12.5}};
    ASSERT_TRUE(service_.printBillingGtc(nullptr, {{"Basmati Rice", "1250.50", "12.50", "1238"}}, "SAVED GTC",
                                         transfer));
    const std::vector<std::string> rows = printedRows();
    EXPECT_TRUE(pelmar_test::readsInOrder(rows, {"BASMATI", "RICE", "1250.50", "[12.50]", "1238"}))
        << pelmar_test::joinedRows(rows);
    pelmar_test::expectRowsWithin(rows, std::string(GetParam()) == "80mm" ? 42 : 32, "transfer slip");
}

INSTANTIATE_TEST_SUITE_P(Papers, TransferFigures, ::testing::Values("58mm", "80mm"));

} // namespace

} // namespace slip_prints_test
