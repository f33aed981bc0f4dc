#include "screens/billing_dashboard/home/desktop_slot_tile.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace billing_dashboard_screen::desktop_slot_board_detail {

DesktopSlotTile::DesktopSlotTile(QWidget* parent)
    : SlotPressable(parent), fade_([this](qreal progress) {
          progress_ = progress;
          update();
      })
{
    // The tile draws the board's surface round its rounded corners itself:
    // a frame of its fade draws the tile alone, not the board, the scroller
    // and every other widget beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kTileHeight);
    setMinimumWidth(48);
}

void DesktopSlotTile::setSlot(int slot, const QString& label, bool selected, const billing_home::BillDraft* draft)
{
    const SlotTileState state = slotTileState(slot, draft);
    QString second;
    if (draft && !draft->isEmpty()) {
        const QString amount = QString::fromStdString(wholeRupeesText(draft->total()));
        second = state == SlotTileState::Estimate ? QStringLiteral("Est Rs ") + amount : QStringLiteral("Rs ") + amount;
    }
    // Only a change the user can see is animated.
    const bool animate =
        initialised_ && isVisible() && slot == slot_ && (state != state_ || selected != selected_);
    const bool changed = !initialised_ || slot != slot_ || state != state_ || selected != selected_;
    // The board hands every tile its slot on each refresh of the page; a
    // tile that shows the same is not drawn again.
    if (!changed && label == label_ && second == second_)
        return;
    if (!initialised_ || slot != slot_)
        setObjectName(QStringLiteral("desktopSlotTile_%1").arg(slot));
    slot_ = slot;
    setProperty("tileLabel", label);
    setProperty("secondLine", second);
    setToolTip(label);
    if (label != label_ || second != second_)
        texts_.clear();
    label_ = label;
    second_ = second;
    if (changed) {
        const Look target = lookFor(state, selected);
        from_ = animate ? blend(from_, to_, progress_) : target;
        to_ = target;
        state_ = state;
        selected_ = selected;
        fade_.stop();
        progress_ = animate ? 0 : 1;
        if (animate)
            fade_.start();
    }
    initialised_ = true;
    update();
}

void DesktopSlotTile::restyle()
{
    fade_.stop();
    from_ = to_ = lookFor(state_, selected_);
    progress_ = 1;
    update();
}

void DesktopSlotTile::changeEvent(QEvent* event)
{
    SlotPressable::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        texts_.clear();
}

std::vector<PreparedTextLine> DesktopSlotTile::layOutTexts(qreal scale) const
{
    std::vector<PreparedTextLine> texts;
    const QRectF tile = QRectF(rect()).adjusted(1, 0.5, -1, -0.5);
    const qreal textWidth = tile.width() - 10;
    QFont labelFont = font();
    labelFont.setBold(true);
    // A label a little too long for its tile ("Stock Transfer" on the narrow
    // transfer tile) gets a smaller type before it is cut.
    for (int size = 13; size >= 11; --size) {
        labelFont.setPixelSize(size);
        if (QFontMetricsF(labelFont).horizontalAdvance(label_) <= textWidth)
            break;
    }
    QFont secondFont = font();
    secondFont.setPixelSize(11);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF secondMetrics(secondFont);
    const qreal labelHeight = labelMetrics.height();
    const qreal secondHeight = second_.isEmpty() ? 0 : secondMetrics.height();
    const qreal top = tile.center().y() - (labelHeight + secondHeight) / 2;
    texts.push_back(prepareTextLine(labelMetrics.elidedText(label_, Qt::ElideRight, textWidth), labelFont,
                                    QRectF(tile.left() + 5, top, textWidth, labelHeight), scale));
    if (!second_.isEmpty())
        texts.push_back(prepareTextLine(secondMetrics.elidedText(second_, Qt::ElideRight, textWidth), secondFont,
                                        QRectF(tile.left() + 5, top + labelHeight, textWidth, secondHeight), scale));
    return texts;
}

