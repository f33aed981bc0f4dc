// Text the user typed never runs out of its label unseen.

#include "components/elided_label.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace elided_label_test {

namespace {

TEST(ElidedLabel, AWordLongerThanALineBreaksOverTheLinesItMayTake)
{
    // A name typed without a blank.
    const QString name(300, QLatin1Char('W'));
    ElidedLabel label(name, nullptr, 3);
    const int line = label.fontMetrics().lineSpacing();
    EXPECT_EQ(label.heightForWidth(200), 3 * line) << "three lines, not one line cut at the edge";
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
    EXPECT_EQ(label.text(), name);
    EXPECT_EQ(label.toolTip(), name);

    ElidedLabel words(QStringLiteral("Two short words"), nullptr, 3);
    EXPECT_EQ(words.heightForWidth(400), line) << "text that fits stays on one line";
}

// A label keeps its lines laid out while its text and width stay: it is laid
// out again for a new text, for an earlier text that comes back, and for a
// new font.
TEST(ElidedLabel, IsLaidOutForItsPresentTextAndFont)
{
    const QString longName = QStringLiteral("Premium Basmati Rice Extra Long Grain Aged Two Years 25 kg Family Pack");
    const QString shortName = QStringLiteral("Tea");
    ElidedLabel label(shortName, nullptr, 2);
    const int line = label.fontMetrics().lineSpacing();
    EXPECT_EQ(label.heightForWidth(150), line);
    for (int round = 0; round < 2; ++round) {
        label.setWholeText(longName);
        EXPECT_EQ(label.heightForWidth(150), 2 * line) << "round " << round;
        EXPECT_EQ(label.heightForWidth(4000), line) << "round " << round << ": a wide label takes one line";
        label.setWholeText(shortName);
        EXPECT_EQ(label.heightForWidth(150), line) << "round " << round;
    }

    // A new font: the heights of a label made with it.
    QFont larger = label.font();
    larger.setPixelSize(3 * QFontInfo(label.font()).pixelSize());
    label.setFont(larger);
    ElidedLabel fresh(shortName, nullptr, 2);
    fresh.setFont(larger);
    ASSERT_GT(fresh.heightForWidth(150), line);
    EXPECT_EQ(label.heightForWidth(150), fresh.heightForWidth(150));
    EXPECT_EQ(label.sizeHint().height(), fresh.sizeHint().height());
    EXPECT_EQ(label.minimumSizeHint().height(), fresh.minimumSizeHint().height());
    label.setWholeText(longName);
    fresh.setWholeText(longName);
    EXPECT_EQ(label.heightForWidth(150), fresh.heightForWidth(150));
    EXPECT_GT(label.heightForWidth(150), label.heightForWidth(4000));
}

} // namespace

} // namespace elided_label_test
