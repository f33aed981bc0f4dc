/*
 * Draws the column of tiles that carries on where the board's strip ends. setInputs and
 * resizeEvent both end in relayout, which asks railPlan for the slots that fit the current height,
 * turns them into places for the path view and puts the hint box after the last tile. Taps, long
 * presses and drag steps come back from the path view and go out as the rail's own signals. The
 * rail changes neither the selection nor the strip start itself; it shows new values once
 * setInputs is called again.
 */
#include "screens/billing_dashboard/home/slot_side_rail.h"

#include "screens/billing_dashboard/shared/dashboard_icons.h"
#include "components/rounded_panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace billing_dashboard_screen {

using namespace slot_side_rail_detail;

namespace slot_side_rail_detail {

// The last tile needs no gap below it, hence the 7 added back: a height of 230 gives 225 / 53, so
// 4 places. A height of 0 comes out as -1 and is raised to 1. The inner max keeps the upper bound
// from falling below 1, as std::clamp requires.
int railCapacity(int height, int slotCount)
{
    const int capacity = int(std::floor((height - kVerticalInset + 7) / double(kTileStride)));
    return std::clamp(capacity, 1, std::max(slotCount + 1, 1));
}

// With 12 slots, stripStart 0 and height 230, slots 5 to 12 remain for 4 places: 5, 6 and 7 are
// shown and the fourth place says More. At stripStart 4, slots 9 to 12 just fit and need no hint;
// at 8 nothing remains and the hint is Pull.
RailPlan railPlan(int slotCount, int minimumSlotCount, int stripStart, int height)
{
    RailPlan plan;
    // Too few slots leave the hint at None, unlike a rail emptied by dragging, which gets Pull.
    if (slotCount < minimumSlotCount)
        return plan;
    const int first = stripStart + 5;
    const int capacity = railCapacity(height, slotCount);
    const int remaining = slotCount + 1 - first;
    int shown = capacity;
    if (remaining > capacity && capacity > 1)
        --shown;
    for (int slot = first; slot <= slotCount && int(plan.slotNumbers.size()) < shown; ++slot)
        plan.slotNumbers.push_back(slot);
    if (plan.slotNumbers.empty())
        plan.hint = RailHint::Pull;
    else if (plan.slotNumbers.back() < slotCount)
        plan.hint = RailHint::More;
    return plan;
}

} // namespace slot_side_rail_detail

namespace {

// A small translucent box with a down arrow and one word.
class RailHintBox : public QWidget
{
public:
    explicit RailHintBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName("slotRailHint");
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setText(const QString& text)
    {
        setProperty("hintText", text);
        setToolTip(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the one-pixel outline on pixel centres, so it stays sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawRoundedRect(box, 10, 10);
        const QColor ink(255, 255, 255, 200);
        paintDashboardIcon(p, DashboardIcon::DropDown, ink, QRectF(box.center().x() - 9, box.top() + 5, 18, 18));
        QFont font = this->font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        const QFontMetrics metrics(font);
        const QString text = property("hintText").toString();
        p.drawText(QRectF(box.left() + 3, box.top() + 23, box.width() - 6, box.height() - 25),
                   Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(text, Qt::ElideRight, int(box.width()) - 6));
    }
};

} // namespace

void SlotSideRail::paintEvent(QPaintEvent* event)
{
    // It continues the board from the colour of the board's bottom edge, so
    // the two read as one shape; its ground is kept as a picture of its size
    // (see the compact board's card).
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, slot_board_detail::boardGreenBottom());
    gradient.setColorAt(1, slot_board_detail::boardGreenBottom().lighter(118));
    ground_.paintOn(*this, gradient, {0, 0, 14, 14});
    QFrame::paintEvent(event);
}

SlotSideRail::SlotSideRail(QWidget* parent) : QFrame(parent)
{
    setObjectName("slotSideRail");
    setFixedWidth(kRailWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    path_ = new SlotPathView(Qt::Vertical, this);
    path_->setObjectName("slotSideRailPath");
    layout->addWidget(path_);
    hint_ = new RailHintBox(path_);
    hint_->hide();
    path_->watch(hint_);
    connect(path_, &SlotPathView::stepRequested, this, &SlotSideRail::stepRequested);
    connect(path_, &SlotPathView::slotTapped, this, &SlotSideRail::slotTapped);
    // Long presses on the transfer slot stop here, while taps on it pass.
    connect(path_, &SlotPathView::slotLongPressed, this, [this](int slot) {
        if (slot != kTransferSlot)
            emit slotLongPressed(slot);
    });
}

void SlotSideRail::setInputs(const SlotBoardInputs& inputs, int minimumSlotCount)
{
    // Kept because resizeEvent lays the rail out again from them.
    inputs_ = inputs;
    minimumSlotCount_ = minimumSlotCount;
    relayout();
}

QList<SlotTile*> SlotSideRail::tiles() const
{
    return path_->tiles();
}

void SlotSideRail::setSlides(bool on)
{
    path_->setSlides(on);
}

QSize SlotSideRail::sizeHint() const
{
    return {kRailWidth, 400};
}

void SlotSideRail::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    relayout();
}

void SlotSideRail::relayout()
{
    plan_ = railPlan(inputs_.slotCount, minimumSlotCount_, inputs_.stripStart, height());
    const int tileWidth = kRailWidth - 2 * kHorizontalInset;
    const int top = kVerticalInset / 2;
    std::vector<SlotPathView::Place> places;
    int index = 0;
    for (int slot : plan_.slotNumbers) {
        SlotPathView::Place place;
        place.rect = QRect(kHorizontalInset, top + index * kTileStride, tileWidth, slot_board_detail::kTileHeight);
        place.slot = slot;
        place.label = QString::fromStdString(slotLabelFor(slot, inputs_.slotLabels, inputs_.businessPreset));
        place.selected = slot == inputs_.selectedSlot;
        if (const auto found = inputs_.drafts.find(slot); found != inputs_.drafts.end())
            place.draft = found->second;
        places.push_back(std::move(place));
        ++index;
    }
    path_->setPlaces(places, inputs_.direction);
    // Sent after setPlaces, so a listener that calls tiles() gets the new ones.
    emit tilesChanged();

    if (plan_.hint == RailHint::None) {
        hint_->hide();
        hint_->setProperty("hintText", QString());
        return;
    }
    // The constructor puts a RailHintBox here; the member is a plain QWidget because that class is
    // local to this source file.
    auto* box = static_cast<RailHintBox*>(hint_);
    box->setText(plan_.hint == RailHint::More ? QStringLiteral("More") : QStringLiteral("Pull"));
    // index now equals the number of tiles, so the box takes the next place: after three tiles its
    // top is 6 + 3 * 53 = 165.
    box->setGeometry(kHorizontalInset, top + index * kTileStride, tileWidth, slot_board_detail::kTileHeight);
    box->show();
    box->raise();
}

} // namespace billing_dashboard_screen
