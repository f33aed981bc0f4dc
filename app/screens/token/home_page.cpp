/*
 * Collects product lines, turns them into a stored token and offers unknown products to the price
 * list. The constructor builds the widgets and then loads two pairs of state: history_ with
 * closedKeys_, which leave together through saveHistory, and priceList_ with productNames_, which
 * loadInventory and promptSaveNewProduct hand on to the form. History changes are made in memory
 * first and then saved, so a failed save has to be undone, while the price list is replaced only
 * after its save has succeeded. Questions and child screens can outlast the page, which is why
 * QPointer guards are tested after them.
 */
#include "screens/token/home_page.h"

#include "components/layout_frames.h"
#include "components/modal_dialog.h"
#include "components/progress_ring.h"
#include "components/snack_bar.h"
#include "screens/token/home_page_guide.h"
#include "screens/token/modify_token_screen.h"
#include "screens/token/suggestion_field.h"
#include "screens/token/token_line_form.h"
#include "screens/token/token_page_kit.h"
#include "screens/token/token_printer.h"
#include "services/token/inventory_service.h"
#include "services/token/token_store_service.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

using namespace token_page_kit;

namespace {

constexpr const char* kWebAddress = "www.pelmar.example";

QLabel* captionBand(QWidget* parent)
{
    auto* band = new QLabel(QString::fromUtf8(kWebAddress), parent);
    band->setObjectName("captionBand");
    band->setAlignment(Qt::AlignCenter);
    band->setProperty("muted", true);
    band->setMinimumHeight(28);
    return band;
}

} // namespace

// A null printer is replaced by the shared one. The pointer is tested before it is moved, so the
// moved-from argument is not read again.
HomePage::HomePage(std::shared_ptr<TokenPrinter> printer, QWidget* parent)
    : QWidget(parent), printer_(printer ? std::move(printer) : TokenPrinter::shared())
{
    setObjectName("tokenPage");
    setProperty("screen", "tokenHome");
    followAppearance(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new AppBar(QStringLiteral("PELMAR"), QStringLiteral("Back to Mode Selection"),
                           [this] { closePage(this); }, this);
    summaryAction_ = new CompactAppBarIcon(QStringLiteral("Daily summary"), icon(DashboardIcon::Reports),
                                           [this] { openDailySummary(); }, bar);
    summaryAction_->setObjectName("dailySummaryAction");
    historyAction_ = new CompactAppBarIcon(QStringLiteral("Token history"), icon(DashboardIcon::History),
                                           [this] { openTokenHistory(); }, bar);
    historyAction_->setObjectName("tokenHistoryAction");
    settingsAction_ = new CompactAppBarIcon(QStringLiteral("Settings"), icon(DashboardIcon::Tune),
                                            [this] { openSettings(); }, bar);
    settingsAction_->setObjectName("settingsAction");
    productsAction_ = new CompactAppBarIcon(QStringLiteral("Manage Products"), icon(DashboardIcon::Inventory),
                                            [this] { openManageProducts(); }, bar);
    productsAction_->setObjectName("manageProductsAction");
    for (QWidget* action : {static_cast<QWidget*>(summaryAction_), static_cast<QWidget*>(historyAction_),
                            static_cast<QWidget*>(settingsAction_), static_cast<QWidget*>(productsAction_)})
        bar->addAction(action);
    column->addWidget(bar);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(14);
    bodyColumn->addWidget(captionBand(body));

    form_ = new TokenLineForm(TokenLineForm::TotalStyle::WholeRupees, body);
    bodyColumn->addWidget(form_);

    generateButton_ = new QPushButton(QStringLiteral("Generate Token"), body);
    generateButton_->setObjectName("generateTokenButton");
    generateButton_->setIcon(icon(DashboardIcon::Printer, kOnAccent));
    generateButton_->setMinimumHeight(46);
    connect(generateButton_, &QPushButton::clicked, this, &HomePage::generateToken);
    // The ring is a child of the button, so its position is in button coordinates. It stays hidden
    // and unplaced until setBusy moves it beside the text.
    generateRing_ = new ProgressRing(generateButton_, 16);
    generateRing_->setObjectName("generateTokenSpinner");
    generateRing_->setColor(kOnAccent);
    generateRing_->hide();
    bodyColumn->addWidget(generateButton_);

    addButton_ = new QPushButton(QStringLiteral("Add to Token"), body);
    addButton_->setObjectName("addToTokenButton");
    addButton_->setProperty("outlined", true);
    addButton_->setIcon(icon(DashboardIcon::Receipt));
    addButton_->setMinimumHeight(42);
    connect(addButton_, &QPushButton::clicked, this, &HomePage::addItemToBuffer);
    bodyColumn->addWidget(addButton_);

    totalBar_ = card(body, QStringLiteral("multiItemTotalBar"));
    auto* totalRow = new QHBoxLayout(totalBar_);
    totalRow->setContentsMargins(14, 10, 14, 10);
    auto* totalCaption = new QLabel(QStringLiteral("Multi-item total"), totalBar_);
    QFont bold = totalCaption->font();
    bold.setBold(true);
    totalCaption->setFont(bold);
    totalLabel_ = new QLabel(totalBar_);
    totalLabel_->setObjectName("multiItemTotalLabel");
    totalLabel_->setFont(bold);
    totalRow->addWidget(totalCaption);
    totalRow->addStretch(1);
    totalRow->addWidget(totalLabel_);
    bodyColumn->addWidget(totalBar_);

    bufferRows_ = new QWidget(body);
    bufferRows_->setObjectName("bufferRows");
    bufferLayout_ = new QVBoxLayout(bufferRows_);
    bufferLayout_->setContentsMargins(0, 0, 0, 0);
    bufferLayout_->setSpacing(6);
    bodyColumn->addWidget(bufferRows_);
    bodyColumn->addStretch(1);

    auto* scroll = new ResponsiveScrollFrame(body, 820, QMargins(16, 12, 16, 24), false, this);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);

    // These calls come last because they use the widgets built above. refreshBuffer hides the
    // total bar and the rows while the buffer is empty, and loadInventory passes the price list to
    // form_.
    refreshBuffer();
    loadHistory();
    loadInventory();
}

