#include "screens/billing_dashboard/parties/purchase_entry_screen.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/core/view_kit.h"
#include "screens/billing_dashboard/home/logic/product_category_search.h"
#include "screens/billing_dashboard/parties/page_app_bar.h"
#include "screens/billing_dashboard/parties/purchase_entry_widgets.h"
#include "utils/billing_formatters.h"
#include "utils/text_utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace billing_parties {

using namespace billing_dashboard_screen;

namespace {

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string lowerTrimmed(const QString& text)
{
    return text_utils::toLowerAscii(text_utils::trim(text.toStdString()));
}

QLineEdit* labelledField(QWidget* parent, QVBoxLayout* column, const char* name, const QString& label,
                         const QString& hint = QString())
{
    auto* caption = new QLabel(label, parent);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold;"));
    column->addWidget(caption);
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    column->addWidget(field);
    if (!hint.isEmpty()) {
        auto* hintLabel = new QLabel(hint, parent);
        hintLabel->setObjectName(QString::fromLatin1(name) + QStringLiteral("Hint"));
        hintLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(cssColor(pcMutedTextColor())));
        column->addWidget(hintLabel);
    }
    return field;
}

QPushButton* segment(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

PurchaseEntryScreen::PurchaseEntryScreen(std::vector<ProductPtr> products, std::vector<BillingParty> suppliers,
                                         BillingDateTime date, QWidget* parent)
    : QWidget(parent), products_(std::move(products)), suppliers_(std::move(suppliers)), date_(date)
{
    setObjectName("purchaseEntryScreen");
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral(
                      "QWidget#purchaseEntryScreen, QWidget#purchaseEntryBody, QScrollArea#purchaseEntryScroll,"
                      " QScrollArea#purchaseEntryScroll > QWidget > QWidget { background-color: %1; }"
                      "QLineEdit, QPlainTextEdit, QComboBox { background-color: %2; color: %3; border: 1px solid %4;"
                      " border-radius: 8px; padding: 7px 10px; }"
                      "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid %5; padding: 6px 9px; }"
                      "QComboBox QAbstractItemView { background-color: %2; color: %3; }"
                      "QPushButton[checkable=\"true\"] { background: transparent; color: %3; border: 1px solid %4;"
                      " border-radius: 8px; padding: 7px 14px; }"
                      "QPushButton[checkable=\"true\"]:checked { background-color: %5; color: white; border-color: %5; }"
                      "QCheckBox { color: %3; background: transparent; }")
                      .arg(cssColor(c.canvas), cssColor(c.surfaceAlt), cssColor(c.text), cssColor(c.slotBorder),
                           cssColor(c.accentStrong)));
    if (products_.empty() || suppliers_.empty())
        buildSetupIncomplete();
    else
        buildEntry();
}

