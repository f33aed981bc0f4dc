#pragma once

#include "services/billing_store/billing_date_time.h"

#include <string>
#include <string_view>

struct BillingBill;
struct BillingSalesReturn;

// The value texts that designed pages print. They follow the text receipts'
// forms, so a designed page and a text receipt of one document agree.
namespace designed_receipt_values {

// A whole number without decimals ("12"), any other with exactly two
// ("12.50", 2.999 as "3.00").
std::string formatBillingQuantity(double value);

// "19/06/2026".
std::string formatReceiptDate(const BillingDateTime& dateTime);

// "22:42:05", on the 24-hour clock.
std::string formatReceiptTime(const BillingDateTime& dateTime);

// "ESTIMATE", "PRINTED", "SAVED", "CREDIT", or how a paid bill was paid.
std::string paymentStatusForPrint(const BillingBill& bill);

// How an exchange was settled or a return refunded ("EVEN EXCHANGE",
// "REFUND CASH", "CREDIT ADJUSTED", ...).
std::string salesReturnStatusForPrint(const BillingSalesReturn& salesReturn);

// The item name as receipts print it: trimmed, in capitals when the shop
// asks for that.
std::string printItemName(std::string_view name, bool uppercase);

} // namespace designed_receipt_values
