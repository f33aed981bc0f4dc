#include "services/billing_store/billing_date_time.h"
#include "services/printer_service/active_print_profile.h"
#include "services/printer_service/report_receipt_lines.h"
#include "support/receipt_print_fixture.h"

#include <gtest/gtest.h>

#include "utils/text_utils.h"

#include <algorithm>

using namespace printer_detail;
using pelmar_test::ReceiptPrintFixture;

namespace {

class ReportPrintsTest : public ReceiptPrintFixture
{
protected:
    const BillingDateTime printedAt_ = BillingDateTime::local(2025, 3, 5, 18, 0);
};

std::vector<std::string> contents(const std::vector<PrintLine>& lines)
{
    std::vector<std::string> out;
    for (const PrintLine& line : lines)
        out.push_back(line.content);
    return out;
}

BillingPrintProfile bareProfile(std::string paper = "58mm")
{
    BillingPrintProfile profile;
    profile.paperSize = std::move(paper);
    profile.showStoreUid = false;
    return profile;
}

TEST_F(ReportPrintsTest, LedgerRowsPrintFourLinesAndOneMoreForADetail)
{
    const std::vector<BillingLedgerPrintRow> rows{{"05/03/2025 10:00", "Sale", "", 2, 0, "8"},
                                                  {"05/03/2025 11:00", "Purchase", "  Inv 12  ", 0, 12.5, "20.5"}};
    const std::vector<PrintLine> lines = billingLedgerLines(bareProfile(), "* S T O R E *", "Tea (Counter)", "20.5",
                                                            "All saved entries", rows, "Product Stock Ledger",
                                                            {"Out", "In"}, printedAt_);
    const std::vector<std::string> text = contents(lines);
    const auto first = std::find(text.begin(), text.end(), "05/03/2025 10:00");
    ASSERT_NE(first, text.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 9),
              (std::vector<std::string>{"05/03/2025 10:00", "Sale", "Out 2                       In 0", "Bal: 8",
                                        "05/03/2025 11:00", "Purchase", "Inv 12",
                                        "Out 0                   In 12.50", "Bal: 20.5"}));
    EXPECT_NE(std::find(text.begin(), text.end(), "PRODUCT STOCK LEDGER"), text.end());
    EXPECT_EQ(text.back(), "Printed 05/03/2025");
    EXPECT_EQ(lines.back().linefeed, 3);
    EXPECT_EQ(lines[lines.size() - 2].content, "Closing: 20.5");
    EXPECT_EQ(lines[lines.size() - 2].weight, 2);
}

struct StockWidthCase
{
    const char* paper;
    int stored;
    int lineWidth;
    int nameWidth;
};

TEST_F(ReportPrintsTest, StockProfileWidensTheLineAndShrinksTheFont)
{
    for (const StockWidthCase& c : {StockWidthCase{"58mm", 0, 38, 10}, StockWidthCase{"80mm", 0, 50, 22},
                                    StockWidthCase{"58mm", 60, 60, 32}}) {
        BillingPrintProfile profile = bareProfile(c.paper);
        profile.lineWidthChars = c.stored;
        const BillingPrintProfile stock = stockPrintProfileWithSmallerFont(profile);
        EXPECT_EQ(billingLineWidth(&stock), c.lineWidth) << c.paper << c.stored;
        EXPECT_EQ(stockTableWidthsForProfile(billingLineWidth(&stock), stock),
                  (std::vector<int>{c.nameWidth, 6, 6, 6, 6}));
        EXPECT_EQ(stock.windowsPrintMode, "windowsGraphics");
        EXPECT_EQ(stock.windowsFontSize, 5.0);
        EXPECT_EQ(stock.marginLeft + stock.marginTop + stock.marginRight + stock.marginBottom, 0);
    }
    EXPECT_EQ(stockTableWidthsForProfile(20, bareProfile())[0], 8);
}

TEST_F(ReportPrintsTest, StockReportTriesItsDesignedPageEvenInTheCompactStyle)
{
    const std::vector<BillingStockPrintRow> rows{{"Tea", "10", "5", "3", "12"}};
    ASSERT_TRUE(service_.printBillingStockReport(nullptr, "01/03/2025 - 05/03/2025", rows, "Counter Report"));
    ASSERT_EQ(printer_->designJobs.size(), 1u);
    EXPECT_EQ(printer_->designJobs[0].jobName, "Pelmar Counter Report");
    EXPECT_EQ(printer_->designJobs[0].options.safeMarginLeft(), 0);
    EXPECT_TRUE(printer_->textJobs.empty());
}

