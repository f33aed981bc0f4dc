/*
 * Runs a GuideOverlay over a real, shown window and checks its steps, its hole, its card and its
 * hold on the keyboard, then checks the placement arithmetic on plain rectangles. The fixture
 * builds the window and waits until it is exposed, since the hole is compared with where the
 * controls lie on screen. Tests that build the overlay themselves step it directly and poll for
 * the hole, which may come late. Tests that call the static GuideOverlay::show queue their checks
 * on a timer first, because that call returns only once the guide has closed.
 */
#include "components/guide_overlay.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace guide_overlay_test {

namespace {

namespace detail = guide_overlay_detail;

// Looks for a label first and falls back to a button, so one helper reads both kinds. The name
// must belong to one of them, as the second result is used without a check.
QString textOf(GuideOverlay& overlay, const char* name)
{
    if (auto* label = overlay.findChild<QLabel*>(name))
        return label->text();
    return overlay.findChild<QPushButton*>(name)->text();
}

QPushButton* button(GuideOverlay& overlay, const char* name)
{
    return overlay.findChild<QPushButton*>(name);
}

// A window of 800 by 600 with a button near the top, one near the bottom and
// one that is never shown.
class GuideOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_.resize(800, 600);
        // The central widget gets no layout, so the rectangles set by hand below stay as they are.
        auto* central = new QWidget(&window_);
        top_ = new QPushButton("Help", central);
        top_->setGeometry(40, 30, 120, 40);
        bottom_ = new QPushButton("Save", central);
        bottom_->setGeometry(600, 520, 120, 40);
        hidden_ = new QPushButton("Hidden", central);
        // Hidden explicitly, so that showing the window does not show it along with its siblings.
        hidden_->hide();
        window_.setCentralWidget(central);
        window_.show();
        // A fatal failure in SetUp keeps the test body from running on a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_, pelmar_test::kHangLimitMs));
    }

    // Where a control lies in the overlay, which covers the window.
    static QRectF place(QWidget* control, GuideOverlay& overlay)
    {
        // Goes through global coordinates because the control sits in the central widget and the
        // overlay in the window, so neither is an ancestor of the other.
        return {overlay.mapFromGlobal(control->mapToGlobal(QPoint(0, 0))), QSizeF(control->size())};
    }

    // The first and the last step share a target, so a walk through all three moves the hole away
    // and back.
    QList<GuideStep> threeSteps()
    {
        return {{top_, "Guide Mode", "Tap this help button."},
                {bottom_, "Save", "Saves the bill."},
                {top_, "Again", "Back at the top."}};
    }

    // Owns the central widget and through it the three buttons. An overlay on a test's stack is
    // destroyed before this member, and so leaves its parent before the window deletes its
    // children.
    QMainWindow window_;
    QPushButton* top_ = nullptr;
    QPushButton* bottom_ = nullptr;
    QPushButton* hidden_ = nullptr;
};

TEST_F(GuideOverlayTest, StepsGoForwardAndBackAndDoneFinishes)
{
    int finished = 0;
    GuideOverlay overlay(top_, threeSteps(), [&] { ++finished; });
    overlay.show();
    EXPECT_FALSE(overlay.isWindow()) << "drawn inside the window, not as a window of its own";
    EXPECT_EQ(overlay.parentWidget(), &window_);
    EXPECT_EQ(overlay.geometry(), window_.rect()) << "the overlay covers the window";

    // The rows run in order on one overlay, each starting where the one before it ended. "start"
    // matches neither branch and only checks the opening state, while "back on the first step"
    // does call back() and expects the index to stay 0.
    const struct
    {
        const char* action;
        int index;
        QString title, counter, next;
        bool backEnabled;
    } walk[] = {
        {"start", 0, "Guide Mode", "1 / 3", "Next", false},
        {"back on the first step", 0, "Guide Mode", "1 / 3", "Next", false},
        {"next", 1, "Save", "2 / 3", "Next", true},
        {"back", 0, "Guide Mode", "1 / 3", "Next", false},
        {"next", 1, "Save", "2 / 3", "Next", true},
        {"next", 2, "Again", "3 / 3", "Done", true},
    };
    for (const auto& row : walk) {
        const QString action = row.action;
        if (action == "next")
            button(overlay, "guideNextButton")->click();
        else if (action.startsWith("back"))
            overlay.back();
        EXPECT_EQ(overlay.currentIndex(), row.index) << row.action;
        EXPECT_EQ(textOf(overlay, "guideTitle"), row.title) << row.action;
        EXPECT_EQ(textOf(overlay, "guideStepCounter"), row.counter) << row.action;
        EXPECT_EQ(textOf(overlay, "guideNextButton"), row.next) << row.action;
        EXPECT_EQ(button(overlay, "guideBackButton")->isEnabled(), row.backEnabled) << row.action;
    }
    EXPECT_EQ(textOf(overlay, "guideText"), "Back at the top.");
    // Arriving at the last step is not finishing: the callback waits for the press on Done.
    EXPECT_EQ(finished, 0);

    button(overlay, "guideNextButton")->click();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(overlay.finished());
    EXPECT_EQ(finished, 1);
}

