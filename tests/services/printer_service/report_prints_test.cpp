/*
 * Checks the party list, sold items and stock reports at two levels. Some tests call the line
 * builders directly and look at text and weight; others print through the service_ of the fixture
 * and read the result back with printedRows(), or make printer_ fail and look at the return value
 * and the debug_ log. Rows are compared from the first item onwards or by the order of their
 * figures, which keeps the heading lines out of the comparison.
 */
#include "models/billing_date_time.h"
#include "services/printer_service/report_print_lines.h"
#include "services/printer_service/report_receipt_lines.h"
#include "support/receipt_figures.h"
#include "support/receipt_print_fixture.h"

#include <gtest/gtest.h>

#include "utils/text_utils.h"

#include <algorithm>

namespace report_prints_test {

using namespace printer_detail;
using pelmar_test::ReceiptPrintFixture;

namespace {

class ReportPrintsTest : public ReceiptPrintFixture
{
protected:
    // A fixed time handed to the line builders, so their output does not depend on the clock.
    const BillingDateTime printedAt_ = BillingDateTime::local(2025, 3, 5, 18, 0);
};

std::vector<std::string> contents(const std::vector<PrintLine>& lines)
{
    std::vector<std::string> out;
    for (const PrintLine& line : lines)
        out.push_back(line.content);
    return out;
}

// No shop details and no store UID, which keeps the header short.
BillingPrintProfile bareProfile(std::string paper = "58mm")
{
    BillingPrintProfile profile;
    profile.paperSize = std::move(paper);
    profile.showStoreUid = false;
    return profile;
}

TEST_F(ReportPrintsTest, PartyListSkipsAMissingMobile)
{
    const std::vector<BillingPartyPrintRow> rows{{"Ravi Traders", " 98450 ", "Rs 120 due"}, {"Anil", "", "Rs 0"}};
    ASSERT_TRUE(service_.printBillingPartyList(bareProfile(), rows, "All Borrowers", "Borrowers"));
    const std::vector<std::string> printed = printedRows();
    // Heading lines come before the rows, so the comparison starts at the first party. The mobile
    // is trimmed, and a party without one gets no "Mob:" line at all, not an empty one.
    const auto first = std::find(printed.begin(), printed.end(), "1. RAVI TRADERS");
    ASSERT_NE(first, printed.end());
    EXPECT_EQ(std::vector<std::string>(first, printed.end()),
              (std::vector<std::string>{"1. RAVI TRADERS", "Mob: 98450", "Rs 120 due", "2. ANIL", "Rs 0",
                                        std::string(32, '-')}));
}

TEST_F(ReportPrintsTest, SoldItemsReportBoldsOnlyTheTopItem)
{
    // The average is amount by quantity, 50 / 4 = 12.50. The second item has quantity 0 and must
    // print "Avg 0" without dividing.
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
    // Each item takes three lines, so the second heading is three further on.
    EXPECT_EQ(lines[static_cast<std::size_t>(first - text.begin()) + 3].weight, 1);
}

TEST_F(ReportPrintsTest, EmptyRowsAndMissingPrinterYieldFalseAndFailuresAreLogged)
{
    EXPECT_FALSE(service_.printBillingPartyList(bareProfile(), {}, "", "Borrowers"));
    printer_->rawFailure = "Raw failed.";
    printer_->textFailure = "Text failed.";
    EXPECT_FALSE(service_.printBillingSoldItemsReport(bareProfile(), "Today", {{1, "Tea", 1, 1, 1}}, 1, 1));
    // Both ways of printing fail here, and the log carries the message of the text attempt, not
    // the raw one.
    EXPECT_EQ(debug_.back(), "Billing sold items report print failed: Text failed.");
    EXPECT_FALSE(service_.isConnected());
    EXPECT_TRUE(WindowsPrintService::saveSelectedPrinterName(""));
    EXPECT_FALSE(service_.printBillingPartyList(bareProfile(), {{"A", "", "Rs 0"}}, "", "Borrowers"));
}

TEST_F(ReportPrintsTest, StockFiguresWithDecimalsPrintWhole)
{
    for (const char* paper : {"58mm", "80mm"}) {
        // The smaller font changes the characters per line, so the limit below is read from this
        // profile, not assumed from the paper.
        const BillingPrintProfile stock = stockPrintProfileWithSmallerFont(bareProfile(paper));
        const std::vector<std::string> rows = contents(billingStockReportLines(
            stock, "Today", {{"Basmati", "1250.50", "300", "48.50", "1502"}}, "Stock", printedAt_));
        EXPECT_TRUE(pelmar_test::readsInOrder(rows, {"BASMATI", "1250.50", "300", "48.50", "1502"}))
            << pelmar_test::joinedRows(rows);
        pelmar_test::expectRowsWithin(rows, stock.lineWidthChars, paper);
    }
}

TEST_F(ReportPrintsTest, LargeSoldAmountsPrintWhole)
{
    // 12345678.50 / 1250 prints as 9876.54. "Amount Rs 12345678.50" is 21 characters and "Avg
    // 9876.54" is 11, which leaves no blank between them on 32, so the words are checked in order
    // without fixing the rows.
    ASSERT_TRUE(service_.printBillingSoldItemsReport(bareProfile(), "This year",
                                                     {{1, "Paneer Tikka", 1250, 12345678.50, 320}}, 12345678.50,
                                                     1250));
    const std::vector<std::string> rows = printedRows();
    EXPECT_TRUE(pelmar_test::readsInOrder(rows, {"Amount", "Rs", "12345678.50", "Avg", "9876.54"}))
        << pelmar_test::joinedRows(rows);
    pelmar_test::expectRowsWithin(rows, 32, "sold items");
}

} // namespace

} // namespace report_prints_test
