/*
 * Runs a modal dialog that lets the user pick one product from a candidate list fixed when the
 * dialog is built. Typing in the search field and choosing a category both lead to one rebuild,
 * which works out the matching products and redraws the rows from them. Row n of the list widget
 * stands for element n of visible_, so the two must change together; choose depends on that to
 * turn a tapped row into a product. The free function at the end wraps the dialog in a blocking
 * call and hands back the pick or null.
 */
#include "screens/billing_dashboard/catalogue/default_source_picker_dialog.h"

#include "components/name_row_delegate.h"
#include "components/tap_rows.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace billing_dashboard_screen {

// The widget pointers have no initial values, so every widget is created before the first signal
// is connected, and rebuild comes last because it uses all four of them.
DefaultSourcePickerDialog::DefaultSourcePickerDialog(Products candidates, std::string selectedId, QWidget* parent)
    : QDialog(parent), candidates_(std::move(candidates)), selectedId_(std::move(selectedId))
{
    setObjectName("defaultSourcePickerDialog");
    setWindowTitle(QStringLiteral("Choose Source Pack"));
    setModal(true);
    setMinimumWidth(460);
    const DashboardColors c = dashboardColors();

    auto* title = new QLabel(QStringLiteral("Choose Source Pack"), this);
    title->setObjectName("sourcePickerTitle");
    search_ = new QLineEdit(this);
    search_->setObjectName("sourcePickerSearchField");
    search_->setPlaceholderText(QStringLiteral("Search pack product"));
    search_->addAction(QIcon(catalogueIconPixmap(CatalogueIcon::Search, c.mutedText, 18)), QLineEdit::LeadingPosition);
    categoryButton_ = new ProductCategoryFilterButton(this);
    categoryButton_->setObjectName("sourcePickerCategoryFilter");
    list_ = new QListWidget(this);
    list_->setObjectName("sourcePickerList");
    list_->setMaximumHeight(360);
    list_->setIconSize(QSize(22, 22));
    NameRowDelegate::install(list_);
    empty_ = new QLabel(QStringLiteral("No matching pack product found."), this);
    empty_->setObjectName("sourcePickerEmpty");
    empty_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("sourcePickerCancelButton");
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the search
    // field would press Cancel and close the dialog.
    cancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(search_);
    layout->addWidget(categoryButton_, 0, Qt::AlignLeft);
    layout->addWidget(list_);
    layout->addWidget(empty_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    layout->addLayout(actions);

    // The selectors with # match the object names set above, so renaming an object there drops its
    // style. The four colours go in with one arg call, which fills repeated places such as %2 and
    // %4 together.
    setStyleSheet(QStringLiteral("QDialog#defaultSourcePickerDialog { background-color: %1; }"
                                 "QLabel { color: %2; background: transparent; }"
                                 "QLabel#sourcePickerTitle { font-size: 17px; font-weight: bold; }"
                                 "QLineEdit, QListWidget { background-color: %3; color: %2; border: 1px solid %4;"
                                 " border-radius: 8px; padding: 4px; }"
                                 "QListWidget::item { padding: 6px; border-bottom: 1px solid %4; }")
                      .arg(cssColor(c.surface), cssColor(c.text), cssColor(c.surfaceAlt), cssColor(c.sectionBorder)));

    // rebuild takes no argument; Qt drops the new text, and rebuild reads the field itself.
    connect(search_, &QLineEdit::textChanged, this, &DefaultSourcePickerDialog::rebuild);
    connect(categoryButton_, &ProductCategoryFilterButton::categorySelected, this, [this](const QString& option) {
        category_ = option.toStdString();
        rebuild();
    });
    TapRows::attach(list_, [this](const QModelIndex& index) { choose(index.row()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    rebuild();
}

void DefaultSourcePickerDialog::rebuild()
{
    // The options come from all candidates, not from the rows now showing, so a search never
    // shortens the category menu. A category that is not among them falls back to the
    // all-categories label.
    const std::vector<std::string> options = productCategoryOptions(candidates_);
    if (std::find(options.begin(), options.end(), category_) == options.end())
        category_ = std::string(kAllCategoriesLabel);
    QStringList labels;
    for (const std::string& option : options)
        labels << QString::fromStdString(option);
    categoryButton_->setState(labels, QString::fromStdString(category_));

    Products inCategory;
    for (const BillingRecordPtr<BillingProduct>& product : candidates_)
        if (productMatchesCategory(*product, category_))
            inCategory.push_back(product);
    fuzzy_search::FuzzySearchOptions<BillingRecordPtr<BillingProduct>> searchOptions;
    searchOptions.extraTerms = [](const BillingRecordPtr<BillingProduct>& product) {
        return std::vector<std::string>{product->barcode, product->category, product->packUnit,
                                        stock_quantity::formatStockQty(product->packSize)};
    };
    // Search text that reads as nothing empties the input first, so the search has no product to
    // return and the "no matching" label appears.
    if (fuzzy_search::readsAsNothing(search_->text().toStdString()))
        inCategory.clear();
    visible_ = fuzzy_search::fuzzySearch(
        inCategory, search_->text().toStdString(),
        [](const BillingRecordPtr<BillingProduct>& product) -> const std::string& { return product->name; },
        searchOptions);

    const DashboardColors c = dashboardColors();
    const QIcon checked(dashboardIconPixmap(DashboardIcon::CheckCircle, c.accentStrong, 22));
    const QIcon box(dashboardIconPixmap(DashboardIcon::Inventory, c.mutedText, 22));
    // Rows are added in the order of visible_ straight after clearing, which keeps row numbers and
    // indexes equal.
    list_->clear();
    for (const BillingRecordPtr<BillingProduct>& product : visible_) {
        const QString line = QStringLiteral("%1 | Pack %2 %3 | Counter %4")
                                 .arg(QString::fromStdString(product->category),
                                      QString::fromStdString(stock_quantity::formatStockQty(product->packSize)),
                                      QString::fromStdString(product->packUnit),
                                      QString::fromStdString(formatProductStockQty(*product, product->counterStock)));
        // The check follows the id passed in at construction. If the filters hide that product, no
        // row has a check.
        QListWidgetItem* item = NameRowDelegate::addRow(list_, QString::fromStdString(product->name), line,
                                                        product->id == selectedId_ ? checked : box);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    }
    list_->setVisible(!visible_.empty());
    empty_->setVisible(visible_.empty());
}

void DefaultSourcePickerDialog::choose(int row)
{
    // An invalid model index reports row -1, which stops here. With three visible products, rows 0
    // to 2 pass.
    if (row < 0 || row >= int(visible_.size()))
        return;
    // Stored before accept, because accept ends exec and the caller then reads chosen.
    chosen_ = visible_[std::size_t(row)];
    accept();
}

BillingRecordPtr<BillingProduct> showDefaultSourcePicker(QWidget* parent,
                                                         BillingRecordSpan<BillingProduct> candidates,
                                                         const std::string& selectedId)
{
    // The span is copied into the dialog's own vector, so the rows do not depend on the caller's
    // list while exec runs its event loop.
    DefaultSourcePickerDialog dialog({candidates.begin(), candidates.end()}, selectedId, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.chosen();
}

} // namespace billing_dashboard_screen
