/*
 * Builds the dialog for adding or editing a product around `form_`, which holds the whole state.
 * Each input writes its value into the form, and refresh() then works out from the form which
 * parts show. save() turns the form into a product; without a save callback the dialog closes with
 * it at once. With a callback the dialog is locked until the returned future finishes, and
 * finishSave() either closes it or shows the reason and keeps what was typed.
 */
#include "screens/billing_dashboard/catalogue/product_dialog.h"

#include "components/key_rules.h"
#include "components/overlay_message.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/catalogue/product_stock_views.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "components/theme/app_theme.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/toggle_switch.h"
#include "services/billing_store/billing_store_service.h"
#include "models/stock_quantity.h"
#include "components/literal_text.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace billing_dashboard_screen {

namespace {

QLabel* formLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName("productFormLabel");
    label->setStyleSheet(QStringLiteral("font-weight: bold; margin-top: 4px;"));
    return label;
}

QLabel* helpLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The dialog's style sheet picks muted labels by this property. It is set before the sheet is
    // applied, since Qt does not restyle a widget by itself when a property changes later.
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

// Puts the widgets side by side with equal widths. Adding them to the layout also makes them
// children of the box, so hiding a parent of the box hides them too, although field() created them
// under `content_`.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 1);
    return box;
}

} // namespace

