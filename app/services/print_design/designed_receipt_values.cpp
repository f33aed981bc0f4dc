/*
 * Turns the figures, dates and statuses of a bill or a sales return into the short texts a printed
 * page shows, and gathers those of one bill, or of one bill line, into a placeholder map. Both map
 * builders pass their money and quantity figures through formatBillingQuantity, and the bill map
 * also draws on the date, time, shop name and status helpers, so a change to one helper shows in
 * each value built with it. The functions keep no state between calls and need no order among
 * them.
 */
#include "services/print_design/designed_receipt_values.h"

#include "models/billing_bill_records.h"
#include "models/billing_purchase_records.h"
#include "models/billing_value_sets.h"
#include "services/billing_tax/billing_tax_service.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <cmath>
#include <cstdio>

namespace designed_receipt_values {

namespace {

// Joined below the shop's footer whatever the profile holds, so the footer value has at least two
// lines.
constexpr std::string_view kPoweredBy = "Powered by Pelmar Billing | Android + PC";

} // namespace

std::string formatBillingQuantity(double value)
{
    // Infinity and NaN would otherwise print as words such as "inf" or "nan" where a figure
    // belongs.
    if (!std::isfinite(value))
        return "0";
    // The test sees the value before rounding, so 3 gives "3" while 2.999 takes the two-decimal
    // path.
    if (value == std::trunc(value)) {
        char text[64];
        // Negative zero equals 0.0 but would print as "-0", so it is swapped for plain zero.
        std::snprintf(text, sizeof text, "%.0f", value == 0.0 ? 0.0 : value);
        return text;
    }
    // Two decimals by the rounding that writing the value does, so 2.675,
    // held just below, prints as 2.67 as on every other receipt.
    return billing_formatters::formatTwoDecimals(money_rounding::roundTwoDecimalsByText(value));
}

std::string formatReceiptDate(const BillingDateTime& dateTime)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", dateTime.day(), dateTime.month(), dateTime.year());
    return text;
}

std::string formatReceiptTime(const BillingDateTime& dateTime)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", dateTime.hour(), dateTime.minute(), dateTime.second());
    return text;
}

namespace {

// Which of cash and UPI moved: both, UPI alone, cash alone or neither.
std::string settledBy(std::string_view prefix, double cash, double upi, std::string_view none)
{
    // Compared after rounding, so a leftover that rounds to zero does not count as a payment. Cash
    // 100 and UPI 0 under the prefix "PAID" give "PAID CASH"; a negative amount counts as not
    // moved.
    const bool hasCash = money_rounding::roundMoney(cash) > 0;
    const bool hasUpi = money_rounding::roundMoney(upi) > 0;
    if (hasCash && hasUpi)
        return std::string(prefix) + " CASH+UPI";
    if (hasUpi)
        return std::string(prefix) + " UPI";
    if (hasCash)
        return std::string(prefix) + " CASH";
    return std::string(none);
}

} // namespace

std::string paymentStatusForPrint(const BillingBill& bill)
{
    if (bill.status == BillingBillStatus::estimate)
        return "ESTIMATE";
    if (bill.status == BillingBillStatus::printed)
        return "PRINTED";
    if (bill.status == BillingBillStatus::saved)
        return "SAVED";
    // Catches each status not named here, so one added later prints as "CREDIT" until it gets its
    // own case above.
    if (bill.status != BillingBillStatus::paid)
        return "CREDIT";
    // A paid bill with neither amount recorded prints the bare "PAID".
    return settledBy("PAID", bill.cashPaid, bill.upiPaid, "PAID");
}

std::string salesReturnStatusForPrint(const BillingSalesReturn& salesReturn)
{
    if (salesReturn.isExchange()) {
        // Rounded first, so that a tiny floating-point remainder still counts as an even exchange.
        const double difference = money_rounding::roundMoney(salesReturn.netExchangeDifference());
        if (difference == 0)
            return "EVEN EXCHANGE";
        // Above zero the customer paid the difference, so the received amounts decide. Below zero
        // the exchange falls through to the refund rules: a difference of -50 with a cash refund
        // of 50 prints "REFUND CASH".
        if (difference > 0)
            return settledBy("EXCHANGE", salesReturn.cashReceived, salesReturn.upiReceived, "EXCHANGE");
    }
    if (salesReturn.refundMode == BillingRefundMode::creditAdjustment)
        return "CREDIT ADJUSTED";
    return settledBy("REFUND", salesReturn.cashRefund, salesReturn.upiRefund, "REFUND");
}

