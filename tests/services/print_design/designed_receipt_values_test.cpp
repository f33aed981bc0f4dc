/*
 * Pins the exact text that figures, dates, payment states and design placeholders take on a
 * printed receipt. Most tests run a table of inputs through one formatter and compare strings, so
 * a change in rounding, zero padding or wording shows up as a failing row. The records are filled
 * in memory and the tests share no state, so they can run in any order.
 */
#include "models/billing_bill_records.h"
#include "models/billing_purchase_records.h"
#include "services/print_design/design_page_assembly.h"
#include "services/print_design/designed_receipt_values.h"

#include <gtest/gtest.h>

namespace designed_receipt_values_test {

namespace {

namespace values = designed_receipt_values;
using design_page_assembly::PlaceholderMap;

// Whole numbers print bare, other values with two decimals. Wholeness is judged before rounding,
// so 2.999 gives 3.00 and not 3. The double stored for 2.675 lies just below the half and gives
// 2.67, while 0.125 is exact and its half goes up to 0.13. Negative zero loses its sign.
TEST(DesignedReceiptValuesTest, CompactNumbers)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {{12, "12"},     {12.5, "12.50"}, {2.999, "3.00"}, {1.0 / 3, "0.33"}, {0, "0"},
                          {-0.0, "0"},    {-4, "-4"},      {2.675, "2.67"}, {0.125, "0.13"}, {1e9, "1000000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(values::formatBillingQuantity(c.value), c.text) << c.value;
}

TEST(DesignedReceiptValuesTest, DateAndTimeForms)
{
    const BillingDateTime time = BillingDateTime::local(2026, 6, 9, 7, 5, 3);
    EXPECT_EQ(values::formatReceiptDate(time), "09/06/2026");
    EXPECT_EQ(values::formatReceiptTime(time), "07:05:03");
}

// The status is looked at before the amounts: an unpaid bill stays CREDIT even with 5 in cash. A
// paid bill names its modes, and 0.004 of UPI is too little to count as one.
TEST(DesignedReceiptValuesTest, BillStatusLines)
{
    struct Case
    {
        const char* status;
        double cash;
        double upi;
        const char* text;
    };
    const Case cases[] = {
        {"estimate", 5, 0, "ESTIMATE"}, {"printed", 0, 0, "PRINTED"},         {"saved", 0, 0, "SAVED"},
        {"unpaid", 5, 0, "CREDIT"},     {"paid", 5, 5, "PAID CASH+UPI"},     {"paid", 0, 5, "PAID UPI"},
        {"paid", 5, 0.004, "PAID CASH"}, {"paid", 0, 0, "PAID"},
    };
    for (const Case& c : cases) {
        BillingBill bill;
        bill.status = c.status;
        bill.cashPaid = c.cash;
        bill.upiPaid = c.upi;
        EXPECT_EQ(values::paymentStatusForPrint(bill), c.text) << c.status;
    }
}

TEST(DesignedReceiptValuesTest, ReturnStatusLines)
{
    struct Case
    {
        double total;
        double exchangeTotal;
        double cashReceived;
        double upiRefund;
        const char* refundMode;
        const char* text;
    };
    const Case cases[] = {
        {100, 100, 0, 0, "cash", "EVEN EXCHANGE"},      {100, 150, 50, 0, "cash", "EXCHANGE CASH"},
        {100, 150, 0, 0, "cash", "EXCHANGE"},           {150, 100, 0, 50, "cash", "REFUND UPI"},
        {100, 0, 0, 0, "credit_adjustment", "CREDIT ADJUSTED"}, {100, 0, 0, 0, "cash", "REFUND"},
    };
    for (const Case& c : cases) {
        BillingSalesReturn salesReturn;
        salesReturn.total = c.total;
        salesReturn.refundMode = c.refundMode;
        salesReturn.upiRefund = c.upiRefund;
        salesReturn.cashReceived = c.cashReceived;
        if (c.exchangeTotal > 0) {
            // One blank item is enough to stand for an exchange, as the status text needs no item
            // details.
            salesReturn.exchangeItems.emplace_back();
            salesReturn.exchangeTotal = c.exchangeTotal;
        }
        EXPECT_EQ(values::salesReturnStatusForPrint(salesReturn), c.text) << c.text;
    }
}

TEST(DesignedReceiptValuesTest, PlaceholdersFillInOnePass)
{
    // The value $1 has to come out literally, not as a reference to a regex group.
    const PlaceholderMap map = {{"shop_name", "{address} Store"}, {"address", "Main Road"}, {"total", "$1"}};
    struct Case
    {
        const char* text;
        const char* filled;
    };
    const Case cases[] = {
        // A value is not read for placeholders again.
        {"{shop_name}", "{address} Store"},
        {"{shop_name}, {address}", "{address} Store, Main Road"},
        {"{total}{total} {Total} {missing}", "$1$1 {Total} {missing}"},
        {"{{total}}", "{$1}"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(design_page_assembly::fillPlaceholders(c.text, map), c.filled) << c.text;

    // For a shared key the second map wins, and its new keys are added.
    const PlaceholderMap laid = design_page_assembly::overlay(map, {{"address", "Lane"}, {"qty", "2"}});
    EXPECT_EQ(laid, (PlaceholderMap{{"shop_name", "{address} Store"}, {"address", "Lane"}, {"total", "$1"}, {"qty", "2"}}));
}

} // namespace

} // namespace designed_receipt_values_test
