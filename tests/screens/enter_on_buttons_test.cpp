// Enter on a focused button presses it outside dialogs too, as Space does:
// on the setup screens, the mode chooser and the dashboard's pages, each
// button reached by Tab and pressed by Enter does what its click does, once,
// and when what it opened closes, the keyboard is back on it, in its ring.

#include "components/navigation/app_navigator.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "main/mode_chooser_screen.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/store_setup_screen.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace enter_on_buttons_test {

using namespace pelmar_test;

namespace {


// The screen under test in a window of its own, in front.
struct Shown
{
    std::unique_ptr<QWidget> window;
    QPointer<QWidget> screen;
};

struct EnterCase
{
    const char* name;
    // Builds the screen (the fixture's store and preferences are ready).
    std::function<Shown(DashboardFixture&)> show;
    // The button Tab reaches and Enter presses.
    const char* button;
    // Answers whatever the press opens (a dialog or a sheet), as a cancel,
    // and tells that it opened; none when the press opens nothing.
    const char* opens;
    // What the press did on the screen, when it opens nothing.
    std::function<bool(QWidget& screen)> done;
};

std::ostream& operator<<(std::ostream& out, const EnterCase& enterCase)
{
    return out << enterCase.name;
}

class EnterOnButtonsTest : public DashboardFixture, public ::testing::WithParamInterface<EnterCase>
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        app_main::applyPelmarTheme(false);
        EXPECT_TRUE(PreferenceStore::instance()->setBool("startupGuideShown", true));
    }

public:
    using DashboardFixture::databaseFile;

    // The dashboard made by the fixture, on `page`.
    Shown dashboard(int page)
    {
        BillingDashboardScreen& screen = open(1366, 737);
        if (page != 0) {
            screen.selectBottomIndex(page);
            waitIdle();
        }
        // The fixture owns the dashboard; the window pointer stays empty.
        return {nullptr, &screen};
    }
};

// Tabs from the screen's first stop until `button` has the focus.
bool tabTo(QWidget& screen, QAbstractButton* button)
{
    QWidget* first = nullptr;
    for (QWidget* w = screen.nextInFocusChain(); w && w != &screen; w = w->nextInFocusChain())
        if (screen.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
            first = w;
            break;
        }
    if (!first)
        return false;
    first->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 200 && QApplication::focusWidget(); ++press) {
        if (QApplication::focusWidget() == button)
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return false;
}

TEST_P(EnterOnButtonsTest, TheButtonReachedByTabIsPressedByEnter)
{
    const EnterCase& enterCase = GetParam();
    Shown shown = enterCase.show(*this);
    ASSERT_NE(shown.screen, nullptr);
    QWidget* window = shown.screen->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, pelmar_test::kHangLimitMs));
    auto* button = shown.screen->findChild<QAbstractButton*>(QString::fromLatin1(enterCase.button));
    ASSERT_NE(button, nullptr) << enterCase.button;
    ASSERT_TRUE(tabTo(*shown.screen, button)) << "Tab never reaches " << enterCase.button;
    EXPECT_NE(app_main::shownFocusRing(), nullptr) << "the button shows its ring";

    int presses = 0;
    QObject::connect(button, &QAbstractButton::pressed, [&presses] { ++presses; });
    bool opened = false;
    if (enterCase.opens)
        whenShown(QString::fromLatin1(enterCase.opens), [&opened](QWidget* dialog) {
            opened = true;
            if (auto* asDialog = qobject_cast<QDialog*>(dialog))
                asDialog->reject();
            else
                dialog->close();
        });
    QTest::keyClick(button, Qt::Key_Return);
    if (enterCase.opens) {
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return opened && !visibleTopLevel(QString::fromLatin1(enterCase.opens)); }))
            << enterCase.opens << " never opened and closed";
        // The system hands the window back its activation as what opened
        // over it closes: the keyboard is back on the button, in its ring.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, pelmar_test::kHangLimitMs));
        pelmar_test::settle();
        EXPECT_EQ(QApplication::focusWidget(), button) << "the focus goes back to the button";
        const QWidget* ring = app_main::shownFocusRing();
        EXPECT_TRUE(ring && ring->parentWidget() == button->parentWidget()
                    && ring->geometry().contains(button->geometry().adjusted(1, 1, -1, -1)))
            << "the ring stands round the button again";
    } else
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return enterCase.done(*shown.screen); }));
    EXPECT_EQ(presses, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EnterOnButtonsTest,
    ::testing::Values(
        EnterCase{"CreateStore",
                  [](DashboardFixture&) {
                      auto* setup = new StoreSetupScreen([] {});
                      setup->resize(1366, 737);
                      return Shown{std::unique_ptr<QWidget>(setup), setup};
                  },
                  "createStoreButton", nullptr,
                  [](QWidget& screen) {
                      // The form is checked: its first check speaks.
                      auto* error = screen.findChild<QLabel*>("newStoreError");
                      return error && error->isVisible()
                             && error->text() == "Use English letters/numbers only (min 3 chars).";
                  }},
        EnterCase{"ModeCard",
                  [](DashboardFixture&) {
                      auto navigator = std::make_unique<AppNavigator>();
                      navigator->resize(1366, 737);
                      auto* chooser = new StartupScreen;
                      navigator->push(chooser);
                      return Shown{std::move(navigator), chooser};
                  },
                  "tokenModeCard", nullptr,
                  [](QWidget& screen) {
                      AppNavigator* navigator = AppNavigator::of(&screen);
                      return navigator && navigator->depth() == 2
                             && navigator->currentPage()->property("screen").toString() == "tokenModeSelection";
                  }},
        EnterCase{"AddProduct",
                  [](DashboardFixture& fixture) { return static_cast<EnterOnButtonsTest&>(fixture).dashboard(3); },
                  "addProductButton", "productDialog", {}},
        EnterCase{"OpenRestoreTools",
                  [](DashboardFixture& fixture) {
                      auto& test = static_cast<EnterOnButtonsTest&>(fixture);
                      // A store the program cannot read: the recovery view.
                      writeFile(test.databaseFile(), "bills: Masala Tea x2 Rs 40.00 -- this is not a database");
                      return test.dashboard(0);
                  },
                  "openRestoreToolsButton", "backupRestoreSheet", {}}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace enter_on_buttons_test
