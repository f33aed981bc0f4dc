/*
 * Runs the purchase bill page: it finds a supplier and products, gathers lines and hands the
 * finished purchase to the save handler. Typing, keys and clicks change the stored choices, and
 * refresh() then redraws chips, lines, switches and totals from those members, so the members and
 * not the widgets hold the choices. The flag syncing_ is raised while code itself writes a search
 * field, which keeps the search handlers from taking that text for typing. addItem() replaces the
 * line list only when the entry is accepted, and save() builds the purchase from the lines and
 * fields and closes the page only after a good answer.
 */
#include "screens/billing_dashboard/parties/purchase_entry_screen.h"

#include "components/overlay_message.h"
#include "components/tab_road.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/parties/page_app_bar.h"
#include "screens/billing_dashboard/parties/purchase_entry_widgets.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"
#include "components/told_failure.h"

#include <QApplication>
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
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace billing_parties {

using namespace billing_dashboard_screen;

namespace {

using dialog_kit::qText;

// The form in which search texts are compared: "Rice" and " rice " both give "rice", so a changed
// case or an outer space does not count as a new query.
std::string lowerTrimmed(const QString& text)
{
    return text_utils::toLowerAscii(text_utils::trim(text.toStdString()));
}

// Takes the items out one by one until takeAt(0) gives null. A layout does not delete what is
// taken from it, so both the item and its widget are dealt with here.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A stretch has no widget, only an item. Widgets go by deleteLater() because the chip or
        // remove button being pressed may be among them, with its click handler still running.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

// --- Searching ---------------------------------------------------------------

std::vector<BillingParty> PurchaseEntryScreen::currentSupplierMatches() const
{
    return matchingSuppliers(suppliers_, supplierField_->text().toStdString());
}

// Not const, unlike the supplier version: a selected category that the products no longer offer is
// put back to the "all" label first, so the search does not filter by a category that is absent
// from the options.
std::vector<ProductPtr> PurchaseEntryScreen::currentProductMatches()
{
    const std::vector<std::string> options = productCategoryOptions(products_);
    if (std::find(options.begin(), options.end(), selectedCategory_) == options.end())
        selectedCategory_ = std::string(kAllCategoriesLabel);
    return matchingProducts(products_, selectedCategory_, productField_->text().toStdString());
}

// Any typed change drops the chosen supplier, even one that leaves the same query, since the text
// may no longer name that supplier.
void PurchaseEntryScreen::handleSupplierSearchChanged(const QString& text)
{
    if (syncing_)
        return;
    selectedSupplier_.reset();
    const std::string query = lowerTrimmed(text);
    // The highlight goes back to the first match only for a new query. Otherwise it stays where
    // the arrow keys left it.
    if (query != supplierQuery_) {
        supplierHighlight_ = 0;
        supplierQuery_ = query;
    }
    // Done after the choice and query are updated, as the current matches decide how far the
    // highlight may reach.
    supplierHighlight_ = clampHighlight(supplierHighlight_, int(currentSupplierMatches().size()));
    refresh();
}

// Typing forgets the chosen product unless the whole text is a product's barcode, in which case
// that product is chosen at once, without Enter.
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
    // The product must be stored before this, as both sync methods read selectedProduct_. Typing
    // that matches no barcode leaves the rate and tax fields as they are.
    if (byBarcode) {
        syncRateFromProduct();
        syncTaxFromProduct();
    }
    refresh();
}

// Enter picks a supplier from the text and the highlighted match. When nothing is found the keys
// move on to the invoice field, and the missing supplier is reported by the status line.
void PurchaseEntryScreen::handleSupplierSubmitted()
{
    if (const std::optional<BillingParty> found = supplierForSubmit(
            suppliers_, supplierField_->text().toStdString(), currentSupplierMatches(), supplierHighlight_))
        selectSupplier(*found);
    else
        invoiceField_->setFocus(Qt::OtherFocusReason);
}

// When no product is found the focus stays in the search field, so the text can be corrected.
void PurchaseEntryScreen::handleProductSubmitted()
{
    if (const ProductPtr found = productForSubmit(products_, productField_->text().toStdString(), selectedProduct_,
                                                  currentProductMatches(), productHighlight_))
        selectProduct(found);
}

// Enter in the quantity adds the line straight away when the product and rate allow it. Otherwise
// it goes to the rate, with its text selected so that typing replaces it.
void PurchaseEntryScreen::handleQuantitySubmitted()
{
    if (quantitySubmitAddsLine(selectedProduct_.get(), rateField_->text().toStdString()))
        addItem();
    else
        requestFocusAndSelect(rateField_);
}

// Returning true consumes the key before the field sees it; false lets the field handle it as
// usual.
bool PurchaseEntryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == noteField_) {
        // Enter saves, as the last field of the bill; Shift+Enter breaks a line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            // The key is consumed even if save() refuses the entry, so no line break lands in the
            // note.
            save();
            return true;
        }
        return false;
    }
    // A held key acts once in the search fields, and combinations with Alt, Ctrl or Meta are left
    // to shortcuts and the field's own editing.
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
        // Down adds 1 and Up subtracts 1. The highlight moves within the matches of the present
        // text, so the count is taken afresh.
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
            // syncing_ is not raised here, so the cleared text counts as typing and the search
            // handler drops the chosen supplier. The product side does the same work itself in
            // clearProductChoice().
            supplierField_->clear();
            return true;
        }
        clearProductChoice();
        return true;
    default:
        return false;
    }
}

