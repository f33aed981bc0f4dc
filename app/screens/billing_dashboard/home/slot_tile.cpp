#include "screens/billing_dashboard/home/slot_tile.h"

#include "components/fitted_label.h"
#include "components/tap_target.h"
#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>

#include <algorithm>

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

PreparedTextLine prepareTextLine(const QString& text, const QFont& font, const QRectF& box, qreal scale)
{
    PreparedTextLine line;
    line.font = font;
    line.text.setTextFormat(Qt::PlainText);
    line.text.setText(text);
    line.text.prepare(QTransform::fromScale(scale, scale), font);
    // Placed as a centred drawText places it: by the line's advance and its
    // ascent and descent (the static text's own size counts the leading).
    const QFontMetricsF metrics(font);
    line.topLeft = QPointF(box.left() + (box.width() - metrics.horizontalAdvance(text)) / 2,
                           box.top() + (box.height() - (metrics.ascent() + metrics.descent())) / 2);
    return line;
}

void drawTextLine(QPainter& painter, const PreparedTextLine& line)
{
    painter.setFont(line.font);
    painter.drawStaticText(line.topLeft, line.text);
}

void drawCrossFade(QPainter& painter, const QPixmap& from, const QPixmap& to, qreal progress, QImage& mixed)
{
    if (progress >= 1) {
        painter.drawPixmap(0, 0, to);
        return;
    }
    // Premultiplied pixels mixed in proportion: the faded-out picture's
    // share, then the faded-in one's added to it.
    if (mixed.size() != to.size() || mixed.format() != QImage::Format_ARGB32_Premultiplied)
        mixed = QImage(to.size(), QImage::Format_ARGB32_Premultiplied);
    mixed.setDevicePixelRatio(to.devicePixelRatio());
    mixed.fill(Qt::transparent);
    QPainter mix(&mixed);
    mix.setCompositionMode(QPainter::CompositionMode_Source);
    mix.setOpacity(1 - std::max(progress, 0.0));
    mix.drawPixmap(0, 0, from);
    mix.setCompositionMode(QPainter::CompositionMode_Plus);
    mix.setOpacity(std::max(progress, 0.0));
    mix.drawPixmap(0, 0, to);
    mix.end();
    painter.drawImage(0, 0, mixed);
}

void drawOpaqueCrossFade(QPainter& painter, const QPixmap& from, const QPixmap& to, qreal progress)
{
    painter.drawPixmap(0, 0, progress >= 1 ? to : from);
    if (progress >= 1 || progress <= 0)
        return;
    // Over an opaque picture `to` at opacity p leaves p of it and 1 - p of
    // what was there: the mix, at the cost of two copies.
    painter.save();
    painter.setOpacity(painter.opacity() * progress);
    painter.drawPixmap(0, 0, to);
    painter.restore();
}

