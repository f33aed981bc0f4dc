// The item entry and the keys of the billing home page.

#include "screens/billing_dashboard/home/billing_home_page.h"

#include "components/overlay_message.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/home/billing_home_guides.h"
#include "screens/billing_dashboard/home/current_bill_panel.h"
#include "screens/billing_dashboard/home/loose_source_picker_dialog.h"
#include "models/stock_quantity.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

using namespace billing_dashboard_screen;

// Turns keys and entry fields of the billing home into changes of the open bill. A key press
// passes the event filter, is matched to an intent and dispatched; intents that save or print the
// bill then need an opened store and a bill with lines. Adding reads the typed fields and the
// entry quantity in the page's state, checks them, and hands the finished line to the dashboard,
// which holds the drafts. In guide mode most of these paths show an explanation and stop. A dialog
// can outlast the page or the slot choice, so both are checked again after one closes.
const std::vector<BillingHomeShortcut>& billingHomeShortcutTable()
{
    using I = BillingHomeIntent;
    // No pair of key and modifiers occurs twice, so the order of the rows does not matter. An
    // intent may have several rows: F4 and Alt+Return both add the item.
    static const std::vector<BillingHomeShortcut> table = {
        {Qt::Key_F2, Qt::NoModifier, I::FocusProduct},
        {Qt::Key_F4, Qt::NoModifier, I::AddItem},
        {Qt::Key_F6, Qt::NoModifier, I::PrintToken},
        {Qt::Key_F7, Qt::NoModifier, I::PrintKot},
        {Qt::Key_F8, Qt::NoModifier, I::PrintEstimate},
        {Qt::Key_F9, Qt::NoModifier, I::SavePaid},
        {Qt::Key_F10, Qt::NoModifier, I::SaveCredit},
        {Qt::Key_F11, Qt::NoModifier, I::Collect},
        {Qt::Key_Return, Qt::AltModifier, I::AddItem},
        {Qt::Key_Return, Qt::ControlModifier, I::SavePaid},
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, I::SaveCredit},
        {Qt::Key_Up, Qt::AltModifier, I::IncreaseQty},
        {Qt::Key_Down, Qt::AltModifier, I::DecreaseQty},
        {Qt::Key_M, Qt::ControlModifier, I::ToggleScanMode},
    };
    return table;
}

std::optional<BillingHomeIntent> billingHomeIntentFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt reports the keypad's Enter as a key of its own, while the table lists only Return.
    // Folding them lets Ctrl+Enter on the keypad save as paid too.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Drops the keypad flag that Qt sets on keypad keys, which would defeat the exact comparison
    // below. Meta stays in, so Meta+F9 matches no row.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // Modifiers must match exactly: Ctrl+Shift+Return gives SaveCredit and not SavePaid, and
    // Shift+F9 gives nothing. Return alone has no row and goes on to the focused widget.
    for (const BillingHomeShortcut& entry : billingHomeShortcutTable())
        if (entry.key == key && entry.modifiers == held)
            return entry.intent;
    return std::nullopt;
}

// --- Keys ----------------------------------------------------------------------------

bool BillingHomePage::keyBelongsHere(QObject* watched) const
{
    // The cast gives null for watched objects that are not widgets.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isVisible())
        return false;
    // isAncestorOf stops at window borders, so keys typed in a dialog do not count as the page's,
    // even when the page is its parent.
    return widget == this || isAncestorOf(widget);
}

bool BillingHomePage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto intent = billingHomeIntentFor(key->key(), key->modifiers());
    if (!intent || !keyBelongsHere(watched))
        return QWidget::eventFilter(watched, event);
    // Only claims the key and runs nothing. Qt then sends it as an ordinary KeyPress, which comes
    // through this filter again and runs the intent; acting here as well would run it twice.
    if (type == QEvent::ShortcutOverride) {
        // Claims the key before any window shortcut or menu (F10) sees it.
        event->accept();
        return true;
    }
    const BillingHomeIntent which = *intent;
    // Dialogs an action opens must not run inside the key event.
    QPointer<BillingHomePage> self(this);
    if (which == BillingHomeIntent::AddItem || which == BillingHomeIntent::FocusProduct
        || which == BillingHomeIntent::IncreaseQty || which == BillingHomeIntent::DecreaseQty
        || which == BillingHomeIntent::ToggleScanMode)
        runIntent(which);
    else
        QTimer::singleShot(0, this, [self, which] {
            if (self)
                self->runIntent(which);
        });
    // The key ends here, so the focused field does not also react to it, for example to Alt+Up.
    return true;
}

