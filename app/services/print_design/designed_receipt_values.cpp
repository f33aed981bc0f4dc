#include "services/print_design/designed_receipt_values.h"

#include "services/billing_store/billing_bill_records.h"
#include "services/billing_store/billing_purchase_records.h"
#include "services/billing_store/billing_value_sets.h"
#include "utils/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <cmath>
#include <cstdio>

namespace designed_receipt_values {

std::string formatBillingQuantity(double value)
{
    if (!std::isfinite(value))
        return "0";
    if (value == std::trunc(value)) {
        char text[64];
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
    if (bill.status != BillingBillStatus::paid)
        return "CREDIT";
    return settledBy("PAID", bill.cashPaid, bill.upiPaid, "PAID");
}

std::string salesReturnStatusForPrint(const BillingSalesReturn& salesReturn)
{
    if (salesReturn.isExchange()) {
        const double difference = money_rounding::roundMoney(salesReturn.netExchangeDifference());
        if (difference == 0)
            return "EVEN EXCHANGE";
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

} // namespace designed_receipt_values
