#pragma once

#include "models/billing_date_time.h"
#include "services/print_design/design_page_assembly.h"
#include "services/print_design/designed_receipt_inputs.h"

#include <string>
#include <string_view>

struct BillingBill;
struct BillingBillItem;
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

// The trimmed shop name, or the store label when the shop set none.
std::string shopNameOr(std::string_view shopName, std::string_view storeLabel);

// The bill's placeholder values, in the order they are applied: the same
// for the shop's text template and the designed pages.
design_page_assembly::PlaceholderMap billPlaceholders(const BillingBill& bill, const DesignedReceiptProfile& profile,
                                                      std::string_view slotLabel, std::string_view storeLabel,
                                                      std::string_view title);
// The placeholder values of one bill line (index from 0).
design_page_assembly::PlaceholderMap billItemPlaceholders(const BillingBillItem& line, std::size_t index,
                                                          const DesignedReceiptProfile& profile);

} // namespace designed_receipt_values
