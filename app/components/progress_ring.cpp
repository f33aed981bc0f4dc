/*
 * Draws a three-quarter arc whose start angle a timer moves on; the timer runs only between the
 * show and hide events, so a hidden ring asks for no repaints.
 */
#include "components/progress_ring.h"

#include <QPainter>
#include <QPen>

ProgressRing::ProgressRing(QWidget* parent, int diameter) : QWidget(parent), diameter_(diameter)
{
    setObjectName("progressRing");
    setFixedSize(diameter, diameter);
    // Clicks on the ring go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(40);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 24 degrees every 40 ms is a full turn in 15 ticks, about 0.6 seconds.
        angle_ = (angle_ + 24) % 360;
        update();
    });
}

void ProgressRing::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize ProgressRing::sizeHint() const
{
    return {diameter_, diameter_};
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_.isValid() ? color_ : palette().color(QPalette::ButtonText);
    QPen pen(color, qMax(2, diameter_ / 8), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen lies outside the arc's path, so the inset keeps the stroke unclipped: diameter
    // 18 gives pen 2 and a ring 14 wide.
    const int margin = pen.width();
    const QRectF ring = rect().adjusted(margin, margin, -margin, -margin);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent* event)
{
    timer_.start();
    QWidget::showEvent(event);
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}
