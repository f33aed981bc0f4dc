/*
 * Sends stock reports, party lists and ledgers through a print service that only records its jobs,
 * then reads back what was recorded. A fixture test saves a printer name, calls a print function,
 * waits for its future and looks into the recorder's lists of designed, text and raw jobs. The
 * saved name decides whether anything is sent at all, so a test that expects a refusal makes that
 * call before saving one. The last test needs no printer and checks the line builder's widths,
 * font sizes and texts directly.
 */
#include "components/report_printing.h"

#include "components/snack_bar.h"
#include "services/preferences/preference_store.h"
#include "services/printer_service/printer_service.h"
#include "services/printer_service/report_print_lines.h"
#include "services/windows_print_service/print_debug_log.h"
#include "support/escpos_decoder.h"
#include "support/recording_print_service.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace report_printing_test {

using pelmar_test::RecordingPrintService;

namespace {

// The recorder is shared: the service prints into it while the test keeps its own pointer to read
// the jobs. GoogleTest builds a new fixture for each test, so job lists and debug lines start
// empty.
class ReportPrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preferences file lives under dir_, so the settings in use come from there and not
        // from the account that runs the tests.
        PreferenceStore::setInstancePath((dir_.path() / "shared_preferences.json").string());
        print_debug_log::setSink([this](const std::string& line) { debug_.push_back(line); });
        context_.resize(400, 300);
        context_.show();
    }
    // The sink holds `this` and is set outside the fixture, so it has to be replaced before debug_
    // is destroyed, or a later log line would write into a dead object.
    void TearDown() override { print_debug_log::setSink({}); }

    bool await(QFuture<bool> future)
    {
        // result() blocks the calling thread until there is a value, so the wait comes first and a
        // finished future answers at once.
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }

    pelmar_test::TempDir dir_;
    std::vector<std::string> debug_;
    std::shared_ptr<RecordingPrintService> printer_ = std::make_shared<RecordingPrintService>();
    // Built from printer_, so it must stay declared below it: members are initialised in the order
    // of declaration.
    PrinterService service_{printer_};
    QWidget context_;
};

// Item, opening, received, sold and closing, in the order of the printed columns. The figures add
// up: 8 + 5 - 0 = 13 and 2 + 0 - 1 = 1. The second name is longer than the ten characters a narrow
// name column holds.
const std::vector<BillingStockPrintRow> kRows = {{"Tea", "8", "5", "0", "13"}, {"Basmati Rice", "2", "0", "1", "1"}};

printer_detail::BillingLedgerDocument ledger()
{
    // The closing text of 9 differs on purpose from the last balance of 13.50, so a print that
    // took one for the other would be noticed. Each row moves stock on one side only, with 0 on
    // the other.
    return {.name = "Tea (Counter Stock)",
            .closingText = "9",
            .periodLabel = "04 Mar 2026 - 04 Mar 2026",
            .rows = {{"04 Mar 2026 10:00", "Sale bill #7", "Tea", 2, 0, "12"},
                     {"04 Mar 2026 11:00", "Purchase", "Ravi | Inv 9", 0, 1.5, "13.50"}},
            .title = "Product Stock Ledger",
            .debitLabel = "Out",
            .creditLabel = "In"};
}

TEST_F(ReportPrintingTest, WithoutAPrinterNothingIsSentAndTheUserIsTold)
{
    EXPECT_FALSE(await(printBillingStockReport(service_, &context_, BillingPrintProfile{}, "range", kRows, "T")));
    EXPECT_EQ(currentSnackBarText(&context_), "Printer not connected");
    EXPECT_FALSE(await(printBillingLedger(service_, &context_, BillingPrintProfile{}, ledger())));
    // Looking at all three lists shows that the refusal comes before any road to the printer is
    // tried.
    EXPECT_TRUE(printer_->designJobs.empty());
    EXPECT_TRUE(printer_->textJobs.empty());
    EXPECT_TRUE(printer_->rawJobs.empty());
}

