/*
 * Draws the content of a push button itself, as one row of icon, label and key cap that shrinks as
 * a whole when the button is too small for it. naturalRow() lays the row out at full scale from
 * the fonts and sizes; the size hints turn that into widths, while shownRow() and paintEvent() fit
 * it to the present size with the same scale and origin. Changes to the label, icon, cap, sizes or
 * font end in rowChanged(), so the layout asks for the hints again and the button is repainted.
 */
#include "screens/billing_dashboard/home/checkout_button.h"

#include "components/literal_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace billing_dashboard_screen {

namespace {

// Between the outline and the row.
constexpr qreal kPaddingX = 6;
constexpr qreal kPaddingY = 3;
constexpr qreal kIconGap = 5;
constexpr qreal kCapGap = 6;
constexpr qreal kCapPaddingX = 4;
constexpr qreal kCapPaddingY = 1;
constexpr qreal kCapRadius = 4;

// Maps a part from row coordinates to button coordinates: with origin x 10 and scale 0.5, a part
// at x 21 lands at 20.5. An absent part stays a default rectangle instead of taking the origin as
// its place.
QRectF scaledFrom(const QRectF& part, const QPointF& origin, qreal scale)
{
    if (part.isEmpty())
        return {};
    return {origin + part.topLeft() * scale, part.size() * scale};
}

} // namespace

QRectF CheckoutButton::Row::united() const
{
    // QRectF::united() passes over null rectangles, so a missing icon or cap does not stretch the
    // result to the point 0,0.
    return label.united(icon).united(cap);
}

CheckoutButton::CheckoutButton(const QString& label, int height, QWidget* parent) : QPushButton(parent)
{
    setFixedHeight(height);
    // Hover makes Qt repaint on enter and leave, which the underMouse() shade in paintEvent()
    // relies on.
    setAttribute(Qt::WA_Hover);
    setLabel(label);
}

void CheckoutButton::setLabel(const QString& label)
{
    // The text() test matters for the constructor's call: label_ starts empty, so an empty first
    // label would otherwise count as unchanged.
    if (label_ == label && !text().isEmpty())
        return;
    label_ = label;
    setText(literalButtonText(label));
    rowChanged();
}

void CheckoutButton::setRowIcon(std::optional<DashboardIcon> icon)
{
    // The bar states its buttons on every change of the bill: the same row
    // again is neither measured nor drawn again.
    if (icon_ == icon)
        return;
    icon_ = icon;
    rowChanged();
}

void CheckoutButton::setKeyCap(const QString& key)
{
    if (keyCap_ == key)
        return;
    keyCap_ = key;
    rowChanged();
}

void CheckoutButton::setLook(const Look& look)
{
    look_ = look;
    update();
}

void CheckoutButton::setSizes(int fontSize, int iconSize, int borderRadius)
{
    fontSize_ = fontSize;
    iconSize_ = iconSize;
    borderRadius_ = borderRadius;
    rowChanged();
}

void CheckoutButton::rowChanged()
{
    updateGeometry();
    update();
}

QFont CheckoutButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(fontSize_);
    f.setBold(true);
    return f;
}

QFont CheckoutButton::capFont() const
{
    QFont f = font();
    // Follows the label at 0.77 of its size but not below 8 pixels: 13 gives 10, while 9 would
    // give 7 and is raised to 8.
    f.setPixelSize(std::max(8, int(std::lround(fontSize_ * 0.77))));
    f.setBold(true);
    return f;
}

CheckoutButton::Row CheckoutButton::naturalRow() const
{
    const QFontMetricsF labelMetrics(labelFont());
    const QSizeF labelSize(labelMetrics.horizontalAdvance(label_), labelMetrics.height());
    // A default QSizeF is -1 by -1, so without a key it cannot win the height below and isEmpty()
    // leaves the cap out.
    QSizeF capSize;
    if (!keyCap_.isEmpty()) {
        const QFontMetricsF capMetrics(capFont());
        capSize = {capMetrics.horizontalAdvance(keyCap_) + 2 * kCapPaddingX, capMetrics.height() + 2 * kCapPaddingY};
    }
    const qreal iconSide = icon_ ? iconSize_ : 0;
    const qreal height = std::max({labelSize.height(), capSize.height(), iconSide});
    Row row;
    // x walks from left to right and each part is centred on the tallest one. With a 16 pixel icon
    // and a label 60 wide, the label starts at 21 and the cap at 87.
    qreal x = 0;
    if (icon_) {
        row.icon = QRectF(x, (height - iconSide) / 2, iconSide, iconSide);
        x += iconSide + kIconGap;
    }
    row.label = QRectF(QPointF(x, (height - labelSize.height()) / 2), labelSize);
    x += labelSize.width();
    if (!capSize.isEmpty())
        row.cap = QRectF(QPointF(x + kCapGap, (height - capSize.height()) / 2), capSize);
    return row;
}