ProductDialog::ProductDialog(const std::optional<BillingProduct>& product,
                             std::vector<BillingRecordPtr<BillingProduct>> products, const std::string& businessPreset,
                             QWidget* parent, SaveProduct saveProduct)
    : QDialog(parent),
      form_(ProductForm::start(product, businessPreset)),
      saveProduct_(std::move(saveProduct)),
      products_(std::move(products))
{
    setObjectName("productDialog");
    const QString title = product ? QStringLiteral("Edit Product") : QStringLiteral("Add Product");
    setWindowTitle(title);
    setModal(true);
    resize(560, 720);
    dialog_kit::fitToScreen(*this);

    // Has to exist before the first field() or toggle() call, as both create their widgets under
    // it. It starts without a parent; the scroll area takes ownership further down.
    content_ = new QWidget;
    content_->setObjectName("productDialogContent");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(8);

    column->addWidget(field("productNameField", QStringLiteral("Product name"), &ProductForm::name));

    // Category: free text with a menu of the categories in use.
    QWidget* category = field("productCategoryField", QStringLiteral("Category"), &ProductForm::category,
                              QStringLiteral("Example: Food, Cold Drink, Beer"));
    // field() returns the outer box, so the line edit is looked up by the object name it was
    // given; the two names must stay the same.
    auto* categoryField = category->findChild<QLineEdit*>("productCategoryField");
    auto* menuButton = new QToolButton(category);
    menuButton->setObjectName("productCategoryMenuButton");
    menuButton->setToolTip(QStringLiteral("Select existing category"));
    menuButton->setIcon(QIcon(dashboardIconPixmap(DashboardIcon::DropDown, dashboardColors().text, 20)));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    menu->setObjectName("productCategoryMenu");
    for (const std::string& choice : productCategoryChoices(products_)) {
        // Only the menu text goes through literalButtonText(). The handler captures the unchanged
        // choice, so the field receives the category exactly as it came from the list.
        QAction* action = menu->addAction(literalButtonText(qs(choice)));
        connect(action, &QAction::triggered, this, [categoryField, choice] {
            // Setting the text fires the field's own textChanged handler, which updates the form
            // and refreshes, so nothing else needs to be written here.
            categoryField->setText(qs(choice));
            categoryField->setCursorPosition(int(categoryField->text().size()));
        });
    }
    menuButton->setMenu(menu);
    // Relies on field() placing the line edit in a small widget with a horizontal layout. The
    // button joins that layout and so sits to the right of the input; changing the nesting in
    // field() would break this cast.
    static_cast<QBoxLayout*>(categoryField->parentWidget()->layout())->addWidget(menuButton);
    column->addWidget(category);

    kotBox_ = new QWidget(content_);
    auto* kotColumn = new QVBoxLayout(kotBox_);
    kotColumn->setContentsMargins(0, 0, 0, 0);
    kotColumn->addWidget(toggle("productKotSwitch", QStringLiteral("Print in KOT"),
                                QStringLiteral("Enable for kitchen/bar preparation items"), &ProductForm::kotEnabled));
    kotType_ = new QComboBox(kotBox_);
    kotType_->setObjectName("productKotTypeCombo");
    // Filled and set before the signal is connected. Adding the first item to an empty combo box
    // already selects it, and a connected handler would write that type over the one in the form.
    for (std::string_view type : kKotTypes)
        kotType_->addItem(qs(std::string(type)));
    kotType_->setCurrentText(qs(form_.kotType));
    connect(kotType_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            return;
        form_.kotType = text.toStdString();
        refresh();
    });
    QLabel* kotTypeLabel = formLabel(QStringLiteral("KOT type"), kotBox_);
    kotTypeLabel->setObjectName("productKotTypeLabel");
    kotColumn->addWidget(kotTypeLabel);
    kotColumn->addWidget(kotType_);
    column->addWidget(kotBox_);

    QWidget* barcode = field("productBarcodeField", QStringLiteral("Stock item barcode"), &ProductForm::barcode);
    auto* camera = new QToolButton(barcode);
    camera->setObjectName("productBarcodeCameraButton");
    camera->setToolTip(QStringLiteral("Scan barcode"));
    camera->setIcon(QIcon(catalogueIconPixmap(CatalogueIcon::Camera, dashboardColors().text, 20)));
    camera->setFixedSize(38, 38);
    connect(camera, &QToolButton::clicked, this, &ProductDialog::scanBarcodeIntoProductForm);
    barcodeField_ = barcode->findChild<QLineEdit*>("productBarcodeField");
    // The filter sees Enter before the line edit does, which keeps a scanned code from reaching
    // the default Save button.
    barcodeField_->installEventFilter(this);
    static_cast<QBoxLayout*>(barcodeField_->parentWidget()->layout())->addWidget(camera);
    barcodeRow_ = barcode;
    column->addWidget(barcodeRow_);
    barcodeNotNeeded_ = new InlineNoticeCard(
        DashboardIcon::Info, QStringLiteral("Barcode not needed"),
        QStringLiteral("Saving this kitchen or loose item will remove its barcode. Barcodes are used only for stock "
                       "items."),
        content_);
    barcodeNotNeeded_->setObjectName("barcodeNotNeededCard");
    column->addWidget(barcodeNotNeeded_);

    typeBox_ = new QWidget(content_);
    auto* typeColumn = new QVBoxLayout(typeBox_);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    typeColumn->setSpacing(6);
    typeColumn->addWidget(formLabel(QStringLiteral("Product type"), typeBox_));
    countChip_ = new QPushButton(QStringLiteral("Count / Pack Item"), typeBox_);
    countChip_->setObjectName("countPackChip");
    looseChip_ = new QPushButton(QStringLiteral("Loose Deduction Item"), typeBox_);
    looseChip_->setObjectName("looseChip");
    for (QPushButton* chip : {countChip_, looseChip_}) {
        chip->setCheckable(true);
        // Push buttons in a QDialog are auto-default unless told otherwise, and would then take
        // Enter when focused.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
    }
    // Qt flips a checkable button before it sends clicked, so a second click on the chosen chip
    // would leave it unchecked. The refresh() at the end sets both chips from the form's stock
    // mode again.
    connect(countChip_, &QPushButton::clicked, this, [this] {
        form_.chooseCountPack();
        refresh();
    });
    connect(looseChip_, &QPushButton::clicked, this, [this] {
        form_.chooseLoose();
        refresh();
    });
    auto* chips = new QHBoxLayout;
    chips->addWidget(countChip_);
    chips->addWidget(looseChip_);
    chips->addStretch(1);
    typeColumn->addLayout(chips);
    typeHint_ = new ProductTypeHint(typeBox_);
    typeColumn->addWidget(typeHint_);
    typeColumn->addWidget(formLabel(QStringLiteral("Unit"), typeBox_));
    unit_ = new QComboBox(typeBox_);
    unit_->setObjectName("productUnitCombo");
    for (std::string_view unit : kProductUnits)
        unit_->addItem(qs(std::string(unit)));
    // A unit outside the list shows as the placeholder and stays unless
    // another is chosen.
    unit_->setPlaceholderText(qs(form_.unit));
    unit_->setCurrentIndex(unit_->findText(qs(form_.unit)));
    connect(unit_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // refresh() moves this box itself, and without the flag that would count as a choice by
        // the user and call refresh() from within refresh(). An empty text means no listed unit is
        // selected, and then the form keeps its own.
        if (refreshing_ || text.isEmpty())
            return;
        form_.chooseUnit(text.toStdString());
        refresh();
    });
    typeColumn->addWidget(unit_);
    typeColumn->addWidget(helpLabel(QStringLiteral("pcs/packet = count stock, ml/kg/gram = measured stock."), typeBox_));
    column->addWidget(typeBox_);

    column->addWidget(field("productSalePriceField", QStringLiteral("Selling price"), &ProductForm::salePrice));

    column->addWidget(formLabel(QStringLiteral("Tax setup"), content_));
    column->addWidget(field("productHsnField", QStringLiteral("HSN / SAC code"), &ProductForm::hsn));
    column->addWidget(formLabel(QStringLiteral("Tax category"), content_));
    taxCategory_ = new QComboBox(content_);
    taxCategory_->setObjectName("productTaxCategoryCombo");
    // Each entry carries the value the form stores as its data, apart from the label, so a label
    // can be reworded without touching saved products. The same values are used to find the
    // starting entry.
    taxCategory_->addItem(QStringLiteral("No Tax"), QStringLiteral("none"));
    taxCategory_->addItem(QStringLiteral("GST"), QStringLiteral("gst"));
    taxCategory_->addItem(QStringLiteral("VAT / State Tax"), QStringLiteral("vat"));
    taxCategory_->setCurrentIndex(taxCategory_->findData(qs(form_.taxCategory)));
    connect(taxCategory_, &QComboBox::currentIndexChanged, this, [this] {
        form_.taxCategory = BillingTaxCategory::normalize(taxCategory_->currentData().toString().toStdString());
        refresh();
    });
    column->addWidget(taxCategory_);
    // Hidden for "No Tax", but only hidden: the rates typed so far stay in the form and show again
    // when a tax is chosen.
    taxRates_ = new QWidget(content_);
    auto* taxColumn = new QVBoxLayout(taxRates_);
    taxColumn->setContentsMargins(0, 0, 0, 0);
    taxColumn->addWidget(row(taxRates_, {field("productTaxRateField", QStringLiteral("Tax %"), &ProductForm::taxRate),
                                         field("productCessRateField", QStringLiteral("Cess %"),
                                               &ProductForm::cessRate)}));
    taxColumn->addWidget(toggle("productTaxIncludedSwitch", QStringLiteral("Selling price includes tax"), QString(),
                                &ProductForm::taxIncluded));
    column->addWidget(taxRates_);

    packBox_ = new QWidget(content_);
    auto* packColumn = new QVBoxLayout(packBox_);
    packColumn->setContentsMargins(0, 0, 0, 0);
    packColumn->addWidget(field("productPurchasePriceField", QStringLiteral("Purchase price (optional)"),
                                &ProductForm::purchasePrice));
    packColumn->addWidget(formLabel(QStringLiteral("Low stock alert"), packBox_));
    packColumn->addWidget(row(packBox_, {field("productCounterMinField", QStringLiteral("Counter min"),
                                               &ProductForm::counterMinimum, QStringLiteral("Blank = off")),
                                         field("productGodownMinField", QStringLiteral("Godown min"),
                                               &ProductForm::godownMinimum, QStringLiteral("Blank = off"))}));
    packColumn->addWidget(helpLabel(QStringLiteral("Minimum stock only controls alerts. Leave blank if you do not want "
                                                   "stock warnings for this product."),
                                    packBox_));
    column->addWidget(packBox_);

    stockEditor_ = new MeasuredStockEditor(content_);
    // Both sizes are put in before their signals are connected. Their handlers only store the
    // text; unlike the inputs made by field(), they do not refresh the dialog.
    stockEditor_->packSizeField()->setText(qs(form_.packSize));
    stockEditor_->looseSizeField()->setText(qs(form_.deductionQuantity));
    connect(stockEditor_->packSizeField(), &QLineEdit::textChanged, this,
            [this](const QString& text) { form_.packSize = text.toStdString(); });
    connect(stockEditor_->looseSizeField(), &QLineEdit::textChanged, this,
            [this](const QString& text) { form_.deductionQuantity = text.toStdString(); });
    // The chosen id goes into the form first, and refresh() then hands it back to the editor
    // through setState(), so the form remains the one place that holds the choice.
    connect(stockEditor_, &MeasuredStockEditor::sourceChosen, this, [this](const QString& id) {
        form_.stockSourceProductId = id.toStdString();
        refresh();
    });
    column->addWidget(stockEditor_);
    retailNote_ = new RetailStockNote(QStringLiteral("Clothing and similar store preset uses simple piece stock. Unit "
                                                     "is fixed to pcs and loose/pack settings are hidden."),
                                      content_);
    column->addWidget(retailNote_);

    column->addWidget(toggle("productTokenSwitch", QStringLiteral("Print in Token"),
                             QStringLiteral("Include this item when Token is selected from billing."),
                             &ProductForm::tokenEnabled));
    column->addStretch(1);

    // Only the content scrolls. The heading and the buttons are laid out around it in the dialog
    // itself, so they stay in view however long the form gets.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("productDialogScroll");
    scroll->setWidget(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* heading = new QLabel(title, this);
    heading->setObjectName("productDialogTitle");
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("productDialogCancelButton");
    cancel->setAutoDefault(false);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName("productDialogSaveButton");
    saveButton->setAutoDefault(false);
    // With auto-default switched off on the chips and on Cancel, Enter in a text field presses
    // Save. The barcode field is the exception; see eventFilter().
    saveButton->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &ProductDialog::save);
    // Save and Cancel sit in a widget of their own so that setSaving() can disable them in one
    // step, next to the content.
    actions_ = new QWidget(this);
    actions_->setObjectName("productDialogActions");
    auto* actions = new QHBoxLayout(actions_);
    actions->setContentsMargins(20, 8, 20, 0);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(saveButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 18, 0, 16);
    layout->setSpacing(8);
    heading->setContentsMargins(20, 0, 20, 0);
    layout->addWidget(heading);
    layout->addWidget(scroll, 1);
    layout->addWidget(actions_);

    // The markers %1 to %6 take the colours in the order of the arg() list: surface, text, muted
    // text, alternate surface, border and accent. The arrow rules are appended after the
    // replacement, so a percent sign in them would be left alone.
    const DashboardColors c = dashboardColors();
    setStyleSheet(
        QStringLiteral("QDialog#productDialog, QWidget#productDialogContent { background-color: %1; }"
                       "QScrollArea#productDialogScroll { background: transparent; }"
                       "QLabel { color: %2; background: transparent; }"
                       "QLabel[muted=\"true\"] { color: %3; }"
                       "QLabel#productDialogTitle { font-size: 19px; font-weight: bold; }"
                       "QLineEdit, QComboBox { background-color: %4; color: %2; border: 1px solid %5;"
                       " border-radius: 8px; padding: 6px 8px; min-height: 22px; }"
                       "QLineEdit:focus, QComboBox:focus { border-color: %6; }"
                       "QPushButton#countPackChip, QPushButton#looseChip { background-color: %4; color: %2;"
                       " border: 1px solid %5; border-radius: 14px; padding: 6px 14px; }"
                       "QPushButton#countPackChip:checked, QPushButton#looseChip:checked { background-color: %6;"
                       " color: white; border-color: %6; }"
                       "QPushButton#productDialogSaveButton { background-color: %6; color: white; border: none;"
                       " border-radius: 10px; padding: 8px 22px; font-weight: bold; }"
                       "QPushButton#productDialogCancelButton { background: transparent; color: %6; border: none;"
                       " padding: 8px 16px; font-weight: bold; }"
                       "QToolButton { background-color: %4; color: %2; border: 1px solid %5; border-radius: 8px;"
                       " min-width: 32px; min-height: 32px; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }")
                .arg(cssColor(c.surface), cssColor(c.text), cssColor(c.mutedText), cssColor(c.surfaceAlt),
                     cssColor(c.sectionBorder), cssColor(c.accentStrong))
            + app_main::dropDownArrowRules(QStringLiteral("QComboBox"), c.light));
    // Has to come last: refresh() uses widgets from all over the form without checking for null.
    // For the same reason nothing above may set it off, which is why inputs get their starting
    // values before they are connected.
    refresh();
}