void BillingHomePage::runIntent(BillingHomeIntent intent)
{
    const bool transfer = inputs_.isGtcMode();
    // The shared path of the saving and printing intents. The guide comes first, so in guide mode
    // it is shown even in transfer mode, where the action itself is not run.
    const auto bill = [&](BillingCheckoutGuide which, const std::function<void()>& action) {
        const GuideInfo guide = checkoutGuide(which, inputs_.businessPreset, false);
        if (guideTap(guide) || transfer)
            return;
        guardedBillAction(action);
    };
    switch (intent) {
    case BillingHomeIntent::FocusProduct:
        focusProductField();
        break;
    case BillingHomeIntent::AddItem:
        addItem();
        break;
    case BillingHomeIntent::SavePaid:
        bill(BillingCheckoutGuide::Paid, [this] { dashboard_.saveSelectedBill("paid"); });
        break;
    case BillingHomeIntent::SaveCredit:
        bill(BillingCheckoutGuide::Credit, [this] { dashboard_.saveSelectedBill("unpaid"); });
        break;
    case BillingHomeIntent::PrintEstimate:
        bill(BillingCheckoutGuide::Estimate, [this] { print_.printEstimate(); });
        break;
    case BillingHomeIntent::PrintKot:
        bill(BillingCheckoutGuide::Kot, [this] { print_.printKot(); });
        break;
    case BillingHomeIntent::PrintToken:
        bill(BillingCheckoutGuide::Token, [this] { print_.printToken(); });
        break;
    case BillingHomeIntent::Collect:
        // Goes to the dashboard directly, without the check for a bill with lines, so an empty
        // slot does not hold it back.
        dashboard_.openBorrowerCollectionFromHome();
        break;
    case BillingHomeIntent::IncreaseQty:
        changeQuantity(1);
        break;
    case BillingHomeIntent::DecreaseQty:
        changeQuantity(-1);
        break;
    case BillingHomeIntent::ToggleScanMode:
        setScanMode(!state_.scannerMode);
        break;
    }
}

// True means the tap was used up by the guide, and the caller must return without doing its work.
bool BillingHomePage::guideTap(const GuideInfo& guide)
{
    if (!inputs_.guideMode)
        return false;
    dashboard_.showGuide(guide);
    return true;
}

// For callers that bring their own guide. Unlike the keys in runIntent, it does not hold the
// action back in transfer mode.
void BillingHomePage::runCheckoutAction(const GuideInfo& guide, const std::function<void()>& action)
{
    if (!guideTap(guide))
        guardedBillAction(action);
}

void BillingHomePage::guardedBillAction(const std::function<void()>& action)
{
    // The store is asked first, so that while it is still opening the cashier is not told to add
    // items.
    if (dashboard_.refuseWhileStoreOpens())
        return;
    const auto found = dashboard_.drafts().find(dashboard_.selectedSlot());
    // A slot without a draft and a draft without lines are treated alike: the action is not run.
    if (found == dashboard_.drafts().end() || found->second.isEmpty()) {
        showOverlayMessage(this, QStringLiteral("Add at least one item first."));
        return;
    }
    action();
}

// --- Entry quantity and scanner mode ---------------------------------------------------

void BillingHomePage::changeQuantity(int delta)
{
    if (guideTap(quantityGuide(false)))
        return;
    // The entry quantity may go below zero, which addItemNow takes as a correction of a line
    // already on the bill.
    state_.entryQuantity = billing_home::clampEntryQuantity(state_.entryQuantity + delta);
    refresh();
}