QSizeF CheckoutButton::naturalRowSize() const
{
    // The row starts at 0,0, so its right and bottom edges are its width and height.
    const QRectF all = naturalRow().united();
    return {all.right(), all.bottom()};
}

qreal CheckoutButton::outlineWidth() const
{
    return look_.border.isValid() ? 1 : 0;
}

QRectF CheckoutButton::rowRoom() const
{
    const qreal inset = outlineWidth();
    // With an outline, a button of 100 by 36 leaves 86 by 28. A very small button gives a negative
    // size, which shownRow() treats as no room.
    return QRectF(rect()).adjusted(inset + kPaddingX, inset + kPaddingY, -inset - kPaddingX, -inset - kPaddingY);
}

QPointF CheckoutButton::rowOrigin(qreal scale) const
{
    const QSizeF size = naturalRowSize();
    return rowRoom().center() - QPointF(size.width(), size.height()) * scale / 2;
}

int CheckoutButton::widthAtScale(qreal scale) const
{
    // Only the row scales, the padding and outline do not: a row 120 wide at 0.6 with an outline
    // needs 72 + 14 = 86. Rounding up keeps the row from losing a fraction of a pixel.
    return int(std::ceil(naturalRowSize().width() * scale + 2 * (kPaddingX + outlineWidth())));
}

CheckoutButton::Row CheckoutButton::shownRow() const
{
    const Row natural = naturalRow();
    const QSizeF size = naturalRowSize();
    const QRectF room = rowRoom();
    Row shown;
    // Leaving here avoids a division by zero; scale 0 tells paintEvent() to draw no row.
    if (size.isEmpty() || room.isEmpty()) {
        shown.scale = 0;
        return shown;
    }
    // One factor for both directions keeps the proportions, and the 1 stops the row from growing.
    // A row of 120 by 20 in a room of 90 by 28 gets 0.75.
    shown.scale = std::min({qreal(1), room.width() / size.width(), room.height() / size.height()});
    const QPointF origin = rowOrigin(shown.scale);
    shown.icon = scaledFrom(natural.icon, origin, shown.scale);
    shown.label = scaledFrom(natural.label, origin, shown.scale);
    shown.cap = scaledFrom(natural.cap, origin, shown.scale);
    return shown;
}

bool CheckoutButton::showsWholeRow() const
{
    const Row row = shownRow();
    // A hair of rounding may pass the room's edge.
    return row.scale >= kLeastScale - 0.005 && rowRoom().adjusted(-0.5, -0.5, 0.5, 0.5).contains(row.united());
}

QSize CheckoutButton::sizeHint() const
{
    return {widthAtScale(1), height()};
}

QSize CheckoutButton::minimumSizeHint() const
{
    return {widthAtScale(kLeastScale), height()};
}

void CheckoutButton::changeEvent(QEvent* event)
{
    // Both row fonts are derived from font(), so a new font changes the measured row.
    if (event->type() == QEvent::FontChange)
        rowChanged();
    QPushButton::changeEvent(event);
}

void CheckoutButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Light fills darken and dark ones lighten, so the shade shows on either. Pressed is tested
    // first because a pressed button is usually under the mouse too.
    QColor fill = look_.background;
    // Pressed and hovered buttons answer the pointer with a shade.
    if (isDown())
        fill = fill.lightnessF() > 0.5 ? fill.darker(115) : fill.lighter(125);
    else if (underMouse())
        fill = fill.lightnessF() > 0.5 ? fill.darker(106) : fill.lighter(112);
    const bool outlined = outlineWidth() > 0;
    // A one pixel pen straddles its path, so half a pixel of inset keeps the whole outline inside
    // the widget.
    const QRectF frame = outlined ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    painter.setPen(outlined ? QPen(look_.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, borderRadius_, borderRadius_);

    const Row shown = shownRow();
    if (shown.scale <= 0)
        return;
    const Row natural = naturalRow();
    // The painter carries the scale, so the natural rectangles and full-size fonts are used from
    // here on; the rectangles of shownRow() would be scaled twice. The translation comes first
    // because the origin is in button coordinates.
    painter.translate(rowOrigin(shown.scale));
    painter.scale(shown.scale, shown.scale);
    if (icon_)
        paintDashboardIcon(painter, *icon_, look_.foreground, natural.icon);
    painter.setPen(look_.foreground);
    painter.setFont(labelFont());
    painter.drawText(natural.label, Qt::AlignCenter | Qt::TextSingleLine, label_);
    if (!keyCap_.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look_.capBackground);
        painter.drawRoundedRect(natural.cap, kCapRadius, kCapRadius);
        painter.setPen(look_.capText);
        painter.setFont(capFont());
        painter.drawText(natural.cap, Qt::AlignCenter | Qt::TextSingleLine, keyCap_);
    }
}

} // namespace billing_dashboard_screen