void PurchaseEntryScreen::buildSetupIncomplete()
{
    auto* appBar = new PageAppBar(QStringLiteral("Purchase Bill"), [this] { closePage(); }, this);
    auto* body = new QWidget;
    body->setObjectName("purchaseEntryBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    const QString message = products_.empty()
                                ? QStringLiteral("Add stock-managed products before creating purchase bills.")
                                : QStringLiteral("Add at least one supplier in Parties & Ledgers before creating purchase bills.");
    column->addWidget(
        new InlineEmptyState(DashboardIcon::Inventory, QStringLiteral("Purchase setup is incomplete"), message, body));
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(appBar);
    layout->addWidget(new PcConstrainedBody(body, 900, this), 1);
}

void PurchaseEntryScreen::buildEntry()
{
    auto* appBar = new PageAppBar(QStringLiteral("Purchase Bill"), [this] { closePage(); }, this);
    saveButton_ = new QPushButton(appBar);
    saveButton_->setObjectName("purchaseSaveButton");
    saveButton_->setIcon(dashboardIconSet(DashboardIcon::Verified, Qt::white, 18));
    saveButton_->setStyleSheet(filledButtonStyle());
    saveButton_->setAutoDefault(false);
    saveButton_->setFocusPolicy(Qt::NoFocus);
    connect(saveButton_, &QPushButton::clicked, this, &PurchaseEntryScreen::save);
    appBar->addAction(saveButton_);

    auto* body = new QWidget;
    body->setObjectName("purchaseEntryBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);
    column->addWidget(buildSupplierCard());
    column->addWidget(buildProductCard());
    itemsCard_ = new PurchaseEntryCard("purchaseItemsCard", QString(), DashboardIcon::Inventory, body);
    itemRows_ = itemsCard_->body();
    column->addWidget(itemsCard_);
    column->addWidget(buildPaymentCard());
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("purchaseEntryScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new PcConstrainedBody(body, 1120));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(scroll, 1);

    const auto shortcut = [this](Qt::Key key, std::function<void()> action) {
        auto* keyShortcut = new QShortcut(QKeySequence(key), this);
        keyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(keyShortcut, &QShortcut::activated, this, std::move(action));
    };
    shortcut(Qt::Key_F2, [this] { requestFocusAndSelect(supplierField_); });
    shortcut(Qt::Key_F3, [this] { requestFocusAndSelect(productField_); });
    shortcut(Qt::Key_F4, [this] { addItem(); });
    shortcut(Qt::Key_F9, [this] { save(); });

    // The first supplier and product are offered at once.
    selectedSupplier_ = suppliers_.front();
    selectedProduct_ = products_.front();
    syncing_ = true;
    supplierField_->setText(qText(selectedSupplier_->name));
    productField_->setText(qText(selectedProduct_->name));
    quantityField_->setText(QStringLiteral("1"));
    paidField_->setText(QStringLiteral("0"));
    syncing_ = false;
    syncRateFromProduct();
    syncTaxFromProduct();
    refresh();
    QPointer<PurchaseEntryScreen> self(this);
    QTimer::singleShot(0, this, [this] { requestFocusAndSelect(supplierField_); });
}

void PurchaseEntryScreen::addSearchBlock(PurchaseEntryCard* card, const char* name, const QString& label,
                                         const QString& focusKey, QLineEdit*& field, PurchaseSelectionStatus*& status,
                                         QHBoxLayout*& chips)
{
    QVBoxLayout* column = card->body();
    const std::string base(name);
    field = labelledField(card, column, (base + "Field").c_str(), label,
                          QStringLiteral("Arrows select | Enter confirm | %1 focus").arg(focusKey));
    field->installEventFilter(this);
    status = new PurchaseSelectionStatus((base + "Status").c_str(), card);
    column->addWidget(status);
    chips = new QHBoxLayout;
    chips->setSpacing(6);
    column->addLayout(chips);
}

QWidget* PurchaseEntryScreen::buildSupplierCard()
{
    auto* card = new PurchaseEntryCard("purchaseSupplierCard", QStringLiteral("Supplier & Invoice"),
                                       DashboardIcon::Warehouse);
    QVBoxLayout* column = card->body();
    addSearchBlock(card, "purchaseSupplier", QStringLiteral("Search supplier"), QStringLiteral("F2"), supplierField_,
                   supplierStatus_, supplierChips_);
    connect(supplierField_, &QLineEdit::textChanged, this, &PurchaseEntryScreen::handleSupplierSearchChanged);
    invoiceField_ = labelledField(card, column, "purchaseInvoiceField", QStringLiteral("Invoice number optional"));
    connect(invoiceField_, &QLineEdit::returnPressed, this, [this] { requestFocusAndSelect(productField_); });
    auto* locations = new QHBoxLayout;
    godownButton_ = segment(card, "purchaseGodownButton", QStringLiteral("Godown"));
    counterButton_ = segment(card, "purchaseCounterButton", QStringLiteral("Counter"));
    godownButton_->setIcon(dashboardIconSet(DashboardIcon::Warehouse, pcTextColor(), 16));
    counterButton_->setIcon(dashboardIconSet(DashboardIcon::PointOfSale, pcTextColor(), 16));
    connect(godownButton_, &QPushButton::clicked, this, [this] { setStockLocation("godown"); });
    connect(counterButton_, &QPushButton::clicked, this, [this] { setStockLocation("counter"); });
    locations->addWidget(godownButton_);
    locations->addWidget(counterButton_);
    locations->addStretch(1);
    column->addLayout(locations);
    return card;
}

QWidget* PurchaseEntryScreen::buildProductCard()
{
    auto* card = new PurchaseEntryCard("purchaseProductCard", QStringLiteral("Add Purchase Items"),
                                       DashboardIcon::Inventory);
    QVBoxLayout* column = card->body();
    categoryCombo_ = new QComboBox(card);
    categoryCombo_->setObjectName("purchaseCategoryCombo");
    for (const std::string& option : productCategoryOptions(products_))
        categoryCombo_->addItem(qText(option));
    connect(categoryCombo_, &QComboBox::activated, this,
            [this](int index) { selectProductCategory(categoryCombo_->itemText(index).toStdString()); });
    column->addWidget(categoryCombo_);
    addSearchBlock(card, "purchaseProduct", QStringLiteral("Search stock product / barcode"), QStringLiteral("F3"),
                   productField_, productStatus_, productChips_);
    connect(productField_, &QLineEdit::textChanged, this, &PurchaseEntryScreen::handleProductSearchChanged);

    auto* amounts = new QHBoxLayout;
    auto* quantityColumn = new QVBoxLayout;
    auto* rateColumn = new QVBoxLayout;
    quantityField_ = labelledField(card, quantityColumn, "purchaseQuantityField", QStringLiteral("Quantity"));
    rateField_ = labelledField(card, rateColumn, "purchaseRateField", QStringLiteral("Purchase rate (Rs)"));
    quantityField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    rateField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(quantityField_, &QLineEdit::returnPressed, this, &PurchaseEntryScreen::handleQuantitySubmitted);
    connect(rateField_, &QLineEdit::returnPressed, this, &PurchaseEntryScreen::addItem);
    amounts->addLayout(quantityColumn, 1);
    amounts->addLayout(rateColumn, 1);
    column->addLayout(amounts);

    auto* taxCaption = new QLabel(QStringLiteral("Purchase tax"), card);
    taxCaption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold;"));
    column->addWidget(taxCaption);
    taxCombo_ = new QComboBox(card);
    taxCombo_->setObjectName("purchaseTaxCombo");
    taxCombo_->addItem(QStringLiteral("No Tax"), QStringLiteral("none"));
    taxCombo_->addItem(QStringLiteral("GST"), QStringLiteral("gst"));
    taxCombo_->addItem(QStringLiteral("VAT / State Tax"), QStringLiteral("vat"));
    connect(taxCombo_, &QComboBox::activated, this,
            [this](int index) { setTaxCategory(taxCombo_->itemData(index).toString().toStdString()); });
    column->addWidget(taxCombo_);
    taxRatesRow_ = new QWidget(card);
    auto* taxRates = new QVBoxLayout(taxRatesRow_);
    taxRates->setContentsMargins(0, 0, 0, 0);
    auto* rateFields = new QHBoxLayout;
    auto* taxColumn = new QVBoxLayout;
    auto* cessColumn = new QVBoxLayout;
    taxRateField_ = labelledField(taxRatesRow_, taxColumn, "purchaseTaxRateField", QStringLiteral("Tax %"));
    cessRateField_ = labelledField(taxRatesRow_, cessColumn, "purchaseCessRateField", QStringLiteral("Cess %"));
    connect(taxRateField_, &QLineEdit::returnPressed, this, &PurchaseEntryScreen::addItem);
    connect(cessRateField_, &QLineEdit::returnPressed, this, &PurchaseEntryScreen::addItem);
    rateFields->addLayout(taxColumn, 1);
    rateFields->addLayout(cessColumn, 1);
    taxRates->addLayout(rateFields);
    taxIncludedSwitch_ = new QCheckBox(QStringLiteral("Purchase rate includes tax"), taxRatesRow_);
    taxIncludedSwitch_->setObjectName("purchaseTaxIncludedSwitch");
    connect(taxIncludedSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        taxIncluded_ = on;
    });
    taxRates->addWidget(taxIncludedSwitch_);
    column->addWidget(taxRatesRow_);

    auto* add = new QPushButton(QStringLiteral("Add Item  F4"), card);
    add->setObjectName("purchaseAddItemButton");
    add->setStyleSheet(filledButtonStyle());
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &PurchaseEntryScreen::addItem);
    column->addWidget(add, 0, Qt::AlignLeft);
    return card;
}

QWidget* PurchaseEntryScreen::buildPaymentCard()
{
    auto* card = new PurchaseEntryCard("purchasePaymentCard", QStringLiteral("Payment"), DashboardIcon::PointOfSale);
    QVBoxLayout* column = card->body();
    auto* modes = new QHBoxLayout;
    const std::pair<const char*, const char*> choices[] = {{"cash", "Cash"}, {"upi", "UPI"}, {"credit", "Credit"}};
    for (const auto& [value, label] : choices) {
        auto* button = segment(card, (std::string("purchasePayment_") + value).c_str(), QString::fromLatin1(label));
        const std::string mode = value;
        connect(button, &QPushButton::clicked, this, [this, mode] { setPaymentMode(mode); });
        modes->addWidget(button);
        paymentButtons_.emplace_back(mode, button);
    }
    modes->addStretch(1);
    column->addLayout(modes);
    paidRow_ = new QWidget(card);
    auto* paidColumn = new QVBoxLayout(paidRow_);
    paidColumn->setContentsMargins(0, 0, 0, 0);
    paidField_ = labelledField(paidRow_, paidColumn, "purchasePaidField", QStringLiteral("Paid now optional (Rs)"));
    paidField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(paidField_, &QLineEdit::textChanged, this, [this] { refreshTotals(); });
    connect(paidField_, &QLineEdit::returnPressed, this, [this] { noteField_->setFocus(Qt::OtherFocusReason); });
    column->addWidget(paidRow_);
    auto* noteCaption = new QLabel(QStringLiteral("Notes optional"), card);
    noteCaption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold;"));
    column->addWidget(noteCaption);
    noteField_ = new QPlainTextEdit(card);
    noteField_->setObjectName("purchaseNoteField");
    noteField_->setTabChangesFocus(true);
    noteField_->setFixedHeight(64);
    noteField_->installEventFilter(this);
    column->addWidget(noteField_);
    totals_ = new PurchaseTotalsCard(card);
    column->addWidget(totals_);
    return card;
}

// --- Searching ---------------------------------------------------------------

std::vector<BillingParty> PurchaseEntryScreen::currentSupplierMatches() const
{
    return matchingSuppliers(suppliers_, supplierField_->text().toStdString());
}

std::vector<ProductPtr> PurchaseEntryScreen::currentProductMatches()
{
    const std::vector<std::string> options = productCategoryOptions(products_);
    if (std::find(options.begin(), options.end(), selectedCategory_) == options.end())
        selectedCategory_ = std::string(kAllCategoriesLabel);
    return matchingProducts(products_, selectedCategory_, productField_->text().toStdString());
}

void PurchaseEntryScreen::handleSupplierSearchChanged(const QString& text)
{
    if (syncing_)
        return;
    selectedSupplier_.reset();
    const std::string query = lowerTrimmed(text);
    if (query != supplierQuery_) {
        supplierHighlight_ = 0;
        supplierQuery_ = query;
    }
    supplierHighlight_ = clampHighlight(supplierHighlight_, int(currentSupplierMatches().size()));
    refresh();
}

void PurchaseEntryScreen::handleProductSearchChanged(const QString& text)
{
    if (syncing_)
        return;
    const ProductPtr byBarcode = productForExactBarcode(products_, text.toStdString());
    const std::string query = lowerTrimmed(text);
    if (query != productQuery_) {
        productHighlight_ = 0;
        productQuery_ = query;
    }
    selectedProduct_ = byBarcode;
    productHighlight_ = clampHighlight(productHighlight_, int(currentProductMatches().size()));
    if (byBarcode) {
        syncRateFromProduct();
        syncTaxFromProduct();
    }
    refresh();
}

void PurchaseEntryScreen::handleSupplierSubmitted()
{
    if (const std::optional<BillingParty> found = supplierForSubmit(
            suppliers_, supplierField_->text().toStdString(), currentSupplierMatches(), supplierHighlight_))
        selectSupplier(*found);
    else
        invoiceField_->setFocus(Qt::OtherFocusReason);
}

void PurchaseEntryScreen::handleProductSubmitted()
{
    if (const ProductPtr found = productForSubmit(products_, productField_->text().toStdString(), selectedProduct_,
                                                  currentProductMatches(), productHighlight_))
        selectProduct(found);
}

void PurchaseEntryScreen::handleQuantitySubmitted()
{
    if (quantitySubmitAddsLine(selectedProduct_.get(), rateField_->text().toStdString()))
        addItem();
    else
        requestFocusAndSelect(rateField_);
}

bool PurchaseEntryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == noteField_) {
        // Enter saves, as the last field of the bill; Shift+Enter breaks a line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            save();
            return true;
        }
        return false;
    }
    if (key->isAutoRepeat() || (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    if (watched == supplierField_ || watched == productField_)
        return handleSearchFieldKey(static_cast<QLineEdit*>(watched), key->key());
    return QWidget::eventFilter(watched, event);
}

bool PurchaseEntryScreen::handleSearchFieldKey(QLineEdit* field, int key)
{
    const bool supplier = field == supplierField_;
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int delta = key == Qt::Key_Down ? 1 : -1;
        if (supplier)
            supplierHighlight_ = moveHighlight(supplierHighlight_, delta, int(currentSupplierMatches().size()));
        else
            productHighlight_ = moveHighlight(productHighlight_, delta, int(currentProductMatches().size()));
        refresh();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (supplier)
            handleSupplierSubmitted();
        else
            handleProductSubmitted();
        return true;
    case Qt::Key_Escape:
        // A blank field leaves Escape to the page.
        if (text_utils::trim(field->text().toStdString()).empty())
            return false;
        if (supplier) {
            supplierField_->clear();
            return true;
        }
        syncing_ = true;
        productField_->clear();
        syncing_ = false;
        selectedProduct_.reset();
        productHighlight_ = 0;
        productQuery_.clear();
        syncRateFromProduct();
        syncTaxFromProduct();
        refresh();
        return true;
    default:
        return false;
    }
}

