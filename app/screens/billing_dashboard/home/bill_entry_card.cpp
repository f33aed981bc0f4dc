/*
 * Runs the product entry card of the billing screen: it parses the typed text, ranks matching
 * products, shows suggestions and reports choices through the actions_ callbacks. The owner pushes
 * state in with setInputs(), and updateView() redraws the widgets from inputs_, the field's text
 * and the current matches. Small catalogues are ranked at once, large ones on a worker whose
 * result counts only if searchGeneration_ has not moved on. Keys that act on a suggestion first
 * call ensureCurrentMatches(), so they work on matches for the text now in the field. matches_,
 * matchesQuery_ and matchesCategory_ change together, which is how the card knows whether its
 * matches are out of date.
 */
#include "screens/billing_dashboard/home/bill_entry_card.h"

#include "screens/billing_dashboard/shared/product_category_filter_button.h"
#include "components/overlay_message.h"
#include "components/settled_layouts.h"
#include "screens/billing_dashboard/shared/catalogue_icons.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/home/entry_card_controls.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/home/pos_product_grid_sheet.h"
#include "screens/billing_dashboard/home/product_suggestion_strip.h"
#include "models/billing_formatters.h"
#include "services/shell/appearance_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QBoxLayout>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace billing_dashboard_screen {

namespace {

GuideInfo clearProductGuide()
{
    return {QStringLiteral("Clear Product"), QStringLiteral("Clears the current product search and rate fields."),
            {QStringLiteral("Use this when the wrong product was typed or selected."),
             QStringLiteral("It does not remove items already added to the bill.")}};
}

GuideInfo categoryFilterGuide()
{
    return {QStringLiteral("Billing Category Filter"),
            QStringLiteral("Shows product suggestions from one product category."),
            {QStringLiteral("Use All Categories to bring every saved product back."),
             QStringLiteral("Barcode scanner matching still works for saved stock barcodes.")}};
}

GuideInfo scannerModeGuide()
{
    return {QStringLiteral("Scanner Machine Mode"),
            QStringLiteral("Keeps the product field ready for barcode scanner machines that type like a keyboard."),
            {QStringLiteral("Connect a USB or Bluetooth scanner in Windows first."),
             QStringLiteral("Use HID Keyboard mode and set the scanner suffix to Enter/CR."),
             QStringLiteral("Only saved product barcodes are accepted in Scanner Machine Mode.")}};
}

GuideInfo posGridGuide()
{
    return {QStringLiteral("POS Product Grid"), QStringLiteral("Opens a touch-friendly product grid for fast billing."),
            {QStringLiteral("Use category buttons to show one product group."),
             QStringLiteral("Tap a product to add 1 quantity to the current bill."),
             QStringLiteral("Search still supports product name and barcode.")}};
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// White, on the button's accent in either appearance.
QIcon transferIcon()
{
    return catalogueIconSet(CatalogueIcon::MoveDown, Qt::white, 18);
}

} // namespace

BillEntryCard::BillEntryCard(BillEntryCardActions actions, QWidget* parent) : QFrame(parent), actions_(std::move(actions))
{
    setObjectName("billEntryCard");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    buildTitleRow(column);
    buildToolsRow(column);
    buildProductRow(column);
    status_ = new ProductEntryStatusLine(this);
    column->addWidget(status_);
    strip_ = new ProductSuggestionStrip(this);
    strip_->hide();
    column->addWidget(strip_);
    connect(strip_, &ProductSuggestionStrip::chosen, this,
            [this](const BillingRecordPtr<BillingProduct>& product) { selectSuggestedProduct(product); });
    buildEntryRow(column);

    // Kept as a member so that ranking on the UI thread and on a worker goes through the same
    // function.
    search_ = billing_home::rankedMatches;
    // Each text change restarts this timer, so the view is refreshed once typing has rested for
    // kTypingPauseMs, not at every letter.
    typingPause_.setSingleShot(true);
    typingPause_.setInterval(kTypingPauseMs);
    connect(&typingPause_, &QTimer::timeout, this, [this] { updateView(); });
    connect(productField_, &QLineEdit::textChanged, this, [this] { refreshSuggestions(); });
    productField_->installEventFilter(this);
    // The strip gives way to the quantity field at once.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old == stepper_->field() || now == stepper_->field()) && isVisible())
            updateView();
    });
    // The dashboard refreshes the card's values, not its frame, when the
    // appearance changes.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] { applyColors(); });
    applyColors();
}

