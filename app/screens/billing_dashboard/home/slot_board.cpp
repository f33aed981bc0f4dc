/*
 * Shows the bill slots as tiles in one of three arrangements: a desktop board, a plain strip that
 * scrolls sideways, or a window of up to five slots on a path that can go on into a side rail.
 * setInputs takes the whole state, keeps it in inputs_ and brings the arrangement in use up to
 * date; the update methods read from there. Taps, long presses and steps leave as signals, and the
 * board shows their effect once new inputs come back. After the tiles change, updateKeyItems has
 * to follow, so that the arrow keys know the tiles now shown.
 */
#include "screens/billing_dashboard/home/slot_board.h"

#include "components/key_group.h"
#include "components/rounded_panel.h"
#include "screens/billing_dashboard/shared/logic/billing_home_state.h"

#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/home/desktop_slot_board.h"
#include "screens/billing_dashboard/home/slot_side_rail.h"
#include "models/billing_formatters.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace billing_dashboard_screen {

using namespace slot_board_detail;

namespace {

// The fill is put into the style sheet as text, so it takes any colour form a style sheet knows,
// such as #D8452F or rgba(...). The radius of 8 stays under half of the 18 pixels the badges are
// fixed to, as Qt does not round a corner with a larger one.
QString badgeStyle(const QString& fill)
{
    return QStringLiteral("QLabel { background-color: %1; color: white; font-weight: bold; font-size: 11px;"
                          " border-radius: 8px; padding: 0px 9px; }")
        .arg(fill);
}

} // namespace

namespace slot_board_detail {

// The leading FF is the alpha byte, which fromRgb() ignores: the colour is opaque either way.
QColor boardGreenTop()
{
    return QColor::fromRgb(0xFF0E5A45);
}

QColor boardGreenBottom()
{
    return QColor::fromRgb(0xFF073328);
}

} // namespace slot_board_detail

// The compact board's dark green card: its rounded gradient ground kept as
// a picture of its size, so a tile's frame or a new figure draws the part
// of it beneath them and not the whole gradient shape again.
class SlotBoard::Card : public QFrame
{
public:
    explicit Card(QWidget* parent) : QFrame(parent) { setObjectName("slotBoardCard"); }

    // On the reverse-L path the bottom-right corner is square, where the rail
    // joins it.
    void setSquaredCorner(bool squared)
    {
        // updateCompact calls this on every refresh, so an unchanged corner must not cost a
        // repaint.
        if (squared == squared_)
            return;
        squared_ = squared;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLinearGradient gradient(0, 0, 1, 1);
        // The gradient's 0 to 1 spans the painted shape, so it runs from the top left corner to
        // the bottom right at whatever size the card has.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, boardGreenTop());
        gradient.setColorAt(1, boardGreenBottom());
        // The third radius is the bottom right corner. The ground goes down before the frame's own
        // painting, which would otherwise be covered by it.
        ground_.paintOn(*this, gradient, {14, 14, squared_ ? 0.0 : 14.0, 14});
        QFrame::paintEvent(event);
    }

private:
    bool squared_ = false;
    rounded_panel::KeptGround ground_;
};
// --- Figures and texts ---------------------------------------------------

SlotBoardFigures slotBoardFigures(const billing_home::BillDraftMap& drafts, int /*slotCount*/)
{
    // The same figures as the billing home's slot summary: every bill slot
    // counts, also one beyond a slot count that was lowered while it held a
    // bill, so the board never hides money still owed.
    const billing_home::BillingHomeSlotSummary summary = billing_home::billingHomeSlotSummary(drafts);
    return {summary.runningBillCount, summary.estimateBillCount, summary.openBillsTotal};
}

// Fills the three figures from the drafts. setInputs does not call this and the compact header
// shows the figures as handed over, so they have to be worked out again whenever the drafts
// change.
void SlotBoardInputs::computeFigures()
{
    const SlotBoardFigures figures = slotBoardFigures(drafts, slotCount);
    activeCount = figures.activeCount;
    estimateCount = figures.estimateCount;
    openTotal = figures.openTotal;
}