// Qt sends a show event each time the page appears, also on coming back from another page.
// guideStarted_ limits this object to one attempt, and the stored preference read in showOnce
// covers later starts of the program.
void HomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (guideStarted_)
        return;
    guideStarted_ = true;
    QPointer<HomePage> self(this);
    // The zero timer puts the guide off until control is back in the event loop, after this show
    // event has been dealt with.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->maybeShowHomeGuide();
    });
}

// The order of the targets is a contract with the step texts in home_page_guide::maybeShow, as the
// two lists are paired by index. A target added, dropped or moved here needs the same change
// there, or texts will point at the wrong widgets.
void HomePage::maybeShowHomeGuide()
{
    home_page_guide::maybeShow(this, {summaryAction_, historyAction_, settingsAction_, productsAction_,
                                      form_->nameField()->lineEdit(), form_->minusButton(), form_->priceField(),
                                      addButton_, generateButton_});
}

// Loads into a local snapshot first, so when the load throws neither history_ nor closedKeys_ has
// been touched. The error goes to the log and the page still opens.
void HomePage::loadHistory()
{
    try {
        TokenStoreSnapshot snapshot = TokenStoreService::load();
        history_ = std::move(snapshot.entries);
        closedKeys_ = std::move(snapshot.closedDateKeys);
    } catch (const std::exception& error) {
        std::cerr << "Token history load failed: " << error.what() << '\n';
    }
}

// Runs at construction and again through the callback given to the product manager page. On a
// failed load it returns early, so the list, the names and the form's suggestions stay as they
// were.
void HomePage::loadInventory()
{
    try {
        priceList_ = InventoryService::load();
    } catch (const std::exception& error) {
        std::cerr << "Token price list load failed: " << error.what() << '\n';
        return;
    }
    productNames_ = priceList_.sortedNames();
    form_->setPriceList(priceList_, productNames_);
}