// One builder for all plain text inputs. `text` is a pointer to a member that says which string of
// the form the input belongs to, so a new field needs just a call with its name, label and member.
QWidget* ProductDialog::field(const char* name, const QString& label, std::string ProductForm::*text,
                              const QString& help)
{
    auto* box = new QWidget(content_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* caption = new QLabel(label, box);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    auto* line = new QWidget(box);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(8);
    auto* edit = new QLineEdit(qs(form_.*text), line);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(label);
    lineLayout->addWidget(edit, 1);
    layout->addWidget(caption);
    layout->addWidget(line);
    if (!help.isEmpty())
        layout->addWidget(helpLabel(help, box));
    // Runs on each change of the text, so the form is up to date at any time and save() need not
    // read the widgets. The member pointer is captured by value and outlives this call.
    connect(edit, &QLineEdit::textChanged, this, [this, text](const QString& value) {
        form_.*text = value.toStdString();
        refresh();
    });
    return box;
}

QWidget* ProductDialog::toggle(const char* name, const QString& title, const QString& subtitle, bool ProductForm::*flag)
{
    auto* box = new QWidget(content_);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* caption = new QLabel(title, box);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(caption);
    if (!subtitle.isEmpty())
        texts->addWidget(helpLabel(subtitle, box));
    auto* toggle = new ToggleSwitch(box);
    toggle->setObjectName(QString::fromLatin1(name));
    // Set before the signal is connected, so the starting state does not count as a switch by the
    // user and call refresh() while the dialog is half built.
    toggle->setChecked(form_.*flag);
    connect(toggle, &ToggleSwitch::toggled, this, [this, flag](bool on) {
        form_.*flag = on;
        refresh();
    });
    layout->addLayout(texts, 1);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return box;
}

// Brings the widgets in line with the form and can be called as often as needed. It shows, hides
// and selects but does not write to the form, so values in hidden parts are kept until save()
// decides about them.
void ProductDialog::refresh()
{
    refreshing_ = true;
    const bool clothing = form_.clothing();
    const bool loose = form_.loose();
    kotBox_->setVisible(form_.usesKot());
    kotType_->setVisible(form_.kotEnabled);
    kotBox_->findChild<QLabel*>("productKotTypeLabel")->setVisible(form_.kotEnabled);
    barcodeRow_->setVisible(form_.acceptsBarcode());
    // Shown just when a barcode would be lost. If the form takes no barcode but still holds 890,
    // the card replaces the input; with an empty barcode neither of them shows.
    barcodeNotNeeded_->setVisible(!form_.acceptsBarcode() && !stock_quantity::normalizeBarcode(form_.barcode).empty());
    typeBox_->setVisible(!clothing);
    countChip_->setChecked(form_.stockMode == BillingProductStockMode::pack);
    looseChip_->setChecked(form_.stockMode == BillingProductStockMode::loose);
    looseChip_->setVisible(form_.offersLooseChoice());
    typeHint_->setState(loose, form_.unit);
    // A unit outside the list gives -1, which selects nothing and lets the placeholder show.
    const int unitIndex = unit_->findText(qs(form_.unit));
    if (unit_->currentIndex() != unitIndex)
        unit_->setCurrentIndex(unitIndex);
    taxRates_->setVisible(form_.taxCategory != BillingTaxCategory::none);
    // Clothing shows these fields whatever the stock mode says, because its type chips are hidden
    // and the mode cannot be picked there.
    packBox_->setVisible(clothing || form_.stockMode == BillingProductStockMode::pack);
    const bool measuredEditor = form_.allowsMeasuredStock();
    stockEditor_->setVisible(measuredEditor);
    retailNote_->setVisible(!measuredEditor);
    // The editor is updated only while it shows. An edited product passes its own id, a new one an
    // empty string.
    if (measuredEditor)
        stockEditor_->setState(loose, products_, form_.editing ? form_.editing->id : std::string(),
                               form_.stockSourceProductId, form_.unit);
    refreshing_ = false;
}

void ProductDialog::save()
{
    // A second call while a save is under way does nothing, so one product is not handed to the
    // callback twice.
    if (saving_)
        return;
    // A new id is made for each attempt, edits included, and passed along. The outcome holds
    // either a product or the message that tells the user what to mend.
    ProductFormResult outcome = saveProductForm(form_, products_, BillingStoreService::newId());
    if (!outcome.product) {
        showOverlayMessage(this, qs(outcome.message));
        return;
    }
    // Without a callback the dialog stores nothing: the product is left in `result_` for the
    // caller.
    if (!saveProduct_) {
        result_ = std::move(outcome.product);
        accept();
        return;
    }
    const BillingProduct product = *outcome.product;
    // Locked before the callback runs, because finishSave() ignores a call that finds `saving_`
    // unset, and the future may be finished very soon. The dialog is the context of the
    // continuation, so it runs in the dialog's thread and is dropped if the dialog is gone by
    // then.
    setSaving(true);
    // Called with the future, the step runs whether the save was stored or
    // refused.
    saveProduct_(product).then(this, [this, product](QFuture<void> saving) { finishSave(product, saving); });
}

void ProductDialog::finishSave(const BillingProduct& product, const QFuture<void>& saving)
{
    if (!saving_)
        return;
    // Unlocked on success and failure alike, before the outcome is known, so that after a refusal
    // the form can be edited and saved again.
    setSaving(false);
    try {
        // The future is already finished, so this does not block; it is called because it throws
        // the exception stored by a failed save. It works on a copy, as the parameter is const,
        // and both share the same state.
        QFuture<void>(saving).waitForFinished();
    } catch (const std::exception& refused) {
        // Everything typed stays, for the shop to try again once the cause
        // is mended.
        showOverlayMessage(this, QString::fromUtf8(refused.what()));
        return;
    } catch (...) {
        showOverlayMessage(this, QStringLiteral("Billing data could not be saved. The last saved data is kept."));
        return;
    }
    // Set before accept(), since the caller reads the result as soon as exec() returns.
    result_ = product;
    accept();
}

void ProductDialog::setSaving(bool saving)
{
    // The keys go back where they were once the form takes input again.
    if (saving)
        focusedBeforeSaving_ = focusWidget();
    saving_ = saving;
    // Disabling a widget takes the keyboard focus away from it, which is why the focused widget
    // was noted before this point.
    content_->setEnabled(!saving);
    actions_->setEnabled(!saving);
    // Comes after the enabling above, because a disabled widget cannot take the focus.
    if (!saving && focusedBeforeSaving_)
        focusedBeforeSaving_->setFocus(Qt::OtherFocusReason);
}

// Cancel, Escape and the window's close button all end up here in a QDialog, so this one check
// keeps the dialog open until a pending save has finished.
void ProductDialog::reject()
{
    if (saving_)
        return;
    QDialog::reject();
}

bool ProductDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == barcodeField_ && event->type() == QEvent::KeyPress) {
        // Returning true stops the key here; passed on, Enter would press the default Save button
        // with the form half filled in. Other keys go to the line edit as usual.
        if (isPlainEnter(*static_cast<QKeyEvent*>(event))) {
            // A barcode scanner ends each code with Enter: the owner is still
            // filling in the form.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProductDialog::scanBarcodeIntoProductForm()
{
    showOverlayMessage(this, QStringLiteral("Camera barcode scanning is Android-only in this build. On PC, use a "
                                            "USB/Bluetooth HID barcode scanner or type the barcode."));
}

// Blocks until the dialog closes and gives nothing when it was cancelled. With a callback the
// returned product has already been saved through it; without one the caller still has to store
// it.
std::optional<BillingProduct> showProductDialog(QWidget* parent, const std::optional<BillingProduct>& product,
                                                BillingRecordSpan<BillingProduct> products,
                                                const std::string& businessPreset,
                                                ProductDialog::SaveProduct saveProduct)
{
    // The list is copied, so the dialog keeps its own set of records while exec() runs the event
    // loop and the caller's list may change.
    ProductDialog dialog(product, {products.begin(), products.end()}, businessPreset, parent, std::move(saveProduct));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}

} // namespace billing_dashboard_screen