// Builds the hint from the preset's own words for a slot. Only the first sentence depends on the
// mode: swiping is offered on the path, the transfer slot on the plain strip.
std::string slotBoardHintText(std::string_view businessPreset, bool pathMode)
{
    const std::string term = businessPresetSlotTerm(businessPreset);
    if (pathMode)
        return "Tap or swipe " + businessPresetSlotTermPlural(businessPreset) + ". Long press a " + term
            + " to rename.";
    return "Tap " + businessPresetTransferLabel(businessPreset) + " or a " + term + ". Long press a " + term
        + " to rename.";
}

// --- Board ---------------------------------------------------------------

SlotBoard::SlotBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName("slotBoard");
    // The key group and the stack come first: buildCompact adds the card to the stack, and
    // updateKeyItems hands the tiles to the group. The desktop board is not built here but by the
    // first inputs that ask for it.
    keys_ = new KeyGroup(this, KeyGroup::Arrows::Grid);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    buildCompact();
    updateCompact();
    updateKeyItems();
}

// The path window holds five positions, counted from 0. With 4 slots, 0 to 4 all fit and there is
// nothing to move; 5 slots are the first to need the path. The desktop layout is not looked at
// here, so callers that care test it themselves.
bool SlotBoard::isPathMode() const
{
    return inputs_.reverseL && inputs_.slotCount > 4;
}

// Looks through the compact tiles in use. On the path a slot outside the window gives null, even
// when the rail shows it; pathTile searches the rail too.
SlotTile* SlotBoard::tile(int slot) const
{
    if (isPathMode()) {
        for (SlotTile* tile : path_->tiles())
            if (tile->slot() == slot)
                return tile;
        return nullptr;
    }
    for (SlotTile* tile : stripTiles_)
        if (tile->slot() == slot)
            return tile;
    return nullptr;
}

void SlotBoard::setInputs(const SlotBoardInputs& inputs)
{
    // Compared before inputs_ is overwritten. The first inputs do not count as a move, as there
    // was no earlier selection to move from.
    const bool selectionMoved = hasInputs_ && inputs.selectedSlot != inputs_.selectedSlot;
    hasInputs_ = true;
    inputs_ = inputs;
    if (inputs_.desktopLayout) {
        if (!desktop_) {
            desktop_ = new DesktopSlotBoard(this);
            connect(desktop_, &DesktopSlotBoard::slotTapped, this, &SlotBoard::slotTapped);
            connect(desktop_, &DesktopSlotBoard::slotLongPressed, this, &SlotBoard::slotLongPressed);
            connect(desktop_, &DesktopSlotBoard::keyItemsChanged, this, &SlotBoard::keyItemsChanged);
            stack_->addWidget(desktop_);
        }
        // The compact card is left as it was while the desktop board is in use. It catches up
        // below once inputs without the desktop layout arrive.
        desktop_->setInputs(inputs_);
        showOnly(desktop_);
        return;
    }
    showOnly(card_);
    updateCompact();
    updateKeyItems();
    // A selection made elsewhere (a merge, a shift) is brought into view.
    if (selectionMoved && !isPathMode() && isVisible())
        if (SlotTile* selected = tile(inputs_.selectedSlot))
            strip_->ensureWidgetVisible(selected, 24, 0);
}

