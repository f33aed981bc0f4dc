#include "screens/billing_dashboard/home/suggestion_row_texts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

namespace billing_dashboard_screen {

namespace {

QString fontKey(const QFont& font, const QString& text, int extra = 0)
{
    return font.key() + QChar(0x1F) + QString::number(extra) + QChar(0x1F) + text;
}

template <typename Map>
void keepWithinLimit(Map& map, qsizetype limit)
{
    if (map.size() >= limit)
        map.clear();
}

// One line of simple script: Latin, Greek, Cyrillic and the like, with the
// punctuation and symbol blocks. Scripts whose letters join or reorder, and
// characters outside the basic plane, are left to drawText; so are breaks
// and tabs, which it turns into spaces, and its marker of alternative
// lengths.
bool isPlainLine(const QString& text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == u'\r' || unit == u'\t' || unit == 0x9C)
            return false;
        if (unit >= 0x0590 && !(unit >= 0x2000 && unit <= 0x2BFF && unit != 0x2028 && unit != 0x2029))
            return false;
    }
    return true;
}

} // namespace

QString SuggestionRowTexts::elided(const QString& text, const QFont& font, int width)
{
    const QString key = fontKey(font, text, width);
    if (const auto found = elided_.constFind(key); found != elided_.constEnd())
        return *found;
    keepWithinLimit(elided_, kLimit);
    const QString result = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    elided_.insert(key, result);
    return result;
}

int SuggestionRowTexts::advance(const QString& text, const QFont& font)
{
    const QString key = fontKey(font, text);
    if (const auto found = advances_.constFind(key); found != advances_.constEnd())
        return *found;
    keepWithinLimit(advances_, kLimit);
    const int result = QFontMetrics(font).horizontalAdvance(text);
    advances_.insert(key, result);
    return result;
}

void SuggestionRowTexts::draw(QPainter* painter, const QRectF& rect, int flags, const QString& text)
{
    // A laid-out text lands on the same pixels as drawText only while the
    // painter merely moves it; scaled (a high-density screen) it is drawn as
    // usual.
    // Right to left, drawText mirrors the alignment; that is left to it too.
    const Qt::LayoutDirection direction = painter->layoutDirection();
    if (text.isEmpty() || painter->transform().type() > QTransform::TxTranslate || direction == Qt::RightToLeft
        || !isPlainLine(text)) {
        painter->drawText(rect, flags, text);
        return;
    }
    const QFont font = painter->font();
    const int dpi = painter->device() ? painter->device()->logicalDpiY() : 0;
    const QString key = fontKey(font, text, 2 * dpi + (direction == Qt::LayoutDirectionAuto ? 1 : 0));
    auto found = laid_.find(key);
    if (found == laid_.end()) {
        keepWithinLimit(laid_, kLimit);
        Laid laid;
        laid.text.setText(text);
        laid.text.setTextFormat(Qt::PlainText);
        QTextOption option;
        option.setTextDirection(direction);
        laid.text.setTextOption(option);
        laid.text.prepare(QTransform(), font);
        const QFontMetricsF metrics(font, painter->device());
        laid.width = metrics.horizontalAdvance(text);
        laid.height = metrics.height();
        found = laid_.insert(key, laid);
    }
    // Placed and clipped as drawText places and clips one line.
    const qreal yOffset = flags & Qt::AlignBottom ? rect.height() - found->height
        : flags & Qt::AlignVCenter                ? (rect.height() - found->height) / 2
                                                  : 0;
    const qreal xOffset = flags & Qt::AlignRight ? rect.width() - found->width
        : flags & Qt::AlignHCenter               ? (rect.width() - found->width) / 2
                                                 : 0;
    const QPointF topLeft(rect.x() + xOffset, rect.y() + yOffset);
    const bool clip = !rect.contains(QRectF(topLeft, QSizeF(found->width, found->height)));
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    painter->drawStaticText(topLeft, found->text);
    if (clip)
        painter->restore();
}

} // namespace billing_dashboard_screen