QPixmap keptTilePicture(const QString& key, QSize size, qreal ratio, const QColor& backdrop,
                        const std::function<void(QPainter&)>& paint)
{
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = QPixmap((QSizeF(size) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    picture.fill(backdrop);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

// The one clock of the window's tile fades: it runs while a fade does.
class TileFadeClock
{
public:
    static void join(TileFade* fade)
    {
        if (!fades().contains(fade))
            fades().append(fade);
        QTimer* clock = timer();
        if (!clock->isActive())
            clock->start();
    }

    static void leave(TileFade* fade)
    {
        fades().removeAll(fade);
        if (fades().isEmpty() && timerHandle())
            timerHandle()->stop();
    }

private:
    static QList<TileFade*>& fades()
    {
        static QList<TileFade*> running;
        return running;
    }

    static QPointer<QTimer>& timerHandle()
    {
        static QPointer<QTimer> handle;
        return handle;
    }

    static QTimer* timer()
    {
        QPointer<QTimer>& handle = timerHandle();
        if (!handle) {
            // Goes with the application, as the tiles do.
            handle = new QTimer(QCoreApplication::instance());
            handle->setInterval(TileFade::kStepMs);
            QObject::connect(handle, &QTimer::timeout, [] {
                // A step may end its fade (or, drawing, start another).
                const QList<TileFade*> stepped = fades();
                for (TileFade* fade : stepped)
                    if (fades().contains(fade))
                        fade->step();
            });
        }
        return handle;
    }
};

TileFade::TileFade(std::function<void(qreal)> onProgress) : onProgress_(std::move(onProgress)) {}

TileFade::~TileFade()
{
    stop();
}

void TileFade::start()
{
    running_ = true;
    elapsed_.start();
    TileFadeClock::join(this);
}

void TileFade::stop()
{
    if (!running_)
        return;
    running_ = false;
    TileFadeClock::leave(this);
}

void TileFade::step()
{
    const qreal time = std::min(1.0, qreal(elapsed_.elapsed()) / kDurationMs);
    if (time >= 1)
        stop();
    onProgress_(time >= 1 ? 1.0 : QEasingCurve(QEasingCurve::OutCubic).valueForProgress(time));
}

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

SlotTile::SlotTile(QWidget* parent)
    : SlotPressable(parent), fade_([this](qreal progress) {
          progress_ = progress;
          update();
      })
{
    setAttribute(Qt::WA_TranslucentBackground);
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
    if (label != label_ || second != secondLine_ || slot != slot_ || !initialised_)
        texts_.clear();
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
        fade_.stop();
        if (animate) {
            progress_ = 0;
            fade_.start();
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

void SlotTile::changeEvent(QEvent* event)
{
    SlotPressable::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        texts_.clear();
}

QPixmap SlotTile::bodyPicture(const Look& look) const
{
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("slotTile:%1x%2@%3:%4:%5:%6:%7:%8:%9")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(look.top.rgba())
                            .arg(look.bottom.rgba())
                            .arg(look.border.rgba())
                            .arg(look.borderWidth)
                            .arg(look.glow)
                            .arg(look.scale);
    return keptTilePicture(key, size(), ratio, Qt::transparent, [&](QPainter& p) {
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
        p.setPen(QPen(look.border, look.borderWidth));
        p.setBrush(fill);
        p.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), radius, radius);
    });
}

std::vector<PreparedTextLine> SlotTile::layOutTexts() const
{
    std::vector<PreparedTextLine> texts;
    const QRectF tile = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const qreal inset = to_.borderWidth / 2;
    const QRectF body = tile.adjusted(inset, inset, -inset, -inset);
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
    for (const QString& text : lines) {
        texts.push_back(prepareTextLine(labelMetrics.elidedText(text, Qt::ElideRight, textWidth), labelFont,
                                        QRectF(body.left() + 3, top, textWidth, lineHeight), to_.scale));
        top += lineHeight;
    }
    if (!secondLine_.isEmpty()) {
        texts.push_back(prepareTextLine(secondMetrics.elidedText(secondLine_, Qt::ElideRight, textWidth), secondFont,
                                        QRectF(body.left() + 3, top, textWidth, secondHeight), to_.scale));
        texts.back().secondary = true;
    }
    return texts;
}

void SlotTile::paintEvent(QPaintEvent*)
{
    if (textsSize_ != size()) {
        textsSize_ = size();
        texts_.clear();
    }
    const Look look = blend(from_, to_, progress_);
    const qreal ratio = devicePixelRatioF();
    const auto picture = [this, ratio](const Look& of) -> const QPixmap& {
        return bodies_.picture(of, size(), ratio, 0, [&] { return bodyPicture(of); });
    };
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    // A change of look fades the new body in over the old one: the frames
    // between mix two kept pictures, not the glow's and the border's
    // outlines each.
    if (progress_ < 1 && !(from_ == to_))
        drawCrossFade(p, picture(from_), picture(to_), progress_, fadeFrame_);
    else
        p.drawPixmap(0, 0, picture(to_));

    // The texts take the size of the look the tile goes to at once: a type
    // scaled anew in every frame would be shaped and drawn anew.
    const std::vector<PreparedTextLine>& texts =
        texts_.lines({to_.borderWidth, to_.scale}, [this] { return layOutTexts(); });
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(to_.scale, to_.scale);
    p.translate(-centre);
    QColor secondColor = look.labelColor;
    secondColor.setAlphaF(secondColor.alphaF() * 0.9);
    for (const PreparedTextLine& line : texts) {
        p.setPen(line.secondary ? secondColor : look.labelColor);
        drawTextLine(p, line);
    }

    // Only the keys give a tile the focus. The board is dark green in either
    // appearance, where the window's own focus ring can be dark: the tile
    // outlines itself in white too, in its margin, apart from its border.
    if (hasFocus()) {
        p.resetTransform();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 13, 13);
    }
}

} // namespace billing_dashboard_screen
