#pragma once

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace billing_dashboard_screen {

class ProductCategoryFilterButton;

// "Choose Source Pack": the source candidates of a loose item, searchable by
// name, barcode, category, pack unit and pack size, narrowed by category. A
// row shows a filled check for the current choice; tapping a row closes the
// dialog with that product. "Cancel" closes it with nothing.
//
// Object names: defaultSourcePickerDialog, sourcePickerSearchField,
// sourcePickerCategoryFilter, sourcePickerList, sourcePickerEmpty,
// sourcePickerCancelButton.
class DefaultSourcePickerDialog : public QDialog
{
    Q_OBJECT
public:
    using Products = std::vector<BillingRecordPtr<BillingProduct>>;

    DefaultSourcePickerDialog(Products candidates, std::string selectedId, QWidget* parent = nullptr);

    const Products& visibleProducts() const { return visible_; }
    BillingRecordPtr<BillingProduct> chosen() const { return chosen_; }
    void choose(int row);

private:
    void rebuild();

    Products candidates_;
    std::string selectedId_;
    std::string category_ = "All";
    Products visible_;
    BillingRecordPtr<BillingProduct> chosen_;
    QLineEdit* search_;
    ProductCategoryFilterButton* categoryButton_;
    QListWidget* list_;
    QLabel* empty_;
};

// The product picked, or null when cancelled.
BillingRecordPtr<BillingProduct> showDefaultSourcePicker(QWidget* parent,
                                                         BillingRecordSpan<BillingProduct> candidates,
                                                         const std::string& selectedId);

} // namespace billing_dashboard_screen
