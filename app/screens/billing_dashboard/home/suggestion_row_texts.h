#pragma once

#include <QHash>
#include <QStaticText>
#include <QString>

class QFont;
class QPainter;
class QRectF;

namespace billing_dashboard_screen {

// The texts of the suggestion rows drawn lately, measured, elided and laid
// out once. Each keystroke draws the list again, mostly with the rows it
// had, and laying a text out costs a row far more than drawing its pixels.
// Everything it gives is what the plain font metrics and QPainter::drawText
// give for the same text.
class SuggestionRowTexts
{
public:
    // QFontMetrics(font).elidedText(text, Qt::ElideRight, width).
    QString elided(const QString& text, const QFont& font, int width);
    // QFontMetrics(font).horizontalAdvance(text).
    int advance(const QString& text, const QFont& font);
    // painter->drawText(rect, flags, text) for one line of plain text
    // aligned by the flags alone.
    void draw(QPainter* painter, const QRectF& rect, int flags, const QString& text);

private:
    struct Laid
    {
        QStaticText text;
        qreal width = 0;
        qreal height = 0;
    };

    // Rows come and go as the cashier types; past this many texts of each
    // kind the cache starts again.
    static constexpr qsizetype kLimit = 2000;

    QHash<QString, QString> elided_;
    QHash<QString, int> advances_;
    QHash<QString, Laid> laid_;
};

} // namespace billing_dashboard_screen
