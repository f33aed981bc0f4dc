#pragma once

#include "screens/billing_dashboard/catalogue/logic/product_form.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>

#include <functional>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace billing_dashboard_screen {

class InlineNoticeCard;
class MeasuredStockEditor;
class ProductTypeHint;
class RetailStockNote;

// The Add/Edit Product form. It edits one product in memory and, on Save,
// closes with the finished product once the nine checks pass; a failed check
// shows its message and leaves everything as it was. Given a way to save
// the product, the form hands it over on Save and closes only once it is
// saved: while it is being saved the form takes no input, and a save that
// is refused (a full disk) leaves the form open with everything typed,
// saying why. Cancel, Escape or closing the window gives nothing. It never
// writes the store itself. Enter in a field saves, but for the barcode
// field, where a scanner's Enter ends the code and moves on to the next
// field.
//
// Object names: productDialog, productNameField, productCategoryField,
// productCategoryMenuButton, productKotSwitch, productKotTypeCombo,
// productBarcodeField, productBarcodeCameraButton, barcodeNotNeededCard,
// countPackChip, looseChip, productTypeHint, productUnitCombo,
// productSalePriceField, productHsnField, productTaxCategoryCombo,
// productTaxRateField, productCessRateField, productTaxIncludedSwitch,
// productPurchasePriceField, productCounterMinField, productGodownMinField,
// measuredStockEditor (packSizeField, looseSizeField), retailStockNote,
// productTokenSwitch, productDialogCancelButton, productDialogSaveButton.
class ProductDialog : public QDialog
{
    Q_OBJECT
public:
    // Saves the finished product; the future ends once it is saved, or holds
    // the failure, whose what() is what the user is told of it.
    using SaveProduct = std::function<QFuture<void>(const BillingProduct&)>;

    ProductDialog(const std::optional<BillingProduct>& product, std::vector<BillingRecordPtr<BillingProduct>> products,
                  const std::string& businessPreset, QWidget* parent = nullptr, SaveProduct saveProduct = {});

    // Refused while the product is being saved: it closes once saved, or
    // stays for the shop to try again.
    void reject() override;

    const ProductForm& form() const { return form_; }
    const std::optional<BillingProduct>& result() const { return result_; }

    // Save: runs the checks; closes with the product when they pass.
    void save();
    // The camera button: desktops scan with a keyboard scanner instead.
    void scanBarcodeIntoProductForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field(const char* name, const QString& label, std::string ProductForm::*text, const QString& help = {});
    QWidget* toggle(const char* name, const QString& title, const QString& subtitle, bool ProductForm::*flag);
    void refresh();
    void finishSave(const BillingProduct& product, const QFuture<void>& saving);
    void setSaving(bool saving);

    ProductForm form_;
    SaveProduct saveProduct_;
    bool saving_ = false;
    std::vector<BillingRecordPtr<BillingProduct>> products_;
    std::optional<BillingProduct> result_;
    bool refreshing_ = false;

    QWidget* content_;
    QWidget* kotBox_;
    QComboBox* kotType_;
    QWidget* barcodeRow_;
    QLineEdit* barcodeField_;
    InlineNoticeCard* barcodeNotNeeded_;
    QWidget* typeBox_;
    QPushButton* countChip_;
    QPushButton* looseChip_;
    ProductTypeHint* typeHint_;
    QComboBox* unit_;
    QComboBox* taxCategory_;
    QWidget* taxRates_;
    QWidget* packBox_;
    MeasuredStockEditor* stockEditor_;
    RetailStockNote* retailNote_;
    QWidget* actions_ = nullptr;
    QPointer<QWidget> focusedBeforeSaving_;
};

// Opens the form for `product` (none for a new one) and gives the saved
// product, or nothing when cancelled. With `saveProduct`, the form saves the
// product before it closes (see ProductDialog).
std::optional<BillingProduct> showProductDialog(QWidget* parent, const std::optional<BillingProduct>& product,
                                                BillingRecordSpan<BillingProduct> products,
                                                const std::string& businessPreset,
                                                ProductDialog::SaveProduct saveProduct = {});

} // namespace billing_dashboard_screen
