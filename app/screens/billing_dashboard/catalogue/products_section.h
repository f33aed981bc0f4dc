#pragma once

// Qt first: moc cannot read the standard <compare> header before Qt's own.
#include <QFuture>
#include <QWidget>

#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/shared/logic/products_page_filters.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace billing_dashboard_screen {

class BarcodeCoverageCard;
class BusinessPresetCard;
class InlineEmptyState;
class ProductCategoryFilterButton;
class ProductListView;

// The guide of the products page's banner.
GuideInfo productsPageGuide();

// What the dashboard hands the products page at every rebuild.
struct ProductsSectionInputs
{
    using Products = std::vector<BillingRecordPtr<BillingProduct>>;

    Products products;
    std::string businessPreset = "general";
    bool guideMode = false;
    std::function<void(const GuideInfo&)> showGuide;
    std::function<void(const std::string&)> saveBusinessPreset;
    // Asked with the key and the action text; never remembered for the
    // session.
    std::function<bool(std::string_view key, const QString& actionText)> requireStaffPermission;
    std::function<QFuture<void>(const BillingProduct&)> upsertProduct;
    std::function<QFuture<void>(const std::string&)> deleteProduct;
    std::function<QFuture<void>(Products)> replaceProducts;
};

// The products page: the business profile card, "Add Product", export and
// import, and (with products) the barcode card, the category filter, the
// search field and the product rows. It never writes the store: every change
// goes through the hooks of its inputs, and the dashboard's next rebuild
// brings the saved catalogue. Its own filters survive those rebuilds.
//
// Object names: productsSection, addProductButton, exportProductsButton,
// importProductsButton, productCategoryFilter, productSearchField,
// productsEmptyState, productList (ProductListView), barcodeCoverageCard.
class ProductsSection : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsSection(ProductsSectionInputs inputs, QWidget* parent = nullptr);

    void setInputs(ProductsSectionInputs inputs);

    const ProductsPageFilters& filters() const { return filters_; }
    const std::vector<BillingRecordPtr<BillingProduct>>& visibleProducts() const;
    BusinessPresetCard* presetCard() const { return presetCard_; }
    ProductListView* productList() const { return list_; }
    // The empty state shown instead of the rows, or null while rows show.
    InlineEmptyState* emptyState() const;

    // The page's actions, each behind the guide gate and its permission.
    void openProductDialog(const BillingRecordPtr<BillingProduct>& product);
    void confirmDeleteProduct(const BillingRecordPtr<BillingProduct>& product);
    void openQuickBarcodeAssign();
    void exportProducts();
    void importProducts();

    void setSearchText(const QString& text);
    void selectCategory(const QString& category);
    void setMissingOnly(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitHeader();
    bool guideOrRefuse(const GuideInfo& guide, std::string_view key, const char* actionText);
    void showEmpty(int icon, const QString& title, const QString& message);
    void applyColors();

    ProductsSectionInputs inputs_;
    ProductsPageFilters filters_;

    QScrollArea* headerScroll_;
    BusinessPresetCard* presetCard_;
    QPushButton* addButton_;
    QPushButton* exportButton_;
    QPushButton* importButton_;
    QWidget* catalogueTools_;
    QWidget* filterBar_;
    BarcodeCoverageCard* coverageCard_;
    ProductCategoryFilterButton* categoryButton_;
    QLineEdit* searchField_;
    QAction* clearSearch_;
    QStackedWidget* body_;
    ProductListView* list_;
    QWidget* emptyHost_;
    InlineEmptyState* empty_ = nullptr;
};

} // namespace billing_dashboard_screen