QLineEdit* BillEntryCard::quantityField() const
{
    return stepper_->field();
}

QList<QWidget*> BillEntryCard::entryStops() const
{
    return {productField_, stepper_->field(), rateField_, addButton_};
}

QList<QWidget*> BillEntryCard::toolStops() const
{
    return {clearButton_,
            gridButton_,
            toolsButton_,
            cameraButton_,
            categoryFilter_,
            scanToggle_->helpButton(),
            scanToggle_->modeSwitch(),
            stepper_->decreaseButton(),
            stepper_->increaseButton(),
            compactDecrease_,
            compactIncrease_};
}

// Takes the owner's new state and rebuilds just what depends on the parts that changed; the first
// call builds everything. The old inputs are copied before they are overwritten, since the
// comparisons below need both.
void BillEntryCard::setInputs(const BillEntryCardInputs& inputs)
{
    const bool first = !hasInputs_;
    const BillEntryCardInputs old = inputs_;
    inputs_ = inputs;
    hasInputs_ = true;
    // The new lookup is complete before the assignment replaces the old one, so the old one can
    // still be read while the new one is built.
    if (first || old.products != inputs.products)
        lookup_ = billing_home::ProductLookup(inputs.products, &lookup_);
    if (first || old.products != inputs.products || old.transferMode != inputs.transferMode) {
        // A new pool object is made rather than the old one changed, because a worker may still be
        // ranking over the old one.
        pool_ = std::make_shared<const billing_home::ProductSearchPool>(billing_home::makeProductSearchPool(
            billing_home::categoryProductPool(inputs.products, inputs.transferMode), pool_.get()));
        categoryOptions_ = toQStringList(productCategoryOptions(pool_->products));
        // Marks the matches shown as out of date: they were ranked over the old pool, even if the
        // text has not changed.
        matchesQuery_ = QStringLiteral("\x01"); // recompute
        // A text that could not be ranked before may be tried again on the new pool.
        failedSearch_.reset();
    }
    // Written only when the owner's quantity changed, so a refresh for another reason does not
    // overwrite a number being typed.
    if (first || old.entryQuantity != inputs.entryQuantity)
        syncQuantityText(inputs.entryQuantity);
    // The value itself carries no meaning here; a change in it is the request. The first inputs do
    // not move the focus.
    if (!first && old.quantityFocusRequest != inputs.quantityFocusRequest)
        focusQuantityField();
    updateView();
}

// --- Derived values ------------------------------------------------------------

billing_home::ProductEntryCommand BillEntryCard::entryCommand() const
{
    return billing_home::parseProductEntryCommand(productField_->text().toStdString());
}

// Finds the product that the text names exactly, or null. The lookup covers the whole product
// list, so neither the category filter nor the transfer pool hides a name or barcode typed in
// full.
BillingRecordPtr<BillingProduct> BillEntryCard::selectedProduct() const
{
    const auto command = entryCommand();
    if (command.name.empty())
        return nullptr;
    return lookup_.find(command.name);
}

BillingRecordPtr<BillingProduct> BillEntryCard::productNamed(const billing_home::SharedProductList& products,
                                                             std::string_view text) const
{
    // The prepared lookup belongs to the list in inputs_; another list has to be searched
    // directly.
    if (products == inputs_.products)
        return lookup_.find(text);
    return billing_home::findProductByNameOrBarcode(products, text);
}

bool BillEntryCard::matchesAreCurrent() const
{
    return matchesQuery_ == QString::fromStdString(entryCommand().name) && matchesCategory_ == category_;
}

void BillEntryCard::requestMatches()
{
    // The chosen category may have gone with a change of the pool; without this the filter would
    // stay on a category that is no longer offered.
    if (!categoryOptions_.contains(category_))
        category_ = QStringLiteral("All");
    const QString query = QString::fromStdString(entryCommand().name);
    if (query == matchesQuery_ && category_ == matchesCategory_)
        return;
    const auto wanted = std::make_pair(query, category_);
    // A search that failed is not repeated by each refresh of the view. ensureCurrentMatches()
    // does not look at this mark, so a key press does try again.
    if (failedSearch_ == wanted)
        return;
    if (pool_->products.size() <= kInlineSearchLimit || query.isEmpty()) {
        // A worker's search this one overtook (the catalogue became small,
        // the text was cleared) is of no use any more.
        ++*searchGeneration_;
        runningSearch_.reset();
        rankHere(query, category_);
        return;
    }
    if (runningSearch_ == wanted)
        return;
    // Set before startSearch(), which takes its text and category from here.
    runningSearch_ = wanted;
    // A search under way for an older text is of no use any more.
    ++*searchGeneration_;
    startSearch();
}