void SlotBoard::showOnly(QWidget* current)
{
    // The hidden arrangement must not lend the board its size.
    for (QWidget* widget : {static_cast<QWidget*>(card_), static_cast<QWidget*>(desktop_)}) {
        // There is no desktop board until desktop inputs have come in once.
        if (!widget)
            continue;
        const bool shown = widget == current;
        // A stacked layout asks for the largest size among its pages, and a page with the Ignored
        // policy adds nothing to it.
        widget->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                              shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    stack_->setCurrentWidget(current);
}

void SlotBoard::buildCompact()
{
    card_ = new Card(this);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    date_ = new QLabel(card_);
    date_->setObjectName("slotBoardDate");
    // A long date must not widen the board. The label takes the width the header has left, and the
    // text is cut to it in updateCompact and again in eventFilter when the width changes.
    date_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    date_->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 14px; background: transparent;"));
    date_->installEventFilter(this);
    header->addWidget(date_, 1);
    closedBadge_ = new QLabel(QStringLiteral("closed"), card_);
    closedBadge_->setObjectName("slotBoardClosedBadge");
    closedBadge_->setStyleSheet(badgeStyle(QStringLiteral("#D8452F")));
    closedBadge_->setFixedHeight(18);
    header->addWidget(closedBadge_);
    openTotal_ = new QLabel(card_);
    openTotal_->setObjectName("slotBoardOpenTotal");
    openTotal_->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 14px; background: transparent;"));
    header->addWidget(openTotal_);
    activeBadge_ = new QLabel(card_);
    activeBadge_->setObjectName("slotBoardActiveBadge");
    activeBadge_->setStyleSheet(badgeStyle(QStringLiteral("rgba(255, 255, 255, 0.16)")));
    activeBadge_->setFixedHeight(18);
    header->addWidget(activeBadge_);
    estimateBadge_ = new QLabel(card_);
    estimateBadge_->setObjectName("slotBoardEstimateBadge");
    estimateBadge_->setStyleSheet(badgeStyle(QStringLiteral("rgba(245, 158, 11, 0.85)")));
    estimateBadge_->setFixedHeight(18);
    header->addWidget(estimateBadge_);
    layout->addLayout(header);

    hint_ = new QLabel(card_);
    hint_->setObjectName("slotBoardHint");
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hint_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.78); font-size: 11px; background: transparent;"));
    hint_->installEventFilter(this);
    layout->addWidget(hint_);

    strip_ = new QScrollArea(card_);
    strip_->setObjectName("slotBoardStrip");
    // The tiles are the keys' stop; their arrows scroll the strip.
    strip_->setFocusPolicy(Qt::NoFocus);
    strip_->setFrameShape(QFrame::NoFrame);
    // The row keeps the size updatePlainStrip gives it, so tiles that do not fit are scrolled to
    // and not squeezed.
    strip_->setWidgetResizable(false);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The 8 is made up of the 2 pixels by which the row is higher than its tiles and the 6 of the
    // scroll bar in the style sheet below. With less, the row would be cut while the bar shows.
    strip_->setFixedHeight(slot_board_detail::kTileHeight + 2 * SlotTile::kMargin + 8);
    strip_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0 4px; }"
        "QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 0.35); border-radius: 3px; min-width: 40px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
    stripRow_ = new QWidget;
    stripRow_->setObjectName("slotBoardStripRow");
    stripRow_->setAttribute(Qt::WA_TranslucentBackground);
    strip_->setWidget(stripRow_);
    strip_->viewport()->setAutoFillBackground(false);
    // Wheel events reach a scroll area through its viewport, so the filter has to sit there and
    // not on the strip.
    strip_->viewport()->installEventFilter(this);
    layout->addWidget(strip_);

    path_ = new SlotPathView(Qt::Horizontal, card_);
    path_->setObjectName("slotBoardPathStrip");
    // updatePathStrip takes the margin less one off the top and the bottom, which leaves exactly
    // kPathStripHeight for the tiles. The two sums have to change together.
    path_->setFixedHeight(kPathStripHeight + 2 * SlotTile::kMargin - 2);
    path_->installEventFilter(this);
    connect(path_, &SlotPathView::stepRequested, this, &SlotBoard::stepRequested);
    connect(path_, &SlotPathView::slotTapped, this, &SlotBoard::slotTapped);
    connect(path_, &SlotPathView::slotLongPressed, this, &SlotBoard::handleLongPress);
    layout->addWidget(path_);

    stack_->addWidget(card_);
}

