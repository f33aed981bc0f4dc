// What keeps a name or a figure readable in a narrow room: the elided label
// and the eliding drop-down cut a name they cannot show, the fitted label
// makes a figure's type smaller rather than lose a digit.

#include "components/elided_combo_box.h"
#include "components/elided_label.h"
#include "components/fitted_label.h"
#include "components/snack_bar.h"
#include "components/text_lines.h"
#include "support/shop_texts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace text_labels_test {

using namespace pelmar_test;

namespace {

// The columns of the label's grab that hold ink, as the label draws them.
int inkRight(QWidget& widget)
{
    const QImage shown = widget.grab().toImage();
    const QRgb background = shown.pixel(0, 0);
    int right = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != background)
                right = std::max(right, x);
    return right;
}

} // namespace

TEST(ElidedLabel, AWordWiderThanTheLabelBreaksAtItsEdgeAndTheLastLineEnds)
{
    struct Case
    {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"a run of Devanagari", devanagariRun(200)},
        {"a name without spaces", repeatedTo(QStringLiteral("Basmati"), 7 * 60)},
        {"words", repeatedTo(QStringLiteral("Premium Basmati Rice "), 21 * 20)},
    };
    for (const Case& c : cases) {
        QWidget host;
        ElidedLabel label(c.text, &host, 2);
        label.setGeometry(0, 0, 200, label.heightForWidth(200));
        host.resize(400, 100);
        // Each line as tall as its script needs: Devanagari, drawn in a font
        // of its own, can need more than the label's font gives a line.
        const int line =
            std::max(label.fontMetrics().lineSpacing(), text_lines::lineHeight(c.text.left(5), label.font()));
        EXPECT_EQ(label.heightForWidth(200), 2 * line) << c.what << ": two lines";
        EXPECT_EQ(label.text(), c.text) << c.what;
        EXPECT_LT(inkRight(host), 200) << c.what << ": drawn past the label";
    }
}

TEST(ElidedComboBox, EndsALongEntryInAnEllipsisAndTipsItWhole)
{
    QWidget host;
    ElidedComboBox combo(&host);
    const QString shortName = QStringLiteral("EPSON TM-T82");
    const QString longName = repeatedWords(QStringLiteral("\u0926\u0941\u0915\u093e\u0928"), 200);
    combo.addItem(shortName);
    combo.addItem(longName);
    combo.resize(260, 36);
    host.resize(300, 60);
    host.show();

    EXPECT_EQ(combo.shownText(), shortName) << "a name that fits is shown whole";
    EXPECT_TRUE(combo.toolTip().isEmpty());

    combo.setCurrentIndex(1);
    EXPECT_TRUE(combo.shownText().endsWith(QChar(0x2026))) << "a long name ends in an ellipsis";
    EXPECT_LT(combo.fontMetrics().horizontalAdvance(combo.shownText()), 260);
    EXPECT_EQ(combo.currentText(), longName) << "the choice keeps the whole name";
    EXPECT_EQ(combo.toolTip(), longName);

    combo.resize(4000, 36);
    EXPECT_EQ(combo.shownText(), longName) << "a wider box shows it whole again";
    EXPECT_TRUE(combo.toolTip().isEmpty());
}

TEST(BreakableRuns, OnlyARunLongerThanTheLimitMayBreakAndOnlyBetweenWholeCharacters)
{
    const QChar zw(0x200B);
    // "दु" and "का" are one character each on the screen: a consonant with
    // its vowel sign.
    const QString syllables = QStringLiteral("\u0926\u0941\u0915\u093E");
    struct Case
    {
        const char* what;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"runs up to the limit stay whole", QStringLiteral("abcd ab\n  abcd"), QStringLiteral("abcd ab\n  abcd")},
        {"a longer run may break after each character", QStringLiteral("abcde x"),
         QStringLiteral("a") + zw + "b" + zw + "c" + zw + "d" + zw + "e x"},
        {"a syllable is one character", syllables + syllables + syllables,
         QStringList{syllables.left(2), syllables.mid(2), syllables.left(2), syllables.mid(2), syllables.left(2),
                     syllables.mid(2)}
             .join(zw)},
        {"blanks and line breaks end a run", QStringLiteral("abcde\nabcd"),
         QStringLiteral("a") + zw + "b" + zw + "c" + zw + "d" + zw + "e\nabcd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_lines::breakableRuns(c.text, 4), c.shown) << c.what;
}

TEST(FittedLabel, TakesASmallerTypeBeforeItCutsAFigure)
{
    QWidget host;
    FittedLabel label(QStringLiteral("Rs 5634300"), &host, 9);
    QFont font = label.font();
    font.setPixelSize(15);
    font.setBold(true);
    label.setFont(font);
    const qreal whole = QFontMetricsF(font).horizontalAdvance(label.text());

    label.resize(int(whole) + 2, 24);
    EXPECT_EQ(label.shownFont().pixelSize(), 15) << "room enough: the full type";
    EXPECT_TRUE(label.showsWholeText());

    label.resize(int(whole * 0.8), 24);
    EXPECT_LT(label.shownFont().pixelSize(), 15);
    EXPECT_GE(label.shownFont().pixelSize(), 9);
    EXPECT_TRUE(label.showsWholeText()) << "smaller, and whole";

    EXPECT_LE(label.minimumSizeHint().width(), int(whole * 0.8)) << "the layout may give it less than its text";
    EXPECT_GE(label.sizeHint().width(), int(whole));

    label.resize(20, 24);
    EXPECT_EQ(label.shownFont().pixelSize(), 9);
    EXPECT_FALSE(label.showsWholeText()) << "below the smallest type it is cut";
    EXPECT_EQ(label.text(), QStringLiteral("Rs 5634300"));
}

// A message naming a kept file: the path has no blank to break at, yet it
// wraps inside the bar, the bar inside the window, and the text callers read
// is the message as given.
TEST(SnackBar, APathWithoutBlanksWrapsInsideTheBar)
{
    QWidget window;
    window.resize(1024, 768);
    const QString message =
        QStringLiteral("Restored backup.json. The database that could not be read was kept at "
                       "C:\\Users\\Counter1\\AppData\\Roaming\\Pelmar\\Pelmar_Billing\\databases\\"
                       "pelmar_billing_before_restore_20261216_101010.db.");
    showSnackBar(&window, message);
    auto* bar = window.findChild<QWidget*>(QStringLiteral("snackBar"));
    ASSERT_NE(bar, nullptr);
    auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
    ASSERT_NE(label, nullptr);
    window.show();
    bar->layout()->activate();

    EXPECT_LE(label->minimumSizeHint().width(), label->width()) << "a word wider than the bar is cut";
    EXPECT_TRUE(window.rect().contains(bar->geometry()));
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_EQ(currentSnackBarText(&window), message);
    if (const QString shots = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        window.grab().save(shots + QStringLiteral("/snack-bar-path-1024x768.png"));
    }
}

} // namespace text_labels_test
