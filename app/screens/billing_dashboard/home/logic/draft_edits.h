#pragma once

// The rules of the dashboard's edits of an open bill that go beyond the
// draft itself: what a reduction of a kitchen line takes off its order, and
// whether that needs a permission.

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "models/billing_bill_records.h"

#include <optional>
#include <string_view>

namespace billing_home {

// Taking back units already sent to the kitchen is guarded like any other
// cancellation of sold items. The permission table has no key of its own for
// it, so with admin control on the admin PIN decides.
inline constexpr std::string_view kCancelKotItemsPermissionKey = "cancelKotItems";
inline constexpr std::string_view kCancelKotItemsActionText = "cancel items already sent to the kitchen";

inline constexpr std::string_view kApplyDiscountPermissionKey = "applyDiscount";
inline constexpr std::string_view kApplyDiscountActionText = "apply discount";

// KOT on and the KOT type "kitchen" (trimmed, any case).
bool isKitchenKotItem(const BillItem& item);

// What reducing a kitchen line to `newQuantity` takes off its order: pending
// units first, printed units last. None for other lines or when nothing is
// taken. The id is left empty; the caller stamps id, time and slot.
std::optional<BillingKotCancelLog> buildKitchenKotCancelLog(const BillItem& item, int newQuantity);

// The log of stepping line `index` of `draft` by `delta`, none for a step up,
// an index outside the lines or a line that is not a kitchen line.
std::optional<BillingKotCancelLog> kotCancelLogForStep(const BillDraft& draft, int index, int delta);

} // namespace billing_home
