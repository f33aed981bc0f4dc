#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QDialog>
#include <QFuture>

#include "screens/billing_dashboard/catalogue/logic/quick_barcode_assign_model.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace billing_dashboard_screen {

class ProductCategoryFilterButton;

// Gives barcodes to the stock items that have none, one after another: the
// barcode field has the focus, a scanner types the code and its Enter saves it
// to the highlighted product at once, and the next product takes its place.
// Up/Down move the highlight (in either field, and in the list once Tab
// reached it; Enter or Space there picks the row as a click does and hands
// the keys back to the barcode field), Escape clears a field or closes. A code another
// stock item carries (in any letter case) is refused. Each assignment is saved
// through the upsert hook before the next one may start; the dialog closes
// with the number assigned. Clicking beside it does not close it.
//
// Object names: quickBarcodeAssignDialog, quickAssignProductName,
// quickAssignProductLine, quickAssignBadge, quickAssignCategoryFilter,
// quickAssignSearchField, quickAssignBarcodeField, quickAssignList,
// quickAssignEmpty, quickAssignCloseButton, quickAssignButton.
class QuickBarcodeAssignDialog : public QDialog
{
    Q_OBJECT
public:
    using UpsertProduct = std::function<QFuture<void>(const BillingProduct&)>;

    QuickBarcodeAssignDialog(QuickBarcodeAssignModel::Products missing, QuickBarcodeAssignModel::Products all,
                             UpsertProduct upsert, QWidget* parent = nullptr);

    const QuickBarcodeAssignModel& model() const { return model_; }
    bool saving() const { return saving_; }

    void assignBarcode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void rebuild();
    void finishAssignment(const BillingProduct& updated, bool saved);
    void ensureHighlightedVisible();
    void focusBarcodeSoon();

    QuickBarcodeAssignModel model_;
    UpsertProduct upsert_;
    bool saving_ = false;
    bool closing_ = false;
    // While the list is refilled, its current row says nothing.
    bool rebuilding_ = false;

    QLabel* name_;
    QLabel* line_;
    QLabel* badge_;
    ProductCategoryFilterButton* categoryButton_;
    QLineEdit* search_;
    QLineEdit* barcode_;
    QListWidget* list_;
    QLabel* empty_;
    QPushButton* assign_;
};

// Opens the dialog and gives the number of barcodes it assigned.
int showQuickBarcodeAssignDialog(QWidget* parent, QuickBarcodeAssignModel::Products missing,
                                 QuickBarcodeAssignModel::Products all, QuickBarcodeAssignDialog::UpsertProduct upsert);

} // namespace billing_dashboard_screen