bool BillEntryCard::rankHere(const QString& query, const QString& category)
{
    try {
        // The search runs before applyMatches is entered, so if it throws, the old matches and the
        // text they belong to stay paired.
        applyMatches(query, category, search_(pool_, category.toStdString(), query.toStdString()));
        failedSearch_.reset();
        return true;
    } catch (const std::exception&) {
        // Out of memory over a long pasted text, say: the shown matches stay
        // those of an older text, and an Enter tries again.
        failedSearch_ = std::make_pair(query, category);
        return false;
    }
}

// Makes matches_ fit the present text, ranking on the UI thread if need be. True means they are
// current, though possibly empty; false means the ranking failed and the user has been told.
bool BillEntryCard::ensureCurrentMatches()
{
    if (!categoryOptions_.contains(category_))
        category_ = QStringLiteral("All");
    if (matchesAreCurrent())
        return true;
    // Ranking the catalogue here costs about one keystroke's search on a
    // worker; waiting for the worker would let keys and clicks made after
    // this one act before it.
    ++*searchGeneration_;
    runningSearch_.reset();
    const QString query = QString::fromStdString(entryCommand().name);
    if (rankHere(query, category_)) {
        // updateView() may not run before the highlight is used, so it is pulled back here:
        // position 6 in a list that shrank to 3 becomes 2.
        if (!matches_.empty() && highlightedIndex_ >= int(matches_.size()))
            highlightedIndex_ = int(matches_.size()) - 1;
        return true;
    }
    showOverlayMessage(this, QStringLiteral("This product could not be searched. Try again."));
    return false;
}

void BillEntryCard::startSearch()
{
    // Over a large catalogue the search takes longer than a frame: typing
    // goes on while a worker ranks, and only the newest text's result shows.
    const auto [query, category] = *runningSearch_;
    const int generation = *searchGeneration_;
    // The worker gets its own copies of the search function, the pool pointer and the texts
    // instead of the card, so it reads no widget or member from its thread. The generation counter
    // is what it shares with the UI thread.
    QtConcurrent::run([search = search_, pool = pool_, name = query.toStdString(), filter = category.toStdString(),
                       generation, newest = searchGeneration_] {
        // A search of a newer text makes this one's result useless: it is
        // not worked out, or let go here, so the UI thread frees no places
        // of 50,000 products for it.
        if (*newest != generation)
            return billing_home::ProductMatches();
        billing_home::ProductMatches found = search(pool, filter, name);
        return *newest == generation ? found : billing_home::ProductMatches();
    })
        .then(this,
              [this, generation, query, category](billing_home::ProductMatches found) {
                  // When the generation has moved on, runningSearch_ may describe a newer search,
                  // so it must be left as it is.
                  if (generation != *searchGeneration_)
                      return;
                  runningSearch_.reset();
                  applyMatches(query, category, std::move(found));
                  updateView();
              })
        .onFailed(this, [this, generation, query, category] {
            if (generation != *searchGeneration_)
                return;
            runningSearch_.reset();
            // Recorded before updateView(), which calls requestMatches(); without the mark that
            // call would start the same failing search again, over and over.
            failedSearch_ = std::make_pair(query, category);
            updateView();
        });
}

void BillEntryCard::applyMatches(const QString& query, const QString& category, billing_home::ProductMatches matches)
{
    matchesQuery_ = query;
    matchesCategory_ = category;
    matches_ = std::move(matches);
}

BillingRecordPtr<BillingProduct> BillEntryCard::highlightedProduct() const
{
    // Also keeps the clamp below valid, as its upper bound would be -1 for an empty list.
    if (matches_.empty())
        return nullptr;
    return matches_[std::size_t(std::clamp(highlightedIndex_, 0, int(matches_.size()) - 1))];
}

// --- View ------------------------------------------------------------------------

void BillEntryCard::refreshSuggestions()
{
    const QString query = productField_->text().trimmed().toLower();
    // Compared without outer spaces and in lower case, so going from "Tea" to "tea " keeps the
    // highlighted suggestion, while a real change goes back to the first.
    if (query != lastQuery_) {
        highlightedIndex_ = 0;
        lastQuery_ = query;
    }
    if (isVisible())
        typingPause_.start();
}

