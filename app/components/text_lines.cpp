/*
 * Three independent helpers for fitting text: one breaks it into lines and elides the last, one
 * adds chances to break to long runs, one measures the height of a single line. They share no
 * state, and each layout lives only for its call.
 */
#include "components/text_lines.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace text_lines {

QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    if (maxLines <= 1 || width <= 0)
        return {metrics.elidedText(text, Qt::ElideRight, qMax(width, 0))};
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last line allowed takes all the remaining text, not just what the layout put on it,
        // so the ellipsis appears only when the rest does not fit. With maxLines 3 this happens
        // once two lines are stored.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QString breakableRuns(const QString& text, int longestRun)
{
    const QChar zeroWidthSpace(0x200B);
    QString result;
    result.reserve(text.size());
    // The characters of the run being read, each one whole.
    QStringList run;
    // With longestRun 3, a run of four characters gets three chances to break, and a run of three
    // gets none.
    const auto endRun = [&] {
        if (run.size() > longestRun)
            result += run.join(zeroWidthSpace);
        else
            result += run.join(QString());
        run.clear();
    };
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        start = end;
        if (character.front().isSpace()) {
            endRun();
            result += character;
        } else {
            run << character;
        }
    }
    // The last run may have no blank after it to end it.
    endRun();
    return result;
}

int lineHeight(const QString& text, const QFont& font)
{
    // An empty text is measured as a blank.
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    const qreal height = line.height();
    layout.endLayout();
    // Rounded up, so a height of 17.2 gives 18.
    return int(std::ceil(height));
}

} // namespace text_lines