TEST_F(ReportPrintingTest, StockReportTriesTheDesignedPageFirst)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office Laser"));
    // An empty report gives false even with a printer chosen. The count of one job further down
    // covers both calls, so it also shows that this one sent nothing.
    EXPECT_FALSE(await(printBillingStockReport(service_, &context_, BillingPrintProfile{}, "range", {}, "T")));
    EXPECT_TRUE(await(printBillingStockReport(service_, &context_, BillingPrintProfile{}, "05 Mar 2026 active date",
                                              kRows, "Counter Stock Report")));
    ASSERT_EQ(printer_->designJobs.size(), 1u);
    EXPECT_EQ(printer_->designJobs[0].jobName, "Pelmar Counter Stock Report");
    EXPECT_NE(printer_->designJobs[0].json.find("Basmati Rice"), std::string::npos);
    EXPECT_TRUE(printer_->textJobs.empty());
}

TEST_F(ReportPrintingTest, StockReportFallsBackToTheTextTable)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office Laser"));
    // Makes the recorder refuse the designed page; the report must still end in true, by way of
    // the text job.
    printer_->designFailure = "Design printing failed";
    EXPECT_TRUE(await(printBillingStockReport(service_, &context_, BillingPrintProfile{}, "05 Mar 2026 active date",
                                              kRows, "Counter Stock Report")));
    ASSERT_EQ(printer_->textJobs.size(), 1u);
    const std::string& text = printer_->textJobs[0].text;
    EXPECT_NE(text.find("COUNTER STOCK REPORT"), std::string::npos);
    EXPECT_NE(text.find("Items: 2"), std::string::npos);
    // "Basmati Rice" is put in capitals and has 12 characters, of which a ten-wide column keeps
    // these.
    EXPECT_NE(text.find("BASMATI RI"), std::string::npos);
    ASSERT_FALSE(debug_.empty());
    // rfind from position 0 can match only at the start, so this tests a prefix; the reason after
    // the colon is left open.
    EXPECT_EQ(debug_[0].rfind("Billing stock report design print failed, using fallback: ", 0), 0u);
}

// A printer on the raw road takes neither the drawn page nor the drawn
// table: the stock report goes as ESC/POS receipt lines at the receipt's
// width when "Fast thermal raw" is chosen, or on "Auto" for a raw queue.
TEST_F(ReportPrintingTest, StockReportFollowsTheRawEngine)
{
    struct Case
    {
        const char* printer;
        const char* engine;
        bool raw;
    };
    // The first and last cases set the engine against the queue: a named engine wins either way,
    // and only "auto" asks what kind of queue it is.
    const Case cases[] = {
        {"Office Laser", "thermalRaw", true},
        {"Counter", "auto", true},
        {"Office Laser", "auto", false},
        {"Counter", "windowsGraphics", false},
    };
    printer_->rawQueues = {"Counter"};
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.printer) + " / " + row.engine);
        // One recorder serves all four cases, so jobs left from the case before would spoil the
        // counts of one and of none.
        printer_->rawJobs.clear();
        printer_->designJobs.clear();
        EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(row.printer));
        BillingPrintProfile profile;
        profile.windowsPrintMode = row.engine;
        EXPECT_TRUE(await(printBillingStockReport(service_, &context_, profile, "05 Mar 2026 active date", kRows,
                                                  "Counter Stock Report")));
        if (!row.raw) {
            EXPECT_EQ(printer_->designJobs.size(), 1u);
            EXPECT_TRUE(printer_->rawJobs.empty());
            continue;
        }
        EXPECT_TRUE(printer_->designJobs.empty());
        ASSERT_EQ(printer_->rawJobs.size(), 1u);
        // The job is printer commands mixed with text, so it is decoded into printed rows before
        // texts and widths are checked.
        const std::vector<std::string> rows = pelmar_test::decodeEscPos(printer_->rawJobs[0].bytes).printedTexts();
        for (const char* expected : {"COUNTER STOCK REPORT", "Items: 2"})
            EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                                   [expected](const std::string& printed) {
                                       return printed.find(expected) != std::string::npos;
                                   }),
                      rows.end())
                << expected;
        // size() counts bytes, which equals characters for the plain ASCII used here.
        for (const std::string& printed : rows)
            EXPECT_LE(printed.size(), 32u) << printed;
    }
}