// Brings the header up to date, then shows either the strip or the path and lays out that one
// alone. The hidden one may hold old tiles until its mode returns.
void SlotBoard::updateCompact()
{
    const std::string& preset = inputs_.businessPreset;
    const bool pathMode = isPathMode();
    card_->setSquaredCorner(pathMode);

    // Cut to the label's width again only when the text changed; a change
    // of the width cuts it again on its own (eventFilter).
    const QString dateText = qs(billing_formatters::formatDateOnly(inputs_.businessDate));
    if (dateText != fullDateText_ || date_->text().isEmpty()) {
        fullDateText_ = dateText;
        date_->setToolTip(fullDateText_);
        // The label holds the cut text and fullDateText_ the whole, so a wider label can show more
        // again. Before the first layout the width may be 0, hence the least width of 1.
        date_->setText(date_->fontMetrics().elidedText(fullDateText_, Qt::ElideRight, std::max(date_->width(), 1)));
    }
    closedBadge_->setVisible(inputs_.dateClosed);
    openTotal_->setText(QStringLiteral("Rs ") + qs(wholeRupeesText(inputs_.openTotal)));
    activeBadge_->setText(QStringLiteral("%1 active").arg(inputs_.activeCount));
    estimateBadge_->setText(QStringLiteral("%1 estimate").arg(inputs_.estimateCount));
    // An estimate count of 0 hides its badge, while the active badge stays and reads "0 active".
    estimateBadge_->setVisible(inputs_.estimateCount > 0);
    const QString hint = qs(slotBoardHintText(preset, pathMode));
    if (hint != hint_->property("fullText").toString() || hint_->text().isEmpty()) {
        hint_->setToolTip(hint);
        hint_->setText(hint_->fontMetrics().elidedText(hint, Qt::ElideRight, std::max(hint_->width(), 1)));
        // Keeps the whole hint for the comparison above and for eventFilter, which cuts it again
        // from here after a resize.
        hint_->setProperty("fullText", hint);
    }

    strip_->setVisible(!pathMode);
    path_->setVisible(pathMode);
    if (pathMode)
        updatePathStrip();
    else
        updatePlainStrip();
}

void SlotBoard::updatePlainStrip()
{
    // Position 0 stands in front of the numbered slots: a count of 6 gives seven tiles, 0 to 6,
    // and a count of 0 or less leaves just the one.
    const int positions = std::max(inputs_.slotCount, 0) + 1;
    if (int(stripTiles_.size()) != positions) {
        for (SlotTile* tile : stripTiles_) {
            tile->hide();
            // Deleted later and not at once, because updateKeyItems still sets the focus policy of
            // tiles that were in the key group before, and because this may run inside a signal of
            // the very tile. Until then the tile is hidden.
            tile->deleteLater();
        }
        stripTiles_.clear();
        for (int position = 0; position < positions; ++position) {
            auto* tile = new SlotTile(stripRow_);
            connect(tile, &SlotTile::tapped, this, &SlotBoard::slotTapped);
            connect(tile, &SlotTile::longPressed, this, &SlotBoard::handleLongPress);
            stripTiles_.push_back(tile);
        }
    }
    const int m = SlotTile::kMargin;
    int x = m;
    for (int position = 0; position < positions; ++position) {
        const int slot = position;
        const auto found = inputs_.drafts.find(slot);
        // Points into inputs_.drafts, or is null for a slot without a bill.
        const billing_home::BillDraft* draft = found == inputs_.drafts.end() ? nullptr : &found->second;
        const SlotTileState state = slotTileState(slot, draft);
        // Idle tiles are narrow, so the widths can differ from tile to tile and positions have to
        // be added up instead of multiplied.
        const int width = state == SlotTileState::Idle ? kNarrowTileWidth : kWideTileWidth;
        SlotTile* tile = stripTiles_[std::size_t(position)];
        tile->setSlot(slot, qs(slotLabelFor(slot, inputs_.slotLabels, inputs_.businessPreset)),
                      slot == inputs_.selectedSlot, draft);
        // A pixel above and below, so the keys' ring round a tile is not
        // cut down onto the tile's own outline.
        tile->setGeometry(QRect(x - m, 1, width + 2 * m, slot_board_detail::kTileHeight + 2 * m));
        tile->show();
        x += width + kTileGap;
    }
    // Takes off the gap after the last tile and adds the right margin: in the example above, 146 -
    // 6 + 4 = 144, which is 4 + 50 + 6 + 80 + 4.
    stripRow_->setFixedSize(x - kTileGap + m, slot_board_detail::kTileHeight + 2 * m + 2);
}