// --- Choices -----------------------------------------------------------------

void PurchaseEntryScreen::selectSupplier(const BillingParty& supplier)
{
    selectedSupplier_ = supplier;
    syncing_ = true;
    supplierField_->setText(qText(supplier.name));
    syncing_ = false;
    supplierHighlight_ = 0;
    refresh();
    invoiceField_->setFocus(Qt::OtherFocusReason);
}

void PurchaseEntryScreen::selectProduct(const ProductPtr& product)
{
    selectedProduct_ = product;
    syncing_ = true;
    productField_->setText(qText(product->name));
    syncing_ = false;
    syncRateFromProduct();
    syncTaxFromProduct();
    productHighlight_ = 0;
    refresh();
    quantityField_->setFocus(Qt::OtherFocusReason);
}

void PurchaseEntryScreen::selectProductCategory(const std::string& category)
{
    selectedCategory_ = category;
    if (selectedProduct_ && !productMatchesCategory(*selectedProduct_, category)) {
        selectedProduct_.reset();
        syncing_ = true;
        productField_->clear();
        syncing_ = false;
        productHighlight_ = 0;
        syncRateFromProduct();
        syncTaxFromProduct();
    }
    refresh();
    requestFocusAndSelect(productField_);
}

void PurchaseEntryScreen::syncRateFromProduct()
{
    rateField_->setText(qText(rateTextFromProduct(selectedProduct_.get())));
}