TEST_F(ReportPrintingTest, PartyListPrintsTheRowsGiven)
{
    const std::vector<BillingPartyPrintRow> rows{{"Asha", "98450 11111", "Credit Rs 250.00"}, {"Bala", "", "Rs 0.00"}};
    EXPECT_FALSE(await(printBillingPartyList(service_, &context_, BillingPrintProfile{}, rows, "All", "Borrowers")));
    EXPECT_EQ(currentSnackBarText(&context_), "Printer not connected");

    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office Laser"));
    EXPECT_TRUE(await(printBillingPartyList(service_, &context_, BillingPrintProfile{}, rows, "Filtered: 98",
                                            "Borrowers")));
    ASSERT_EQ(printer_->textJobs.size(), 1u);
    const std::string& text = printer_->textJobs[0].text;
    // Rows are numbered from 1 and names are put in capitals, while the balance text is printed as
    // given.
    for (const char* expected : {"BORROWERS", "1. ASHA", "Mob: 98450 11111", "Credit Rs 250.00", "2. BALA", "Filtered: 98"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(ReportPrintingTest, LedgerPrintsItsRowsAndClosing)
{
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName("Office Laser"));
    EXPECT_TRUE(await(printBillingLedger(service_, &context_, BillingPrintProfile{}, ledger())));
    ASSERT_EQ(printer_->textJobs.size(), 1u);
    const std::string& text = printer_->textJobs[0].text;
    // A whole quantity prints without decimals and a broken one with two: 2 becomes "Out 2", 1.5
    // becomes "In 1.50". The report title is put in capitals, the product name is not.
    for (const char* expected : {"PRODUCT STOCK LEDGER", "Tea (Counter Stock)", "Period: 04 Mar 2026 - 04 Mar 2026",
                                 "Sale bill #7", "Out 2", "In 1.50", "Bal: 13.50", "Closing: 9", "Ravi | Inv 9"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(ReportPrintLines, StockColumnsAndProfile)
{
    BillingPrintProfile narrow;
    narrow.paperSize = "58mm";
    narrow.windowsFontSize = 9;
    // A width of 0 is replaced, here by 38 for 58mm paper; the 60 set on the wide profile below is
    // kept.
    narrow.lineWidthChars = 0;
    const BillingPrintProfile stock = printer_detail::stockPrintProfileWithSmallerFont(narrow);
    EXPECT_EQ(stock.windowsPrintMode, "windowsGraphics");
    EXPECT_DOUBLE_EQ(stock.windowsFontSize, 5);
    EXPECT_EQ(stock.lineWidthChars, 38);
    EXPECT_EQ(stock.marginLeft + stock.marginRight + stock.marginTop + stock.marginBottom, 0);
    // The name column takes what four columns of 6 and four single gaps leave: 38 - 28 = 10 and 50
    // - 28 = 22. At 24 nothing would be left, so the name keeps its least width of 8.
    EXPECT_EQ(printer_detail::stockTableWidthsForProfile(38), (std::vector<int>{10, 6, 6, 6, 6}));
    EXPECT_EQ(printer_detail::stockTableWidthsForProfile(50), (std::vector<int>{22, 6, 6, 6, 6}));
    EXPECT_EQ(printer_detail::stockTableWidthsForProfile(24), (std::vector<int>{8, 6, 6, 6, 6}));

    BillingPrintProfile wide;
    wide.paperSize = "80mm";
    wide.windowsFontSize = 30;
    wide.lineWidthChars = 60;
    const BillingPrintProfile wideStock = printer_detail::stockPrintProfileWithSmallerFont(wide);
    // The cut is no fixed amount: 9 came down to 5, while 30 comes down to 16.
    EXPECT_DOUBLE_EQ(wideStock.windowsFontSize, 16);
    EXPECT_EQ(wideStock.lineWidthChars, 60);

    const auto lines = printer_detail::billingStockReportLines(stock, "range", kRows, "Godown Stock Report",
                                                               BillingDateTime::local(2026, 3, 5, 9));
    // Six lines of heading, two for each row and one footer: 6 + 2 * 2 + 1 = 11.
    ASSERT_EQ(lines.size(), 6u + 2 * kRows.size() + 1);
    EXPECT_EQ(lines[0].content, "GODOWN STOCK REPORT");
    EXPECT_EQ(lines[0].weight, 2);
    // 38 characters: the name padded to 10, then four headings set right in 6, each after a blank.
    // The date is passed in, so the footer below does not hang on the clock.
    EXPECT_EQ(lines[4].content, "ITEM NAME      OP    REC   SALE    CLO");
    EXPECT_EQ(lines.back().content, "Printed 05/03/2026");
    EXPECT_EQ(lines.back().linefeed, 3);
}

} // namespace

} // namespace report_printing_test
