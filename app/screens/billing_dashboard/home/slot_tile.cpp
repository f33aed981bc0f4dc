#include "screens/billing_dashboard/home/slot_tile.h"

#include "components/fitted_label.h"
#include "components/tap_target.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"

#include <QMouseEvent>
#include <QPainter>

namespace billing_dashboard_screen {

namespace {

QColor whiteAt(qreal alpha)
{
    QColor color(Qt::white);
    color.setAlphaF(alpha);
    return color;
}

// The bold font of the largest pixel size from `preferred` down to
// `minimum` at which the text fits the width.
QFont fittedFont(QFont font, const QString& text, int preferred, int minimum, qreal width)
{
    font.setBold(true);
    return fontFittingWidth(font, text, preferred, minimum, width);
}

} // namespace

SlotTileState slotTileState(int slot, const billing_home::BillDraft* draft)
{
    if (slot == kTransferSlot)
        return SlotTileState::Transfer;
    if (draft && !draft->isEmpty())
        return draft->estimatePrinted ? SlotTileState::Estimate : SlotTileState::Active;
    return SlotTileState::Idle;
}

// --- Press handling ------------------------------------------------------

SlotPressable::SlotPressable(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The mouse's gestures are read below; they and the keys run the same
    // tap and long press.
    TapTarget* target = TapTarget::attach(this, [this] { emit tapped(slot_); }, TapTarget::Clicks::Own);
    target->setOnLongPress([this] { emit longPressed(slot_); });
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (!pressed_)
            return;
        pressed_ = false;
        TapTarget::of(this)->longPress();
    });
}

void SlotPressable::cancelPress()
{
    pressed_ = false;
    longPress_.stop();
}

void SlotPressable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right click is the mouse's long press.
        cancelPress();
        event->accept();
        TapTarget::of(this)->longPress();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    longPress_.start();
    event->accept();
}

void SlotPressable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    cancelPress();
    event->accept();
    if (rect().contains(event->position().toPoint()))
        TapTarget::of(this)->tap();
}

// --- Compact tile --------------------------------------------------------

SlotTile::SlotTile(QWidget* parent) : SlotPressable(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    lookAnimation_.setDuration(160);
    lookAnimation_.setStartValue(0.0);
    lookAnimation_.setEndValue(1.0);
    lookAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&lookAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
}

void SlotTile::setSlot(int slot, const QString& label, bool selected, const billing_home::BillDraft* draft)
{
    const SlotTileState state = slotTileState(slot, draft);
    QString second;
    if (draft && !draft->isEmpty()) {
        if (state == SlotTileState::Transfer)
            second = QStringLiteral("%1 items").arg(draft->itemCount());
        else if (state == SlotTileState::Estimate)
            second = QStringLiteral("EST Rs ") + QString::fromStdString(wholeRupeesText(draft->total()));
        else
            second = QStringLiteral("Rs ") + QString::fromStdString(wholeRupeesText(draft->total()));
    }
    const bool lookChanged = !initialised_ || slot != slot_ || state != state_ || selected != selected_;
    // Only a change the user can see is animated.
    const bool animate =
        initialised_ && isVisible() && slot == slot_ && (state != state_ || selected != selected_);

    // The board hands every tile its slot on each refresh of the page; a
    // tile that shows the same is not drawn again.
    if (!lookChanged && label == label_ && second == secondLine_)
        return;
    if (!initialised_ || slot != slot_)
        setObjectName(QStringLiteral("slotTile_%1").arg(slot));
    slot_ = slot;
    label_ = label;
    secondLine_ = second;
    largeLabel_ = slot == kTransferSlot || label == QString::number(slot);
    setToolTip(label);

    if (lookChanged) {
        const Look target = lookFor(state, selected);
        from_ = animate ? blend(from_, to_, progress_) : target;
        to_ = target;
        state_ = state;
        selected_ = selected;
        lookAnimation_.stop();
        if (animate) {
            progress_ = 0;
            lookAnimation_.start();
        } else {
            progress_ = 1;
        }
    }
    initialised_ = true;
    update();
}

