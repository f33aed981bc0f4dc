// Text the user typed never runs out of its label unseen.

#include "components/elided_label.h"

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

} // namespace

} // namespace elided_label_test