void PurchaseEntryScreen::syncTaxFromProduct()
{
    const PurchaseTaxFields fields = taxFieldsFromProduct(selectedProduct_.get());
    taxIncluded_ = fields.taxIncluded;
    taxRateField_->setText(qText(fields.taxRateText));
    cessRateField_->setText(qText(fields.cessRateText));
    setTaxCategory(fields.category);
}

void PurchaseEntryScreen::setTaxCategory(const std::string& category)
{
    taxCategory_ = BillingTaxCategory::normalize(category);
    refresh();
}

void PurchaseEntryScreen::setStockLocation(const std::string& location)
{
    stockLocation_ = location;
    refresh();
}

void PurchaseEntryScreen::setPaymentMode(const std::string& mode)
{
    paymentMode_ = mode;
    refresh();
}

void PurchaseEntryScreen::requestFocusAndSelect(QLineEdit* field)
{
    QPointer<QLineEdit> target(field);
    QTimer::singleShot(0, this, [target] {
        if (!target)
            return;
        target->setFocus(Qt::OtherFocusReason);
        target->selectAll();
    });
}

// --- Lines and saving ----------------------------------------------------------

PurchaseAmounts PurchaseEntryScreen::amounts() const
{
    return purchaseAmounts(items_, paymentMode_, paidField_ ? paidField_->text().toStdString() : std::string());
}