std::string printItemName(std::string_view name, bool uppercase)
{
    const std::string trimmed = text_utils::trim(name);
    return uppercase ? text_utils::toUpperAscii(trimmed) : trimmed;
}

std::string shopNameOr(std::string_view shopName, std::string_view storeLabel)
{
    const std::string name = text_utils::trim(shopName);
    return name.empty() ? std::string(storeLabel) : name;
}

design_page_assembly::PlaceholderMap billPlaceholders(const BillingBill& bill, const DesignedReceiptProfile& profile, std::string_view slotLabel,
                          std::string_view storeLabel, std::string_view title)
{
    // The summary works on a list of bills, so this one goes in alone and the tax figures are its
    // own.
    const BillingTaxSummary tax = BillingTaxService::buildSummary({bill});
    std::string footer = text_utils::trim(profile.footerText);
    if (footer.empty())
        footer = "Thank you";
    footer += "\n";
    footer += kPoweredBy;
    // The total leaves the tip out and only payable adds it: total 100 and tip 10 give "100" under
    // both total and bill_total, and "110" under payable. A bill without a party gives an empty
    // text.
    return {
        {"store", std::string(storeLabel)},
        {"shop_name", shopNameOr(profile.shopName, storeLabel)},
        {"address", text_utils::trim(profile.address)},
        {"mobile", text_utils::trim(profile.mobile)},
        {"title", text_utils::toUpperAscii(title)},
        {"bill_no", std::to_string(bill.billNumber)},
        {"slot", std::string(slotLabel)},
        {"date", formatReceiptDate(bill.createdAt)},
        {"time", formatReceiptTime(bill.createdAt)},
        {"party", bill.partyName ? text_utils::trim(*bill.partyName) : std::string()},
        {"subtotal", formatBillingQuantity(bill.subtotal)},
        {"discount", formatBillingQuantity(bill.discountAmount)},
        {"taxable", formatBillingQuantity(tax.taxableValue())},
        {"tax", formatBillingQuantity(tax.taxAmount())},
        {"cess", formatBillingQuantity(tax.cessAmount())},
        {"total_tax", formatBillingQuantity(tax.totalTaxAmount())},
        {"total", formatBillingQuantity(bill.total)},
        {"bill_total", formatBillingQuantity(bill.total)},
        {"tip", formatBillingQuantity(bill.waiterTip)},
        {"payable", formatBillingQuantity(bill.total + bill.waiterTip)},
        {"cash", formatBillingQuantity(bill.cashPaid)},
        {"upi", formatBillingQuantity(bill.upiPaid)},
        {"payment_status", paymentStatusForPrint(bill)},
        {"footer", footer},
    };
}

design_page_assembly::PlaceholderMap billItemPlaceholders(const BillingBillItem& line, std::size_t index, const DesignedReceiptProfile& profile)
{
    // The line total is worked out here from quantity and rate, so 3 at 12.5 gives "37.50", while
    // the tax figures are taken from the line as stored.
    return {
        {"serial", std::to_string(index + 1)},
        {"item", printItemName(line.productName, profile.uppercaseItemNames)},
        {"qty", formatBillingQuantity(line.quantity)},
        {"unit", line.unit},
        {"rate", formatBillingQuantity(line.rate)},
        {"line_total", formatBillingQuantity(line.quantity * line.rate)},
        {"hsn", text_utils::trim(line.hsnCode)},
        {"category", text_utils::trim(line.category)},
        {"tax_rate", formatBillingQuantity(line.taxRate)},
        {"tax", formatBillingQuantity(line.taxAmount)},
        {"cess", formatBillingQuantity(line.cessAmount)},
        {"taxable", formatBillingQuantity(line.taxableValue)},
    };
}

} // namespace designed_receipt_values
