/*
 * Formats amounts, tax rates, labels and file stamps for the reports page, and reads typed amounts
 * and categories back. The functions keep no state and can be called in any order. Money texts
 * round first and choose sign and wording from the rounded value, so the words always agree with
 * the digits shown. Input that cannot be read gives a fallback, 0 or "Other", instead of an error.
 */
#include "screens/billing_dashboard/reports/logic/report_texts.h"

#include "utils/amount_text.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>

namespace billing_reports {

std::string wholeAmount(double amount)
{
    // Halves round away from zero: 99.5 gives 100 and -2.5 gives -3.
    const long long whole = std::llround(amount);
    return std::to_string(whole == 0 ? 0 : whole);
}

std::string wholeRupees(double amount)
{
    return "Rs " + wholeAmount(amount);
}

std::string moneyLabel(double amount)
{
    // The sign is set aside while rounding, and "-" returns only if something is left: -29.999
    // reads "-Rs 30", but -0.001 reads "Rs 0".
    const double magnitude = money_rounding::roundMoney(std::fabs(amount));
    const std::string digits = magnitude == std::floor(magnitude) ? wholeAmount(magnitude)
                                                                  : billing_formatters::formatTwoDecimals(magnitude);
    return (amount < 0 && magnitude > 0 ? "-Rs " : "Rs ") + digits;
}

std::string cashReconciliationText(double difference)
{
    // Rounding before the comparison keeps tiny floating-point remainders from reading as excess
    // or short: 0.001 counts as matched.
    const double rounded = money_rounding::roundMoney(difference);
    if (rounded == 0)
        return "Cash matched";
    if (rounded > 0)
        return "Excess Rs " + billing_formatters::formatTwoDecimals(rounded);
    return "Short Rs " + billing_formatters::formatTwoDecimals(-rounded);
}

std::string taxRateLabel(std::string_view taxCategory, double cessRate, double taxRate)
{
    std::string_view name;
    if (taxCategory == "gst")
        name = "GST";
    else if (taxCategory == "vat")
        name = "VAT / State Tax";
    else
        return "No Tax";
    std::string label(name);
    label.append(" ").append(stock_quantity::formatStockQty(taxRate)).append("%");
    if (cessRate > 0)
        label.append(" + Cess ").append(stock_quantity::formatStockQty(cessRate)).append("%");
    return label;
}

double readCashAmount(std::string_view text)
{
    const double value = amount_text::parseDecimal(text).value_or(0);
    // A parsed -50 becomes 0, and 2000000000 becomes kMaxCashAmount.
    return std::clamp(value, 0.0, kMaxCashAmount);
}

double readExpenseAmount(std::string_view text)
{
    return amount_text::parseDecimal(text).value_or(0);
}

std::string normalizedExpenseCategory(std::string_view category)
{
    // Only the comparison is in lower case; the result has the spelling of the list, so " rent "
    // gives "Rent" and a blank text gives "Other".
    const std::string wanted = text_utils::toLowerAscii(text_utils::trim(category));
    for (std::string_view listed : kExpenseCategories)
        if (text_utils::toLowerAscii(listed) == wanted)
            return std::string(listed);
    return std::string(kOtherExpenseCategory);
}

std::string collectionModeLabel(std::string_view paymentMode)
{
    return paymentMode == "upi" ? "UPI" : "Cash";
}

std::string exportTimeStamp(const BillingDateTime& time)
{
    std::string stamp = time.toLocal().toIsoString();
    // Windows does not allow ":" in file names.
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    return stamp;
}

} // namespace billing_reports