// Works out the places of the window's slots from the path's present size, so it runs again when
// the path is resized as well as on new inputs.
void SlotBoard::updatePathStrip()
{
    const int n = inputs_.slotCount;
    // The start is the billing home's; after the slot count went down it may
    // lie beyond N - 4, and the strip then shows only the slots up to N.
    const int start = std::max(inputs_.stripStart, 0);
    std::vector<int> slotNumbers;
    // With 8 slots and a start of 6 the window holds 6, 7 and 8. A start of 9 gives no places at
    // all, and the path is handed an empty list.
    for (int position = start; position <= start + 4 && position <= n; ++position)
        slotNumbers.push_back(position);
    const int m = SlotTile::kMargin;
    const QRect area = QRect(QPoint(0, 0), path_->size()).adjusted(m, m - 1, -m, -m + 1);
    const int count = int(slotNumbers.size());
    std::vector<SlotPathView::Place> places;
    if (count > 0) {
        // The tiles share the whole width, so a window of fewer than five slots has wider ones.
        const double width = (area.width() - kTileGap * (count - 1)) / double(count);
        const int top = area.top() + (area.height() - slot_board_detail::kTileHeight) / 2;
        for (int i = 0; i < count; ++i) {
            const int slot = slotNumbers[std::size_t(i)];
            // Both edges are rounded from the exact position, so errors do not add up along the
            // row. With 101 pixels, a gap of 5 and three tiles, the width is 30.33 and the tiles
            // span 0 to 30, 35 to 66 and 71 to 101, which ends on the edge.
            const int left = area.left() + int(std::lround(i * (width + kTileGap)));
            const int right = area.left() + int(std::lround(i * (width + kTileGap) + width));
            SlotPathView::Place place;
            // Before the path has a real size the width can come out at zero or less; a tile keeps
            // at least 1 pixel.
            place.rect = QRect(left, top, std::max(right - left, 1), slot_board_detail::kTileHeight);
            place.slot = slot;
            place.label = qs(slotLabelFor(slot, inputs_.slotLabels, inputs_.businessPreset));
            place.selected = slot == inputs_.selectedSlot;
            if (const auto found = inputs_.drafts.find(slot); found != inputs_.drafts.end())
                place.draft = found->second;
            places.push_back(std::move(place));
        }
    }
    path_->setPlaces(places, inputs_.direction);
}

// Adds the rail's tiles to the arrow keys' round. They are gathered at once, as the rail may hold
// tiles already, and again on its signal. On desktop the signal is ignored, because keyItems then
// answers from the desktop board.
void SlotBoard::joinRail(SlotSideRail* rail)
{
    rail_ = rail;
    connect(rail, &SlotSideRail::tilesChanged, this, [this] {
        if (!inputs_.desktopLayout)
            updateKeyItems();
    });
    updateKeyItems();
}

QList<QWidget*> SlotBoard::keyItems() const
{
    return inputs_.desktopLayout && desktop_ ? desktop_->keyItems() : keys_->items();
}

// Gathers the tiles in the order the keys walk them: on the path first the strip's, then the
// rail's. It works on tiles already laid out, so it runs after updateCompact.
void SlotBoard::updateKeyItems()
{
    QList<QWidget*> items;
    if (isPathMode()) {
        for (SlotTile* tile : path_->tiles())
            items.append(tile);
        if (rail_)
            for (SlotTile* tile : rail_->tiles())
                items.append(tile);
    } else {
        for (SlotTile* tile : stripTiles_)
            items.append(tile);
    }
    QWidget* selected = nullptr;
    // The cast holds because only SlotTile objects were added above. With the selected slot
    // outside the window, selected stays null.
    for (QWidget* item : items)
        if (static_cast<SlotTile*>(item)->slot() == inputs_.selectedSlot)
            selected = item;
    // Read before setItems replaces the list, as the tiles that are leaving can only be found by
    // comparing the two.
    const QList<QWidget*> before = keys_->items();
    const bool changed = keys_->setItems(items, selected);
    // A tile leaving the path fades out where it stood: Tab passes it.
    for (QWidget* old : before)
        if (!items.contains(old))
            old->setFocusPolicy(Qt::NoFocus);
    // Along the path the board moves the keys before the group does.
    if (isPathMode())
        for (QWidget* item : items)
            item->installEventFilter(this);
    if (changed)
        emit keyItemsChanged();
}

