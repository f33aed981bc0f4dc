#pragma once

// What saving a purchase or a supplier return does to the store: the stock
// of the location, the purchase price, the document list and one stock
// movement per line, all put first.

#include "services/billing_store/billing_store_snapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace billing_parties {

inline constexpr std::string_view kAddPurchasePermissionKey = "addPurchase";
inline constexpr std::string_view kSavePurchaseActionText = "save purchase";
inline constexpr std::string_view kSavePurchasePermissionText = "save a purchase entry";
inline constexpr std::string_view kCreatePurchaseActionText = "create a purchase bill";
inline constexpr std::string_view kPurchaseReturnsPermissionKey = "purchaseReturns";
inline constexpr std::string_view kSavePurchaseReturnActionText = "save purchase return";
inline constexpr std::string_view kNoStockProductsMessage = "Add pack/stock products before adding purchase.";
inline constexpr std::string_view kNoSuppliersMessage = "Add a supplier in Parties first.";

// The purchase first among the purchases, its movements ("Purchase #<id>",
// from "purchase" to its location) first among the movements, and every
// product it names with the quantities added to the location's stock and
// the unit cost of its last line as the purchase price.
BillingStoreSnapshot snapshotWithPurchase(const BillingStoreSnapshot& snapshot, const BillingPurchase& purchase);

// "<name> has only <available> stock available for return." for the first
// product in catalogue order of which the return takes more than its
// location holds (0.0001 allowed), or none when the stock suffices.
std::optional<std::string> purchaseReturnStockShortfall(const BillingStoreSnapshot& snapshot,
                                                        const BillingPurchaseReturn& purchaseReturn);

// The return first among the returns, its movements ("Purchase return #<id>",
// from its location to "purchase") first among the movements, and the
// returned quantities taken off the location's stock.
BillingStoreSnapshot snapshotWithPurchaseReturn(const BillingStoreSnapshot& snapshot,
                                                const BillingPurchaseReturn& purchaseReturn);

} // namespace billing_parties