void BillingHomePage::setEntryQuantity(int quantity)
{
    const int next = billing_home::clampEntryQuantity(quantity);
    // Compared after clamping, so a value out of range that lands on the present quantity causes
    // no refresh.
    if (next == state_.entryQuantity)
        return;
    state_.entryQuantity = next;
    refresh();
}

void BillingHomePage::setScanMode(bool on)
{
    // Besides moving the focus, this mode changes what addItemNow accepts: text that matches no
    // saved product is refused instead of becoming a manual item.
    state_.scannerMode = on;
    refresh();
    if (on)
        requestProductFocusSoon();
}

// --- Adding ---------------------------------------------------------------------------

void BillingHomePage::addItem()
{
    if (guideTap(addItemGuide(inputs_.businessPreset, inputs_.isGtcMode())))
        return;
    addItemNow();
}

void BillingHomePage::finishEntry()
{
    // Runs after an addition or a correction went through, not after a refusal. Setting the
    // quantity back to 1 keeps a correction of -2 from applying to the next item.
    card_->productField()->clear();
    card_->rateField()->clear();
    state_.clearCorrectionSelection();
    state_.entryQuantity = 1;
    refresh();
    requestProductFocusSoon();
}

bool BillingHomePage::addItemNow()
{
    // Refused before anything is asked or cleared: the entry stays as typed
    // for an Enter once the store has opened.
    if (dashboard_.refuseWhileStoreOpens())
        return false;
    // The entry belongs to the slot it was typed in: a slot change while a
    // dialog is open must never move it to another bill.
    const int slot = dashboard_.selectedSlot();
    const QString productText = card_->productField()->text();
    const QString rateText = card_->rateField()->text().trimmed();
    // A code no product has is looked for among 50,000 products at a
    // busy shop: through the card's look-up, not one by one.
    const auto product = card_->productNamed(inputs_.products, productText.toStdString());
    // Without a matching product the trimmed text itself becomes the name, which is how a manual
    // item gets one.
    const std::string name = product ? product->name : productText.trimmed().toStdString();
    // A typed rate wins over the product's sale price, which steps in only when no number could be
    // read. A manual item has no such fallback and needs a typed rate.
    std::optional<double> rate = billing_home::readEntryNumber(rateText.toStdString());
    if (!rate && product)
        rate = product->salePrice;
    const int quantity = state_.entryQuantity;
    const bool transfer = slot == kTransferSlot;
    // Returns false, so a check can show its reason and leave the function in one statement, with
    // the entry still in the fields.
    const auto message = [this](const char* text) {
        showOverlayMessage(this, QString::fromUtf8(text));
        return false;
    };
    if (quantity == 0)
        return message("Quantity cannot be 0.");
    if (quantity < 0) {
        if (name.empty() || !rate || !(*rate > 0))
            return message("Click an item first, then enter -qty.");
        const auto index =
            billing_home::matchingCorrectionItemIndex(dashboard_.drafts(), slot, state_.correction, name, *rate);
        if (!index || *index < 0)
            return message("No matching item found in this bill.");
        dashboard_.changeSelectedSlotItemQuantity(*index, quantity);
        finishEntry();
        panel_->followLine(*index);
        return true;
    }
    // Must come before the stock check below, which dereferences the product.
    if (transfer && !product)
        return message("Select a saved product for GTC.");
    if (transfer && !stock_quantity::isStockManagedProduct(*product))
        return message("GTC should use pack/stock products.");
    // Checked ahead of the name and rate, so an unknown barcode gets its own message and not the
    // one about a missing rate.
    if (state_.scannerMode && !product) {
        requestProductFocusSoon();
        return message("No saved product found for this barcode.");
    }
    // Written as not greater than zero so that a rate that is not a number is refused too.
    if (name.empty() || !rate || !(*rate > 0))
        return message("Enter product name and valid rate.");
    // Taken before the permission request and the pack picker. After each, it must be tested
    // before dashboard_ is read, since that is a member of the page.
    QPointer<BillingHomePage> self(this);
    std::string stockSource = product ? product->stockSourceProductId : std::string();
    if (!transfer && !product) {
        const bool allowed =
            dashboard_.requireStaffPermission("addManualItems", QStringLiteral("add manual billing item"), false);
        // Leaving here changes neither the bill nor the typed entry.
        if (!allowed || !self || dashboard_.selectedSlot() != slot)
            return false;
    }
    // A loose product without a source of its own needs a pack chosen by the cashier; one that
    // names its source skips the picker.
    if (!transfer && product && product->stockMode == "loose" && product->stockSourceProductId.empty()) {
        const auto candidates = billing_home::looseSourceCandidates(inputs_.products, *product);
        if (candidates.empty())
            return message("No compatible source pack found. Use the same unit, or kg/gram compatible packs.");
        const auto pack = pickLooseSourcePack(this, *product, candidates);
        if (!pack || !self || dashboard_.selectedSlot() != slot)
            return false;
        stockSource = pack->id;
    }
    // Kept in a local because followLineLike compares the bill's lines with it after the add. The
    // product pointer is null for a manual item.
    const billing_home::BillItem line = billing_home::buildEntryLine(product.get(), name, quantity, *rate, stockSource);
    dashboard_.addItemToSelectedSlot(line, billing_home::kManualQuantitySource);
    if (self) {
        finishEntry();
        followLineLike(line);
    }
    return true;
}

