// The widgets of the purchase bill entry: its cards, fields and shortcuts.

#include "screens/billing_dashboard/parties/purchase_entry_screen.h"

#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/parties/page_app_bar.h"
#include "screens/billing_dashboard/parties/purchase_entry_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace billing_parties {

using namespace billing_dashboard_screen;

namespace {

using dialog_kit::qText;

// A field under its bold caption, with an optional prefix ("Rs ") inside
// its frame and an optional hint line under it.
QLineEdit* labelledField(QWidget* parent, QVBoxLayout* column, const char* name, const QString& label,
                         const QString& hint = QString(), const QString& prefix = QString())
{
    QLineEdit* field = dialog_kit::field(parent, column, name, label, prefix);
    // The kit's caption is looked up by object name, so "purchaseRateField" needs a caption called
    // "purchaseRateFieldLabel" somewhere under the same parent. If none is found, the field still
    // works and its caption just keeps its default look.
    if (auto* caption = parent->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Label")))
        caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold;"));
    // Fields without a hint get no label at all, so an empty line never adds spacing to the
    // column.
    if (!hint.isEmpty()) {
        auto* hintLabel = new QLabel(hint, parent);
        hintLabel->setObjectName(QString::fromLatin1(name) + QStringLiteral("Hint"));
        hintLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(cssColor(pcMutedTextColor())));
        column->addWidget(hintLabel);
    }
    return field;
}

} // namespace

// Takes over both lists and fixes for the life of the screen which of two layouts it has. The
// choice is made once, here: a list that is empty at this point leads to the notice page, and the
// entry fields are then not built.
PurchaseEntryScreen::PurchaseEntryScreen(std::vector<ProductPtr> products, std::vector<BillingParty> suppliers,
                                         BillingDateTime date, QWidget* parent)
    : QWidget(parent), products_(std::move(products)), suppliers_(std::move(suppliers)), date_(date)
{
    setObjectName("purchaseEntryScreen");
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set, so the canvas colour below depends on it.
    setAttribute(Qt::WA_StyledBackground);
    const DashboardColors c = dashboardColors();
    // The focus rule trades border for padding so the text does not jump: 1px border plus 7px 10px
    // padding and 2px border plus 6px 9px padding both come to 8px by 11px. Change the two rules
    // together. The checkable="true" selector reaches the segments and match chips but leaves out
    // the save and add buttons, which are not checkable and carry their own style.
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
                           cssColor(c.accentStrong))
                  + app_main::dropDownArrowRules(QStringLiteral("QComboBox"), c.light));
    // buildEntry() takes the front of both lists, so it may only run when neither is empty.
    if (products_.empty() || suppliers_.empty())
        buildSetupIncomplete();
    else
        buildEntry();
}