// --- Choices -----------------------------------------------------------------

void PurchaseEntryScreen::selectSupplier(const BillingParty& supplier)
{
    selectedSupplier_ = supplier;
    // Without the flag, writing the name would reach the search handler, which would reset the
    // supplier just stored.
    syncing_ = true;
    supplierField_->setText(qText(supplier.name));
    syncing_ = false;
    supplierHighlight_ = 0;
    refresh();
    invoiceField_->setFocus(Qt::OtherFocusReason);
}

// The product must not be null. It is stored before the syncs, which fill the rate and tax fields
// from it, and the keys end in the quantity field.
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
    // A chosen product that belongs to the new category is kept, with its rate and tax. One
    // outside it is forgotten, so that a line cannot be added for a product the filter hides.
    if (selectedProduct_ && !productMatchesCategory(*selectedProduct_, category)) {
        selectedProduct_.reset();
        syncing_ = true;
        productField_->clear();
        syncing_ = false;
        productHighlight_ = 0;
        // With no product selected, these pass null and so put the fields to their values for no
        // product.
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

// The order matters: setTaxCategory() comes last because it calls refresh(), which shows
// taxIncluded_ in the switch and needs the new value by then.
void PurchaseEntryScreen::syncTaxFromProduct()
{
    const PurchaseTaxFields fields = taxFieldsFromProduct(selectedProduct_.get());
    taxIncluded_ = fields.taxIncluded;
    taxRateField_->setText(qText(fields.taxRateText));
    cessRateField_->setText(qText(fields.cessRateText));
    setTaxCategory(fields.category);
}

// The category is normalized before it is stored, since refresh() looks it up in the combo box and
// compares it with the "none" value to hide the rates.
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

// Waits for the event loop, so the focus moves after the present key or click has been dealt with.
// The timer is dropped if the page is destroyed, and the QPointer covers a field destroyed before
// it fires.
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
    // The paid field may not exist yet, and then counts as empty text, so this can be called on a
    // page whose form was not built.
    return purchaseAmounts(items_, paymentMode_, paidField_ ? paidField_->text().toStdString() : std::string());
}

void PurchaseEntryScreen::addItem()
{
    // The entry fields are null until the form is built, and then there is nothing to read.
    if (!quantityField_)
        return;
    const PurchaseLineEntry entry{quantityField_->text().toStdString(), rateField_->text().toStdString(),
                                  taxRateField_->text().toStdString(), cessRateField_->text().toStdString(),
                                  taxCategory_, taxIncluded_};
    PurchaseLineOutcome outcome = addPurchaseLine(items_, selectedProduct_.get(), entry);
    // No item list in the outcome means a refusal. items_ and the typed fields stay untouched, so
    // the user can correct the entry.
    if (!outcome.items) {
        showOverlayMessage(this, qText(outcome.message));
        return;
    }
    // The new list is stored before clearProductChoice(), whose refresh() draws the lines and
    // totals from it.
    items_ = std::move(*outcome.items);
    quantityField_->setText(QStringLiteral("1"));
    clearProductChoice();
    requestFocusAndSelect(productField_);
}