void PurchaseEntryScreen::addItem()
{
    if (!quantityField_)
        return;
    const PurchaseLineEntry entry{quantityField_->text().toStdString(), rateField_->text().toStdString(),
                                  taxRateField_->text().toStdString(), cessRateField_->text().toStdString(),
                                  taxCategory_, taxIncluded_};
    PurchaseLineOutcome outcome = addPurchaseLine(items_, selectedProduct_.get(), entry);
    if (!outcome.items) {
        showOverlayMessage(this, qText(outcome.message));
        return;
    }
    items_ = std::move(*outcome.items);
    syncing_ = true;
    quantityField_->setText(QStringLiteral("1"));
    productField_->clear();
    syncing_ = false;
    selectedProduct_.reset();
    productHighlight_ = 0;
    productQuery_.clear();
    syncRateFromProduct();
    syncTaxFromProduct();
    refresh();
    requestFocusAndSelect(productField_);
}

void PurchaseEntryScreen::save()
{
    if (!saveButton_ || saving_)
        return;
    PurchaseEntry entry;
    entry.supplier = selectedSupplier_;
    entry.items = items_;
    entry.stockLocation = stockLocation_;
    entry.paymentMode = paymentMode_;
    entry.invoiceText = invoiceField_->text().toStdString();
    entry.paidText = paidField_->text().toStdString();
    entry.noteText = noteField_->toPlainText().toStdString();
    entry.date = date_;
    PurchaseOutcome outcome = purchaseFromEntry(entry);
    if (!outcome.purchase) {
        showOverlayMessage(this, qText(outcome.message));
        return;
    }
    if (!onSave_) {
        closePage();
        return;
    }
    // The page waits for the save: a refused or failed save leaves every
    // line in place to try again.
    saving_ = true;
    saveButton_->setEnabled(false);
    onSave_(*outcome.purchase).then(this, [this](QFuture<bool> done) {
        saving_ = false;
        saveButton_->setEnabled(true);
        bool saved = false;
        try {
            saved = done.result();
        } catch (...) {
            saved = false;
        }
        if (saved)
            closePage();
    });
}

