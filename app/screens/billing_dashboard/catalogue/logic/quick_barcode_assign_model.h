#pragma once

// The state of quick barcode assignment without its widgets: the products
// still waiting for a barcode, the catalogue as the dialog knows it, the
// category, the highlighted row and the count assigned so far. The search text
// lives in the dialog's field and is handed in where it matters.

#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <string_view>
#include <vector>

namespace billing_dashboard_screen {

class QuickBarcodeAssignModel
{
public:
    using Products = std::vector<BillingRecordPtr<BillingProduct>>;

    QuickBarcodeAssignModel(Products missingProducts, Products allProducts);

    const Products& remaining() const { return remaining_; }
    const Products& known() const { return known_; }
    int assignedCount() const { return assignedCount_; }
    int highlight() const { return highlight_; }

    // The category options of the remaining products; the selected category
    // falls back to "All" when it is no longer one of them.
    std::vector<std::string> categoryOptions() const;
    const std::string& category();

    // The remaining products of the category; with a search text ranked by
    // name, category, unit and pack size, best first.
    Products visible(std::string_view searchText);
    // The highlighted visible product, or null.
    BillingRecordPtr<BillingProduct> selected(std::string_view searchText);

    // Up/Down: wraps around; nothing when nothing is visible.
    void moveHighlight(int step, int count);
    // The search field changed: a new search starts at the top.
    void searchChanged(std::string_view searchText);
    void categoryChanged(std::string_view category, std::string_view searchText);
    // A row was tapped.
    void setHighlight(int index) { highlight_ = index; }

    // Whether another stock item the dialog knows already has this barcode
    // (ignoring case). Loose and kitchen items are not compared.
    bool barcodeInUse(std::string_view barcode, const BillingProduct& product) const;

    // After `updated` was saved: counts it, takes it out of the remaining
    // products and keeps the highlight on a visible row. Answers whether the
    // search field must be cleared (nothing left to see under the search).
    bool assigned(const BillingProduct& updated, std::string_view searchText);

private:
    int clampedHighlight(int count) const;

    Products remaining_;
    Products known_;
    std::string category_ = "All";
    int highlight_ = 0;
    int assignedCount_ = 0;
    std::string lastSearch_;
};

} // namespace billing_dashboard_screen