void SlotTile::setOpacity(qreal opacity)
{
    // The path states every tile's opacity on each refresh of the page.
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

SlotTile::Look SlotTile::lookFor(SlotTileState state, bool selected)
{
    Look look;
    switch (state) {
    case SlotTileState::Transfer:
        look = {QColor::fromRgb(0xFF8E5CFF), QColor::fromRgb(0xFF6035D5), whiteAt(0.12), Qt::white};
        break;
    case SlotTileState::Estimate:
        look = {QColor::fromRgb(0xFFFBBF24), QColor::fromRgb(0xFFF59E0B), QColor::fromRgb(0xFFF59E0B),
                QColor::fromRgb(0xFF201407)};
        break;
    case SlotTileState::Active:
        look = {QColor::fromRgb(0xFFFFE7B3), QColor::fromRgb(0xFFFFC86E), QColor::fromRgb(0xFFFFD796),
                QColor::fromRgb(0xFF201407)};
        break;
    case SlotTileState::Idle:
        look = {whiteAt(0.20), whiteAt(0.09), whiteAt(0.12), Qt::white};
        break;
    }
    if (selected) {
        look.border = whiteAt(0.92);
        look.borderWidth = 2;
        look.glow = 1;
        look.scale = 1.03;
    }
    return look;
}

SlotTile::Look SlotTile::blend(const Look& from, const Look& to, qreal t)
{
    auto mix = [t](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t,
                                a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    auto num = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return {mix(from.top, to.top),
            mix(from.bottom, to.bottom),
            mix(from.border, to.border),
            mix(from.labelColor, to.labelColor),
            num(from.borderWidth, to.borderWidth),
            num(from.glow, to.glow),
            num(from.scale, to.scale)};
}

void SlotTile::paintEvent(QPaintEvent*)
{
    const Look look = blend(from_, to_, progress_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    const QRectF tile = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QPointF centre = tile.center();
    p.translate(centre);
    p.scale(look.scale, look.scale);
    p.translate(-centre);
    const qreal radius = 10;

    if (look.glow > 0.01) {
        // A soft amber glow: a few widening outlines that fade out.
        for (int i = 1; i <= 4; ++i) {
            QColor amber = QColor::fromRgb(0xFFFBBF24);
            amber.setAlphaF(look.glow * (0.42 - i * 0.09));
            p.setPen(QPen(amber, 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(tile.adjusted(-i * 0.9, -i * 0.9, i * 0.9, i * 0.9), radius + i, radius + i);
        }
    }

    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    const qreal inset = look.borderWidth / 2;
    const QRectF body = tile.adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(look.border, look.borderWidth));
    p.setBrush(fill);
    p.drawRoundedRect(body, radius, radius);

    const qreal textWidth = body.width() - 6;
    QFont secondFont = fittedFont(font(), secondLine_, 10, 8, textWidth);
    const QFontMetricsF secondMetrics(secondFont);
    const qreal secondHeight = secondLine_.isEmpty() ? 0 : secondMetrics.height();

    // Narrow tiles keep long labels readable: the type shrinks first, then a
    // label of several words takes two lines, and only then is it cut.
    QFont labelFont = fittedFont(font(), label_, largeLabel_ ? 15 : 12, 10, textWidth);
    QStringList lines{label_};
    const QFontMetricsF singleMetrics(labelFont);
    if (singleMetrics.horizontalAdvance(label_) > textWidth && label_.contains(QLatin1Char(' '))) {
        const int split = label_.indexOf(QLatin1Char(' '));
        const QStringList twoLines{label_.left(split), label_.mid(split + 1)};
        labelFont.setPixelSize(secondLine_.isEmpty() ? 12 : 11);
        if (2 * QFontMetricsF(labelFont).height() + secondHeight <= body.height() - 2)
            lines = twoLines;
        else
            labelFont = fittedFont(font(), label_, largeLabel_ ? 15 : 12, 10, textWidth);
    }
    const QFontMetricsF labelMetrics(labelFont);
    const qreal lineHeight = labelMetrics.height();
    qreal top = body.center().y() - (lineHeight * lines.size() + secondHeight) / 2;

    p.setPen(look.labelColor);
    p.setFont(labelFont);
    for (const QString& text : lines) {
        p.drawText(QRectF(body.left() + 3, top, textWidth, lineHeight), Qt::AlignCenter,
                   labelMetrics.elidedText(text, Qt::ElideRight, textWidth));
        top += lineHeight;
    }
    if (!secondLine_.isEmpty()) {
        QColor secondColor = look.labelColor;
        secondColor.setAlphaF(secondColor.alphaF() * 0.9);
        p.setPen(secondColor);
        p.setFont(secondFont);
        p.drawText(QRectF(body.left() + 3, top, textWidth, secondHeight), Qt::AlignCenter,
                   secondMetrics.elidedText(secondLine_, Qt::ElideRight, textWidth));
    }

    // Only the keys give a tile the focus. The board is dark green in either
    // appearance, where the window's own focus ring can be dark: the tile
    // outlines itself in white too, in its margin, apart from its border.
    if (hasFocus()) {
        p.resetTransform();
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius + 3, radius + 3);
    }
}

} // namespace billing_dashboard_screen