// Switches the page into and out of the issuing state. The order matters on both sides: going
// busy, the focus is noted before the buttons are disabled, since disabling the focused widget
// makes Qt move the focus; coming back, the buttons are enabled before the focus is returned,
// since a disabled widget would fail the test at the end.
void HomePage::setBusy(bool busy)
{
    busy_ = busy;
    generateButton_->setText(busy ? QStringLiteral("Printing...") : QStringLiteral("Generate Token"));
    generateButton_->setIcon(busy ? QIcon() : icon(DashboardIcon::Printer, kOnAccent));
    // The spinner stands where the icon was, left of the text.
    const int textWidth = generateButton_->fontMetrics().horizontalAdvance(generateButton_->text());
    // The text is centred, so its left edge is at (width - textWidth) / 2, and the ring starts 24
    // pixels before it. With a button 300 wide and 46 high and a text of 100, the text starts at
    // 100 and the ring is put at x 76, y 15. The text has to be set before this, because its width
    // is measured.
    generateRing_->move((generateButton_->width() - textWidth) / 2 - 24, (generateButton_->height() - 16) / 2);
    generateRing_->setVisible(busy);
    if (busy) {
        QWidget* focused = window()->focusWidget();
        // Only a focus inside this page is remembered, so that the end of the work does not pull
        // the focus out of some other part of the window.
        focusBeforeBusy_ = focused && isAncestorOf(focused) ? focused : nullptr;
    }
    generateButton_->setEnabled(!busy);
    addButton_->setEnabled(!busy);
    // The pointer is null again if the focused widget was deleted meanwhile, as can happen to a
    // remove button whose row was rebuilt.
    if (!busy && focusBeforeBusy_ && focusBeforeBusy_->isEnabled() && focusBeforeBusy_->isVisible())
        focusBeforeBusy_->setFocus(Qt::OtherFocusReason);
}

// Redraws the whole list from buffer_ and has to follow every change to it, because each row's
// remove button carries the index its item had when the row was made. With three rows, removing
// index 0 turns the old index 1 into 0, and a row that was not rebuilt would then remove the wrong
// item.
void HomePage::refreshBuffer()
{
    clearRows(bufferLayout_);
    const bool any = !buffer_.isEmpty();
    totalBar_->setVisible(any);
    bufferRows_->setVisible(any);
    totalLabel_->setText(moneyText(buffer_.total()));
    for (int index = 0; index < int(buffer_.items.size()); ++index) {
        const TokenItem& item = buffer_.items[std::size_t(index)];
        QFrame* row = card(bufferRows_, QStringLiteral("bufferRow%1").arg(index));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 8, 8, 8);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(QStringLiteral("%1 x%2").arg(QString::fromStdString(item.liquor)).arg(item.quantity), row);
        title->setObjectName("bufferRowTitle");
        // The price of an item is that of the whole line, not of one piece: three pieces at 150
        // show "x3" above the money text for 450.
        auto* subtitle = new QLabel(moneyText(item.price), row);
        subtitle->setProperty("muted", true);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        rowLayout->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName("removeItemButton");
        remove->setToolTip(QStringLiteral("Remove item"));
        remove->setIcon(icon(DashboardIcon::Delete, QColor("#DC2626")));
        connect(remove, &QToolButton::clicked, this, [this, index] { removeBufferItem(index); });
        rowLayout->addWidget(remove);
        bufferLayout_->addWidget(row);
    }
}

// The form gives no line while its input is incomplete, and then nothing changes. Otherwise the
// line is copied to the buffer before the form is cleared for the next product.
void HomePage::addItemToBuffer()
{
    const std::optional<TokenItem> line = form_->line();
    if (!line)
        return;
    buffer_.items.push_back(*line);
    form_->clear();
    refreshBuffer();
    showSnackBar(this, QStringLiteral("Item Added to Token"));
}

void HomePage::removeBufferItem(int index)
{
    buffer_.removeAt(index);
    refreshBuffer();
}

// Adds the entry in memory only; the caller saves. Erasing the date's key reopens a closed cycle,
// and the result says whether that happened: erase returns 1 for a closed date and 0 for an open
// one. generateToken needs the answer both for its message and for undoing the change.
bool HomePage::registerEntry(const std::shared_ptr<TokenEntry>& entry)
{
    const std::string key = TokenStoreService::dateKeyFor(entry->time);
    const bool wasClosed = closedKeys_.erase(key) > 0;
    history_.push_back(entry);
    return wasClosed;
}

// Tokens and closed dates are written as one snapshot, so a change to either goes through here.
// Exceptions from the store are passed on to the caller.
void HomePage::saveHistory()
{
    TokenStoreService::save(TokenStoreSnapshot{history_, closedKeys_});
}

// The key comes from the same dateKeyFor that registerEntry and the closing methods use. A key
// built in another way would not be found in the set.
bool HomePage::isDateClosed(const BillingDateTime& time) const
{
    return closedKeys_.contains(TokenStoreService::dateKeyFor(time));
}

