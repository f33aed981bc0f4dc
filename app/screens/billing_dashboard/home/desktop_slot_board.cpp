/*
 * Builds the desktop board for picking a bill slot: a top row with a title, figures and the
 * transfer tile, and below it a scrolling grid of slot tiles under group headers. Each new state
 * enters through DesktopSlotBoard::setInputs, which keeps a copy, refreshes the top row, passes
 * the state to the scroller and then refreshes the keyboard items. The scroller updates its tiles
 * in place and makes new ones only when the groups or the column count change, either from new
 * inputs or from a resize. After such a rebuild it calls back into the board, because the key
 * group must hold the new tiles instead of the old ones. Slot numbers have to be set on the tiles
 * before that call, since the board finds the selected and the focused tile by number.
 */
#include "screens/billing_dashboard/home/desktop_slot_board.h"

#include "components/key_group.h"
#include "components/rounded_panel.h"
#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/business_presets.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/home/desktop_slot_tile.h"
#include "services/shell/appearance_service.h"
#include "models/billing_formatters.h"
#include "utils/text_utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace billing_dashboard_screen {

using namespace desktop_slot_board_detail;

namespace desktop_slot_board_detail {

// Hands out the numbers 1 to slotCount to the sections in their order, so a section owns a run of
// consecutive slots and its count alone decides where the next one starts. With 10 slots and
// counts 4, 0 and 3 the groups are 1-4, 5-7 and an "OTHER" group with 8-10; the empty section gets
// no header.
std::vector<DesktopSlotGroup> desktopSlotGroups(int slotCount, const SlotSections& sections,
                                                std::string_view businessPreset)
{
    std::vector<DesktopSlotGroup> groups;
    auto run = [](int first, int last) {
        std::vector<int> slotNumbers;
        for (int slot = first; slot <= last; ++slot)
            slotNumbers.push_back(slot);
        return slotNumbers;
    };
    // Without sections all slots go into one group named after the preset's plural term. A
    // slotCount below 1 gives no group at all, so no header stands over an empty grid.
    if (sections.empty()) {
        if (slotCount >= 1)
            groups.push_back({text_utils::toUpperAscii(businessPresetSlotTermPlural(businessPreset)), run(1, slotCount)});
        return groups;
    }
    int next = 1;
    // `next` is the first slot not yet handed out. Once it passes slotCount the remaining sections
    // are dropped, even when they have a count.
    for (const SlotSectionConfig& section : sections) {
        if (next > slotCount)
            break;
        // A negative count is taken as 0, which puts `last` just before `next` and leaves the
        // group out. A section that asks for more than is left is cut: with next 8, count 5 and 10
        // slots, last is 10 and not 12.
        const int last = std::min(next + std::max(section.count, 0) - 1, slotCount);
        if (last >= next)
            groups.push_back({text_utils::toUpperAscii(section.name), run(next, last)});
        // For an empty section last + 1 equals next, so the following section starts at the same
        // slot.
        next = std::max(next, last + 1);
    }
    if (next <= slotCount)
        groups.push_back({"OTHER", run(next, slotCount)});
    return groups;
}

// Picks the tiles per row from the width of the box, each threshold belonging to the larger count:
// 900 gives 5 columns, 899 gives 4. A width of 0 or less means the width is not known yet and
// counts as kUnboundedWidth.
int desktopSlotColumns(int width)
{
    const int w = width <= 0 ? kUnboundedWidth : width;
    if (w >= 1400)
        return 7;
    if (w >= 1160)
        return 6;
    if (w >= 900)
        return 5;
    if (w >= 640)
        return 4;
    if (w >= 420)
        return 3;
    return 2;
}

// Works out the grid's height without asking the layout, which has not run yet when rebuild sizes
// the box. It has to agree with the headers, rows and spacings that rebuild adds, so a change
// there needs one here too.
int desktopSlotContentHeight(const std::vector<DesktopSlotGroup>& groups, int columns)
{
    const int perRow = std::max(columns, 1);
    int rows = 0;
    // Rounds up per group, because a group starts on a new row: two groups of 7 and 3 slots at 5
    // columns take 2 + 1 = 3 rows, although their 10 slots would fit in 2.
    for (const DesktopSlotGroup& group : groups)
        rows += (int(group.slotNumbers.size()) + perRow - 1) / perRow;
    return int(groups.size()) * kGroupHeaderStride + kContentPadding + rows * kRowStride;
}

int desktopSlotBoxHeight(int contentHeight)
{
    return std::clamp(contentHeight, kMinBoxHeight, kMaxBoxHeight);
}

} // namespace desktop_slot_board_detail