void PurchaseEntryScreen::closePage()
{
    if (onClose_)
        onClose_();
    else
        close();
}

// --- Refresh -----------------------------------------------------------------

void PurchaseEntryScreen::refresh()
{
    if (!saveButton_)
        return;
    const PurchaseAmounts figures = amounts();
    saveButton_->setText(QStringLiteral("Save Purchase - Rs ") + qText(billing_formatters::formatTwoDecimals(figures.total)));
    supplierStatus_->setStatus(selectedSupplier_.has_value(),
                               selectedSupplier_ ? QStringLiteral("Supplier selected: ") + qText(selectedSupplier_->name)
                                                 : QString(),
                               QStringLiteral("Select a supplier before saving purchase."));
    if (selectedProduct_) {
        const double stock = stockLocation_ == BillingStockLocation::counter ? selectedProduct_->counterStock
                                                                             : selectedProduct_->godownStock;
        productStatus_->setStatus(true,
                                  QStringLiteral("Selected: %1 | Stock %2")
                                      .arg(qText(selectedProduct_->name),
                                           qText(formatProductStockQty(*selectedProduct_, stock))),
                                  QString());
    } else {
        productStatus_->setStatus(false, QString(),
                                  QStringLiteral("Choose a saved stock product. Purchases cannot be added to manual items."));
    }
    godownButton_->setChecked(stockLocation_ != BillingStockLocation::counter);
    counterButton_->setChecked(stockLocation_ == BillingStockLocation::counter);
    for (const auto& [mode, button] : paymentButtons_)
        button->setChecked(mode == paymentMode_);
    paidRow_->setVisible(paymentMode_ == BillingPurchasePaymentMode::credit);
    const int taxIndex = taxCombo_->findData(qText(taxCategory_));
    taxCombo_->setCurrentIndex(taxIndex < 0 ? 0 : taxIndex);
    taxRatesRow_->setVisible(taxCategory_ != BillingTaxCategory::none);
    taxIncludedSwitch_->setChecked(taxIncluded_);
    const int categoryIndex = categoryCombo_->findText(qText(selectedCategory_));
    categoryCombo_->setCurrentIndex(categoryIndex < 0 ? 0 : categoryIndex);
    refreshSupplierChips();
    refreshProductChips();
    refreshItems();
    refreshTotals();
}