// Issues one token: pick the lines, register the entry, save it, and only then clear the input and
// offer new products. busy_ turns away a second call while the first is still inside a question,
// whose event loop keeps handling input.
void HomePage::generateToken()
{
    if (busy_)
        return;
    // Collected lines take precedence: the form is read only when the buffer is empty.
    const bool fromBuffer = !buffer_.isEmpty();
    std::vector<TokenItem> lines;
    if (fromBuffer) {
        lines = buffer_.items;
    } else {
        const std::optional<TokenItem> line = form_->line();
        if (!line) {
            showSnackBar(this, QStringLiteral("Enter product name and valid price first."));
            return;
        }
        lines.push_back(*line);
    }
    setBusy(true);
    QPointer<HomePage> self(this);
    try {
        // The time is taken once, so the entry's time, the id built from it and the date key all
        // belong to the same moment, even around midnight.
        const BillingDateTime now = BillingDateTime::now();
        auto entry = std::make_shared<TokenEntry>(lines, TokenEntry::kModeTokenOff, now, TokenEntry::buildTokenId(now));
        const bool wasClosed = registerEntry(entry);
        try {
            saveHistory();
        } catch (const std::exception& error) {
            std::cerr << "Token save failed: " << error.what() << '\n';
            // Undoes registerEntry after a failed save. The comparison is between pointers, so
            // only this entry is removed even if another token has the same content, and the date
            // is closed again if issuing had opened it. The buffer and the form have not been
            // cleared yet, so the user can try again with the same lines.
            std::erase(history_, entry);
            if (wasClosed)
                closedKeys_.insert(TokenStoreService::dateKeyFor(entry->time));
            showSnackBar(this, QStringLiteral("Token could not be saved. Please try again."));
            setBusy(false);
            return;
        }
        if (fromBuffer)
            buffer_.clear();
        form_->clear();
        refreshBuffer();
        showSnackBar(this, wasClosed ? QStringLiteral("Token generated. Today's cycle was reopened.")
                                     : QStringLiteral("Token generated"));
        // The local entry pointer keeps the items alive while the questions are open, whatever
        // happens to the history in the meantime. The token is already stored, so the answers no
        // longer affect it.
        promptSaveNewProducts(entry->items);
    } catch (const std::exception& error) {
        // Out of the button's slot it would end the program.
        std::cerr << "Token issue failed: " << error.what() << '\n';
    }
    // The page may have been destroyed while a question was open, and setBusy would then work on
    // deleted widgets.
    if (self)
        setBusy(false);
}

// Asks once per product, comparing trimmed names without regard to ASCII case: "Rum" and " rum"
// lead to one question, with the price of the first line. The line price is divided by the
// quantity, so 3 pieces for 450 are offered at 150; a quantity of zero is skipped, which also
// avoids the division by zero.
void HomePage::promptSaveNewProducts(const std::vector<TokenItem>& items)
{
    QPointer<HomePage> self(this);
    std::set<std::string> offered;
    for (const TokenItem& item : items) {
        if (!self)
            return;
        const std::string name = text_utils::trim(item.liquor);
        if (name.empty())
            continue;
        if (!offered.insert(text_utils::toLowerAscii(name)).second)
            continue;
        // After a failed save the next "Yes" would meet the same write.
        if (item.quantity > 0 && !promptSaveNewProduct(name, item.price / item.quantity))
            return;
    }
}