QPixmap DesktopSlotTile::bodyPicture(const Look& look) const
{
    const qreal ratio = devicePixelRatioF();
    const QColor surface = pcSurfaceColor();
    const QString key = QStringLiteral("desktopSlotTile:%1x%2@%3:%4:%5:%6:%7:%8:%9")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(surface.rgba())
                            .arg(look.fill.rgba())
                            .arg(look.border.rgba())
                            .arg(look.ring)
                            .arg(look.ringColor.rgba())
                            .arg(look.scale);
    // The board's surface round the rounded corners: the tile is opaque.
    return keptTilePicture(key, size(), ratio, surface, [&](QPainter& p) {
        const QRectF tile = QRectF(rect()).adjusted(1, 0.5, -1, -0.5);
        const QPointF centre = tile.center();
        p.translate(centre);
        p.scale(look.scale, look.scale);
        p.translate(-centre);
        // The selection is a ring in the strong accent colour around the
        // tile, apart from its fill, so it shows on green and amber tiles
        // alike.
        const qreal gap = 3.5 * look.ring;
        const QRectF body = tile.adjusted(gap, gap, -gap, -gap);
        p.setPen(QPen(look.border, 1));
        p.setBrush(look.fill);
        p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 10 - gap / 2, 10 - gap / 2);
        if (look.ring > 0.01) {
            QColor ring = look.ringColor;
            ring.setAlphaF(ring.alphaF() * look.ring);
            p.setPen(QPen(ring, 2.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(tile.adjusted(1.1, 1.1, -1.1, -1.1), 11, 11);
        }
    });
}

void DesktopSlotTile::paintEvent(QPaintEvent*)
{
    if (textsSize_ != size()) {
        textsSize_ = size();
        texts_.clear();
    }
    const qreal ratio = devicePixelRatioF();
    const QRgb surface = pcSurfaceColor().rgba();
    const auto picture = [&](const Look& of) -> const QPixmap& {
        return bodies_.picture(of, size(), ratio, surface, [&] { return bodyPicture(of); });
    };
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A change of look fades the new body in over the old one: the frames
    // between mix two kept pictures, not two rounded outlines each. Both
    // stand on the board's opaque surface.
    if (progress_ < 1 && !(from_ == to_))
        drawOpaqueCrossFade(p, picture(from_), picture(to_), progress_);
    else
        p.drawPixmap(0, 0, picture(to_));
    // The texts take the size of the look the tile goes to at once: a type
    // scaled anew in every frame would be shaped and drawn anew.
    const QPointF centre = QRectF(rect()).adjusted(1, 0.5, -1, -0.5).center();
    p.translate(centre);
    p.scale(to_.scale, to_.scale);
    p.translate(-centre);
    p.setPen(blend(from_, to_, progress_).text);
    for (const PreparedTextLine& line : texts_.lines(to_.scale, [&] { return layOutTexts(to_.scale); }))
        drawTextLine(p, line);
}

DesktopSlotTile::Look DesktopSlotTile::lookFor(SlotTileState state, bool selected)
{
    const DashboardColors c = dashboardColors();
    Look look;
    switch (state) {
    case SlotTileState::Transfer:
        look.fill = QColor::fromRgb(0xFF7C3AED);
        look.border = QColor::fromRgb(0xFF7C3AED);
        look.text = Qt::white;
        break;
    case SlotTileState::Estimate:
        look.fill = QColor::fromRgb(0xFFF59E0B);
        look.border = QColor::fromRgb(0xFFF59E0B);
        look.text = QColor::fromRgb(0xFF111827);
        break;
    case SlotTileState::Active:
        look.fill = QColor::fromRgb(0xFF15803D);
        look.border = QColor::fromRgb(0xFF15803D);
        look.text = Qt::white;
        break;
    case SlotTileState::Idle:
        look.fill = c.light ? c.surfaceAlt : QColor::fromRgb(0xFF1B2530);
        look.border = c.slotBorder;
        look.text = c.text;
        break;
    }
    look.ringColor = c.accentStrong;
    if (selected) {
        look.ring = 1;
        look.scale = 1.015;
    }
    return look;
}

DesktopSlotTile::Look DesktopSlotTile::blend(const Look& from, const Look& to, qreal t)
{
    auto mix = [t](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    return {mix(from.fill, to.fill),         mix(from.border, to.border),
            mix(from.text, to.text),         from.ring + (to.ring - from.ring) * t,
            mix(from.ringColor, to.ringColor), from.scale + (to.scale - from.scale) * t};
}

DragToScroll::DragToScroll(QAbstractScrollArea* area, Qt::Orientations orientations)
    : QObject(area), area_(area), orientations_(orientations)
{
    watch(area->viewport());
}

void DragToScroll::watch(QWidget* widget)
{
    widget->installEventFilter(this);
}

bool DragToScroll::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressing_ = true;
            dragging_ = false;
            pressPos_ = lastPos_ = mouse->globalPosition();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressing_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF pos = mouse->globalPosition();
        if (!dragging_) {
            if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance())
                return false;
            dragging_ = true;
            if (auto* tile = qobject_cast<SlotPressable*>(watched))
                tile->cancelPress();
        }
        // Whole pixels between rounded positions, so slow drags add up.
        const int dx = qRound(pos.x()) - qRound(lastPos_.x());
        const int dy = qRound(pos.y()) - qRound(lastPos_.y());
        lastPos_ = pos;
        if (orientations_ & Qt::Horizontal)
            area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() - dx);
        if (orientations_ & Qt::Vertical)
            area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() - dy);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasDragging = dragging_;
        pressing_ = false;
        dragging_ = false;
        return wasDragging;
    }
    default:
        return false;
    }
}

} // namespace billing_dashboard_screen::desktop_slot_board_detail