TEST_F(GuideOverlayTest, TheHoleFollowsEachStepsTarget)
{
    GuideOverlay overlay(top_, threeSteps());
    overlay.show();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return overlay.targetRect().has_value(); }));
    EXPECT_EQ(*overlay.targetRect(), place(top_, overlay));

    // The card goes below a hole in the upper part, above one in the lower.
    auto* card = overlay.findChild<QFrame*>("guideCard");
    // The hole's centre is at about 50 of 600, in the upper part, so the arrow and the gap lie
    // between the hole's bottom and the card's top.
    EXPECT_EQ(card->geometry().top(), qRound(overlay.holeRect().bottom() + detail::kCardGap + detail::kArrowSize));
    EXPECT_EQ(card->geometry().left(), 20);
    EXPECT_EQ(card->geometry().width(), overlay.width() - 40);

    overlay.next();
    // The old hole stays until the new target is found, so this waits for the value and not just
    // for a hole. The ASSERT after it prints both rectangles if the wait runs out.
    pelmar_test::waitUntil([&] { return overlay.targetRect() == place(bottom_, overlay); });
    ASSERT_EQ(overlay.targetRect(), place(bottom_, overlay));
    // Top plus height is the edge just past the card; QRect::bottom() would be one pixel less.
    EXPECT_EQ(card->geometry().top() + card->geometry().height(),
              qRound(overlay.holeRect().top() - detail::kCardGap - detail::kArrowSize));
    overlay.dismiss();
}

TEST_F(GuideOverlayTest, ATargetThatNeverShowsGetsTheSquareInTheMiddle)
{
    GuideOverlay overlay(top_, {{top_, "Help", "Shown."}, {hidden_, "Hidden", "Never laid out."}});
    overlay.show();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return overlay.targetRect().has_value(); }));

    overlay.next();
    EXPECT_EQ(overlay.targetRect(), place(top_, overlay)) << "the previous hole stays while the search runs";
    // After the ninth try the search gives up.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return !overlay.targetRect().has_value(); }));
    // With no target the hole is the fallback square, at (360, 260) in a window of 800 by 600.
    const QRectF square = overlay.holeRect();
    EXPECT_EQ(square.size(), QSizeF(80, 80));
    EXPECT_EQ(square.center(), QRectF(overlay.rect()).center());
    overlay.dismiss();
}

TEST_F(GuideOverlayTest, ATargetShownLateIsFoundOnALaterTry)
{
    GuideOverlay overlay(top_, {{hidden_, "Late", "Shown a moment after the guide."}});
    overlay.show();
    hidden_->setGeometry(300, 200, 100, 30);
    // Two retry intervals pass before the target shows, so the first try finds nothing and a later
    // one must succeed.
    QTimer::singleShot(GuideOverlay::kTargetRetryMs * 2, hidden_, &QWidget::show);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return overlay.targetRect().has_value(); }));
    EXPECT_EQ(*overlay.targetRect(), place(hidden_, overlay));
    overlay.dismiss();
}

TEST_F(GuideOverlayTest, ASingleStepOffersOnlyDoneAndATapOnTheVeilDoesNothing)
{
    int finished = 0;
    // An ASSERT that fails in the lambda leaves only the lambda, so this flag tells that the
    // checks were reached.
    bool lookedAtTheOverlay = false;
    // Queued before show is called, so it runs in the event loop that show keeps going while the
    // guide is open.
    QTimer::singleShot(0, [&] {
        auto* overlay = window_.findChild<GuideOverlay*>("guideOverlay");
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->isVisible());
        EXPECT_FALSE(button(*overlay, "guideBackButton")->isEnabled());
        EXPECT_EQ(textOf(*overlay, "guideNextButton"), "Done");
        EXPECT_EQ(textOf(*overlay, "guideStepCounter"), "1 / 1");
        // x = 5 lies left of the card, which starts at 20, so the click lands on the overlay
        // itself.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(overlay->isVisible()) << "a tap on the veil does nothing";
        lookedAtTheOverlay = true;
        button(*overlay, "guideNextButton")->click();
    });
    GuideOverlay::show(top_, {{top_, "Guide Mode", "Tap this help button."}}, [&] { ++finished; });
    EXPECT_TRUE(lookedAtTheOverlay);
    EXPECT_EQ(finished, 1) << "show returns once Done has closed the overlay";
    EXPECT_EQ(window_.findChild<GuideOverlay*>("guideOverlay"), nullptr);
}

