/*
 * Walks the widgets below a root, gathers each text together with the font of its widget, and
 * turns the characters that would look wrong into readable fault lines. Two independent checks run
 * on each text: one lays it out with Qt and looks for glyph 0, the other judges each code point by
 * block and Unicode category. Gathering comes first and does not filter by visibility, so hidden
 * pages are checked too. The collected entries keep bare widget pointers, so the widgets must
 * outlive the pass over them.
 */
#include "support/shown_glyphs.h"

#include "support/dialog_driver.h"
#include "support/layout_faults.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace pelmar_test {

namespace {

// Rows of a list or table looked at: the first screens full.
constexpr int kRowsLooked = 200;

// Line breaks and tabs are laid out, not drawn as glyphs.
QString asOneLine(QString text)
{
    // Working on single UTF-16 units is enough: the characters replaced are one unit each, so
    // surrogate pairs stay whole and the length does not change.
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

// Whether laying out `text` in `font`, with Qt's own fallback to other
// fonts, leaves any glyph 0: the font's box for a character it lacks.
bool layoutMissesAGlyph(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Glyph runs come only from lines that were created, so the loop goes on until createLine()
    // has no text left. The huge width and NoWrap keep a long text from being broken up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(1e7);
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return true;
    return false;
}

// A cluster of nothing but blanks and invisible format marks draws nothing.
bool drawsNothing(const QString& cluster)
{
    // One visible character makes the whole cluster count as drawn; an empty cluster draws
    // nothing.
    for (const char32_t c : cluster.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Format && category != QChar::Separator_Space && category != QChar::Other_Control)
            return false;
    }
    return true;
}

// Going through UCS-4 gives a surrogate pair one entry. Short values are padded, so 0x926 becomes
// "U+0926", while 0x1F5A8 keeps its five digits.
QString codePoints(const QString& text)
{
    QStringList points;
    for (const char32_t c : text.toUcs4())
        points << QStringLiteral("U+%1").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
    return points.join(u' ');
}

// A text of one widget, and the font it is drawn in.
struct ShownText
{
    const QWidget* widget;
    QString what;
    QString text;
    QFont font;
};

// Markup is taken out first, so "<b>Total</b>" is checked as "Total". For AutoText, Qt's own guess
// decides whether the text is rich.
QString plainLabelText(const QLabel* label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Looks only at the direct children of the view's root index, so nested tree rows are not visited.
// With 1000 rows, rows 0 to 199 are read.
void collectViewTexts(const QAbstractItemView* view, std::vector<ShownText>& texts)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QModelIndex top = view->rootIndex();
    const int rows = std::min(model->rowCount(top), kRowsLooked);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model->columnCount(top); ++column) {
            const QVariant value = model->index(row, column, top).data(Qt::DisplayRole);
            // Numbers, empty values and other types are passed over; only data already held as a
            // string is taken.
            if (value.typeId() == QMetaType::QString)
                texts.push_back({view, QStringLiteral("row %1").arg(row), value.toString(), view->font()});
        }
}

std::vector<ShownText> shownTexts(QWidget* root)
{
    std::vector<ShownText> texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren() leaves out the root itself, which may carry a text of its own.
    widgets.prepend(root);
    for (const QWidget* widget : widgets) {
        // A drop-down's list and other windows of their own are looked at
        // through their owner, or on their own.
        if (widget->window() != root->window())
            continue;
        const QFont font = widget->font();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.push_back({widget, QString(), plainLabelText(label), font});
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.push_back({widget, QString(), shownText(button->text()), font});
        else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            texts.push_back({widget, QStringLiteral("text"), field->text(), font});
            texts.push_back({widget, QStringLiteral("placeholder"), field->placeholderText(), font});
        } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget))
            texts.push_back({widget, QStringLiteral("placeholder"), box->placeholderText(), font});
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts.push_back({widget, QStringLiteral("choice %1").arg(i), combo->itemText(i), font});
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts.push_back({widget, QStringLiteral("tab %1").arg(i), shownText(tabs->tabText(i)), font});
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            texts.push_back({widget, QStringLiteral("title"), shownText(group->title()), font});
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
            collectViewTexts(view, texts);
    }
    return texts;
}

} // namespace

QString undrawableCharacters(const QString& text, const QFont& font)
{
    const QString line = asOneLine(text);
    if (line.isEmpty() || !layoutMissesAGlyph(line, font))
        return {};
    // Which characters: each cluster of characters drawn together, on its
    // own.
    QString missing;
    // Characters are tried as the clusters they form: "दुकान" is five characters but three
    // clusters, ending at 2, 4 and 5. A vowel sign tried without its consonant could be laid out
    // differently.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end != -1; end = clusters.toNextBoundary()) {
        const QString cluster = line.mid(start, end - start);
        start = end;
        // The search in what was already found keeps a repeated cluster from being listed twice.
        // The result can be empty although the whole line missed a glyph, for instance when only
        // invisible marks lack one.
        if (!drawsNothing(cluster) && !missing.contains(cluster) && layoutMissesAGlyph(cluster, font))
            missing += cluster;
    }
    return missing;
}

bool isIconCharacter(char32_t character)
{
    // Below the general punctuation block lie letters, the degree sign and
    // the copyright sign: text.
    if (character < 0x2000)
        return false;
    // Arrows need their own ranges because the category alone misses some: U+2192 is a
    // mathematical symbol. The minus sign U+2212 shares that category but lies outside the ranges,
    // so it stays text.
    const bool arrow = (character >= 0x2190 && character <= 0x21FF) || (character >= 0x27F0 && character <= 0x27FF)
                       || (character >= 0x2900 && character <= 0x297F)
                       || (character >= 0x2B00 && character <= 0x2BFF);
    return arrow || QChar::category(character) == QChar::Symbol_Other;
}

// One text can give two faults, since a character may be both undrawable and an icon. An empty
// result means neither check found anything.
std::vector<std::string> glyphFaults(QWidget* root)
{
    std::vector<std::string> faults;
    for (const ShownText& shown : shownTexts(root)) {
        if (shown.text.isEmpty())
            continue;
        const QString where = describeWidget(shown.widget) + (shown.what.isEmpty() ? QString() : u' ' + shown.what);
        const QString missing = undrawableCharacters(shown.text, shown.font);
        // All three values go into one arg() call, so a "%2" inside a shown text is not taken for
        // a placeholder.
        if (!missing.isEmpty())
            faults.push_back(QStringLiteral("%1 holds %2, which no font here draws (\"%3\")")
                                 .arg(where, codePoints(missing), shown.text.left(40))
                                 .toStdString());
        QString icons;
        for (const char32_t c : shown.text.toUcs4())
            if (isIconCharacter(c) && !icons.contains(QString::fromUcs4(&c, 1)))
                icons += QString::fromUcs4(&c, 1);
        if (!icons.isEmpty())
            faults.push_back(QStringLiteral("%1 holds %2, an icon written as a character (\"%3\")")
                                 .arg(where, codePoints(icons), shown.text.left(40))
                                 .toStdString());
    }
    return faults;
}

} // namespace pelmar_test
