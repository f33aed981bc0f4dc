/*
 * Checks what a sales return looks like on paper: a plain cash refund, an even exchange, an
 * exchange worth less than the goods brought back, and figures that nearly fill a narrow line. The
 * tests start from one shared return, change the fields that matter, and either print it through
 * the service and read the recorded job back as rows, or call the line builder directly with a
 * chosen paper profile. The base fixture supplies the service, the recording printer and the
 * settings store, so its setup has to run before a test changes a setting.
 */
#include "models/billing_bill_records.h"
#include "models/billing_purchase_records.h"
#include "services/printer_service/return_receipt_lines.h"
#include "support/receipt_figures.h"
#include "support/receipt_print_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace return_receipts_test {

using namespace printer_detail;
using pelmar_test::ReceiptPrintFixture;

namespace {

// Turns the store uid setting off on top of the base setup, so the expected rows need not account
// for it.
class ReturnReceiptsTest : public ReceiptPrintFixture
{
protected:
    void SetUp() override
    {
        ReceiptPrintFixture::SetUp();
        EXPECT_TRUE(store()->setBool("billingPrinterShowStoreUid", false));
    }
    // Gives the printed rows from the first one that begins with the given text down to the last,
    // so a test need not spell out the store header above it. Without a match the expectation
    // fails and the result is empty.
    std::vector<std::string> rowsFrom(const std::string& first) const
    {
        const std::vector<std::string> rows = printedRows();
        // Searching backwards from position 0 can only match at the start of the row, which makes
        // this a prefix test.
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [&](const std::string& row) { return row.rfind(first, 0) == 0; });
        EXPECT_NE(at, rows.end()) << first << " in " << ::testing::PrintToString(rows);
        return {at, rows.end()};
    }
};

// Two teas at 20 make 40, all of it paid back in cash. The id is longer than the eight characters
// that the receipt shows in capitals, AB12CD34.
BillingSalesReturn cashReturn()
{
    BillingSalesReturn salesReturn;
    salesReturn.id = "ab12cd34ef56gh78";
    salesReturn.date = BillingDateTime::local(2025, 3, 6, 11, 0, 0);
    salesReturn.originalBillNumber = 42;
    BillingSalesReturnItem item;
    item.productName = "Masala Tea";
    item.quantity = 2;
    item.rate = 20;
    salesReturn.items = {item};
    salesReturn.subtotal = salesReturn.total = 40;
    salesReturn.cashRefund = 40;
    return salesReturn;
}

// The narrow layout fills 32 columns: the heading with bill number and short id is exactly that
// wide, and each amount is pushed to the right edge. The footer text is longer than 32, so it
// takes two rows.
TEST_F(ReturnReceiptsTest, RefundOn58mm)
{
    ASSERT_TRUE(service_.printBillingSalesReturn(cashReturn(), nullptr));
    const std::string rule(32, '-');
    EXPECT_EQ(rowsFrom("SALES RET"),
              (std::vector<std::string>{"SALES RET  BILL #42 RTN AB12CD34", "06/03/2025 11:00:00",
                                        "Return ID: AB12CD34", rule, "Item          Qty   Rate   Total",
                                        "MASALA TEA      2     20      40", rule, "RETURN SUB                    40",
                                        "REFUND                        40", "CASH                          40",
                                        "REFUND CASH", "Thank you", "Powered by Pelmar Billing |",
                                        "Android + PC"}));
}

// Returned goods worth 40 against a coffee at 40 leave a difference of 0, which prints as an even
// exchange with no refund row.
TEST_F(ReturnReceiptsTest, EvenExchangeOn58And80mm)
{
    BillingSalesReturn exchange = cashReturn();
    exchange.cashRefund = 0;
    BillingBillItem swap;
    swap.productName = "Coffee";
    swap.quantity = 1;
    swap.rate = 40;
    exchange.exchangeItems = {swap};
    exchange.exchangeSubtotal = exchange.exchangeTotal = 40;
    ASSERT_TRUE(service_.printBillingSalesReturn(exchange, nullptr));
    const std::string rule(32, '-');
    const std::vector<std::string> rows = rowsFrom("RETURN ITEMS");
    EXPECT_EQ(rows, (std::vector<std::string>{"RETURN ITEMS", "MASALA TEA      2     20      40", rule,
                                              "RETURN SUB                    40", "EXCHANGE ITEMS",
                                              "Item          Qty   Rate   Total", "COFFEE          1     40      40",
                                              rule, "EXCH TOTAL                    40",
                                              "RETURN VAL                    40", "DIFF                           0",
                                              "EVEN EXCHANGE", "Thank you", "Powered by Pelmar Billing |",
                                              "Android + PC"}));
    EXPECT_FALSE(rowsFrom("SALES EX").empty());

    // The wide layout is read from the line builder, without printing. It uses mixed case and two
    // decimals where the narrow one uses capitals and whole rupees, and it has no separate return
    // id line for this exchange.
    BillingPrintProfile wide;
    wide.paperSize = "80mm";
    std::vector<std::string> texts;
    for (const PrintLine& line : salesReturnReceiptLines(exchange, wide, "L"))
        texts.push_back(line.content);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Even Exchange"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Return Value: Rs 40.00"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Return ID: AB12CD34"), texts.end());
}