TEST_F(GuideOverlayTest, EscapeClosesTheGuideWithoutFinishingIt)
{
    // Escape on the card, and Escape that reaches a control underneath which
    // still held the keyboard.
    for (const bool onTheCard : {true, false}) {
        int finished = 0;
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            auto* overlay = window_.findChild<GuideOverlay*>("guideOverlay");
            ASSERT_NE(overlay, nullptr);
            EXPECT_TRUE(overlay->isVisible());
            EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget())) << "the card takes the keyboard";
            // QTest delivers the key to the widget it is given, whatever has the focus. The second
            // pass therefore aims at a button outside the overlay, and the guide must close all
            // the same.
            QWidget* receiver = onTheCard ? QApplication::focusWidget() : static_cast<QWidget*>(bottom_);
            QTest::keyClick(receiver, Qt::Key_Escape);
            pressed = true;
        });
        GuideOverlay::show(top_, threeSteps(), [&] { ++finished; });
        EXPECT_TRUE(pressed) << onTheCard;
        EXPECT_EQ(finished, 0) << onTheCard;
    }
}

TEST_F(GuideOverlayTest, KeysAndShortcutsOfTheWindowUnderneathWaitWhileTheGuideIsOpen)
{
    int shortcutFired = 0;
    // The overlay is part of this window, so the shortcut would normally fire even with the focus
    // on the card.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), &window_);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutFired; });
    auto* field = new QLineEdit(window_.centralWidget());
    field->setGeometry(300, 300, 200, 30);
    field->show();
    // Takes the focus before the guide opens, so that the test can check at the end that it comes
    // back here.
    field->setFocus();

    GuideOverlay overlay(top_, threeSteps());
    overlay.show();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return overlay.isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    // Sent straight to the field, past the focus, to show that keys are held back from the
    // window's controls too.
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_EQ(field->text(), "");
    // Tab stays on the card.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(overlay.isAncestorOf(QApplication::focusWidget())) << i;
    }
    // Return presses the focused Next.
    button(overlay, "guideNextButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Index 1 also shows that none of the earlier keys had moved the guide on.
    EXPECT_EQ(overlay.currentIndex(), 1);

    overlay.dismiss();
    EXPECT_EQ(QApplication::focusWidget(), field) << "the keyboard goes back where it was";
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    // The same key now fires the shortcut, so the count of 0 above was the guide's doing and not a
    // dead shortcut.
    EXPECT_EQ(shortcutFired, 1);
}

TEST(GuideOverlayPlacement, ClampKeepsTheSizeAndMovesInside)
{
    const QSizeF area(800, 600);
    // A rectangle moves just far enough to fit: one 120 wide at 760 would end at 880, so it moves
    // to 800 - 120 = 680. One wider than the area cannot fit, and its left edge is put at 0.
    const struct
    {
        const char* name;
        QRectF rect, expected;
    } cases[] = {
        {"inside stays", {40, 30, 120, 40}, {40, 30, 120, 40}},
        {"past the right edge moves left", {760, 100, 120, 40}, {680, 100, 120, 40}},
        {"above the top moves down", {100, -25, 120, 40}, {100, 0, 120, 40}},
        {"past both far edges", {790, 590, 50, 50}, {750, 550, 50, 50}},
        {"wider than the area starts at 0 and reaches past", {-50, 10, 1000, 40}, {0, 10, 1000, 40}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(detail::clampRectToBounds(row.rect, area), row.expected) << row.name;
}

TEST(GuideOverlayPlacement, CardSideAndArrowFollowTheHole)
{
    const QSizeF area(800, 600);
    const struct
    {
        const char* name;
        QRectF hole;
        // The hole's centre decides, against 55 % of the height, here 330. A centre at 319 puts
        // the card below; one at exactly 330 puts it above.
        bool below;
        // The hole's centre mapped from the area's width to -1..1 and held within 0.9 either way:
        // 600 of 800 gives 0.5, while 20 gives -0.95 and stops at -0.9.
        double arrow;
    } cases[] = {
        {"upper left", {0, 0, 40, 40}, true, -0.9},
        {"centre just above 55 %", {380, 309, 40, 20}, true, 0},
        {"centre exactly at 55 % goes above", {380, 320, 40, 20}, false, 0},
        {"lower part", {380, 500, 40, 20}, false, 0},
        {"right edge stops at 0.9", {760, 100, 40, 40}, true, 0.9},
        {"three quarters across", {580, 100, 40, 40}, true, 0.5},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(detail::cardGoesBelow(row.hole, area), row.below) << row.name;
        EXPECT_DOUBLE_EQ(detail::arrowAlignment(row.hole, area), row.arrow) << row.name;
    }
    // Without a target the square of 80 is centred: (800 - 80) / 2 = 360 and (600 - 80) / 2 = 260.
    // A given target passes through unchanged.
    EXPECT_EQ(detail::holeFor(std::nullopt, area), QRectF(360, 260, 80, 80));
    EXPECT_EQ(detail::holeFor(QRectF(1, 2, 3, 4), area), QRectF(1, 2, 3, 4));
}

} // namespace

} // namespace guide_overlay_test