// Adds one piece at the sale price, whatever quantity and rate stand in the entry. The typed entry
// is not cleared, as finishEntry is not called.
void BillingHomePage::quickAddProduct(const BillingRecordPtr<BillingProduct>& product)
{
    // The guide and the checks below dereference the product, so null ends here.
    if (!product)
        return;
    if (guideTap(quickAddGuide(inputs_.isGtcMode(), *product)))
        return;
    if (dashboard_.refuseWhileStoreOpens())
        return;
    const int slot = dashboard_.selectedSlot();
    const bool transfer = slot == kTransferSlot;
    if (transfer && !stock_quantity::isStockManagedProduct(*product)) {
        showOverlayMessage(this, QStringLiteral("GTC should use pack/stock products."));
        return;
    }
    QPointer<BillingHomePage> self(this);
    std::string stockSource = product->stockSourceProductId;
    if (!transfer && product->stockMode == "loose" && product->stockSourceProductId.empty()) {
        const auto candidates = billing_home::looseSourceCandidates(inputs_.products, *product);
        if (candidates.empty()) {
            showOverlayMessage(this, QStringLiteral("No compatible source pack found. Use the same unit, or kg/gram "
                                                    "compatible packs."));
            return;
        }
        const auto pack = pickLooseSourcePack(this, *product, candidates);
        // As in addItemNow, a cancelled picker, a page that is gone or another slot ends the add
        // with the bill unchanged.
        if (!pack || !self || dashboard_.selectedSlot() != slot)
            return;
        stockSource = pack->id;
    }
    const billing_home::BillItem line =
        billing_home::buildEntryLine(product.get(), product->name, 1, product->salePrice, stockSource);
    dashboard_.addItemToSelectedSlot(line, billing_home::kQuickQuantitySource);
    if (self) {
        followLineLike(line);
        requestProductFocusSoon();
    }
}

// Must run after the line was added, as it searches the selected slot's draft. With lines A, B, C
// and B added again, the panel follows index 1; without a draft or a match it is left alone.
void BillingHomePage::followLineLike(const billing_home::BillItem& line)
{
    // An added line joins the first line of the same product, else comes
    // last.
    const auto draft = dashboard_.drafts().find(dashboard_.selectedSlot());
    if (draft == dashboard_.drafts().end())
        return;
    const std::vector<billing_home::BillItem>& lines = draft->second.items;
    const auto same = std::find_if(lines.begin(), lines.end(),
                                   [&line](const billing_home::BillItem& item) { return item.isSameLine(line); });
    if (same != lines.end())
        panel_->followLine(int(same - lines.begin()));
}