namespace {

// Needs the full text, not the label's current one, which may have been cut already. The width is
// kept at 1 or more, for a label that has no room yet.
QString elided(const QLabel* label, const QString& text)
{
    return label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(label->width(), 1));
}

// Makes an empty figure box; setMetric fills in its text and colours. The two inner labels have
// the same names in every metric, so they must be looked up through their own metric, while
// objectName tells the boxes apart in the style sheet.
QFrame* makeMetric(QWidget* parent, const char* objectName)
{
    auto* metric = new QFrame(parent);
    metric->setObjectName(QString::fromLatin1(objectName));
    metric->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(metric);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(0);
    auto* label = new QLabel(metric);
    label->setObjectName("metricLabelText");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* value = new QLabel(metric);
    value->setObjectName("metricValueText");
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addWidget(value);
    metric->setFixedHeight(desktop_slot_board_detail::kTileHeight);
    return metric;
}

// True when the metric changed. The board states its figures on every
// refresh of the page, mostly unchanged: a style sheet set again restyles
// the metric and its labels.
bool setMetric(QFrame* metric, const QString& label, const QString& value, const QColor& color)
{
    // What was last shown is kept in the metric's own dynamic properties. They are unset before
    // the first call, so the stored colour is invalid then and a real colour counts as a change.
    if (metric->property("metricLabel").toString() == label && metric->property("metricValue").toString() == value
        && metric->property("metricColor").value<QColor>() == color)
        return false;
    metric->setProperty("metricLabel", label);
    metric->setProperty("metricValue", value);
    // The costly restyle depends on the colour alone. An active count going from 3 to 4 only
    // changes the text, while one going from 0 to 1 also turns the box from grey to green.
    if (metric->property("metricColor").value<QColor>() != color) {
        metric->setProperty("metricColor", color);
        QColor tint = color;
        tint.setAlphaF(0.12);
        metric->setStyleSheet(QStringLiteral("#%1 { background-color: rgba(%2, %3, %4, 0.12); border: 1px solid %5;"
                                             " border-radius: 10px; }"
                                             "#%1 QLabel { color: %5; }"
                                             "#metricLabelText { font-size: 11px; }"
                                             "#metricValueText { font-size: 15px; font-weight: bold; }")
                                  .arg(metric->objectName())
                                  .arg(tint.red())
                                  .arg(tint.green())
                                  .arg(tint.blue())
                                  .arg(cssColor(color)));
    }
    metric->findChild<QLabel*>("metricLabelText")->setText(label);
    metric->findChild<QLabel*>("metricValueText")->setText(value);
    return true;
}

} // namespace

