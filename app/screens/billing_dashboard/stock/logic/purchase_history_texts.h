#pragma once

// The texts of one purchase in the stock page's purchase history. Money is
// written in whole rupees ("Rs 1250").

#include "services/billing_store/billing_store_snapshot.h"

#include <string>

namespace billing_stock {

// The supplier's name, or "Purchase" when it is blank.
std::string purchaseTileTitle(const BillingPurchase& purchase);
// The location label without " Stock": "Counter", "Godown" or "Purchase".
std::string purchaseLocationBadge(const BillingPurchase& purchase);
// Counter purchases are shown green, all others amber.
bool isCounterPurchase(const BillingPurchase& purchase);
// "{date} | Inv {invoice} | {payment} | {n} items | Qty {quantity}"; "No
// invoice" in place of the invoice part when there is none.
std::string purchaseTileSubtitle(const BillingPurchase& purchase);
// "Goods Rs {goods} | Input tax Rs {tax} | Paid Rs {paid}".
std::string purchaseTileAmounts(const BillingPurchase& purchase);
// "Due Rs {due}".
std::string purchaseTileDue(const BillingPurchase& purchase);
// "{quantity} {unit} x Rs {rate}", with " | Tax Rs {tax}" when the line
// carries tax or cess.
std::string purchaseLineDetail(const BillingPurchaseItem& item);

} // namespace billing_stock
