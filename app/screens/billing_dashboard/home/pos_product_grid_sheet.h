#pragma once

#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include <functional>

class QWidget;

namespace billing_dashboard_screen {

// "POS Product Grid": a tall sheet with a search field, category chips
// ("Popular" for all) and up to 24 product tiles. A tap on a tile closes the
// sheet, then hands the product to onTapped. Returns at once.
//
// Object names: posProductGridSheet, posGridSearchField, posGridClearSearch,
// posGridCloseButton, posGridChip_<option>, posGridTile<n>, posGridEmpty.
void openPosProductGridSheet(QWidget* context, const billing_home::ProductList& products,
                             const billing_home::ProductList& popular, bool transferMode,
                             std::function<void(const BillingRecordPtr<BillingProduct>&)> onTapped);

} // namespace billing_dashboard_screen
