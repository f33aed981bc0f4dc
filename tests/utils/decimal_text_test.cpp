// Amounts, rates and sizes keep a decimal point in every text the system
// stores, prints, shares or links, whatever numeric locale the user's
// session gives the process.

#include "utils/decimal_text.h"

#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/shared/logic/billing_printer_settings.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "services/billing_reports/billing_report_pdf_summary.h"
#include "services/windows_print_service/powershell_print_jobs.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"

#ifndef _WIN32
#include "support/decimal_comma_locale.h"
#endif

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace decimal_text_test {

namespace {

// A text paired with what it must read. The text is made only when `write` is called, not when the
// table is built, so one table can be checked under whichever locale is set at that moment.
struct TextCase
{
    const char* what;
    std::function<std::string()> write;
    std::string expected;
};

// The lambdas capture `settings` and `bill` by value because they run after this function has
// returned and its locals are gone.
std::vector<TextCase> moneyTexts()
{
    BillingPrinterSettings settings;
    settings.upiId = "shop@upi";
    settings.payeeName = "Shop";
    BillingBill bill;
    bill.billNumber = 7;
    bill.total = 1250.5;
    bill.cashPaid = 1250.5;
    bill.status = "paid";
    return {
        {"two decimals", [] { return billing_formatters::formatTwoDecimals(250); }, "250.00"},
        {"rupees", [] { return billing_formatters::formatRupees(12.5); }, "Rs 12.50"},
        {"money input", [] { return billing_formatters::formatMoneyInput(12.5); }, "12.50"},
        {"share money", [] { return billing_bills::formatShareMoney(99.9); }, "Rs 99.90"},
        {"UPI link amount",
         [settings] { return settings.buildUpiUri("Bill 7", 250); },
         "upi://pay?pa=shop%40upi&pn=Shop&am=250.00&cu=INR&tn=Bill+7"},
        {"bill share text holds the total with a point",
         [bill] {
             // The amount alone stands for success. On a miss the whole share text is returned, so
             // the failed comparison shows what was written instead.
             const std::string text = billing_bills::buildBillShareText(bill);
             return text.find("1250.50") != std::string::npos ? std::string("1250.50") : text;
         },
         "1250.50"},
        {"PDF summary money", [] { return billing_reports_detail::moneyText(1250.5); }, "Rs 1250.50"},
        {"stock quantity", [] { return stock_quantity::formatStockQty(2.25); }, "2.25"},
        {"return line key rate", [] { return billing_returns::lineKeyRate(12.5); }, "12.5000"},
        {"print font size argument", [] { return PowerShellPrintJobs::fontSizeArgument(9.5); }, "9.5"},
        {"rounding by text reads its own text back",
         [] { return decimal_text::fixed(money_rounding::roundTwoDecimalsByText(2.675), 2); }, "2.67"},
    };
}

} // namespace

// Rounding goes by the double's exact value. 0.125 is held exactly, a true tie, and goes to the
// even digit as 0.12, while -3.456 is nearer -3.46. A negative zero keeps its sign, and infinity
// comes out as a word without decimals.
TEST(DecimalText, WritesFixedDecimalsWithAPoint)
{
    const struct
    {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {2.5, 2, "2.50"},
        {-3.456, 2, "-3.46"},
        {1234567.891, 2, "1234567.89"},
        {-0.0, 2, "-0.00"},
        {9.5, 1, "9.5"},
        {12.5, 4, "12.5000"},
        {250, 0, "250"},
        // The exact binary value decides: 2.675 is held just below.
        {2.675, 2, "2.67"},
        {0.125, 2, "0.12"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimal_text::fixed(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(DecimalText, MoneyTextsInTheCLocale)
{
    // A program starts in the C locale until something calls setlocale, so this is the baseline
    // for the same table under a decimal comma.
    for (const TextCase& c : moneyTexts())
        EXPECT_EQ(c.write(), c.expected) << c.what;
}

#ifndef _WIN32
TEST(DecimalText, MoneyTextsKeepTheirPointUnderADecimalCommaLocale)
{
    // Declared before the locale object, so the table is built under the old locale and only the
    // `write` calls below run under the new one.
    const std::vector<TextCase> cases = moneyTexts();
    const pelmar_test::DecimalCommaLocale commaLocale;
    // A machine that cannot provide such a locale skips the test, since passing there would prove
    // nothing.
    if (!commaLocale.active())
        GTEST_SKIP() << "no decimal-comma locale could be built";
    for (const TextCase& c : cases)
        EXPECT_EQ(c.write(), c.expected) << c.what;
    // Unlike `decimal_text::fixed`, which writes 0.125 as 0.12, this rounding takes the exact tie
    // up to 0.13. 1.005 is no tie: its double lies just below, so it drops to 1.0.
    EXPECT_EQ(money_rounding::roundTwoDecimalsByText(0.125), 0.13);
    EXPECT_EQ(money_rounding::roundTwoDecimalsByText(1.005), 1.0);
}
#endif

} // namespace decimal_text_test
