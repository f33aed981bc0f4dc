#pragma once

#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace billing_dashboard_screen {

class ProductCategoryFilterButton;

// "Choose Pack Source": which pack a loose product is taken from, chosen by
// search, category and Up/Down/Enter or by a tap. Escape clears the search
// first, then closes. Tab also reaches the list, where the arrows move the
// same highlight and Enter or Space picks the highlighted pack.
//
// Object names: looseSourcePickerDialog, looseSourceHeader,
// looseSourceSearchField, looseSourceCategoryFilter, looseSourceOptions,
// looseSourceEmpty, looseSourceCancelButton.
class LooseSourcePickerDialog : public QDialog
{
    Q_OBJECT
public:
    LooseSourcePickerDialog(const BillingProduct& loose, billing_home::ProductList candidates, QWidget* parent = nullptr);

    BillingRecordPtr<BillingProduct> chosen() const { return chosen_; }
    const billing_home::ProductList& visibleOptions() const { return visible_; }
    int highlightedIndex() const;
    QLineEdit* searchField() const { return search_; }

    void changeCategory(const QString& category);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleSearchChanged(const QString& text);
    void rebuild();
    // Shows the highlighted option: bold, the list's current row, in sight.
    void showHighlight();
    void highlight(int row);
    void choose(int index);

    BillingProduct loose_;
    billing_home::ProductList candidates_;
    billing_home::ProductList visible_;
    QStringList options_;
    QString category_ = QStringLiteral("All");
    int highlighted_ = 0;
    // While the list is refilled, its current row says nothing.
    bool rebuilding_ = false;
    QString lastQuery_;
    BillingRecordPtr<BillingProduct> chosen_;

    QLineEdit* search_;
    ProductCategoryFilterButton* filter_;
    QListWidget* list_;
    QLabel* empty_;
};

// The dialog, modal; none when it is closed without a choice.
BillingRecordPtr<BillingProduct> pickLooseSourcePack(QWidget* parent, const BillingProduct& loose,
                                                     const billing_home::ProductList& candidates);

} // namespace billing_dashboard_screen