// Unlike tile(), this searches the strip and the rail together and passes over hidden tiles, which
// could not take the keys.
SlotTile* SlotBoard::pathTile(int slot) const
{
    QList<SlotTile*> shown = path_->tiles();
    if (rail_)
        shown.append(rail_->tiles());
    for (SlotTile* tile : shown)
        if (tile->slot() == slot && tile->isVisible())
            return tile;
    return nullptr;
}

// Right and Down go one slot up the path, Left and Up one slot down. There is no wrap: with 8
// slots, Right on slot 8 aims at 9 and returns, and so does Left on slot 0.
void SlotBoard::movePathFocus(const SlotTile* from, int key)
{
    const int step = key == Qt::Key_Right || key == Qt::Key_Down ? 1 : -1;
    const int target = from->slot() + step;
    if (target < 0 || target > inputs_.slotCount)
        return;
    SlotTile* next = pathTile(target);
    if (!next) {
        // The next slot lies outside the window: it moves by one, as a
        // drag of one step does, and the billing home lays the strip and
        // the rail out again before this returns. The tiles stay where they
        // are and show their new slots, so the keys keep their tile.
        path_->setSlides(false);
        if (rail_)
            rail_->setSlides(false);
        // With 0 to 4 in view and no rail, Right on slot 4 looks for 5 and finds no tile. The step
        // moves the window to 1 to 5, and the tile in last place, which has the keys, now shows 5.
        // The slot of from was read before this point, since it changes here.
        emit stepRequested(step);
        path_->setSlides(true);
        if (rail_)
            rail_->setSlides(true);
        next = pathTile(target);
    }
    // If the step was not carried out, there is still no tile for the target and the keys stay
    // where they are.
    if (next)
        keys_->focusItem(next);
}

void SlotBoard::handleLongPress(int slot)
{
    // The transfer slot has no label to change: its press is taken and
    // ignored.
    if (slot == kTransferSlot)
        return;
    emit slotLongPressed(slot);
}

// Handles arrow keys on path tiles, resizes of the two labels and the path, and the wheel over the
// strip. Keys and wheel end here with true; a resize goes on to the base class, so the widget
// still gets its own event.
bool SlotBoard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isPathMode() && !inputs_.desktopLayout) {
        auto* tile = qobject_cast<SlotTile*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad flag, so it is left out of the test. With Shift, Ctrl or
        // Alt held the key is passed on.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
                           || key->key() == Qt::Key_Down;
        // A tile that has left the path may still be there while it fades; it is no longer in the
        // group, so its keys are not taken.
        if (tile && KeyGroup::of(tile) == keys_ && plain && arrow) {
            movePathFocus(tile, key->key());
            return true;
        }
    }
    if (watched == date_ && event->type() == QEvent::Resize) {
        // Setting a text here does not start another round of resizes, since the label's width
        // does not depend on its text.
        date_->setText(date_->fontMetrics().elidedText(fullDateText_, Qt::ElideRight, std::max(date_->width(), 1)));
    } else if (watched == hint_ && event->type() == QEvent::Resize) {
        const QString hint = hint_->property("fullText").toString();
        hint_->setText(hint_->fontMetrics().elidedText(hint, Qt::ElideRight, std::max(hint_->width(), 1)));
    } else if (watched == path_ && event->type() == QEvent::Resize) {
        // In any other mode the path is out of use, and updateCompact lays it out when its turn
        // comes.
        if (isPathMode() && !inputs_.desktopLayout)
            updatePathStrip();
    } else if (strip_ && watched == strip_->viewport() && event->type() == QEvent::Wheel) {
        // A plain wheel turns the strip sideways; a sideways wheel already
        // does.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = strip_->horizontalScrollBar();
        // A sideways delta goes first and the plain wheel is used when there is none. With the bar
        // at 50, a notch down of -120 gives 50 + 120 = 170, which the bar holds within its range.
        const int move = delta.x() != 0 ? delta.x() : delta.y();
        bar->setValue(bar->value() - move);
        // Keeps the scroll area from moving the strip a second time for the same turn of the
        // wheel.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace billing_dashboard_screen