void PurchaseEntryScreen::refreshSupplierChips()
{
    clearLayout(supplierChips_);
    const std::vector<BillingParty> matches = currentSupplierMatches();
    const int highlight = clampHighlight(supplierHighlight_, int(matches.size()));
    for (std::size_t i = 0; i < matches.size(); ++i) {
        auto* chip = segment(nullptr, "purchaseSupplierChip", qText(matches[i].name));
        chip->setChecked(selectedSupplier_ ? selectedSupplier_->id == matches[i].id : int(i) == highlight);
        const BillingParty supplier = matches[i];
        connect(chip, &QPushButton::clicked, this, [this, supplier] { selectSupplier(supplier); });
        supplierChips_->addWidget(chip);
    }
    supplierChips_->addStretch(1);
}

void PurchaseEntryScreen::refreshProductChips()
{
    clearLayout(productChips_);
    const std::vector<ProductPtr> matches = currentProductMatches();
    const int highlight = clampHighlight(productHighlight_, int(matches.size()));
    for (std::size_t i = 0; i < matches.size(); ++i) {
        auto* chip = segment(nullptr, "purchaseProductChip", qText(matches[i]->name));
        chip->setChecked(selectedProduct_ ? selectedProduct_->id == matches[i]->id : int(i) == highlight);
        const ProductPtr product = matches[i];
        connect(chip, &QPushButton::clicked, this, [this, product] { selectProduct(product); });
        productChips_->addWidget(chip);
    }
    productChips_->addStretch(1);
}

void PurchaseEntryScreen::refreshItems()
{
    itemsCard_->setTitle(QStringLiteral("Items (%1)").arg(items_.size()));
    clearLayout(itemRows_);
    if (items_.empty()) {
        itemRows_->addWidget(new InlineEmptyState(DashboardIcon::Inbox, QStringLiteral("No items added"),
                                                  QStringLiteral("Search a stock product and add purchase quantity."),
                                                  itemsCard_));
        return;
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
        itemRows_->addWidget(new PurchaseEntryItemTile(items_[i], [this, i] {
            if (i < items_.size())
                items_.erase(items_.begin() + std::ptrdiff_t(i));
            refresh();
        }, itemsCard_));
}

void PurchaseEntryScreen::refreshTotals()
{
    const PurchaseAmounts figures = amounts();
    totals_->setAmounts(figures.total, figures.inventoryCost, figures.inputTax, figures.paid, figures.due);
    saveButton_->setText(QStringLiteral("Save Purchase - Rs ") + qText(billing_formatters::formatTwoDecimals(figures.total)));
}

} // namespace billing_parties