// Builds a page with only the app bar and a notice. None of the entry's fields, buttons or
// shortcuts are created on this path, so their pointers must not be used after it.
void PurchaseEntryScreen::buildSetupIncomplete()
{
    auto* appBar = new PageAppBar(QStringLiteral("Purchase Bill"), [this] { closePage(); }, this);
    auto* body = new QWidget;
    body->setObjectName("purchaseEntryBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    // With both lists empty the product message wins; the supplier message shows only when
    // products exist and suppliers do not.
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

// Builds in a fixed order: the cards first, since they create the fields, then the tab order and
// shortcuts that refer to those fields, and last the starting values, whose setText calls already
// reach the connected handlers.
void PurchaseEntryScreen::buildEntry()
{
    auto* appBar = new PageAppBar(QStringLiteral("Purchase Bill"), [this] { closePage(); }, this);
    // The button sits in the app bar, outside the scroll area, so it stays in view however long
    // the bill grows. It gets only an icon here, no caption.
    saveButton_ = new QPushButton(appBar);
    saveButton_->setObjectName("purchaseSaveButton");
    saveButton_->setIcon(dashboardIconSet(DashboardIcon::Verified, Qt::white, 18));
    saveButton_->setStyleSheet(filledButtonStyle());
    saveButton_->setAutoDefault(false);
    connect(saveButton_, &QPushButton::clicked, this, &PurchaseEntryScreen::save);
    appBar->addAction(saveButton_);

    auto* body = new QWidget;
    body->setObjectName("purchaseEntryBody");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);
    column->addWidget(buildSupplierCard());
    column->addWidget(buildProductCard());
    // The items card starts with an empty title and no rows. itemRows_ is the card's own body
    // layout, kept so that bill lines can be added to it without going through the card; the card
    // owns it.
    itemsCard_ = new PurchaseEntryCard("purchaseItemsCard", QString(), DashboardIcon::Inventory, body);
    itemRows_ = itemsCard_->body();
    column->addWidget(itemsCard_);
    column->addWidget(buildPaymentCard());
    column->addStretch(1);

    // The resizable setting lets the content follow the width of the viewport; without it the body
    // would stay at its own size and not use a wider window.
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
    // Tab reaches the save as the form's last step, after the notes.
    QWidget::setTabOrder(noteField_, saveButton_);

    // Makes a shortcut that fires only while the focus is on this screen or one of its children,
    // so the keys do not act from elsewhere in the same window. The screen owns each QShortcut,
    // and they go away with it.
    const auto shortcut = [this](Qt::Key key, std::function<void()> action) {
        auto* keyShortcut = new QShortcut(QKeySequence(key), this);
        keyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(keyShortcut, &QShortcut::activated, this, std::move(action));
    };
    // F2 and F3 are also named in the hints under the two search fields, and F4 in the caption of
    // the add button. Change a key here and its text there together.
    shortcut(Qt::Key_F2, [this] { requestFocusAndSelect(supplierField_); });
    shortcut(Qt::Key_F3, [this] { requestFocusAndSelect(productField_); });
    shortcut(Qt::Key_F4, [this] { addItem(); });
    shortcut(Qt::Key_F9, [this] { save(); });

    // The first supplier and product are offered at once.
    selectedSupplier_ = suppliers_.front();
    // The selection is set before the field texts, because the names written below and the rate
    // and tax lookups after them are read from it.
    selectedProduct_ = products_.front();
    // setText emits textChanged, and the search handlers and the totals refresh are already
    // connected. The flag is up during these four writes to mark them as made by the screen and
    // not typed by the user.
    syncing_ = true;
    supplierField_->setText(qText(selectedSupplier_->name));
    productField_->setText(qText(selectedProduct_->name));
    quantityField_->setText(QStringLiteral("1"));
    paidField_->setText(QStringLiteral("0"));
    syncing_ = false;
    // The rate and tax follow from the selected product, so these two calls come after the
    // selection is set; the refresh comes last so that it sees the finished starting state.
    syncRateFromProduct();
    syncTaxFromProduct();
    refresh();
    // The focus request waits for the next turn of the event loop, because the constructor is
    // still running and the screen may not be shown yet. With the screen as context, the call is
    // dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { requestFocusAndSelect(supplierField_); });
}

// Builds the part that the supplier and product searches share: field, hint, status line and an
// empty row for match chips, in that order. The last three parameters are outputs that set the
// screen's own members, so nothing may connect to those members before this returns.
void PurchaseEntryScreen::addSearchBlock(PurchaseEntryCard* card, const char* name, const QString& label,
                                         const QString& focusKey, QLineEdit*& field, PurchaseSelectionStatus*& status,
                                         QHBoxLayout*& chips)
{
    QVBoxLayout* column = card->body();
    // The base name yields the object names: "purchaseSupplier" gives "purchaseSupplierField",
    // "purchaseSupplierFieldHint" and "purchaseSupplierStatus".
    const std::string base(name);
    field = labelledField(card, column, (base + "Field").c_str(), label,
                          QStringLiteral("Arrows select | Enter confirm | %1 focus").arg(focusKey));
    // The filter lets the screen see the field's events, such as the arrow keys named in the hint,
    // before the line edit handles them.
    field->installEventFilter(this);
    status = new PurchaseSelectionStatus((base + "Status").c_str(), card);
    column->addWidget(status);
    chips = new QHBoxLayout;
    chips->setSpacing(6);
    column->addLayout(chips);
}

// The card is created without a parent; it gets one when buildEntry() adds it to the body's
// column. The same holds for the product and payment cards.
QWidget* PurchaseEntryScreen::buildSupplierCard()
{
    auto* card = new PurchaseEntryCard("purchaseSupplierCard", QStringLiteral("Supplier & Invoice"),
                                       DashboardIcon::Warehouse);
    QVBoxLayout* column = card->body();
    addSearchBlock(card, "purchaseSupplier", QStringLiteral("Search supplier"), QStringLiteral("F2"), supplierField_,
                   supplierStatus_, supplierChips_);
    // Connected only after addSearchBlock(), which is what assigns supplierField_.
    connect(supplierField_, &QLineEdit::textChanged, this, &PurchaseEntryScreen::handleSupplierSearchChanged);
    invoiceField_ = labelledField(card, column, "purchaseInvoiceField", QStringLiteral("Invoice number optional"));
    // Enter carries the user on from the invoice number to the product search, so a bill can be
    // entered without the mouse.
    connect(invoiceField_, &QLineEdit::returnPressed, this, [this] { requestFocusAndSelect(productField_); });
    auto* locations = new QHBoxLayout;
    godownButton_ = purchaseChoiceButton(card, "purchaseGodownButton", QStringLiteral("Godown"));
    counterButton_ = purchaseChoiceButton(card, "purchaseCounterButton", QStringLiteral("Counter"));
    godownButton_->setIcon(dashboardIconSet(DashboardIcon::Warehouse, pcTextColor(), 16));
    counterButton_->setIcon(dashboardIconSet(DashboardIcon::PointOfSale, pcTextColor(), 16));
    // clicked comes from a press by the user and not from setChecked(), so marking the current
    // location from code does not call setStockLocation() again. The strings are the values passed
    // on, separate from the captions.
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
    // activated reports only a choice made by the user, so setting the combo from code does not
    // select a category again. The visible text itself is the key passed on, so the entries must
    // stay exactly as productCategoryOptions() gave them.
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
    rateField_ = labelledField(card, rateColumn, "purchaseRateField", QStringLiteral("Purchase rate"), QString(),
                               QStringLiteral("Rs "));
    // These hints only steer on-screen keyboards. They do not check what is typed, so the text of
    // the field may still be no number.
    quantityField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    rateField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter in the quantity has its own handler, while Enter in the rate adds the item directly,
    // as do Enter in the two tax percentages, F4 and the add button.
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
    // Each entry pairs its caption with a code as item data. The handler below reads only the
    // code, so captions can be reworded freely but the codes cannot.
    taxCombo_->addItem(QStringLiteral("No Tax"), QStringLiteral("none"));
    taxCombo_->addItem(QStringLiteral("GST"), QStringLiteral("gst"));
    taxCombo_->addItem(QStringLiteral("VAT / State Tax"), QStringLiteral("vat"));
    connect(taxCombo_, &QComboBox::activated, this,
            [this](int index) { setTaxCategory(taxCombo_->itemData(index).toString().toStdString()); });
    column->addWidget(taxCombo_);
    // The two percentages and the switch share one container, so that they can be shown or hidden
    // as a unit.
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
    // toggled also fires when the box is changed from code, unlike clicked, so taxIncluded_
    // follows both kinds of change. It does not fire for the initial unchecked state.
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
    // Each pair is the mode value followed by its caption. The value also ends the object name, as
    // in "purchasePayment_upi".
    const std::pair<const char*, const char*> choices[] = {{"cash", "Cash"}, {"upi", "UPI"}, {"credit", "Credit"}};
    for (const auto& [value, label] : choices) {
        auto* button = purchaseChoiceButton(card, (std::string("purchasePayment_") + value).c_str(), QString::fromLatin1(label));
        // The lambda needs its own copy of the mode, since it outlives the loop.
        const std::string mode = value;
        connect(button, &QPushButton::clicked, this, [this, mode] { setPaymentMode(mode); });
        modes->addWidget(button);
        // Keeps each mode beside its button, so that the button for a given mode can be found
        // again.
        paymentButtons_.emplace_back(mode, button);
    }
    modes->addStretch(1);
    column->addLayout(modes);
    paidRow_ = new QWidget(card);
    auto* paidColumn = new QVBoxLayout(paidRow_);
    paidColumn->setContentsMargins(0, 0, 0, 0);
    paidField_ = labelledField(paidRow_, paidColumn, "purchasePaidField", QStringLiteral("Paid now optional"),
                                QString(), QStringLiteral("Rs "));
    paidField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Typing a paid amount updates the totals at once. totals_ is created further down, which
    // works because the field gets no text until buildEntry() fills it, after this card is
    // complete.
    connect(paidField_, &QLineEdit::textChanged, this, [this] { refreshTotals(); });
    // noteField_ is read when Enter is pressed, not when this is connected, so it may be created
    // later in this method.
    connect(paidField_, &QLineEdit::returnPressed, this, [this] { noteField_->setFocus(Qt::OtherFocusReason); });
    column->addWidget(paidRow_);
    auto* noteCaption = new QLabel(QStringLiteral("Notes optional"), card);
    noteCaption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold;"));
    column->addWidget(noteCaption);
    noteField_ = new QPlainTextEdit(card);
    noteField_->setObjectName("purchaseNoteField");
    // Without this, Tab would insert a tab character into the notes and the focus could not move
    // on to the save button.
    noteField_->setTabChangesFocus(true);
    noteField_->setFixedHeight(64);
    noteField_->installEventFilter(this);
    column->addWidget(noteField_);
    totals_ = new PurchaseTotalsCard(card);
    column->addWidget(totals_);
    return card;
}

} // namespace billing_parties