void BillEntryCard::updateView()
{
    // This refresh does the work a waiting typing pause would have done.
    typingPause_.stop();
    // Comes first because it may replace matches_ at once. While a worker is still ranking,
    // matches_ holds the result of an older text, and the highlight is kept within that.
    requestMatches();
    if (matches_.empty())
        highlightedIndex_ = 0;
    else if (highlightedIndex_ >= int(matches_.size()))
        highlightedIndex_ = int(matches_.size()) - 1;
    const bool desktop = inputs_.desktopLayout;
    const bool transfer = inputs_.transferMode;
    titleRow_->setVisible(desktop);
    // The row stays open while scanner mode or a category filter is on, even if the user folded it
    // away, so that a setting which changes what is found remains in sight.
    toolsRow_->setVisible(toolsShown_ || inputs_.scannerMode || category_ != QStringLiteral("All"));
    categoryFilter_->setState(categoryOptions_, category_);
    scanToggle_->setMode(inputs_.scannerMode);
    // isVisibleTo answers as if the card were on screen; isVisible would say hidden whenever the
    // card itself is.
    toolsButton_->setToolTip(toolsRow_->isVisibleTo(this) ? QStringLiteral("Hide tools") : QStringLiteral("Show tools"));

    QString label;
    if (inputs_.scannerMode)
        label = QStringLiteral("Scanner Input");
    else if (transfer)
        label = QStringLiteral("Search Stock / Barcode");
    else if (desktop)
        label = QStringLiteral("Type product or barcode, then press Enter");
    else
        label = QStringLiteral("Product / Barcode");
    productLabel_->setText(label);
    productField_->setPlaceholderText(label);
    const bool hasText = !blank(productField_->text());
    setVisibleLaidOutLater(clearButton_, hasText);

    const auto exact = selectedProduct();
    const auto highlighted = highlightedProduct();
    const auto command = entryCommand();
    // Until the store has opened no product is known, and a hint would call
    // one that exists missing.
    const BillingProduct* hint = desktop ? highlighted.get() : nullptr;
    // A scanner's Enter refuses a text that names no saved product only when
    // nothing matches it either: while its matches are not known yet, or
    // some are shown, that refusal would be a wrong sign.
    const bool refusalUnsure =
        inputs_.scannerMode && !transfer && !exact && !hint && !(matchesAreCurrent() && matches_.empty());
    if (hasText && !inputs_.storeOpening && !refusalUnsure)
        status_->setStatus(billing_home::productEntryStatus(exact.get(), hint, command.quantity, transfer,
                                                            inputs_.scannerMode, inputs_.usesKot));
    else
        status_->setStatus(std::nullopt);

    const bool quantityFocused = desktop && stepper_->field()->hasFocus();
    // Suggestions are left out once the text names a product exactly, and on the desktop layout
    // while the quantity is being edited.
    const bool showStrip = !matches_.empty() && !exact && !quantityFocused;
    if (showStrip) {
        // Scrolls back just when the strip is about to reappear; doing so at each refresh would
        // undo the user's scrolling.
        if (strip_->isHidden())
            strip_->resetScroll();
        strip_->setMatches(matches_, transfer, highlighted ? highlighted->id : std::string(), desktop);
    }
    setVisibleLaidOutLater(strip_, showStrip);

    stepper_->setVisible(desktop);
    compactDecrease_->setVisible(!desktop);
    compactIncrease_->setVisible(!desktop);
    compactQuantity_->setVisible(!desktop);
    compactQuantity_->setText(QStringLiteral("Qty %1").arg(inputs_.entryQuantity));
    rateField_->setVisible(!transfer);
    addButton_->setText(transfer ? QStringLiteral("Transfer") : QStringLiteral("+  Add"));
    // Touches the icon only when its presence disagrees with the mode: transfer without an icon,
    // or billing with one.
    if (transfer != !addButton_->icon().isNull())
        addButton_->setIcon(transfer ? transferIcon() : QIcon());
}

// In guide mode a control explains itself instead of acting. True tells the caller that the press
// is used up and it should return.
bool BillEntryCard::showGuide(const GuideInfo& guide)
{
    if (!inputs_.guideMode)
        return false;
    actions_.showGuide(guide);
    return true;
}

// --- Choosing ---------------------------------------------------------------------

