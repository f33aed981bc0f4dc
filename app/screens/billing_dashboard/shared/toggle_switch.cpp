/*
 * Draws an on/off switch by hand on top of QAbstractButton, which keeps the checked state and
 * handles mouse and keyboard. The constructor makes the button checkable and fixes its size to
 * sizeHint(). Each paint then works from the current checked, enabled and focus states and the
 * dashboard colours, so no drawing state is stored.
 */
#include "screens/billing_dashboard/shared/toggle_switch.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"

#include <QPainter>

namespace billing_dashboard_screen {

namespace {

constexpr int kTrackWidth = 42;
constexpr int kTrackHeight = 24;
constexpr int kKnobMargin = 3;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    // Without this a click would not change isChecked(), and the knob would stay on the left.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    // Room for the focus ring around the track.
    return {kTrackWidth + 4, kTrackHeight + 4};
}

bool ToggleSwitch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const DashboardColors colors = dashboardColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Centred vertically: at the hinted height of 28 the top is (28 - 24) / 2 = 2.
    const QRectF track(2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const qreal radius = kTrackHeight / 2.0;
    const bool on = isChecked();

    QColor trackColor = on ? colors.accentStrong : colors.surfaceAlt;
    QColor borderColor = on ? colors.accentStrong : colors.slotBorder;
    QColor knobColor = on ? (colors.light ? QColor(Qt::white) : colors.header) : colors.mutedText;
    if (!isEnabled()) {
        trackColor.setAlphaF(0.45);
        borderColor.setAlphaF(0.45);
        knobColor.setAlphaF(0.6);
    }

    if (hasFocus()) {
        QColor ring = colors.accent;
        ring.setAlphaF(0.45);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }

    painter.setPen(QPen(borderColor, 1.2));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knobDiameter = kTrackHeight - 2 * kKnobMargin;
    // The knob is 24 - 2 * 3 = 18 wide, so its left edge is at 2 + 3 = 5 while off and 44 - 3 - 18
    // = 23 while on.
    const qreal knobX = on ? track.right() - kKnobMargin - knobDiameter : track.left() + kKnobMargin;
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(knobX, track.top() + kKnobMargin, knobDiameter, knobDiameter));
}

} // namespace billing_dashboard_screen
