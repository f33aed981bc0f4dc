// A guide's card is worked by the keys alone: the tips a new shop sees first
// take the keyboard, Tab moves among the card's buttons (and never leaves
// the card), and Enter and Space press the one that has the focus.

#include "components/guide_overlay.h"
#include "components/navigation/app_navigator.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/token/token_mode_selection_screen.h"
#include "support/dashboard_fixture.h"
#include "support/recording_token_printer.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace guide_card_keys_test {

using namespace pelmar_test;

namespace {


QPushButton* cardButton(GuideOverlay& overlay, const char* name)
{
    return overlay.findChild<QPushButton*>(QString::fromLatin1(name));
}

GuideOverlay* shownGuide()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* overlay = window->findChild<GuideOverlay*>("guideOverlay"); overlay && overlay->isVisible())
            return overlay;
    return nullptr;
}

// Runs `drive` on the first guide overlay that shows (from inside the event
// loop the guide waits in); the guide is dismissed after it when `drive`
// left it open.
void whenGuideShows(std::function<void(GuideOverlay&)> drive, bool* ran)
{
    auto* watch = new QTimer;
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, [watch, drive, ran] {
        GuideOverlay* overlay = shownGuide();
        if (!overlay)
            return;
        watch->stop();
        watch->deleteLater();
        *ran = true;
        QPointer<GuideOverlay> guard(overlay);
        overlay->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(overlay->window(), pelmar_test::kHangLimitMs));
        // The tip opens after the window's first frame; its target may still
        // be settling.
        QTest::qWait(60);
        drive(*overlay);
        if (guard && guard->isVisible())
            guard->dismiss();
    });
    watch->start();
}

class GuideCardKeysTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        app_main::applyPelmarTheme(false);
    }
};

// The dashboard's first start points at the Guide Mode toggle: the keys
// reach its Done (Back is off on its only step) and its ring, Tab stays on
// the card, and Space presses Done, which stores that the tip was seen.
TEST_F(GuideCardKeysTest, TheGuideModeTipAtFirstStartIsReachedByTabAndDoneByTheKeys)
{
    for (const Qt::Key press : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(press == Qt::Key_Space ? "Space" : "Enter");
        EXPECT_TRUE(PreferenceStore::instance()->setBool(billing_dashboard_screen::kGuideToggleIntroShownKey, false));
        bool ran = false;
        bool stored = true;
        whenGuideShows(
                [&](GuideOverlay& overlay) {
                    QPushButton* done = cardButton(overlay, "guideNextButton");
                    ASSERT_NE(done, nullptr);
                    EXPECT_EQ(done->text(), "Done");
                    for (int tab = 0; tab < 3; ++tab) {
                        QWidget* from = QApplication::focusWidget();
                        ASSERT_NE(from, nullptr) << "nothing holds the keyboard";
                        QTest::keyClick(from, Qt::Key_Tab);
                        EXPECT_EQ(QApplication::focusWidget(), done) << "Tab " << tab + 1 << " reaches Done";
                        EXPECT_NE(app_main::shownFocusRing(), nullptr) << "Done shows its ring";
                    }
                    stored = PreferenceStore::instance()
                                 ->getBool(billing_dashboard_screen::kGuideToggleIntroShownKey)
                                 .value_or(false);
                    QTest::keyClick(done, press);
                },
                &ran);
        open(1366, 737);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return ran; })) << "the tip never showed";
        EXPECT_FALSE(stored) << "nothing is stored before Done";
        EXPECT_TRUE(pelmar_test::waitUntil([] {
                return PreferenceStore::instance()
                    ->getBool(billing_dashboard_screen::kGuideToggleIntroShownKey)
                    .value_or(false);
            }))
            << "Done by the keys closes the tip for good";
        EXPECT_EQ(screen_->findChild<GuideOverlay*>("guideOverlay"), nullptr);
        closeScreen();
    }
}

// Token mode's first-start guide has two steps: Enter on Next goes on,
// Tab reaches Back, and Enter on Back steps back; Tab cycles on the card.
TEST_F(GuideCardKeysTest, TheGuideCardSteppedBackByTabAndEnter)
{
    EXPECT_TRUE(PreferenceStore::instance()->setBool("startupGuideShown", false));
    AppNavigator navigator;
    navigator.resize(1366, 737);
    bool ran = false;
    whenGuideShows(
        [](GuideOverlay& overlay) {
            QPushButton* back = cardButton(overlay, "guideBackButton");
            QPushButton* next = cardButton(overlay, "guideNextButton");
            ASSERT_TRUE(back && next);
            EXPECT_EQ(overlay.currentIndex(), 0);
            EXPECT_EQ(QApplication::focusWidget(), next) << "the card takes the keyboard on Next";
            QTest::keyClick(next, Qt::Key_Return);
            ASSERT_EQ(overlay.currentIndex(), 1) << "Enter on Next goes on";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), back) << "Tab reaches Back";
            EXPECT_NE(app_main::shownFocusRing(), nullptr) << "Back shows its ring";
            QTest::keyClick(back, Qt::Key_Return);
            EXPECT_EQ(overlay.currentIndex(), 0) << "Enter on Back steps back";
            // On the first step Back is off: Tab stays on Next.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next);
            QTest::keyClick(next, Qt::Key_Space);
            EXPECT_EQ(overlay.currentIndex(), 1) << "Space on Next goes on";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), back) << "Shift+Tab reaches Back";
            QTest::keyClick(back, Qt::Key_Space);
            EXPECT_EQ(overlay.currentIndex(), 0) << "Space on Back steps back";
        },
        &ran);
    navigator.push(new TokenModeSelectionScreen(std::make_shared<RecordingTokenPrinter>()));
    navigator.show();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return ran; })) << "the guide never showed";
}

} // namespace

} // namespace guide_card_keys_test
