#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QFuture>
#include <QWidget>

#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace billing_parties {

class PurchaseEntryCard;
class PurchaseSelectionStatus;
class PurchaseTotalsCard;

// "Purchase Bill": one purchase from a supplier, entered by keyboard at the
// counter (supplier Enter, invoice, product Enter, quantity, F4 adds a line,
// F9 saves). It writes no storage: saving hands the purchase to the save
// handler and the page closes only once that answers true, so a purchase a
// guard refused keeps its lines on screen.
class PurchaseEntryScreen : public QWidget
{
    Q_OBJECT
public:
    using SaveHandler = std::function<QFuture<bool>(const BillingPurchase&)>;

    // `products`: the stock-managed products in catalogue order; `suppliers`:
    // the parties of type "supplier"; `date`: the business date.
    PurchaseEntryScreen(std::vector<ProductPtr> products, std::vector<BillingParty> suppliers, BillingDateTime date,
                        QWidget* parent = nullptr);

    void setSaveHandler(SaveHandler onSave) { onSave_ = std::move(onSave); }
    // Runs when the page is to close (back button or a finished save).
    void setCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    const std::vector<BillingPurchaseItem>& items() const { return items_; }
    const std::optional<BillingParty>& selectedSupplier() const { return selectedSupplier_; }
    const ProductPtr& selectedProduct() const { return selectedProduct_; }
    PurchaseAmounts amounts() const;
    bool isSaving() const { return saving_; }

    void selectSupplier(const BillingParty& supplier);
    void selectProduct(const ProductPtr& product);
    void selectProductCategory(const std::string& category);
    void addItem();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSetupIncomplete();
    void buildEntry();
    // A search field with its key hint, its status line and its chip row.
    void addSearchBlock(PurchaseEntryCard* card, const char* name, const QString& label, const QString& focusKey,
                        QLineEdit*& field, PurchaseSelectionStatus*& status, QHBoxLayout*& chips);
    QWidget* buildSupplierCard();
    QWidget* buildProductCard();
    QWidget* buildPaymentCard();
    void handleSupplierSearchChanged(const QString& text);
    void handleProductSearchChanged(const QString& text);
    void handleSupplierSubmitted();
    void handleProductSubmitted();
    void handleQuantitySubmitted();
    // Arrows move the highlight, Enter picks, Escape clears a typed search;
    // true when the key was used.
    bool handleSearchFieldKey(QLineEdit* field, int key);
    // Empties the product search and forgets the chosen product, with the rate and tax it set.
    void clearProductChoice();
    void syncRateFromProduct();
    void syncTaxFromProduct();
    void requestFocusAndSelect(QLineEdit* field);
    void setStockLocation(const std::string& location);
    void setPaymentMode(const std::string& mode);
    void setTaxCategory(const std::string& category);
    std::vector<BillingParty> currentSupplierMatches() const;
    std::vector<ProductPtr> currentProductMatches();
    void refresh();
    void refreshSupplierChips();
    void refreshProductChips();
    void refreshItems();
    void refreshTotals();
    void closePage();

    std::vector<ProductPtr> products_;
    std::vector<BillingParty> suppliers_;
    BillingDateTime date_;
    SaveHandler onSave_;
    std::function<void()> onClose_;

    std::optional<BillingParty> selectedSupplier_;
    ProductPtr selectedProduct_;
    std::string stockLocation_ = "godown";
    std::string paymentMode_ = "cash";
    std::string taxCategory_ = "none";
    bool taxIncluded_ = true;
    std::string selectedCategory_ = "All";
    std::vector<BillingPurchaseItem> items_;
    int supplierHighlight_ = 0;
    int productHighlight_ = 0;
    std::string supplierQuery_;
    std::string productQuery_;
    bool saving_ = false;
    bool syncing_ = false;

    QPushButton* saveButton_ = nullptr;
    QLineEdit* supplierField_ = nullptr;
    QLineEdit* invoiceField_ = nullptr;
    QLineEdit* productField_ = nullptr;
    QLineEdit* quantityField_ = nullptr;
    QLineEdit* rateField_ = nullptr;
    QLineEdit* taxRateField_ = nullptr;
    QLineEdit* cessRateField_ = nullptr;
    QLineEdit* paidField_ = nullptr;
    QPlainTextEdit* noteField_ = nullptr;
    QComboBox* categoryCombo_ = nullptr;
    QComboBox* taxCombo_ = nullptr;
    QCheckBox* taxIncludedSwitch_ = nullptr;
    QWidget* taxRatesRow_ = nullptr;
    QWidget* paidRow_ = nullptr;
    PurchaseSelectionStatus* supplierStatus_ = nullptr;
    PurchaseSelectionStatus* productStatus_ = nullptr;
    QHBoxLayout* supplierChips_ = nullptr;
    QHBoxLayout* productChips_ = nullptr;
    PurchaseEntryCard* itemsCard_ = nullptr;
    QVBoxLayout* itemRows_ = nullptr;
    PurchaseTotalsCard* totals_ = nullptr;
    QPushButton* godownButton_ = nullptr;
    QPushButton* counterButton_ = nullptr;
    std::vector<std::pair<std::string, QPushButton*>> paymentButtons_;
};

} // namespace billing_parties