void BillEntryCard::moveHighlightedSuggestion(int step)
{
    if (matches_.empty())
        return;
    highlightedIndex_ = billing_home::wrapHighlight(highlightedIndex_, step, int(matches_.size()));
    updateView();
}

void BillEntryCard::applyCommandQuantity(const billing_home::ProductEntryCommand& command)
{
    // Plain text carries no quantity of its own, so the one already entered stays.
    if (!command.isCommand)
        return;
    actions_.setEntryQuantity(command.quantity);
    syncQuantityText(command.quantity);
}

void BillEntryCard::selectSuggestedProduct(const BillingRecordPtr<BillingProduct>& product)
{
    // The quantity is read from the text before productChosen, since that callback may replace the
    // text the command is parsed from.
    applyCommandQuantity(entryCommand());
    actions_.productChosen(*product);
    productField_->end(false);
    if (inputs_.desktopLayout)
        focusQuantityField();
    else
        productField_->setFocus();
}

void BillEntryCard::addSuggestedProduct(const BillingRecordPtr<BillingProduct>& product)
{
    applyCommandQuantity(entryCommand());
    actions_.productChosen(*product);
    // add() takes no arguments, so the quantity and the product have to be reported before it.
    actions_.add();
}

void BillEntryCard::handleProductSubmitted()
{
    // The matches are those of the present text: a submit that needs them
    // waits for them (handleProductFieldKey); a text that names a product
    // does not read them. Taken as they are now: choosing a product
    // searches its name anew.
    const auto matches = matches_;
    const auto command = entryCommand();
    const auto exact = selectedProduct();
    const auto highlighted = highlightedProduct();
    // On a scanner's Enter, an exact product is added at once and the field is ready for the next
    // code. Text with no matches goes to add() as well, while a quantity command adds the
    // highlighted match.
    if (inputs_.scannerMode) {
        if (exact) {
            if (command.isCommand)
                addSuggestedProduct(exact);
            else
                actions_.add();
            focusProductField();
        } else if (matches.empty()) {
            actions_.add();
            focusProductField();
        } else if (command.isCommand) {
            addSuggestedProduct(highlighted);
            focusProductField();
        } else {
            // Plain text that merely resembles a product is filled in but not added, so the user
            // confirms the suggestion first.
            selectSuggestedProduct(highlighted);
        }
        return;
    }
    if (exact) {
        // The desktop layout moves on to the quantity field before anything is added; the compact
        // one adds right away, taking the quantity from the command if there is one.
        if (inputs_.desktopLayout)
            selectSuggestedProduct(exact);
        else if (command.isCommand)
            addSuggestedProduct(exact);
        else
            actions_.add();
    } else if (!matches.empty()) {
        selectSuggestedProduct(highlighted);
    } else if (inputs_.transferMode) {
        actions_.add();
    } else {
        // The next control of the page after the product field.
        QWidget* next = productField_->nextInFocusChain();
        // The focus chain is a ring, so coming back to the product field ends the search. Controls
        // that are hidden, disabled or reachable by click alone are passed over.
        while (next && next != productField_ && !(next->isVisible() && next->isEnabled()
                                                  && (next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        if (next && next != productField_)
            next->setFocus(Qt::TabFocusReason);
    }
}

// Returns true when the key has been dealt with and must not reach the line edit, false to let the
// field handle it as usual.
bool BillEntryCard::handleProductFieldKey(QKeyEvent* event)
{
    // A held key is not acted on again, so keeping Enter down does not submit the product
    // repeatedly.
    if (event->isAutoRepeat())
        return false;
    // Shift and the keypad modifier are not listed, so Enter on the number pad still submits.
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // The suggestions of a text typed over a large catalogue come from a
    // worker. A key that acts on them takes them as they are for the text
    // now in the field, ranked here when the worker has not answered: the
    // keys and clicks after it are never handled before it. A scanned code
    // that names a product is found by its code, without a search.
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The failure message is already on screen; the key is swallowed so that it does not act
        // on matches of an older text.
        if (!ensureCurrentMatches())
            return true;
        if (matches_.empty())
            return false;
        moveHighlightedSuggestion(event->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A product named exactly needs no suggestions, which spares a ranking of the whole
        // catalogue for each scanned code.
        if (!selectedProduct() && !ensureCurrentMatches())
            return true;
        handleProductSubmitted();
        return true;
    case Qt::Key_Escape:
        // With nothing to clear, Escape is passed on instead of being used up here.
        if (blank(productField_->text()))
            return false;
        clearProduct();
        return true;
    default:
        return false;
    }
}

bool BillEntryCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == productField_ && event->type() == QEvent::KeyPress)
        return handleProductFieldKey(static_cast<QKeyEvent*>(event));
    return QFrame::eventFilter(watched, event);
}

// --- Quantity field ---------------------------------------------------------------

void BillEntryCard::syncQuantityText(int quantity)
{
    const QString text = QString::number(billing_home::clampEntryQuantity(quantity));
    QLineEdit* field = stepper_->field();
    // Leaving equal text alone keeps the cursor where the user put it and avoids another round of
    // change signals.
    if (field->text() == text)
        return;
    field->setText(text);
    field->end(false);
}

void BillEntryCard::handleQuantityTextChanged(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    // Empty text, a lone minus sign or 0 may be a number still being typed, so the last reported
    // quantity stands until commitQuantityText() settles it.
    if (!ok || value == 0)
        return;
    const int clamped = billing_home::clampEntryQuantity(value);
    actions_.setEntryQuantity(clamped);
    // Compared with the raw text, not the value, so a leading zero or a stray space is tidied away
    // too, as is a number the clamp has changed.
    if (QString::number(clamped) != text)
        syncQuantityText(clamped);
}

int BillEntryCard::commitQuantityText()
{
    bool ok = false;
    const long long value = stepper_->field()->text().trimmed().toLongLong(&ok);
    // Text that is empty, not a whole number or too large for a long long becomes 1. Unlike during
    // typing, 0 is not ignored but goes through the clamp.
    const int quantity = ok ? billing_home::clampEntryQuantity(value) : 1;
    syncQuantityText(quantity);
    actions_.setEntryQuantity(quantity);
    return quantity;
}

void BillEntryCard::submitQuantityAndAdd()
{
    // Needed before add(), because text that was ignored while typing has not been reported yet.
    commitQuantityText();
    actions_.add();
}

void BillEntryCard::focusQuantityField()
{
    // The compact layout hides the stepper, so it has no quantity field to focus.
    if (!inputs_.desktopLayout)
        return;
    QPointer<BillEntryCard> self(this);
    // Waits until the current key or click has been handled, so that its own focus change does not
    // take the focus away again. Selecting the text lets the next digit replace the old quantity.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        self->stepper_->field()->setFocus(Qt::OtherFocusReason);
        self->stepper_->field()->selectAll();
    });
}