TEST_F(ReportPrintsTest, FailedStockPageFallsBackToTheTextTable)
{
    printer_->designFailure = "Design script failed.";
    const std::vector<BillingStockPrintRow> rows{{" masala tea ", "10", "5", "3", "12"},
                                                 {"Biscuit Pack Large", "1.5", "0", "0.5", "1"}};
    ASSERT_TRUE(service_.printBillingStockReport(nullptr, "Today", rows, "Counter Report"));
    EXPECT_EQ(debug_.front(), "Billing stock report design print failed, using fallback: Design script failed.");
    // The plain text reaches a receipt printer as a RAW text job.
    const std::string rule(38, '-');
    const std::vector<std::string> rows38 = printedRows();
    const std::vector<std::string> expected{"COUNTER REPORT",
                                            "Today",
                                            "Items: 2",
                                            rule,
                                            "ITEM NAME      OP    REC   SALE    CLO",
                                            rule,
                                            "MASALA TEA     10      5      3     12",
                                            rule,
                                            "BISCUIT PA    1.5      0    0.5      1",
                                            rule,
                                            "Printed " + formatReceiptDate(BillingDateTime::now())};
    ASSERT_EQ(rows38.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(text_utils::trim(rows38[i]), expected[i]) << i;
}

TEST_F(ReportPrintsTest, PartyListSkipsAMissingMobile)
{
    const std::vector<BillingPartyPrintRow> rows{{"Ravi Traders", " 98450 ", "Rs 120 due"}, {"Anil", "", "Rs 0"}};
    ASSERT_TRUE(service_.printBillingPartyList(bareProfile(), rows, "All Borrowers", "Borrowers"));
    const std::vector<std::string> printed = printedRows();
    const auto first = std::find(printed.begin(), printed.end(), "1. RAVI TRADERS");
    ASSERT_NE(first, printed.end());
    EXPECT_EQ(std::vector<std::string>(first, printed.end()),
              (std::vector<std::string>{"1. RAVI TRADERS", "Mob: 98450", "Rs 120 due", "2. ANIL", "Rs 0",
                                        std::string(32, '-')}));
}

TEST_F(ReportPrintsTest, SoldItemsReportBoldsOnlyTheTopItem)
{
    const std::vector<BillingSalesPrintRow> rows{{1, "Tea", 4, 50, 3}, {2, "Bun", 0, 0, 0}};
    const std::vector<PrintLine> lines =
        billingSoldItemsLines(bareProfile(), "* S T O R E *", "Today", rows, 50, 4, printedAt_);
    const std::vector<std::string> text = contents(lines);
    const auto first = std::find(text.begin(), text.end(), "#1 TEA");
    ASSERT_NE(first, text.end());
    EXPECT_EQ(lines[static_cast<std::size_t>(first - text.begin())].weight, 2);
    EXPECT_EQ(std::vector<std::string>(first, first + 6),
              (std::vector<std::string>{"#1 TEA", "Qty 4                    Bills 3",
                                        "Amount Rs 50           Avg 12.50", "#2 BUN",
                                        "Qty 0                    Bills 0", "Amount Rs 0                Avg 0"}));
    EXPECT_EQ(lines[static_cast<std::size_t>(first - text.begin()) + 3].weight, 1);
}

TEST_F(ReportPrintsTest, EmptyRowsAndMissingPrinterYieldFalseAndFailuresAreLogged)
{
    EXPECT_FALSE(service_.printBillingPartyList(bareProfile(), {}, "", "Borrowers"));
    printer_->rawFailure = "Raw failed.";
    printer_->textFailure = "Text failed.";
    EXPECT_FALSE(service_.printBillingSoldItemsReport(bareProfile(), "Today", {{1, "Tea", 1, 1, 1}}, 1, 1));
    EXPECT_EQ(debug_.back(), "Billing sold items report print failed: Text failed.");
    EXPECT_FALSE(service_.isConnected());
    WindowsPrintService::saveSelectedPrinterName("");
    EXPECT_FALSE(service_.printBillingLedger("Tea", "1", "All", bareProfile(), {{"d", "t", "", 1, 0, "1"}}, "L"));
}

} // namespace