// 15 teas at 20 come to 300 and the new coffee costs 250, so 50 goes back to the customer in cash.
// The default profile gives the narrow labels.
TEST_F(ReturnReceiptsTest, SmallerExchangeReturnsTheDifference)
{
    BillingSalesReturn exchange = cashReturn();
    exchange.items[0].quantity = 15;
    exchange.subtotal = exchange.total = 300;
    exchange.cashRefund = 50;
    BillingBillItem swap;
    swap.productName = "Coffee";
    swap.quantity = 1;
    swap.rate = 250;
    exchange.exchangeItems = {swap};
    exchange.exchangeTotal = 250;
    std::vector<std::string> texts;
    for (const PrintLine& line : salesReturnReceiptLines(exchange, BillingPrintProfile{}, "L"))
        texts.push_back(line.content);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "RETURNED                      50"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "REFUND CASH"), texts.end());
    // An id shorter than eight characters is only put in capitals, without padding.
    EXPECT_EQ(returnIdText("abc"), "ABC");
}

// The designed page is tried first and is recorded even though it fails. The return must then
// still go out as one raw text job, and the call must report success.
TEST_F(ReturnReceiptsTest, FailedDesignedReturnFallsBackToText)
{
    EXPECT_TRUE(store()->setString("billingPrinterTemplateStyle", "designer"));
    printer_->designFailure = "Design script failed.";
    ASSERT_TRUE(service_.printBillingSalesReturn(cashReturn(), nullptr));
    // The job name carries the number of the original bill, not the id of the return.
    EXPECT_EQ(printer_->designJobs.at(0).jobName, "Pelmar Return 42");
    EXPECT_EQ(debug_.front(), "Billing sales return design print failed, using fallback: Design script failed.");
    EXPECT_EQ(printer_->rawJobs.size(), 1u);
}

TEST_F(ReturnReceiptsTest, WideFiguresOfAReturnPrintWholeOnANarrowLine)
{
    EXPECT_TRUE(store()->setString("billingPrinterPaperSize", "80mm"));
    // The stored line width overrides what 80 mm paper would hold, leaving 30 columns for
    // eight-digit amounts.
    EXPECT_TRUE(store()->setInt("billingPrinterLineWidthChars", 30));
    BillingSalesReturn salesReturn = cashReturn();
    salesReturn.items[0].productName = "Rice";
    salesReturn.items[0].quantity = 999;
    salesReturn.items[0].rate = 99999;
    // 999 at 99999 is 99899001. The discount set below is not taken off this total; it is there to
    // give the receipt one more wide amount.
    salesReturn.subtotal = salesReturn.total = salesReturn.cashRefund = 99899001;
    salesReturn.discountAmount = 12345.50;
    ASSERT_TRUE(service_.printBillingSalesReturn(salesReturn, nullptr));
    const std::vector<std::string> rows = printedRows();
    // Labels and figures may land on separate rows at this width, so the pieces are looked up in
    // reading order instead of comparing whole rows. What matters is that no figure is cut.
    for (const std::vector<std::string>& wanted : std::vector<std::vector<std::string>>{
             {"RICE", "999", "99999", "99899001"},
             {"Return", "Subtotal:", "Rs", "99899001.00"},
             {"Discount", "Reversed:", "-Rs", "12345.50"},
             {"REFUND:", "Rs", "99899001.00"}})
        EXPECT_TRUE(pelmar_test::readsInOrder(rows, wanted)) << pelmar_test::joinedRows(rows);
    pelmar_test::expectRowsWithin(rows, 30, "return");
}

} // namespace

} // namespace return_receipts_test
