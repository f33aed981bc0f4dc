// A rounded card drawn from its kept corners looks as the card drawn whole,
// at any size and pixel ratio: the corners where they belong, the border
// along every edge, the fill in the middle.

#include "components/rounded_panel.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace rounded_panel_test {

namespace {

// The widest difference of one colour channel between two pictures of one
// size.
int widestDifference(const QImage& a, const QImage& b)
{
    // The largest single difference is kept rather than an average, so one misplaced corner pixel
    // cannot be lost among thousands of equal ones. The loops run over the size of `a`, so `b`
    // must be no smaller.
    int widest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            widest = std::max({widest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return widest;
}

QImage clearImage(QSize size, qreal ratio)
{
    // `size` is in logical pixels: 300 x 120 at ratio 2 gives an image of 600 x 240, which a
    // painter still addresses as 300 x 120.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, so without this the corners outside the curve would
    // be random.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(RoundedPanel, ACardFromItsKeptCornersIsTheCardDrawnWhole)
{
    struct Case
    {
        const char* what;
        QSize size;
        qreal ratio;
        rounded_panel::Look look;
    };
    // The last card is 18 high, but two corners of radius 12 need 24, so its corners cannot be
    // kept apart from each other.
    const Case cases[] = {
        {"a large card", {590, 430}, 1, {QColor(0xFF, 0xFF, 0xFF), QColor(0x42, 0x54, 0x66), 1, 12}},
        {"a line's tile", {564, 43}, 1, {QColor(0xEF, 0xF4, 0xF6), QColor(0x42, 0x54, 0x66), 1, 10}},
        {"a dark card on a screen of twice the pixels", {300, 120}, 2,
         {QColor(0x11, 0x18, 0x20), QColor(0x34, 0x41, 0x4D), 1, 14}},
        {"a card too small for its corners", {20, 18}, 1, {QColor(0xFF, 0xFF, 0xFF), QColor(0x42, 0x54, 0x66), 1, 12}},
    };
    for (const Case& c : cases) {
        QImage kept = clearImage(c.size, c.ratio);
        {
            // The inner block ends the painter before the image is read. No antialiasing is asked
            // for here, unlike for the reference below, so draw has to see to smooth edges itself.
            QPainter painter(&kept);
            rounded_panel::draw(painter, QRect(QPoint(0, 0), c.size), c.look);
        }
        QImage whole = clearImage(c.size, c.ratio);
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF area(QPointF(0, 0), QSizeF(c.size));
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.look.fill);
            painter.drawRoundedRect(area, c.look.radius, c.look.radius);
            painter.setPen(QPen(c.look.border, 1));
            painter.setBrush(Qt::NoBrush);
            // A pen 1 wide straddles its path, so the path moves in by 0.5 to keep the whole
            // stroke inside the card. The radius shrinks as much, which leaves the outer curve at
            // the full radius: 11.5 + 0.5 = 12.
            painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), c.look.radius - 0.5, c.look.radius - 0.5);
        }
        // Two steps of 255 leave room for rounding in the blending, not for a shifted edge.
        EXPECT_LE(widestDifference(kept, whole), 2) << c.what;
        // Only the smallest card stops here, 18 being less than 2 * 12 + 3 = 27; the comparison
        // above has already covered it.
        if (c.size.height() < 2 * c.look.radius + 3)
            continue;
        // The border runs along the middle of each edge, the fill inside it.
        const int r = int(c.ratio);
        // QImage sizes and positions count device pixels, so at ratio 2 the border is two pixels
        // thick and the outermost one still lies within it.
        EXPECT_EQ(kept.pixelColor(kept.width() / 2, 0), c.look.border) << c.what;
        EXPECT_EQ(kept.pixelColor(0, kept.height() / 2), c.look.border) << c.what;
        EXPECT_EQ(kept.pixelColor(kept.width() - 1, kept.height() / 2), c.look.border) << c.what;
        EXPECT_EQ(kept.pixelColor(kept.width() / 2, kept.height() - 1), c.look.border) << c.what;
        EXPECT_EQ(kept.pixelColor(kept.width() / 2, kept.height() / 2 + r), c.look.fill) << c.what;
        EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 0) << c.what << ": the corner is round";
    }
}

TEST(RoundedPanel, AnOutlineFromItsKeptCornersLeavesTheMiddleAsItIs)
{
    const QSize size(220, 60);
    // The same ring draws both pictures, once through drawOutline and once directly, so any
    // difference comes from how the kept corners are put together.
    const auto ring = [](QPainter& painter, const QRectF& shape) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x0F, 0x76, 0x6E), 2));
        // The inset of 1 holds the pen of 2 inside the shape. The curve ends 1 + 6 = 7 from each
        // side, within the 8 given to drawOutline.
        painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), 6, 6);
    };
    for (const qreal ratio : {1.0, 2.0}) {
        QImage kept = clearImage(size, ratio);
        // On white, a middle that was painted over or wiped to transparent would both show.
        kept.fill(Qt::white);
        {
            QPainter painter(&kept);
            rounded_panel::drawOutline(painter, QRect(QPoint(0, 0), size), 8,
                                       QStringLiteral("roundedPanelTestRing"), ring);
        }
        QImage whole = clearImage(size, ratio);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            ring(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        EXPECT_LE(widestDifference(kept, whole), 2) << "pixel ratio " << ratio;
        EXPECT_EQ(kept.pixelColor(kept.width() / 2, kept.height() / 2), QColor(Qt::white))
            << "the middle is not drawn over";
    }
}

} // namespace rounded_panel_test