// The search handler is held off here, so what it would have reset (choice, highlight and stored
// query) is reset by hand. The syncs come after the reset, so they see no product.
void PurchaseEntryScreen::clearProductChoice()
{
    syncing_ = true;
    productField_->clear();
    syncing_ = false;
    selectedProduct_.reset();
    productHighlight_ = 0;
    productQuery_.clear();
    syncRateFromProduct();
    syncTaxFromProduct();
    refresh();
}

void PurchaseEntryScreen::save()
{
    // Stops a save on a page without its form and a second one while the first is still running.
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
    // Checks on the entry happen before the handler is called. A refusal only shows its message
    // and leaves the page open with saving_ still false.
    if (!outcome.purchase) {
        showOverlayMessage(this, qText(outcome.message));
        return;
    }
    // With no handler set, an accepted entry just closes the page.
    if (!onSave_) {
        closePage();
        return;
    }
    // The page waits for the save: a refused or failed save leaves every
    // line in place to try again.
    saving_ = true;
    // The disabled button stops clicks only. Enter in the note calls save() directly, and it is
    // saving_ that turns it away.
    saveButton_->setEnabled(false);
    // Passing the page as context runs the continuation in its thread and drops it if the page is
    // destroyed first. The function takes the future rather than a bool, so a failed save can
    // reach it too and free the button.
    onSave_(*outcome.purchase).then(this, toldOnFailure(this, "Purchase save", [this](QFuture<bool> done) {
        saving_ = false;
        saveButton_->setEnabled(true);
        bool saved = false;
        // result() throws again what the save threw. A failure is thus treated like a refusal:
        // saved is false and the page stays.
        try {
            saved = done.result();
        } catch (...) {
            saved = false;
        }
        if (saved)
            closePage();
    }));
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
    // The save button stands for the whole form: while it is null, the other widgets below are not
    // touched.
    if (!saveButton_)
        return;
    const PurchaseAmounts figures = amounts();
    saveButton_->setText(QStringLiteral("Save Purchase - Rs ") + qText(billing_formatters::formatTwoDecimals(figures.total)));
    supplierStatus_->setStatus(selectedSupplier_.has_value(),
                               selectedSupplier_ ? QStringLiteral("Supplier selected: ") + qText(selectedSupplier_->name)
                                                 : QString(),
                               QStringLiteral("Select a supplier before saving purchase."));
    if (selectedProduct_) {
        // The stock shown follows the chosen location: with 5 at the counter and 40 in the godown,
        // it is 5 for counter and 40 for anything else.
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
    // The paid amount is asked for only on credit. The row is hidden, not emptied, so a typed
    // amount is still passed to amounts() and to the saved entry.
    paidRow_->setVisible(paymentMode_ == BillingPurchasePaymentMode::credit);
    // findData gives -1 for a value the box lacks, and the first entry is then shown.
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

// Makes the chips anew from the current text, so they and the keys work on the same matches.
void PurchaseEntryScreen::refreshSupplierChips()
{
    clearLayout(supplierChips_);
    const std::vector<BillingParty> matches = currentSupplierMatches();
    const int highlight = clampHighlight(supplierHighlight_, int(matches.size()));
    QList<QWidget*> road{supplierField_};
    for (std::size_t i = 0; i < matches.size(); ++i) {
        auto* chip = new PurchaseMatchChip("purchaseSupplierChip", qText(matches[i].name));
        // A chosen supplier marks its own chip by id. With none chosen, the mark shows what Enter
        // would aim at: highlight 1 among three matches checks the second chip.
        chip->setChecked(selectedSupplier_ ? selectedSupplier_->id == matches[i].id : int(i) == highlight);
        // The click handler keeps its own copy, because matches ends with this method while the
        // chip lives on.
        const BillingParty supplier = matches[i];
        connect(chip, &QPushButton::clicked, this, [this, supplier] { selectSupplier(supplier); });
        supplierChips_->addWidget(chip);
        road.append(chip);
    }
    supplierChips_->addStretch(1);
    // Tab goes from the field through its suggestions, not past the save.
    chainTabRoad(road);
}

void PurchaseEntryScreen::refreshProductChips()
{
    clearLayout(productChips_);
    const std::vector<ProductPtr> matches = currentProductMatches();
    const int highlight = clampHighlight(productHighlight_, int(matches.size()));
    QList<QWidget*> road{productField_};
    for (std::size_t i = 0; i < matches.size(); ++i) {
        auto* chip = new PurchaseMatchChip("purchaseProductChip", qText(matches[i]->name));
        // As with suppliers, the chosen product's id wins over the highlight. The handler below
        // holds the shared pointer, which keeps the product alive as long as the chip.
        chip->setChecked(selectedProduct_ ? selectedProduct_->id == matches[i]->id : int(i) == highlight);
        const ProductPtr product = matches[i];
        connect(chip, &QPushButton::clicked, this, [this, product] { selectProduct(product); });
        productChips_->addWidget(chip);
        road.append(chip);
    }
    productChips_->addStretch(1);
    chainTabRoad(road);
}

void PurchaseEntryScreen::refreshItems()
{
    itemsCard_->setTitle(QStringLiteral("Items (%1)").arg(items_.size()));
    // A line removed from the keyboard leaves the keys on the next line's
    // remove button (or on Add Item once none is left).
    int focusedLine = -1;
    // Must come before the rows are cleared, as it finds the row that holds the focus. It stays -1
    // when the focus is elsewhere, and then no row takes it.
    for (int i = 0; i < itemRows_->count(); ++i)
        if (QWidget* old = itemRows_->itemAt(i)->widget(); old && old->isAncestorOf(QApplication::focusWidget()))
            focusedLine = i;
    clearLayout(itemRows_);
    // Found by object name. This local hides the method addItem() for the rest of the function.
    QWidget* addItem = findChild<QPushButton*>("purchaseAddItemButton");
    if (items_.empty()) {
        itemRows_->addWidget(new InlineEmptyState(DashboardIcon::Inbox, QStringLiteral("No items added"),
                                                  QStringLiteral("Search a stock product and add purchase quantity."),
                                                  itemsCard_));
        if (focusedLine >= 0 && addItem)
            addItem->setFocus(Qt::OtherFocusReason);
        return;
    }
    QList<QWidget*> road{addItem};
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // The row knows its line by index, which holds because removing a line calls refresh() and
        // makes all rows anew with new indices. The size check guards the erase.
        auto* tile = new PurchaseEntryItemTile(items_[i], [this, i] {
            if (i < items_.size())
                items_.erase(items_.begin() + std::ptrdiff_t(i));
            refresh();
        }, itemsCard_);
        itemRows_->addWidget(tile);
        QToolButton* remove = tile->removeButton();
        road.append(remove);
        // Once shown: the new row shows after the layout's next pass.
        if (int(i) == std::min(focusedLine, int(items_.size()) - 1))
            QTimer::singleShot(0, remove, [remove] { remove->setFocus(Qt::OtherFocusReason); });
    }
    // Tab goes from Add Item through the lines' remove buttons.
    chainTabRoad(road);
}

// Works from amounts(), as refresh() does, so the totals card and the button's caption show the
// same total.
void PurchaseEntryScreen::refreshTotals()
{
    const PurchaseAmounts figures = amounts();
    totals_->setAmounts(figures.total, figures.inventoryCost, figures.inputTax, figures.paid, figures.due);
    saveButton_->setText(QStringLiteral("Save Purchase - Rs ") + qText(billing_formatters::formatTwoDecimals(figures.total)));
}

} // namespace billing_parties
