/*
 * Builds and drives the products page of the billing dashboard. The constructor makes the widgets
 * once; rebuild() then fills them from two pieces of state, inputs_ (data and hooks handed in) and
 * filters_ (category, search text, missing barcodes). A filter change or a new set of inputs ends
 * in rebuild(). The five page actions first pass guideOrRefuse(), then run a dialog or a file
 * step, and hand changes to a hook in inputs_; the rows change only when setInputs() brings a new
 * list. The page may be destroyed while a dialog or hook runs, so code after such a call tests a
 * QPointer before it uses members.
 */
#include "screens/billing_dashboard/catalogue/products_section.h"

#include "components/field_button.h"
#include "components/modal_dialog.h"
#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/catalogue/barcode_coverage_card.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/logic/catalogue_texts.h"
#include "screens/billing_dashboard/catalogue/logic/product_list_file.h"
#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "screens/billing_dashboard/catalogue/product_dialog.h"
#include "screens/billing_dashboard/catalogue/product_list_view.h"
#include "screens/billing_dashboard/catalogue/quick_barcode_assign_dialog.h"
#include "screens/billing_dashboard/shared/business_preset_card.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "services/billing_store/billing_backup_service.h"
#include "services/shell/appearance_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringDecoder>

namespace billing_dashboard_screen {

namespace {

// Must stay above kAddGuide and kEditGuide: objects in one source file are initialised in order of
// definition, and both guides are built from this list.
const QStringList kProductFormBullets = {
    QStringLiteral("Saved products make billing faster and reduce spelling mistakes."),
    QStringLiteral("Pack/loose settings control how stock is deducted."),
    QStringLiteral("Product changes are saved in the product change log."),
};

const GuideInfo kAddGuide{QStringLiteral("Add Product"),
                          QStringLiteral("Creates a saved product for fast billing and stock tracking."),
                          kProductFormBullets};
const GuideInfo kEditGuide{
    QStringLiteral("Edit Product"),
    QStringLiteral("Changes saved product details like price, category, stock rules, KOT or token settings."),
    kProductFormBullets};
const GuideInfo kDeleteGuide{QStringLiteral("Delete Product"), QStringLiteral("Removes a product from the product list."),
                             {QStringLiteral("Existing saved bills and logs remain unchanged."),
                              QStringLiteral("Delete is logged so product removal can be audited."),
                              QStringLiteral("Use edit instead of delete when only price/category needs correction.")}};
const GuideInfo kQuickAssignGuide{
    QStringLiteral("Quick Barcode Assign"),
    QStringLiteral("Assigns missing stock barcodes one after another using keyboard or barcode scanner."),
    {QStringLiteral("The first missing product is selected automatically."),
     QStringLiteral("Scan into the barcode box and scanner Enter will save immediately."),
     QStringLiteral("Use arrow keys to move product selection when needed.")}};
const GuideInfo kCategoryGuide{
    QStringLiteral("Product Category Filter"), QStringLiteral("Shows products from a selected category."),
    {QStringLiteral("Use it to review or edit one product category at a time."),
     QStringLiteral("Search and missing-barcode filters apply inside the selected category.")}};
const GuideInfo kExportGuide{
    QStringLiteral("Export Products"),
    QStringLiteral("Creates a backup/share file containing all billing product details."),
    {QStringLiteral("Export includes prices, categories, stock, minimum alerts, KOT/token settings and loose/pack links."),
     QStringLiteral("Use it before replacing phone or making big product changes.")}};
const GuideInfo kImportGuide{
    QStringLiteral("Import Products"), QStringLiteral("Loads products from a PELMAR product backup JSON file."),
    {QStringLiteral("Import replaces the current product list."),
     QStringLiteral("Use only trusted/exported PELMAR product files."),
     QStringLiteral("This is useful for restoring products or moving setup to another device.")}};

// Tells showEmpty() which picture to use. The value travels as an int because it is also kept in
// the widget's "icon" property for comparison. NoProductsIcon means the picture InlineEmptyState
// draws itself is left as it is.
enum EmptyIcon
{
    NoProductsIcon,
    SearchOffIcon,
    BarcodeIcon,
};

QStringList qStrings(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// Whether the future ended without a failure.
bool succeeded(QFuture<void> future)
{
    try {
        // Rethrows an exception stored in the future, which is what the catch turns into false.
        // importProducts() calls this from a continuation, where the future has already finished,
        // so the wait does not hold up the interface.
        future.waitForFinished();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

GuideInfo productsPageGuide()
{
    return {QStringLiteral("Products Guide"),
            QStringLiteral("This screen controls product names, prices, stock rules, KOT and token settings."),
            {QStringLiteral("Products are the base for fast billing and accurate reports."),
             QStringLiteral("Use pack/loose settings for ml/gram based deduction from source packs."),
             QStringLiteral("Use import/export to backup or move product setup.")}};
}

// The widget pointers have no initial value apart from empty_, so the signal connections,
// applyColors() and rebuild() come after the widgets are made. A rebuild() moved further up would
// read unset pointers.
ProductsSection::ProductsSection(ProductsSectionInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName("productsSection");

    auto* header = new QWidget;
    header->setObjectName("productsSectionHeader");
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(12);
    // Both callbacks look up the hook in inputs_ when they are called instead of copying it now,
    // so they follow a later setInputs(). The tests matter because calling an empty std::function
    // throws.
    presetCard_ = new BusinessPresetCard(
        inputs_.businessPreset, inputs_.guideMode,
        [this](const GuideInfo& info) {
            if (inputs_.showGuide)
                inputs_.showGuide(info);
        },
        [this](const std::string& key) {
            if (inputs_.saveBusinessPreset)
                inputs_.saveBusinessPreset(key);
        },
        header);
    headerColumn->addWidget(presetCard_);

    addButton_ = new QPushButton(QStringLiteral("Add Product"), header);
    addButton_->setObjectName("addProductButton");
    headerColumn->addWidget(addButton_);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(10);
    exportButton_ = new QPushButton(QStringLiteral("Export Products"), header);
    exportButton_->setObjectName("exportProductsButton");
    importButton_ = new QPushButton(QStringLiteral("Import Products"), header);
    importButton_->setObjectName("importProductsButton");
    fileRow->addWidget(exportButton_, 1);
    fileRow->addWidget(importButton_, 1);
    headerColumn->addLayout(fileRow);
    for (QPushButton* button : {addButton_, exportButton_, importButton_}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
    }

    // Groups the barcode card in a widget of its own, so rebuild() can hide it together with its
    // spacing while there are no products.
    catalogueTools_ = new QWidget(header);
    catalogueTools_->setObjectName("productsCatalogueTools");
    auto* tools = new QVBoxLayout(catalogueTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(10);
    coverageCard_ = new BarcodeCoverageCard(catalogueTools_);
    tools->addWidget(coverageCard_);
    headerColumn->addWidget(catalogueTools_);

    // Placed before the rows below are made, so Tab goes down the page as
    // it is drawn: the header first, then the category and search row.
    headerScroll_ = new QScrollArea(this);
    headerScroll_->setObjectName("productsHeaderScroll");
    // The scroll area takes ownership of the header here; fitHeader() gets it back through
    // widget(). Being resizable, the header follows the width of the page, which fits with the
    // horizontal bar being switched off.
    headerScroll_->setWidget(header);
    headerScroll_->setWidgetResizable(true);
    headerScroll_->setFrameShape(QFrame::NoFrame);
    headerScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the header inside the viewport, so the page's own background
    // shows through. The object name keeps the rule away from other scroll areas.
    headerScroll_->setStyleSheet(QStringLiteral("QScrollArea#productsHeaderScroll, QScrollArea#productsHeaderScroll"
                                                " > QWidget > QWidget { background: transparent; }"));

    // The category and search row stays in sight above the rows however
    // little of the scrolling header a short window shows.
    filterBar_ = new QWidget(this);
    filterBar_->setObjectName("productsFilterRow");
    auto* filterRow = new QHBoxLayout(filterBar_);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(10);
    categoryButton_ = new ProductCategoryFilterButton(filterBar_);
    categoryButton_->setObjectName("productCategoryFilter");
    searchField_ = new QLineEdit(filterBar_);
    searchField_->setObjectName("productSearchField");
    searchField_->setPlaceholderText(QStringLiteral("Search products"));
    searchField_->setMinimumHeight(38);
    // Made without an icon: applyColors() sets one in the current text colour, and rebuild() shows
    // the action only while there is search text.
    clearSearch_ = searchField_->addAction(QIcon(), QLineEdit::TrailingPosition);
    clearSearch_->setObjectName("clearProductSearchAction");
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    letTabReachFieldButton(searchField_, clearSearch_);
    filterRow->addWidget(categoryButton_);
    filterRow->addWidget(searchField_, 1);

    body_ = new QStackedWidget(this);
    body_->setObjectName("productsBody");
    list_ = new ProductListView(body_);
    emptyHost_ = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(emptyHost_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last in this column. showEmpty() inserts its widget at index 0, so the
    // message sits at the top with the free space below it.
    emptyColumn->addStretch(1);
    body_->addWidget(list_);
    body_->addWidget(emptyHost_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(headerScroll_);
    layout->addWidget(filterBar_);
    layout->addWidget(body_, 1);

    connect(addButton_, &QPushButton::clicked, this, [this] { openProductDialog(nullptr); });
    connect(exportButton_, &QPushButton::clicked, this, &ProductsSection::exportProducts);
    connect(importButton_, &QPushButton::clicked, this, &ProductsSection::importProducts);
    connect(coverageCard_, &BarcodeCoverageCard::assignRequested, this, &ProductsSection::openQuickBarcodeAssign);
    connect(coverageCard_, &BarcodeCoverageCard::missingOnlyToggled, this, &ProductsSection::setMissingOnly);
    connect(categoryButton_, &ProductCategoryFilterButton::categorySelected, this, &ProductsSection::selectCategory);
    // The one place where the search text enters filters_. Typing, setSearchText() and the clear
    // action all arrive here through textChanged. rebuild() reads the field but does not write to
    // it, so this cannot loop.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filters_.searchText = text.toStdString();
        rebuild();
    });
    connect(clearSearch_, &QAction::triggered, this, [this] { searchField_->clear(); });
    connect(list_, &ProductListView::editRequested, this, &ProductsSection::openProductDialog);
    connect(list_, &ProductListView::deleteRequested, this, &ProductsSection::confirmDeleteProduct);
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &ProductsSection::applyColors);
    applyColors();
    rebuild();
}

// Replaces data and hooks together but leaves filters_ alone, so the user's search and category
// last through a refresh. rebuild() corrects the category if the new products no longer offer it.
void ProductsSection::setInputs(ProductsSectionInputs inputs)
{
    inputs_ = std::move(inputs);
    rebuild();
}

// Answers from the list instead of filtering again, so it matches what the last rebuild() put
// there, and it is empty while an empty state shows.
const std::vector<BillingRecordPtr<BillingProduct>>& ProductsSection::visibleProducts() const
{
    return list_->products();
}

// empty_ is kept after rows come back, so the pointer alone does not tell whether the message is
// on screen; the current page of the stack does.
InlineEmptyState* ProductsSection::emptyState() const
{
    return body_->currentWidget() == emptyHost_ ? empty_ : nullptr;
}

// Brings the widgets in line with inputs_ and filters_, then picks the rows or one of three empty
// messages. It runs on each change of the search text, so it updates the existing widgets and does
// not make the page anew.
void ProductsSection::rebuild()
{
    const std::vector<std::string> options = productCategoryOptions(inputs_.products);
    // The chosen category can vanish with a new product list. If filters_ holds "Snacks" and the
    // options no longer do, the choice falls back to all categories; otherwise the page would
    // filter by a value the button cannot offer.
    if (std::find(options.begin(), options.end(), filters_.category) == options.end())
        filters_.category = std::string(kAllCategoriesLabel);

    presetCard_->setState(inputs_.businessPreset, inputs_.guideMode);
    // Looks at the full list, not the filtered one. A search without a match therefore leaves the
    // filter row visible, and the user can still undo the search.
    const bool hasProducts = !inputs_.products.empty();
    catalogueTools_->setVisible(hasProducts);
    filterBar_->setVisible(hasProducts);
    coverageCard_->setState(BarcodeCoverage::of(inputs_.products), filters_.missingBarcodeOnly);
    categoryButton_->setState(qStrings(options), QString::fromStdString(filters_.category));
    // Text made of spaces alone does not count as a search: the clear action stays hidden, and the
    // choice of empty message below treats the field as empty.
    const bool searching = !searchField_->text().trimmed().isEmpty();
    clearSearch_->setVisible(searching);

    if (!hasProducts) {
        // Empties the list even though it is about to be covered, because visibleProducts() reads
        // from it.
        list_->setProducts({});
        showEmpty(NoProductsIcon, QStringLiteral("No products yet"),
                  QStringLiteral("Add product name, unit and price here. Stock and purchases are managed in the Stock "
                                 "screen."));
        fitHeader();
        return;
    }
    // The namespace is spelled out because the member function visibleProducts() hides the free
    // function of the same name inside this class.
    list_->setProducts(billing_dashboard_screen::visibleProducts(inputs_.products, filters_));
    if (!list_->products().empty()) {
        body_->setCurrentWidget(list_);
    } else if (!filters_.missingBarcodeOnly || searching) {
        showEmpty(filters_.missingBarcodeOnly ? BarcodeIcon : SearchOffIcon, QStringLiteral("No matching products"),
                  QStringLiteral("Try another category, product name, barcode, unit, KOT type, or price."));
    } else {
        showEmpty(BarcodeIcon, QStringLiteral("No missing stock barcodes"),
                  QStringLiteral("Every stock product already has a barcode. Kitchen items are not counted."));
    }
    // Comes after the visibility changes above, since hiding or showing catalogueTools_ alters the
    // header's size hint. The early return for an empty catalogue makes the same call for that
    // reason.
    fitHeader();
}

// Shows a message in place of the rows. The widget takes its title and text at construction, so a
// different message means a new widget, while an unchanged one is reused.
void ProductsSection::showEmpty(int icon, const QString& title, const QString& message)
{
    // Spares the widget when a rebuild, such as one per typed letter, ends in the same message.
    // The icon has to be compared too: "No matching products" appears with either the search or
    // the barcode icon.
    if (empty_ && empty_->title() == title && empty_->message() == message && empty_->property("icon").toInt() == icon) {
        body_->setCurrentWidget(emptyHost_);
        return;
    }
    // On the first call this is null and the delete does nothing. Later it also takes the old
    // widget out of the layout and ends its appearance connection, because that widget is the
    // connection's context.
    delete empty_;
    empty_ = new InlineEmptyState(DashboardIcon::Inventory, title, message, emptyHost_);
    empty_->setObjectName("productsEmptyState");
    empty_->setProperty("icon", icon);
    // The kit draws its own icon set; these two come from the catalogue's.
    const auto drawIcon = [state = empty_, icon] {
        if (icon == NoProductsIcon)
            return;
        if (auto* label = state->findChild<QLabel*>("inlineEmptyStateIcon"))
            label->setPixmap(catalogueIconPixmap(icon == BarcodeIcon ? CatalogueIcon::Barcode
                                                                     : CatalogueIcon::SearchOff,
                                                 dashboardColors().accent, 40, state->devicePixelRatioF()));
    };
    drawIcon();
    // Draws the picture again in the new accent colour when the appearance changes. With empty_ as
    // context, the connection ends together with the widget.
    connect(&AppearanceService::instance(), &AppearanceService::changed, empty_, drawIcon);
    // The cast relies on the constructor having given emptyHost_ a QVBoxLayout; another kind of
    // layout there needs a change here too. Index 0 is above the stretch.
    static_cast<QVBoxLayout*>(emptyHost_->layout())->insertWidget(0, empty_);
    body_->setCurrentWidget(emptyHost_);
}

void ProductsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeader();
}

void ProductsSection::fitHeader()
{
    // The header scrolls within part of the page so the rows always keep
    // room below it.
    QWidget* header = headerScroll_->widget();
    // The header gets the height it asks for, up to 55 percent of the page but with that limit
    // never below 160. On a page 800 high the limit is 440: a header wanting 300 gets 300, one
    // wanting 500 gets 440 and scrolls. On a page 200 high, 55 percent would be 110, so the limit
    // is 160.
    const int wanted = header->sizeHint().height();
    const int room = std::max(160, int(height() * 0.55));
    headerScroll_->setFixedHeight(std::min(wanted, room));
}

// Sets the field only; the textChanged handler then updates filters_ and rebuilds. Setting the
// text that is already there emits no signal and so causes no rebuild.
void ProductsSection::setSearchText(const QString& text)
{
    searchField_->setText(text);
}

// Checks guide mode itself instead of calling guideOrRefuse(), which would also ask for a staff
// permission. In guide mode the filter stays as it was.
void ProductsSection::selectCategory(const QString& category)
{
    if (inputs_.guideMode) {
        if (inputs_.showGuide)
            inputs_.showGuide(kCategoryGuide);
        return;
    }
    filters_.category = category.toStdString();
    rebuild();
}

void ProductsSection::setMissingOnly(bool on)
{
    filters_.missingBarcodeOnly = on;
    rebuild();
}

// Returns true when the caller must stop: guide mode is on, the permission was refused, or the
// page was destroyed while it was being asked for. Guide mode stops the action even without a
// showGuide hook, and a missing permission hook counts as allowed. After a false result the caller
// may go on using its members.
bool ProductsSection::guideOrRefuse(const GuideInfo& guide, std::string_view key, const char* actionText)
{
    if (inputs_.guideMode) {
        if (inputs_.showGuide)
            inputs_.showGuide(guide);
        return true;
    }
    QPointer<ProductsSection> self(this);
    const bool allowed =
        !inputs_.requireStaffPermission || inputs_.requireStaffPermission(key, QString::fromUtf8(actionText));
    // Tests the page as well as the answer, because the hook may have run an event loop in which
    // the page was deleted. Callers return at once on true and so do not touch a deleted object.
    return !self || !allowed;
}

// A null product means "add", anything else "edit". That choice sets the guide, the action text
// and the form's starting values, while both cases ask for the same permission key.
void ProductsSection::openProductDialog(const BillingRecordPtr<BillingProduct>& product)
{
    if (guideOrRefuse(product ? kEditGuide : kAddGuide, "addEditProducts",
                      product ? "edit product" : "add product"))
        return;
    // The form saves the product itself and closes once it is saved: a
    // refused save leaves it open with everything typed.
    (void)showProductDialog(this, product ? std::optional<BillingProduct>(*product) : std::nullopt, inputs_.products,
                            inputs_.businessPreset, inputs_.upsertProduct);
}

void ProductsSection::confirmDeleteProduct(const BillingRecordPtr<BillingProduct>& product)
{
    // The null test comes first, so a missing product raises neither a guide nor a permission
    // question, and product->name can be read below.
    if (!product || guideOrRefuse(kDeleteGuide, "deleteProducts", "delete product"))
        return;
    QPointer<ProductsSection> self(this);
    const bool confirmed = confirmDeleteAction(
        this, QStringLiteral("Delete Product"),
        QStringLiteral("Delete \"%1\"? This removes it from the products list. Existing saved bills and logs will "
                       "remain.")
            .arg(QString::fromStdString(product->name)));
    // The order counts: `self` is tested before inputs_ is read, since the page may have gone
    // while the question was open.
    if (!self || !confirmed || !inputs_.deleteProduct)
        return;
    // Nothing is taken out of the list here. The row goes when setInputs() delivers products
    // without it.
    inputs_.deleteProduct(product->id);
}

void ProductsSection::openQuickBarcodeAssign()
{
    if (guideOrRefuse(kQuickAssignGuide, "addEditProducts", "assign product barcode"))
        return;
    QPointer<ProductsSection> self(this);
    // The dialog gets the products that lack a barcode and also the full list, and saves through
    // the upsert hook. Its result is the number assigned; below 1 no message is shown.
    const int assigned = showQuickBarcodeAssignDialog(this, missingBarcodeProducts(inputs_.products), inputs_.products,
                                                      inputs_.upsertProduct);
    if (!self || assigned < 1)
        return;
    showSnackBar(this, QString::fromStdString(barcodesAssignedMessage(assigned)));
}

void ProductsSection::exportProducts()
{
    if (guideOrRefuse(kExportGuide, "importExportProducts", "export products"))
        return;
    if (inputs_.products.empty()) {
        showSnackBar(this, QStringLiteral("No products available to export."));
        return;
    }
    QPointer<ProductsSection> self(this);
    // Covers both writing the file and sharing it, so a failure in either gives the same message.
    // That is also why the catch tests `self` again before showing anything.
    try {
        const std::filesystem::path file =
            writeProductExport(BillingBackupService::temporaryDirectory(), inputs_.products, BillingDateTime::now(),
                               BillingDateTime::now());
        if (!self)
            return;
        // Goes through UTF-16 so that a path with non-ASCII characters does not depend on the
        // platform's narrow encoding.
        shareFiles(this, {QString::fromStdU16String(file.u16string())}, QString::fromUtf8(kProductExportShareText));
    } catch (...) {
        if (self)
            showSnackBar(this, QStringLiteral("Failed to export products."));
    }
}

// Replaces the catalogue from a file in strict order: permission, confirmation, file choice,
// decoding, and only then the replace hook. The whole file is decoded before that hook is called,
// so an unreadable or invalid file leaves the current products as they are.
void ProductsSection::importProducts()
{
    if (guideOrRefuse(kImportGuide, "importExportProducts", "import products"))
        return;
    QPointer<ProductsSection> self(this);
    const bool confirmed = confirmYesNo(
        this, QStringLiteral("Import Products"),
        QStringLiteral("This will replace all %1 current billing products, including prices, categories, units, "
                       "counter stock, godown stock, minimum stock alerts, pack/loose settings, KOT/token settings and "
                       "source product links.\n\nContinue?")
            .arg(inputs_.products.size()),
        QStringLiteral("Import"), QStringLiteral("Cancel"));
    if (!self || !confirmed)
        return;
    QFileDialog dialog(this, QStringLiteral("Import Products"));
    dialog.setObjectName("importProductsFileDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Product files (*.json)"));
    // Cancelling the picker ends the import without a message; nothing has been read or changed by
    // then.
    if (dialog.exec() != QDialog::Accepted || !self || dialog.selectedFiles().isEmpty())
        return;

    // Declared outside the try block because it is needed after it, while the file's bytes last
    // only until the block ends.
    std::vector<BillingRecordPtr<BillingProduct>> decoded;
    try {
        QFile file(dialog.selectedFiles().constFirst());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("unreadable");
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The text is not used, but the assignment is needed: QStringDecoder converts when its
        // result is turned into a QString, and hasError() has nothing to report before that. The
        // decoding below works on the raw bytes.
        [[maybe_unused]] const QString checked = utf8(bytes);
        if (utf8.hasError())
            throw std::runtime_error("not UTF-8");
        decoded = decodeImportedProducts(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (...) {
        showSnackBar(this, QStringLiteral("Failed to import products."));
        return;
    }
    // A file can decode without an exception and still give no products. Stopping here keeps an
    // empty result from replacing the catalogue.
    if (decoded.empty()) {
        showSnackBar(this, QStringLiteral("Invalid or empty products file."));
        return;
    }
    if (!inputs_.replaceProducts)
        return;
    // Taken before the vector is moved into the hook, after which its size can no longer be relied
    // on.
    const int count = int(decoded.size());
    // Passing `this` as context runs the continuation in the page's thread and drops it if the
    // page is destroyed first. Because it takes the QFuture itself, it also runs after a failure,
    // and succeeded() can then choose the message.
    inputs_.replaceProducts(std::move(decoded)).then(this, [this, count](QFuture<void> future) {
        showSnackBar(this, succeeded(future) ? QStringLiteral("Imported %1 products.").arg(count)
                                             : QStringLiteral("Failed to import products."));
    });
}

// Runs once from the constructor and again on each appearance change, so what it does has to bear
// repeating.
void ProductsSection::applyColors()
{
    const DashboardColors c = dashboardColors();
    // One template for three buttons: %1 is the object name, %2 the fill, %3 the text, %4 the
    // border and %5 the border under the mouse. The name has to match the objectName set in the
    // constructor, or the rule has no effect.
    const QString button = QStringLiteral("QPushButton#%1 { background-color: %2; color: %3; border: 1px solid %4;"
                                          " border-radius: 10px; padding: 8px 16px; font-weight: bold; }"
                                          "QPushButton#%1:hover { border-color: %5; }");
    addButton_->setStyleSheet(button.arg(addButton_->objectName(), cssColor(c.accentStrong), QStringLiteral("white"),
                                         cssColor(c.accentStrong), cssColor(c.text)));
    for (QPushButton* outlined : {exportButton_, importButton_})
        outlined->setStyleSheet(button.arg(outlined->objectName(), cssColor(c.surface), cssColor(c.text),
                                           cssColor(c.sectionBorder), cssColor(c.accentStrong)));
    searchField_->setStyleSheet(QStringLiteral("QLineEdit#productSearchField { background-color: %1; color: %2;"
                                               " border: 1px solid %3; border-radius: 10px; padding: 4px 10px; }"
                                               "QLineEdit#productSearchField:focus { border-color: %4; }")
                                    .arg(cssColor(c.surface), cssColor(c.text), cssColor(c.sectionBorder),
                                         cssColor(c.accentStrong)));
    clearSearch_->setIcon(QIcon(dashboardIconPixmap(DashboardIcon::Close, c.mutedText, 18)));
    // A count of 1 means the leading search icon is still to be added. Once it is there the count
    // is 2, so later appearance changes do not add another.
    if (searchField_->actions().size() == 1)
        searchField_->addAction(QIcon(catalogueIconPixmap(CatalogueIcon::Search, c.mutedText, 18)),
                                QLineEdit::LeadingPosition);
}

} // namespace billing_dashboard_screen