void BillEntryCard::focusProductField()
{
    productField_->setFocus(Qt::OtherFocusReason);
}

// --- Buttons ----------------------------------------------------------------------

void BillEntryCard::clearProduct()
{
    // Escape in the product field comes through here as well, so in guide mode it shows the guide
    // and leaves the text alone.
    if (showGuide(clearProductGuide()))
        return;
    productField_->clear();
    rateField_->clear();
    stepper_->field()->setText(QStringLiteral("1"));
    actions_.setEntryQuantity(1);
    productField_->setFocus();
}

void BillEntryCard::toggleAdvancedTools()
{
    toolsShown_ = !toolsShown_;
    updateView();
}

void BillEntryCard::changeCategoryFilter(const QString& category)
{
    if (showGuide(categoryFilterGuide())) {
        // The filter control may already show the new choice; the refresh sets it back to
        // category_, which has not changed.
        updateView();
        return;
    }
    category_ = category;
    // Another category gives another list, in which the old position would point at an unrelated
    // product.
    highlightedIndex_ = 0;
    updateView();
}

void BillEntryCard::toggleScanMode(bool on)
{
    if (showGuide(scannerModeGuide()))
        return;
    // The card keeps no scanner flag of its own; the mode it shows is the one the owner sends back
    // through setInputs().
    actions_.setScannerMode(on);
}

void BillEntryCard::openPosProductGrid()
{
    if (showGuide(posGridGuide()))
        return;
    // The grid gets every product of the pool for the current mode, not narrowed by the category
    // chosen on this card.
    const auto pool = pool_->products;
    const auto popular = billing_home::popularProductPool(inputs_.popularProducts, inputs_.transferMode);
    QPointer<BillEntryCard> self(this);
    openPosProductGridSheet(this, pool, popular, inputs_.transferMode,
                            [self](const BillingRecordPtr<BillingProduct>& product) {
                                // The sheet may call back after the card is gone, so the guarded
                                // pointer is checked before the actions are used.
                                if (self)
                                    self->actions_.quickAdd(product);
                            });
}

} // namespace billing_dashboard_screen
