#pragma once

#include <string_view>

// The value sets of the billing records. Each is stored as its lower-case
// text; the first value named is the default a reader falls back to.

namespace BillingStockLocation {
inline constexpr std::string_view godown = "godown";
// The supplier's side of a stock movement.
inline constexpr std::string_view purchase = "purchase";
inline constexpr std::string_view counter = "counter";
} // namespace BillingStockLocation

namespace BillingCollectionMode {
inline constexpr std::string_view cash = "cash";
inline constexpr std::string_view upi = "upi";
} // namespace BillingCollectionMode

namespace BillingRefundMode {
inline constexpr std::string_view cash = "cash";
inline constexpr std::string_view none = "none";
inline constexpr std::string_view upi = "upi";
inline constexpr std::string_view split = "split";
inline constexpr std::string_view creditAdjustment = "credit_adjustment";
} // namespace BillingRefundMode

namespace BillingPurchasePaymentMode {
inline constexpr std::string_view cash = "cash";
inline constexpr std::string_view upi = "upi";
inline constexpr std::string_view credit = "credit";
} // namespace BillingPurchasePaymentMode

namespace BillingDiscountType {
inline constexpr std::string_view amount = "amount";
inline constexpr std::string_view percent = "percent";
} // namespace BillingDiscountType

namespace BillingPartyType {
inline constexpr std::string_view borrower = "borrower";
inline constexpr std::string_view supplier = "supplier";
} // namespace BillingPartyType

namespace BillingProductStockMode {
inline constexpr std::string_view pack = "pack";
inline constexpr std::string_view loose = "loose";
} // namespace BillingProductStockMode

// Kept as read: older data holds "saved" or "printed", and any other text
// stays what it was.
namespace BillingBillStatus {
inline constexpr std::string_view paid = "paid";
inline constexpr std::string_view unpaid = "unpaid";
inline constexpr std::string_view saved = "saved";
inline constexpr std::string_view printed = "printed";
// A bill built only to print an estimate; never stored.
inline constexpr std::string_view estimate = "estimate";
} // namespace BillingBillStatus

namespace BillingProductLogAction {
inline constexpr std::string_view added = "added";
inline constexpr std::string_view edited = "edited";
inline constexpr std::string_view deleted = "deleted";
inline constexpr std::string_view priceChanged = "price_changed";
inline constexpr std::string_view presetChanged = "preset_changed";
inline constexpr std::string_view imported = "imported";
inline constexpr std::string_view securityChanged = "security_changed";
} // namespace BillingProductLogAction