// The figures row: a horizontal scroll view that the mouse wheel turns
// sideways when its content does not fit.
class DesktopWheelScrollArea : public QScrollArea
{
public:
    explicit DesktopWheelScrollArea(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName("desktopSlotFiguresScroll");
        // The transfer tile in it is the keys' stop, not the row.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The row keeps the size that updateTopRow gives it through adjustSize. If the area
        // resized it to the viewport, there would be no overflow left to scroll.
        setWidgetResizable(false);
        drag_ = new DragToScroll(this, Qt::Horizontal);
        startFade_ = new EdgeFade(this, false);
        endFade_ = new EdgeFade(this, true);
        // Connected after both fades exist, since placeFades uses them. The range has to be
        // watched as well as the value: a figure that appears or goes can change what lies past an
        // edge without any scrolling.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFades(); });
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeFades(); });
    }

    DragToScroll* drag() const { return drag_; }

    // Puts the fades over the two ends and shows each one only while there is more to scroll to on
    // its side; when the row fits, minimum and maximum are equal and both stay hidden. The bars
    // are never displayed, but their range and value are still kept and drive this.
    void placeFades()
    {
        const QScrollBar* bar = horizontalScrollBar();
        constexpr int kFadeWidth = 28;
        startFade_->setGeometry(0, 0, kFadeWidth, height());
        endFade_->setGeometry(width() - kFadeWidth, 0, kFadeWidth, height());
        startFade_->setVisible(bar->value() > bar->minimum());
        endFade_->setVisible(bar->value() < bar->maximum());
        startFade_->raise();
        endFade_->raise();
    }

    QSize sizeHint() const override
    {
        // Asks for the row's whole width, so the figures scroll only when the board's layout or
        // the maximum width set in its resizeEvent allows less.
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override { return {96, desktop_slot_board_detail::kTileHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        placeFades();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // The delta is the horizontal one when there is one, else the
        // vertical one; turning the wheel down moves towards the end.
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        // Pixel deltas, which some touchpads send, are preferred as the finer measure. A plain
        // wheel notch down has an angle delta of -120 in y, which becomes +120 on the bar.
        const QPoint raw = pixels.isNull() ? angle : pixels;
        const int delta = -(raw.x() != 0 ? raw.x() : raw.y());
        QScrollBar* bar = horizontalScrollBar();
        // An ignored wheel event goes on to the parent, so the surroundings can still scroll when
        // the figures all fit.
        if (delta == 0 || bar->maximum() <= 0) {
            event->ignore();
            return;
        }
        const int target = std::clamp(bar->value() + delta, bar->minimum(), bar->maximum());
        if (target != bar->value())
            bar->setValue(target);
        // Accepted even when the bar already stands at its end, so that turning on past the last
        // figure does not suddenly scroll something else.
        event->accept();
    }

private:
    // Fades the figures out towards an edge past which more of them lie.
    class EdgeFade : public QWidget
    {
    public:
        EdgeFade(QWidget* parent, bool atEnd) : QWidget(parent), atEnd_(atEnd)
        {
            // The fade lies over the figures, so presses have to pass through it to reach the tile
            // or metric below.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            hide();
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            // The clear end is the surface colour at alpha 0, so only the opacity changes across
            // the strip. The colour is read at each paint and thus follows the appearance without
            // being told.
            QColor clear = pcSurfaceColor();
            clear.setAlpha(0);
            QLinearGradient fade(0, 0, width(), 0);
            fade.setColorAt(atEnd_ ? 0 : 1, clear);
            fade.setColorAt(atEnd_ ? 1 : 0, pcSurfaceColor());
            painter.fillRect(rect(), fade);
        }

    private:
        bool atEnd_;
    };

    DragToScroll* drag_;
    EdgeFade* startFade_;
    EdgeFade* endFade_;
};

// The grid of bill slots, grouped, in a box whose height follows the content
// within 250..620 and whose scroll bar shows whenever the content is taller.
class DesktopSlotScroller : public QScrollArea
{
public:
    explicit DesktopSlotScroller(DesktopSlotBoard* board) : QScrollArea(board), board_(board)
    {
        setObjectName("desktopSlotScroller");
        // The tiles are the keys' stop; their arrows scroll the box.
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        drag_ = new DragToScroll(this, Qt::Vertical);
    }

    void setInputs(const SlotBoardInputs& inputs)
    {
        // Stored first, because rebuild fills the new tiles from inputs_ through updateTiles.
        inputs_ = inputs;
        const auto groups = desktopSlotGroups(inputs.slotCount, inputs.slotSections, inputs.businessPreset);
        // Before the first resize width() is only Qt's default for a widget not laid out, so 0 is
        // passed to get the unbounded column count; resizeEvent corrects it later.
        const int columns = desktopSlotColumns(laidOut_ ? width() : 0);
        // Selection, labels and drafts alone leave the tiles standing, which keeps the focus and
        // the scroll position during ordinary refreshes.
        if (!content_ || groups != groups_ || columns != columns_) {
            groups_ = groups;
            columns_ = columns;
            rebuild();
        }
        updateTiles();
    }

    const std::vector<DesktopSlotGroup>& groups() const { return groups_; }
    int columns() const { return columns_; }

    // In slot order, which is the order on the screen.
    QList<QWidget*> tiles() const
    {
        QList<QWidget*> list;
        for (const auto& [slot, tile] : tiles_)
            list.append(tile);
        return list;
    }

    void restyle()
    {
        applyStyle();
        for (auto& [slot, tile] : tiles_)
            tile->restyle();
    }

protected:
    bool event(QEvent* event) override
    {
        // The box's own paint (its frame round the viewport); the viewport's
        // paint comes through viewportEvent.
        if (event->type() == QEvent::Paint) {
            const DashboardColors c = dashboardColors();
            rounded_panel::paintOn(*this, {c.surface, c.slotBorder, 1, 10});
        }
        return QScrollArea::event(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        laidOut_ = true;
        // The columns depend on the box's full width, not the viewport's, so a scroll bar that
        // comes or goes cannot change them. The fixed height that rebuild sets may cause another
        // resize, but at the same width the columns then match and it stops there.
        if (desktopSlotColumns(width()) != columns_) {
            columns_ = desktopSlotColumns(width());
            rebuild();
            updateTiles();
        }
    }

private:
    void applyStyle()
    {
        // The box's rounded ground is drawn by the box (event); the style
        // keeps its one-pixel border's room.
        setDashboardStyleSheet(this, [](const DashboardColors& c) {
            // The header bar is dark in the light appearance too, which is why its text is white
            // there instead of the theme's text colour.
            const QColor bar = c.light ? QColor::fromRgb(0xFF243240) : c.header;
            const QColor barText = c.light ? QColor(Qt::white) : c.text;
            return QStringLiteral("#desktopSlotScroller { border: 1px solid transparent; }"
                                  "#desktopSlotScroller > QWidget, #desktopSlotScrollerContent"
                                  " { background: transparent; }"
                                  "QFrame[slotGroupHeader=\"true\"] { background-color: %1; border-radius: 7px; }"
                                  "QFrame[slotGroupHeader=\"true\"] QLabel { color: %2; }"
                                  "QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px; }"
                                  "QScrollBar::handle:vertical { background: %3; border-radius: 3px;"
                                  " min-height: 36px; }"
                                  "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                  "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                  " { background: transparent; }")
                .arg(cssColor(bar), cssColor(barText), cssColor(c.mutedText));
        });
    }

    // Replaces the whole content with new headers and tiles for groups_ and columns_, then carries
    // over the scroll offset and the focused slot. It must not run from the constructor: it ends
    // in the board's updateKeyItems, which uses the board's pointer to this scroller.
    void rebuild()
    {
        const int offset = verticalScrollBar()->value();
        // The focus is remembered by slot number, because the tile that has it is about to go and
        // its successor may stand in another row.
        std::optional<int> focused;
        for (const auto& [slot, tile] : tiles_)
            if (tile->hasFocus())
                focused = slot;
        // The tiles belong to the old content widget, so the map is emptied before that widget
        // goes and holds no pointer to a deleted tile.
        tiles_.clear();
        if (QWidget* old = takeWidget()) {
            // Deletion waits for the event loop, so a rebuild set off by a signal of one of these
            // tiles does not destroy the sender in the middle of its own call.
            old->hide();
            old->deleteLater();
        }
        content_ = new QWidget;
        content_->setObjectName("desktopSlotScrollerContent");
        auto* layout = new QVBoxLayout(content_);
        layout->setContentsMargins(7, kContentPadding / 2, 7, kContentPadding / 2);
        layout->setSpacing(0);
        int groupIndex = 0;
        for (const DesktopSlotGroup& group : groups_) {
            auto* header = new QFrame(content_);
            header->setObjectName(QStringLiteral("desktopSlotGroup_%1").arg(groupIndex++));
            header->setProperty("slotGroupHeader", true);
            header->setProperty("groupName", qs(group.name));
            header->setProperty("groupCount", int(group.slotNumbers.size()));
            header->setFixedHeight(kGroupHeaderStride - 8);
            auto* headerLayout = new QHBoxLayout(header);
            headerLayout->setContentsMargins(10, 0, 10, 0);
            auto* name = new QLabel(qs(group.name), header);
            // With the width ignored, a long group name cannot widen the grid; the stretch gives
            // it what the count leaves. The full name stays in the tooltip.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            QFont bold = name->font();
            bold.setBold(true);
            bold.setPixelSize(12);
            name->setFont(bold);
            name->setToolTip(qs(group.name));
            name->setText(name->fontMetrics().elidedText(qs(group.name), Qt::ElideRight, 400));
            auto* count = new QLabel(QString::number(group.slotNumbers.size()), header);
            count->setFont(bold);
            headerLayout->addWidget(name, 1);
            headerLayout->addWidget(count);
            layout->addWidget(header);
            layout->addSpacing(8);
            drag_->watch(header);

            // Each pass makes one row: 7 slots at 5 columns give the indexes 0-4 and then 5-6. No
            // fillers are added, so the two tiles of the short row divide its width by their equal
            // stretch. columns_ must be above 0 here or the loop would not advance;
            // desktopSlotColumns returns at least 2.
            for (std::size_t first = 0; first < group.slotNumbers.size(); first += std::size_t(columns_)) {
                auto* row = new QHBoxLayout;
                row->setSpacing(8);
                const std::size_t last = std::min(group.slotNumbers.size(), first + std::size_t(columns_));
                for (std::size_t i = first; i < last; ++i) {
                    auto* tile = new DesktopSlotTile(content_);
                    const int slot = group.slotNumbers[i];
                    QObject::connect(tile, &SlotPressable::tapped, board_, &DesktopSlotBoard::slotTapped);
                    QObject::connect(tile, &SlotPressable::longPressed, board_, &DesktopSlotBoard::slotLongPressed);
                    drag_->watch(tile);
                    tiles_[slot] = tile;
                    row->addWidget(tile, 1);
                }
                layout->addLayout(row);
                layout->addSpacing(8);
            }
        }
        layout->addStretch(1);
        setWidget(content_);
        // The box's ground shows through: the style gives it none of its own.
        viewport()->setAutoFillBackground(false);
        content_->setAutoFillBackground(false);
        applyStyle();

        const int contentHeight = desktopSlotContentHeight(groups_, columns_);
        const int boxHeight = desktopSlotBoxHeight(contentHeight);
        // A frame of one pixel on each side surrounds the content.
        setFixedHeight(boxHeight + 2);
        // The heights are known here before the layout has run, so the bar can be switched on at
        // once when the content is taller than the largest box.
        setVerticalScrollBarPolicy(contentHeight > boxHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        // The bar limits the old offset to its range, so it does no harm when the new grid is
        // shorter.
        verticalScrollBar()->setValue(offset);
        // Has to come before updateKeyItems, which reads the slot number of each tile; a tile made
        // above does not have its number yet.
        updateTiles();
        board_->updateKeyItems(focused);
    }

    void updateTiles()
    {
        for (auto& [slot, tile] : tiles_) {
            // A slot without a draft is passed as null.
            const auto found = inputs_.drafts.find(slot);
            tile->setSlot(slot, qs(slotLabelFor(slot, inputs_.slotLabels, inputs_.businessPreset)),
                          slot == inputs_.selectedSlot, found == inputs_.drafts.end() ? nullptr : &found->second);
        }
    }

    DesktopSlotBoard* board_;
    DragToScroll* drag_;
    SlotBoardInputs inputs_;
    std::vector<DesktopSlotGroup> groups_;
    int columns_ = 0;
    // False until the first resize event, while width() cannot be relied on for the columns.
    bool laidOut_ = false;
    QWidget* content_ = nullptr;
    // The tiles by slot number. Because groups are consecutive runs, the map's order is also the
    // reading order, which tiles() relies on. The content widget owns the tiles.
    std::map<int, DesktopSlotTile*> tiles_;
};

DesktopSlotBoard::DesktopSlotBoard(QWidget* parent) : QFrame(parent)
{
    setObjectName("desktopSlotBoard");
    setAttribute(Qt::WA_StyledBackground);
    keys_ = new KeyGroup(this, KeyGroup::Arrows::Grid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName("desktopSlotBoardTitle");
    // An ignored width lets the row shrink the title below its text, down to 140. It also means
    // that the shortened text set on a resize does not ask for another width and start the layout
    // over.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumWidth(140);
    // The label's own resize is watched, since its width also changes when the figures beside it
    // take more or less room; eventFilter then shortens the text again.
    title_->installEventFilter(this);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName("desktopSlotBoardSubtitle");
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle_->setMinimumWidth(140);
    subtitle_->installEventFilter(this);
    texts->addStretch(1);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    texts->addStretch(1);
    top->addLayout(texts, 1);

    figures_ = new DesktopWheelScrollArea(this);
    figuresRow_ = new QWidget;
    figuresRow_->setObjectName("desktopSlotFiguresRow");
    figuresLayout_ = new QHBoxLayout(figuresRow_);
    figuresLayout_->setContentsMargins(0, 0, 0, 0);
    figuresLayout_->setSpacing(8);
    closedMetric_ = makeMetric(figuresRow_, "desktopSlotMetricClosed");
    activeMetric_ = makeMetric(figuresRow_, "desktopSlotMetricActive");
    estimateMetric_ = makeMetric(figuresRow_, "desktopSlotMetricEstimate");
    auto* transfer = new DesktopSlotTile(figuresRow_);
    // A fixed width keeps the transfer tile's text from altering the width of the row, so
    // updateTopRow need not measure again when only this tile changes.
    transfer->setFixedWidth(kTransferTileWidth);
    transferTile_ = transfer;
    // The transfer slot has no label of its own to change.
    connect(transfer, &SlotPressable::tapped, this, &DesktopSlotBoard::slotTapped);
    figuresLayout_->addWidget(closedMetric_);
    figuresLayout_->addWidget(activeMetric_);
    figuresLayout_->addWidget(estimateMetric_);
    figuresLayout_->addWidget(transferTile_);
    figures_->setWidget(figuresRow_);
    figures_->setFixedHeight(desktop_slot_board_detail::kTileHeight);
    figures_->drag()->watch(closedMetric_);
    figures_->drag()->watch(activeMetric_);
    figures_->drag()->watch(estimateMetric_);
    figures_->drag()->watch(transferTile_);
    top->addWidget(figures_, 0, Qt::AlignVCenter);
    layout->addLayout(top);

    divider_ = new QFrame(this);
    divider_->setObjectName("desktopSlotBoardDivider");
    divider_->setFixedHeight(1);
    layout->addWidget(divider_);

    scroller_ = new DesktopSlotScroller(this);
    layout->addWidget(scroller_);
    layout->addStretch(1);

    // The board is the context object, so the connection ends with it and the service cannot call
    // into a deleted board.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, [this] {
        applyColors();
        static_cast<DesktopSlotTile*>(transferTile_)->restyle();
        scroller_->restyle();
        updateTopRow();
    });
    applyColors();
    // Runs the normal path once with the default inputs, so the grid's content and the key items
    // exist before the first real state arrives. Here the argument is the member itself, and the
    // assignment inside is a harmless self-assignment.
    setInputs(inputs_);
}

const std::vector<DesktopSlotGroup>& DesktopSlotBoard::groups() const
{
    return scroller_->groups();
}

int DesktopSlotBoard::columns() const
{
    return scroller_->columns();
}

QScrollArea* DesktopSlotBoard::scroller() const
{
    return scroller_;
}

QScrollArea* DesktopSlotBoard::figuresScroll() const
{
    return figures_;
}

QList<QWidget*> DesktopSlotBoard::keyItems() const
{
    return keys_->items();
}

// The order matters: inputs_ is read by all the later steps, and updateTopRow gives the transfer
// tile its slot number before the key items are gathered. When the scroller rebuilds,
// updateKeyItems runs once from there with the slot to refocus and again here without one.
void DesktopSlotBoard::setInputs(const SlotBoardInputs& inputs)
{
    inputs_ = inputs;
    updateTopRow();
    scroller_->setInputs(inputs_);
    updateKeyItems();
}

// Gives the key group the transfer tile followed by the grid's tiles, along with the tile of the
// selected slot, or null when no tile has that number. `refocus` is the slot that had the focus
// before a rebuild.
void DesktopSlotBoard::updateKeyItems(std::optional<int> refocus)
{
    QList<QWidget*> items{transferTile_};
    items.append(scroller_->tiles());
    QWidget* selected = nullptr;
    QWidget* refocused = nullptr;
    for (QWidget* item : items) {
        // The cast is unchecked, so whatever is added to the items has to be a SlotPressable.
        const int slot = static_cast<SlotPressable*>(item)->slot();
        if (slot == inputs_.selectedSlot)
            selected = item;
        if (refocus && slot == *refocus)
            refocused = item;
    }
    // Read before setItems, so it tells where the focus was on entry. The focus is moved only when
    // a rebuild asked for it and none of the items has it already.
    const bool keysInside = items.contains(QApplication::focusWidget());
    const bool changed = keys_->setItems(items, selected);
    if (refocused && !keysInside)
        keys_->focusItem(refocused);
    if (changed)
        emit keyItemsChanged();
}

void DesktopSlotBoard::applyColors()
{
    // The board's rounded ground is drawn by the board (paintEvent); the
    // style keeps its one-pixel border's room.
    setDashboardStyleSheet(this, [](const DashboardColors& c) {
        return QStringLiteral("#desktopSlotBoard { border: 1px solid transparent; }"
                              "#desktopSlotBoardTitle { color: %2; font-weight: bold; font-size: 16px; }"
                              "#desktopSlotBoardSubtitle { color: %3; font-size: 12px; }"
                              "#desktopSlotBoardDivider { background-color: %1; }"
                              "#desktopSlotFiguresScroll, #desktopSlotFiguresRow { background: transparent; }")
            .arg(cssColor(c.sectionBorder), cssColor(c.text), cssColor(c.mutedText));
    });
    // The viewport would otherwise fill itself and cover the board's painted ground.
    figures_->viewport()->setAutoFillBackground(false);
}

void DesktopSlotBoard::updateTopRow()
{
    const std::string& preset = inputs_.businessPreset;
    const QString plural = qs(businessPresetSlotTermPlural(preset));
    const QString capitalised = qs(capitalizeFirst(businessPresetSlotTermPlural(preset)));
    const QString date = qs(billing_formatters::formatDateOnly(inputs_.businessDate));
    const QString title = capitalised + QStringLiteral(" Selection");
    const QString subtitle = inputs_.dateClosed ? date + QStringLiteral(" - billing date closed")
                                                : date + QStringLiteral(" - ") + plural;
    // The full text is kept apart from the label's shortened one, both to compare against and to
    // shorten anew at another width.
    if (title != titleText_) {
        titleText_ = title;
        title_->setToolTip(titleText_);
        title_->setText(elided(title_, titleText_));
    }
    if (subtitle != subtitleText_) {
        subtitleText_ = subtitle;
        subtitle_->setToolTip(subtitleText_);
        subtitle_->setText(elided(subtitle_, subtitleText_));
    }

    // The row is measured again only when a figure in it changed.
    bool changed = closedMetric_->isVisibleTo(figuresRow_) != inputs_.dateClosed
        || estimateMetric_->isVisibleTo(figuresRow_) != (inputs_.estimateCount > 0);
    closedMetric_->setVisible(inputs_.dateClosed);
    // The results are gathered with |=, which evaluates every call. A short-circuiting || would
    // leave the later metrics unset once one had changed.
    changed |= setMetric(closedMetric_, QStringLiteral("Date"), QStringLiteral("Closed"), QColor::fromRgb(0xFFD8452F));
    if (inputs_.activeCount < 1)
        changed |= setMetric(activeMetric_, QStringLiteral("No Active"), QString::number(inputs_.activeCount),
                             QColor::fromRgb(0xFF64748B));
    else
        changed |= setMetric(activeMetric_, QStringLiteral("Active ") + capitalised,
                             QString::number(inputs_.activeCount), QColor::fromRgb(0xFF22C55E));
    estimateMetric_->setVisible(inputs_.estimateCount > 0);
    changed |= setMetric(estimateMetric_, QStringLiteral("Estimated"), QString::number(inputs_.estimateCount),
                         QColor::fromRgb(0xFFF59E0B));

    const auto found = inputs_.drafts.find(kTransferSlot);
    static_cast<DesktopSlotTile*>(transferTile_)
        ->setSlot(kTransferSlot, qs(businessPresetTransferLabel(preset)), inputs_.selectedSlot == kTransferSlot,
                  found == inputs_.drafts.end() ? nullptr : &found->second);
    if (!changed && figuresPlaced_)
        return;
    figuresPlaced_ = true;
    // The scroll area does not size the row, so it must take its new size itself. updateGeometry
    // then tells the board's layout that the area's size hint, taken from the row, has changed.
    figuresRow_->adjustSize();
    figures_->updateGeometry();
}

void DesktopSlotBoard::paintEvent(QPaintEvent* event)
{
    // The ground is painted first, so that the frame drawn by the base class lies over it.
    rounded_panel::paintOn(*this, dashboardCardLook(14));
    QFrame::paintEvent(event);
}

void DesktopSlotBoard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The title keeps at least two fifths of the row; the figures scroll
    // sideways in what is left when they do not fit.
    const int row = contentsRect().width() - 28;
    figures_->setMaximumWidth(std::max(96, row * 3 / 5));
}

bool DesktopSlotBoard::eventFilter(QObject* watched, QEvent* event)
{
    // The label already has its new size when the event arrives, so elided measures the right
    // width. The event is passed on and not consumed, so the label still handles its own resize.
    if (event->type() == QEvent::Resize) {
        if (watched == title_)
            title_->setText(elided(title_, titleText_));
        else if (watched == subtitle_)
            subtitle_->setText(elided(subtitle_, subtitleText_));
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace billing_dashboard_screen