// Returns true whenever the caller may go on to the next item: the product is known, has no name
// or usable price, was declined, or was stored.
bool HomePage::promptSaveNewProduct(const std::string& rawName, double unitPrice)
{
    const std::string name = text_utils::trim(rawName);
    // Written as !(unitPrice > 0) so that NaN is refused along with zero and negative prices.
    if (name.empty() || priceList_.findIgnoringCase(name) || !(unitPrice > 0))
        return true;
    QPointer<HomePage> self(this);
    // The question opens below the page's buttons: over the middle of the
    // page it hid their labels, leaving two blank bars beside it.
    const bool yes = confirmYesNo(this, QStringLiteral("Save New Product?"),
                                  QStringLiteral("Do you want to save \"%1\" with price Rs %2?")
                                      .arg(QString::fromStdString(name))
                                      .arg(static_cast<long long>(std::round(unitPrice))),
                                  QStringLiteral("Yes"), QStringLiteral("No"), addButton_);
    if (!yes || !self)
        return true;
    // Stored first: the page offers no name or price the file does not hold.
    TokenPriceList changed = priceList_;
    // The price is stored unrounded; only the question rounds it. A unit price of 12.50 is shown
    // as Rs 13 and saved as 12.50.
    changed.set(name, unitPrice);
    try {
        InventoryService::save(changed);
    } catch (const std::exception& error) {
        std::cerr << "Token price list save failed: " << error.what() << '\n';
        showSnackBar(this, QStringLiteral("Product could not be saved. Please try again."));
        return false;
    }
    priceList_ = std::move(changed);
    // Names that differ only in ASCII case are dropped before the new one goes in, so the
    // suggestions hold one spelling. The list is then sorted on the same lower-case form, because
    // push_back put the name at the end.
    std::erase_if(productNames_, [&name](const std::string& other) {
        return text_utils::toLowerAscii(other) == text_utils::toLowerAscii(name);
    });
    productNames_.push_back(name);
    std::stable_sort(productNames_.begin(), productNames_.end(), [](const std::string& a, const std::string& b) {
        return text_utils::toLowerAscii(a) < text_utils::toLowerAscii(b);
    });
    form_->setPriceList(priceList_, productNames_);
    return true;
}

// A date that is already closed causes no write. The key goes into the set first because
// saveHistory writes what the members hold at that moment.
void HomePage::closeDateCycle(const std::string& dateKey)
{
    if (closedKeys_.contains(dateKey))
        return;
    closedKeys_.insert(dateKey);
    saveHistory();
}

// The dates are taken from the tokens, so several tokens of one day give one key and a day without
// tokens is not closed. Dates closed earlier stay in the set, and with no tokens nothing is saved.
void HomePage::closeAllOpenCycles()
{
    std::set<std::string> keys;
    for (const auto& entry : history_)
        keys.insert(TokenStoreService::dateKeyFor(entry->time));
    if (keys.empty())
        return;
    closedKeys_.insert(keys.begin(), keys.end());
    saveHistory();
}

void HomePage::clearTokenHistory()
{
    history_.clear();
    closedKeys_.clear();
    saveHistory();
}

// Prints a copy marked as a duplicate and leaves the history alone. Access is settled before the
// connection is tested, and printing comes last, so each failure stops the steps after it. target
// is tested before every message because the context widget may have closed in the meantime.
void HomePage::reprintToken(QWidget* context, const std::shared_ptr<TokenEntry>& entry)
{
    if (!entry || entry->voided)
        return;
    QPointer<QWidget> target(context);
    if (!printer_->ensurePrinterAccess(context))
        return;
    if (!printer_->verifyPrinterConnection()) {
        if (target)
            showSnackBar(target, QStringLiteral("Printer not connected or not responding"));
        return;
    }
    const bool printed = printer_->printAuditToken(context, *entry, "Duplicate Token", "DUPLICATE");
    if (target)
        showSnackBar(target, printed ? QStringLiteral("Duplicate token printed") : QStringLiteral("Token reprint failed"));
}

// Adds items to an issued token as a new modification, leaving its original items as they are.
// Null and voided entries are ignored without a message, and a closed date is refused before the
// edit screen opens.
void HomePage::modifyToken(QWidget* context, const std::shared_ptr<TokenEntry>& entry)
{
    if (!entry || entry->voided)
        return;
    QPointer<QWidget> target(context);
    if (isDateClosed(entry->time)) {
        showSnackBar(context, QStringLiteral("This date cycle is closed. Modified entries are locked."));
        return;
    }
    QPointer<HomePage> self(this);
    const std::optional<std::vector<TokenItem>> added = ModifyTokenScreen::open(context, entry, priceList_);
    // Leaving the edit screen without a result and returning an empty list are treated alike: no
    // code is made and nothing is saved.
    if (!self || !added || added->empty())
        return;
    const BillingDateTime now = BillingDateTime::now();
    const std::string mtCode = TokenEntry::buildTokenId(now);
    // The entry is shared, so the other holders of the pointer see the modification at once,
    // before the save. The modification time and the MT code come from one reading of the clock.
    entry->modifications.push_back(TokenModification(*added, now, mtCode));
    saveHistory();
    // Tested only after the save, so the change is stored even if the context widget has closed;
    // only the message and the product questions are then left out.
    if (!target)
        return;
    showSnackBar(target, QStringLiteral("Token updated with MT Code %1").arg(QString::fromStdString(mtCode)));
    promptSaveNewProducts(*added);
}
