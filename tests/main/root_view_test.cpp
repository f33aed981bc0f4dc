/*
 * Drives the whole root widget inside a real window and checks what a shop sees: which first
 * screen the stored state leads to, how a change of appearance restyles live widgets, the exit
 * question, the mode chooser by mouse and by keys, and the remote notice and update prompt.
 * RootViewTest holds the shared state, a temporary folder for preferences and the raw pointer
 * root_, and start() builds the window around it. A test stores its preferences first and calls
 * start() afterwards, because the view picks its first screen from them. Questions asked in modal
 * dialogs are answered by watchers armed before the call that opens them, since that call does not
 * return until the dialog closes. ChooserConfigTest adds a local HTTP server whose reply each test
 * sets through config_ before it opens a chooser.
 */
#include "components/notice_banner.h"
#include "components/snack_bar.h"
#include "components/navigation/app_home_restart.h"
#include "components/navigation/app_navigator.h"
#include "main/app_start_up_qt.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "main/mode_chooser_screen.h"
#include "main/root_view.h"
#include "main/start_up_router.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "services/preferences/preference_store.h"
#include "services/remote_config.h"
#include "services/shell/appearance_service.h"
#include "services/shell/security_service.h"
#include "services/shell/token_protection.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "support/appearance_colours.h"
#include "support/browser_stand_in.h"
#include "support/dialog_driver.h"
#include "support/failing_write.h"
#include "support/fake_http_server.h"
#include "support/keyboard_driver.h"
#include "support/shown_glyphs.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace root_view_test {

namespace {

using pelmar_test::BrowserStandIn;
using pelmar_test::FakeHttpRequest;
using pelmar_test::FakeHttpResponse;
using pelmar_test::FakeHttpServer;
using pelmar_test::TempDir;

// Runs `act` once on the modal dialog with the object name as soon as it is
// open. Watching ends with the watcher, so a dialog of a later test is never
// answered by an earlier one.
class DialogWatcher
{
public:
    // Polls every 20 ms instead of waiting for a signal: a modal dialog runs its own event loop
    // inside the call that opened it, and timers still fire there, so the dialog can be answered
    // while the test itself is blocked. The lambda holds `this`, so the watcher has to stay at one
    // address; destroying timer_ ends the connection.
    DialogWatcher(const QString& name, std::function<void(QWidget*)> act) : name_(name), act_(std::move(act))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            // Another modal dialog, or none, leaves the timer running, so the watcher goes on
            // waiting for its own name.
            if (!dialog || dialog->objectName() != name_)
                return;
            // Stopped and marked before `act_` runs, because the action may open an event loop of
            // its own, and a timer still running there would answer the same dialog a second time.
            timer_.stop();
            seen_ = true;
            act_(dialog);
        });
        timer_.start();
    }

    // Tells whether the dialog has been seen. Tests hold the watcher in a unique_ptr, so they
    // write two stars: the first reaches the watcher, the second reads this flag.
    bool operator*() const { return seen_; }

private:
    QString name_;
    std::function<void(QWidget*)> act_;
    QTimer timer_;
    bool seen_ = false;
};

// The caller must keep the returned pointer for as long as the dialog may come. A discarded result
// destroys the watcher at once, and the dialog would then stay open with nobody to answer it.
std::unique_ptr<DialogWatcher> whenDialogOpens(const QString& name, std::function<void(QWidget*)> act)
{
    return std::make_unique<DialogWatcher>(name, std::move(act));
}

void click(QWidget* parent, const char* name)
{
    // A button that is not found ends only this helper: the assertion marks the test as failed,
    // but the caller carries on unless it checks for that. The search goes through all
    // descendants, so `parent` can be a whole screen or a dialog.
    auto* button = parent->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

class RootViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both folders are redirected before runStartUp(), so whatever looks them up from then on
        // gets a path inside this test's own folder and no preferences are carried over from
        // another test.
        qputenv("APPDATA", QByteArray::fromStdString((dir_.path() / "roaming").string()));
        qputenv("LOCALAPPDATA", QByteArray::fromStdString((dir_.path() / "local").string()));
        ASSERT_TRUE(app_main::runStartUp().ok);
        // The update prompt is offered once per run of the program, and all tests in one process
        // share that run. Without the reset, a prompt shown in one test would keep it from
        // appearing in the next.
        remote_config_detail::resetUpdateCheckForTesting();
    }

    void TearDown() override
    {
        // The appearance belongs to a process-wide service and to the application's palette, not
        // to the window. A test that ends in light mode, as the one on old colours does, would
        // otherwise hand light mode to the next test, which expects dark at its start.
        AppearanceService::instance().setLightMode(false);
    }

    static std::shared_ptr<PreferenceStore> prefs() { return PreferenceStore::instance(); }

    // Stores the two values that make the router treat the shop as set up; without them it shows
    // storeSetupScreen, whatever else is stored. It returns nothing because gtest's ASSERT macros
    // need a void function.
    static void bindStore()
    {
        ASSERT_TRUE(prefs()->setString("storeId", "uid-1"));
        ASSERT_TRUE(prefs()->setString("storeName", "Sharma Stores"));
    }

    static void setPin()
    {
        // The token mode test types this same PIN into the verification dialog, so the two have to
        // change together.
        ASSERT_TRUE(SecurityService::setupPin("1234"));
        // The billing dashboard's first-run guide overlay is not what these
        // tests are about.
        ASSERT_TRUE(prefs()->setBool("billingGuideToggleIntroShown", true));
    }

    // A root view shown in a host-like window, its start-up state resolved.
    // With a window `inFront`, that one is asked to the front as soon as
    // the view's window shows, as a window manager that activates a new
    // window only later has it.
    // Billing mode opened from the chooser on a window of a laptop's size,
    // its store loaded and idle; none when it did not open.
    std::unique_ptr<QMainWindow> startInBillingMode()
    {
        // Store and PIN come before start(): only with both does the router show the chooser, and
        // chooser() would be null in the click below otherwise.
        bindStore();
        setPin();
        auto window = start();
        window->resize(1366, 740);
        click(chooser(), "billingModeCard");
        // The page is pushed within the click itself, so the depth is checked without waiting, and
        // a failed push skips the long wait. The dashboard is looked up again on each poll, as it
        // need not be ready, or even there, on the first one.
        const bool open = root_->navigator()->depth() == 2 && pelmar_test::waitUntil([&] {
            auto* dashboard = root_->findChild<BillingDashboardScreen*>();
            return dashboard && dashboard->isStoreReady() && dashboard->isStoreIdle();
        });
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned. Callers must assert on the result before they use the window.
        EXPECT_TRUE(open) << "billing mode did not open";
        if (!open)
            return nullptr;
        pelmar_test::settle();
        return window;
    }

    // The window owns the PelmarApp through setCentralWidget, and root_ merely points to it. The
    // caller has to hold the returned window for as long as it uses root_, chooser() or
    // firstScreen(); a second call makes root_ point to the new view.
    std::unique_ptr<QMainWindow> start(QWidget* inFront = nullptr)
    {
        auto window = std::make_unique<QMainWindow>();
        root_ = new PelmarApp;
        window->setCentralWidget(root_);
        window->resize(1024, 700);
        window->show();
        if (inFront)
            inFront->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), pelmar_test::kHangLimitMs));
        // Being exposed is not enough: the home first shows a waiting page and picks the real
        // screen later from the event loop. Returning earlier would give tests the waiting page as
        // firstScreen().
        EXPECT_TRUE(pelmar_test::waitUntil([this] { return root_->home() && root_->home()->isResolved(); }));
        return window;
    }

    QWidget* firstScreen() const { return root_->home() ? root_->home()->screen() : nullptr; }

    // The cast gives null for the waiting, store and PIN screens, so a non-null result also proves
    // that the router chose the chooser.
    StartupScreen* chooser() const { return qobject_cast<StartupScreen*>(firstScreen()); }

    TempDir dir_;
    BrowserStandIn browser_;
    // Not owned, and left dangling once the window from start() is destroyed.
    PelmarApp* root_ = nullptr;
};

// ---- routing ----

struct RouteCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits, as gtest demands. `screen` below is the object name of the expected
    // first screen.
    const char* name;
    bool store;
    bool pin;
    const char* screen;
};

class RoutingTest : public RootViewTest, public ::testing::WithParamInterface<RouteCase>
{
};

TEST_P(RoutingTest, ShowsTheFirstScreenForTheState)
{
    const RouteCase& c = GetParam();
    if (c.store)
        bindStore();
    if (c.pin)
        setPin();

    // This second root view is built after the state is stored but read before the event loop has
    // run. It shows that the choice is made later even when the answer is already on disk, so a
    // user sees the waiting page first and not a wrong screen.
    PelmarApp waiting;
    ASSERT_NE(waiting.home(), nullptr);
    ASSERT_NE(waiting.home()->screen(), nullptr);
    EXPECT_EQ(waiting.home()->screen()->objectName(), "startupWaitingPage") << "before the state is known";

    auto window = start();
    ASSERT_NE(firstScreen(), nullptr);
    EXPECT_EQ(firstScreen()->objectName(), c.screen);
    EXPECT_EQ(root_->navigator()->depth(), 1);
    EXPECT_EQ(firstScreen()->parentWidget(), root_->home()->guard()) << "every first screen is guarded";
}

// The store is decided before the PIN: with store false and pin true the result is still
// storeSetupScreen, the same as with neither. The PIN only matters once a store is bound, where it
// separates pinSetupScreen from startupScreen.
INSTANTIATE_TEST_SUITE_P(States, RoutingTest,
                         ::testing::Values(RouteCase{"NoStoreNoPin", false, false, "storeSetupScreen"},
                                           RouteCase{"NoStoreButAPin", false, true, "storeSetupScreen"},
                                           RouteCase{"StoreWithoutPin", true, false, "pinSetupScreen"},
                                           RouteCase{"StoreAndPin", true, true, "startupScreen"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootViewTest, AfterThePinIsSetTheChooserIsAloneAndTheNextStartGoesStraightToIt)
{
    bindStore();
    {
        // The inner scope destroys the first window before the second start, so the second one can
        // learn of the PIN only from what was stored.
        auto window = start();
        ASSERT_EQ(firstScreen()->objectName(), "pinSetupScreen");
        QWidget* pinScreen = firstScreen();
        pinScreen->findChild<QLineEdit*>("pinField")->setText("4321");
        pinScreen->findChild<QLineEdit*>("confirmPinField")->setText("4321");
        click(pinScreen, "setPinButton");

        // Setting the PIN leads to a new first screen, so chooser() is null for a while. It is
        // tested first because a non-null chooser implies a home, which makes the isResolved()
        // call after it valid.
        ASSERT_TRUE(pelmar_test::waitUntil([this] { return chooser() && root_->home()->isResolved(); }));
        EXPECT_EQ(root_->navigator()->depth(), 1) << "no route is left behind the chooser";
        EXPECT_TRUE(SecurityService::verifyPin("4321"));
    }
    auto window = start();
    ASSERT_NE(chooser(), nullptr);
    EXPECT_EQ(root_->navigator()->depth(), 1);
}

// After "Create Store" pressed from the keyboard the shop goes on to set its
// PIN: the keys are still in use, so the PIN screen's first field has the
// focus in its ring, and no ring outlines the whole window.
TEST_F(RootViewTest, TheScreenAfterARestartByKeysHasItsFirstFieldFocusedInItsRing)
{
    auto window = start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
    ASSERT_EQ(firstScreen()->objectName(), "storeSetupScreen");
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // A lone Shift changes neither the text nor the focus, yet it gives the application a real key
    // press to notice. Without it the later check for a ring would not stand for a shop working by
    // keys.
    QTest::keyClick(focused, Qt::Key_Shift);

    // Stands for what the store form does at its end: the store is bound, then the restart is
    // asked for from the screen that is showing.
    bindStore();
    app_main::restartToAppHome(firstScreen());
    // The screen's name is part of the condition because the old home is resolved too. Waiting for
    // isResolved() alone could end at once on storeSetupScreen, before the restart has taken
    // place.
    ASSERT_TRUE(pelmar_test::waitUntil([this] {
        return root_->home()->isResolved() && firstScreen() && firstScreen()->objectName() == "pinSetupScreen";
    }));
    pelmar_test::settle();
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), "pinField");
    const QWidget* ring = app_main::shownFocusRing();
    ASSERT_TRUE(ring && ring->isVisible()) << "no ring shows";
    EXPECT_EQ(ring->parentWidget(), focused->parentWidget());
    // The window is 1024 wide, so the ring has to stay under 512. A ring round a single field fits
    // easily; one drawn round the whole window would be about twice the limit.
    EXPECT_LT(ring->width(), window->width() / 2) << "the ring outlines the whole window";
}

TEST_F(RootViewTest, RestartFromAScreenThatHasLeftDoesNothing)
{
    bindStore();
    setPin();
    auto window = start();
    AppHome* first = root_->home();
    auto* stray = new QWidget;
    // The widget belongs to no root view and is deleted right after the call, so a restart that
    // was merely queued would find it gone. The 50 ms that follow give such a late restart time to
    // show itself as a changed home.
    app_main::restartToAppHome(stray);
    delete stray;
    QTest::qWait(50);
    EXPECT_EQ(root_->home(), first);

    app_main::restartToAppHome(chooser());
    // `first` is only compared as an address and never dereferenced, since the restart may already
    // have destroyed that home.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return root_->home() != first && root_->home()->isResolved(); }));
    EXPECT_NE(chooser(), nullptr) << "a fresh root home resolves the state again";
    EXPECT_EQ(root_->navigator()->depth(), 1);
}

// ---- theme ----

TEST(PelmarTheme, TakesTheColoursOfItsColumn)
{
    struct Case
    {
        bool light;
        const char* primary;
        const char* surface;
        const char* text;
        const char* background;
        const char* field;
    };
    const Case cases[] = {
        {true, "#0f766e", "#ffffff", "#101820", "#f4f7f8", "#eff4f6"},
        {false, "#14b8a6", "#111820", "#eaf2f0", "#070b10", "#17212b"},
    };
    for (const Case& c : cases) {
        // QColor::name() returns lower-case #rrggbb, so the table has to be written that way for
        // the comparisons to hold. The error colour stands outside the table because both
        // appearances share it.
        const app_main::PelmarTheme theme = app_main::pelmarTheme(c.light);
        EXPECT_EQ(theme.primary.name(), c.primary);
        EXPECT_EQ(theme.surface.name(), c.surface);
        EXPECT_EQ(theme.onSurface.name(), c.text);
        EXPECT_EQ(theme.background.name(), c.background);
        EXPECT_EQ(theme.fieldFill.name(), c.field);
        EXPECT_EQ(theme.error.name(), "#d8452f");
        const QPalette palette = theme.palette();
        EXPECT_EQ(palette.color(QPalette::Window).name(), c.background);
        EXPECT_EQ(palette.color(QPalette::WindowText).name(), c.text);
        EXPECT_EQ(palette.color(QPalette::Highlight).name(), c.primary);
        EXPECT_TRUE(theme.styleSheet().contains(c.field)) << "text fields are filled";
    }
}

TEST_F(RootViewTest, SwitchingTheAppearanceRestylesLiveAndKeepsTheNavigation)
{
    bindStore();
    setPin();
    auto window = start();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), "#070b10") << "dark until light is stored";

    click(chooser(), "billingModeCard");
    ASSERT_EQ(root_->navigator()->depth(), 2);
    // Kept to compare addresses after each switch: the same pointer means that the open page was
    // restyled where it is and not built again, which would lose whatever the cashier had entered.
    QWidget* billingPage = root_->navigator()->currentPage();

    AppearanceService::instance().setLightMode(true);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), "#f4f7f8");
    EXPECT_TRUE(qApp->styleSheet().contains("#0f766e"));
    // Checked before the event loop runs again, while the curtain with the old look must still be
    // there. The wait after it then covers the fade, and a curtain that never went away would fail
    // there.
    EXPECT_NE(root_->findChild<QLabel*>("themeChangeCurtain"), nullptr) << "the old look fades out";
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return root_->findChild<QLabel*>("themeChangeCurtain") == nullptr; }));
    EXPECT_EQ(root_->navigator()->depth(), 2);
    EXPECT_EQ(root_->navigator()->currentPage(), billingPage);
    ASSERT_NE(chooser(), nullptr) << "the router does not run again";

    AppearanceService::instance().setLightMode(false);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), "#070b10");
    EXPECT_EQ(root_->navigator()->currentPage(), billingPage);
}

// The style the theme's sheet draws through: the application's own style,
// or the one a style sheet was set over.
static const QStyle* styleUnderTheSheet()
{
    // With an application style sheet set, Qt puts its own sheet style in front and makes the
    // wrapped style its direct child. Comparing QApplication::style() itself would therefore
    // compare the wrapper and not the style underneath. With no such child, the style is returned
    // as it is.
    const QStyle* style = QApplication::style();
    if (const auto* under = style->findChild<QStyle*>(QString(), Qt::FindDirectChildrenOnly))
        return under;
    return style;
}

TEST_F(RootViewTest, SwitchingTheAppearanceKeepsTheStyleAndChangesOnlyTheSheet)
{
    bindStore();
    setPin();
    auto window = start();
    const QStyle* style = styleUnderTheSheet();
    ASSERT_EQ(style->name(), "fusion");

    // A new style would restyle every widget once more, on top of the
    // sheet's own restyling.
    for (const bool light : {true, false, true}) {
        // Switching there, back and there again catches a style that is replaced only on one of
        // the ways. The style is compared by address, so a second Fusion object would fail
        // although its name is the same.
        AppearanceService::instance().setLightMode(light);
        EXPECT_EQ(styleUnderTheSheet(), style) << "light " << light;
        EXPECT_EQ(styleUnderTheSheet()->name(), "fusion");
        EXPECT_TRUE(qApp->styleSheet().contains(light ? "#0f766e" : "#14b8a6"));
    }
    AppearanceService::instance().setLightMode(false);
}

// Counts, per widget, the restylings a change of appearance makes: a sheet
// set again, or the application's, restyles a widget once more for each
// styled widget above it.
class RestyleCounter : public QObject
{
public:
    // A filter on the application object sees the events of every object in its thread, so no
    // widget has to be registered. Counting begins here, which is why the test creates the counter
    // right before the switch.
    RestyleCounter() { qApp->installEventFilter(this); }
    ~RestyleCounter() override { qApp->removeEventFilter(this); }

    int of(QObject* widget) const { return counts_.value(widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange && watched->isWidgetType())
            ++counts_[watched];
        // Never swallows the event: a widget has to receive its StyleChange, or the count would
        // describe a change that did not happen as usual.
        return false;
    }

private:
    // The keys are used as plain addresses and never dereferenced, so a widget destroyed during
    // the switch does no harm here.
    QHash<QObject*, int> counts_;
};

TEST_F(RootViewTest, AChangeOfAppearanceRestylesEachWidgetOfBillingModeAtMostTwice)
{
    auto window = startInBillingMode();
    ASSERT_NE(window, nullptr);

    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "to light" : "to dark");
        // Gathered before the switch, so widgets that the switch itself creates, such as the
        // curtain, are not judged. The window is added by hand because findChildren() returns
        // descendants only, and QPointer turns null for a widget that is destroyed meanwhile.
        std::vector<QPointer<QWidget>> widgets{window.get()};
        for (QWidget* widget : window->findChildren<QWidget*>())
            widgets.emplace_back(widget);
        RestyleCounter counter;
        AppearanceService::instance().setLightMode(light);
        int most = 0;
        QString busiest;
        for (const QPointer<QWidget>& widget : widgets) {
            if (widget && counter.of(widget) > most) {
                most = counter.of(widget);
                busiest = QString::fromLatin1(widget->metaObject()->className()) + " " + widget->objectName();
            }
        }
        // Only the highest count is reported, with the widget it belongs to. Counts of 1, 2 and 3
        // give most = 3 and name the third widget, which tells a maintainer where an extra
        // restyling comes from.
        EXPECT_LE(most, 2) << busiest.toStdString() << " of " << widgets.size() << " widgets";
        EXPECT_EQ(root_->findChild<QWidget*>("dashboardShell")->palette().color(QPalette::Window).name(),
                  light ? "#f4f7f8" : "#070b10");
        // The curtain has to be gone before the next round lists the widgets, or it would be
        // counted among those of billing mode.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return root_->findChild<QLabel*>("themeChangeCurtain") == nullptr; }));
    }
}

// What the shop sees once the old look has faded out, in billing mode and on
// the chooser behind it: nothing in the old appearance's colours, both ways.
TEST_F(RootViewTest, AfterASwitchNeitherBillingModeNorTheChooserBehindItShowsTheOldColours)
{
    auto window = startInBillingMode();
    ASSERT_NE(window, nullptr);
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "to light" : "to dark");
        AppearanceService::instance().setLightMode(light);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return root_->findChild<QLabel*>("themeChangeCurtain") == nullptr; }));
        pelmar_test::settle();
        // The argument names the appearance just left: after switching to light, `!light` is false
        // and the search is for colours that belong to dark alone. Colours used by both, like the
        // theme's error colour, cannot tell old from new.
        const pelmar_test::ColoursLeft left =
            pelmar_test::coloursLeftIn(window.get(), pelmar_test::coloursOnlyOf(!light));
        EXPECT_TRUE(pelmar_test::nothingLeft(left)) << "billing mode: " << left.describe();
    }
    // The loop ended in dark, so this switch happens while the chooser is covered by billing mode.
    // It is looked at only after the page has gone, which catches widgets that were not restyled
    // because they were not visible.
    AppearanceService::instance().setLightMode(true);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return root_->findChild<QLabel*>("themeChangeCurtain") == nullptr; }));
    // pop() leaves the page without its closing question, unlike maybePop(), so no dialog has to
    // be answered here.
    ASSERT_TRUE(root_->navigator()->pop());
    ASSERT_TRUE(pelmar_test::waitUntil(
        [&] { return root_->navigator()->depth() == 1 && chooser() && chooser()->isVisible(); }));
    pelmar_test::settle();
    const pelmar_test::ColoursLeft left = pelmar_test::coloursLeftIn(window.get(), pelmar_test::coloursOnlyOf(false));
    EXPECT_TRUE(pelmar_test::nothingLeft(left)) << "the chooser: " << left.describe();
}

// ---- exit guard ----

TEST_F(RootViewTest, ClosingTheWindowAsksAndOnlyExitCloses)
{
    bindStore();
    setPin();
    auto window = start();

    QString title;
    QString message;
    // Armed before close(), which asks its question from within and returns only after the answer.
    // The texts are copied inside the action because the dialog's labels may be gone once close()
    // has returned.
    auto asked = whenDialogOpens("exitConfirmDialog", [&](QWidget* dialog) {
        title = dialog->findChild<QLabel*>("exitConfirmTitle")->text();
        message = dialog->findChild<QLabel*>("exitConfirmMessage")->text();
        click(dialog, "exitCancelButton");
    });
    EXPECT_FALSE(window->close());
    // Without this check a close refused for some other reason would pass as a question answered
    // with Cancel.
    EXPECT_TRUE(**asked);
    EXPECT_EQ(title, "Exit Pelmar?");
    EXPECT_EQ(message, "Press Exit to close the app.");
    EXPECT_TRUE(window->isVisible());

    // Each watcher acts once, so every new question needs a new one. The earlier watcher has
    // stopped its timer and does not compete for this dialog.
    auto dismissed = whenDialogOpens("exitConfirmDialog",
                                     [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(window->close()) << "Escape counts as Cancel";
    EXPECT_TRUE(**dismissed);

    auto confirmed = whenDialogOpens("exitConfirmDialog", [](QWidget* dialog) { click(dialog, "exitConfirmButton"); });
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(**confirmed);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(RootViewTest, ABackNavigationOnTheRootScreenAsksInsteadOfPopping)
{
    auto window = start();
    ASSERT_EQ(firstScreen()->objectName(), "storeSetupScreen");

    auto asked = whenDialogOpens("exitConfirmDialog", [](QWidget* dialog) { click(dialog, "exitCancelButton"); });
    // At depth 1 there is nothing to pop, so the request goes to the exit guard, and Cancel makes
    // it return false. For the second call only the effect on the window is checked.
    EXPECT_FALSE(root_->navigator()->maybePop());
    EXPECT_TRUE(**asked);
    EXPECT_EQ(root_->navigator()->depth(), 1);
    EXPECT_TRUE(window->isVisible());

    auto exited = whenDialogOpens("exitConfirmDialog", [](QWidget* dialog) { click(dialog, "exitConfirmButton"); });
    root_->navigator()->maybePop();
    EXPECT_TRUE(**exited);
    EXPECT_FALSE(window->isVisible()) << "Exit closes the application window";
}

// ---- mode chooser ----

TEST_F(RootViewTest, ChooserShowsTheBuildAndBothModes)
{
    bindStore();
    setPin();
    auto window = start();
    ASSERT_NE(chooser(), nullptr);
    // These literals have to follow each change of version. The build number also matters further
    // down: the update tests offer builds 85 and 90 because both are above 84, so they must be
    // raised once the program's own build reaches 85.
    EXPECT_EQ(StartupScreen::buildText(), "Build 2.1.10+84");
    EXPECT_EQ(chooser()->findChild<QLabel*>("buildBadge")->text(), "Build 2.1.10+84");
    EXPECT_EQ(chooser()->findChild<QLabel*>("appNameLabel")->text(), "PELMAR");
    EXPECT_EQ(chooser()->findChild<QWidget*>("pelmarLogo")->accessibleName(), "Pelmar logo");
    EXPECT_EQ(chooser()->findChild<QWidget*>("tokenModeCard")->findChild<QLabel*>("moduleCardTag")->text(),
              "Current workflow");
    EXPECT_EQ(chooser()->findChild<QWidget*>("billingModeCard")->findChild<QLabel*>("moduleCardTag"), nullptr);
}

TEST_F(RootViewTest, ChooserDrawsEveryCharacterAndShowsItsIconsAsImages)
{
    bindStore();
    setPin();
    auto window = start();
    ASSERT_NE(chooser(), nullptr);
    // Every fault becomes a failure of its own without stopping the test, so one run lists all the
    // characters and icons concerned.
    for (const std::string& fault : pelmar_test::glyphFaults(chooser()))
        ADD_FAILURE() << fault;
}

TEST_F(RootViewTest, ChooserColumnIsAtMost520WideAndTakesANarrowWindowWhole)
{
    bindStore();
    setPin();
    auto window = start();
    auto* column = chooser()->findChild<QWidget*>("startupColumn");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->width(), StartupScreen::kColumnMaxWidth);

    window->resize(500, 700);
    // The layout follows the resize in later events, hence the wait. The column gets the window's
    // width less 40 for the margins, so 500 gives 460, which is below its maximum and shows that
    // it shrinks. The result of the wait is left unused because the assertion below repeats the
    // comparison and prints the width found.
    pelmar_test::waitUntil([&] { return column->width() == 500 - 40; });
    ASSERT_EQ(column->width(), 500 - 40);
}

TEST_F(RootViewTest, BillingCardOpensTheBillingPageWhileTheChooserWaitsAndBackReturns)
{
    bindStore();
    setPin();
    auto window = start();
    StartupScreen* screen = chooser();
    auto* tokenCard = screen->findChild<QAbstractButton*>("tokenModeCard");
    auto* billingCard = screen->findChild<QAbstractButton*>("billingModeCard");

    click(screen, "billingModeCard");
    ASSERT_EQ(root_->navigator()->depth(), 2);
    QWidget* page = root_->navigator()->currentPage();
    EXPECT_EQ(page->objectName(), "billingDashboardScreen");
    EXPECT_TRUE(screen->isOpeningBilling());
    EXPECT_FALSE(tokenCard->isEnabled());
    EXPECT_FALSE(billingCard->isEnabled());
    EXPECT_FALSE(screen->findChild<QWidget*>("billingOpeningLayer")->isHidden());
    // click() is called directly because the card now lies behind the billing page, where a mouse
    // could not reach it. QAbstractButton::click() does nothing on a disabled button, so the depth
    // has to stay at 2.
    tokenCard->click();
    EXPECT_EQ(root_->navigator()->depth(), 2) << "a card does nothing while billing mode is open";

    // Armed before maybePop(), because leaving billing mode asks first. The depth is then waited
    // for, as the page may go only after the dialog has closed.
    pelmar_test::whenShown("closeBillingModeDialog", [](QWidget* dialog) {
        dialog->findChild<QPushButton*>("closeBillingModeCloseButton")->click();
    });
    root_->navigator()->maybePop();
    pelmar_test::waitUntil([&] { return root_->navigator()->depth() == 1; });
    ASSERT_EQ(root_->navigator()->depth(), 1);
    EXPECT_EQ(root_->navigator()->currentPage(), root_->home());
    EXPECT_FALSE(screen->isOpeningBilling());
    EXPECT_TRUE(tokenCard->isEnabled());
    EXPECT_TRUE(billingCard->isEnabled());
    EXPECT_TRUE(screen->findChild<QWidget*>("billingOpeningLayer")->isHidden());
}

namespace {

// Where the keys are on the chooser: the focused control's name, and
// "(no ring)" behind it when the keyboard's ring does not outline it.
std::string keysPlace()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return "nothing";
    const QWidget* ring = app_main::shownFocusRing();
    // Geometry is given in the parent's coordinates, so the two rectangles can be compared only
    // when ring and control share a parent. A ring left behind at the previous control, or hidden,
    // gives "(no ring)", and a plain comparison with the control's name then fails with a readable
    // text.
    const bool ringed = ring && ring->isVisible() && ring->parentWidget() == focused->parentWidget()
                        && ring->geometry().contains(focused->geometry());
    return focused->objectName().toStdString() + (ringed ? "" : " (no ring)");
}

// The places `count` presses of `key` take the keys to, one by one.
std::vector<std::string> keysRoad(Qt::Key key, Qt::KeyboardModifiers modifiers, int count)
{
    std::vector<std::string> road;
    // The focus is read again before each press, since the last press moved it. If it gets lost
    // the loop ends early and the road comes out shorter than `count`, which makes the comparison
    // in the test fail without sending a key to a null widget.
    for (int i = 0; i < count && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        pelmar_test::settle();
        road.push_back(keysPlace());
    }
    return road;
}

// Closes billing mode from the keys, as a cashier does: the back step, then
// Tab from Cancel, where its question opens, to Close and Enter.
void closeBillingModeByKeys(AppNavigator& navigator)
{
    pelmar_test::whenShown("closeBillingModeDialog", [](QWidget* dialog) {
        // The dialog may be shown before the focus has moved into it, and a Tab sent then would
        // not start from its buttons. An assertion that fails in here leaves only this lambda, not
        // the helper around it.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
        auto* close = dialog->findChild<QPushButton*>("closeBillingModeCloseButton");
        ASSERT_TRUE(pelmar_test::tabTo(dialog, close));
        QTest::keyClick(close, Qt::Key_Return);
    });
    navigator.maybePop();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return navigator.depth() == 1; }));
    pelmar_test::settle();
}

// From the Token Mode card of the chooser: Tab to Billing Mode, Enter, and
// billing mode closed again by the keys.
void openAndCloseBillingModeByKeys(AppNavigator& navigator)
{
    // Requires the keys to be on the Token Mode card. Comparing the whole road also checks the
    // ring, because a card without it would read "billingModeCard (no ring)".
    ASSERT_EQ(keysRoad(Qt::Key_Tab, Qt::NoModifier, 1), std::vector<std::string>{"billingModeCard"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return navigator.depth() == 2; }));
    // A fatal failure in a helper ends only that helper. The wrapper ends this function as well,
    // and callers wrap this function the same way so that the failure reaches the test body.
    ASSERT_NO_FATAL_FAILURE(closeBillingModeByKeys(navigator));
}

} // namespace

// A cashier without a mouse: the chooser opens with the keys on a card, each
// Tab and Shift+Tab goes round the two cards in their ring, and after
// billing mode is closed by the keys they are back on the Billing Mode card.
TEST_F(RootViewTest, TheKeysStandOnARingedCardAsTheChooserOpensAndAfterBillingModeCloses)
{
    bindStore();
    setPin();
    auto window = start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the chooser opens with no control focused";
    // The ring shows before any key is pressed.
    EXPECT_EQ(keysPlace(), "tokenModeCard");
    // With two cards, both directions give the same road: from Token Mode either key leads to
    // Billing Mode first. Four presses also end on Token Mode, which is where the second round and
    // then openAndCloseBillingModeByKeys() need to start.
    const std::vector<std::string> round = {"billingModeCard", "tokenModeCard", "billingModeCard", "tokenModeCard"};
    EXPECT_EQ(keysRoad(Qt::Key_Tab, Qt::NoModifier, 4), round);
    EXPECT_EQ(keysRoad(Qt::Key_Backtab, Qt::ShiftModifier, 4), round);

    ASSERT_NO_FATAL_FAILURE(openAndCloseBillingModeByKeys(*root_->navigator()));
    // Where the keys go when the window comes to the front again, as it does
    // once the dialog has gone.
    ASSERT_NE(window->focusWidget(), nullptr) << "the keys come back to no control";
    EXPECT_EQ(window->focusWidget()->objectName(), "billingModeCard");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    EXPECT_EQ(keysPlace(), "billingModeCard");
    // The expected road is the round without its first stop, because the keys now start from
    // Billing Mode: tokenModeCard, billingModeCard, tokenModeCard.
    EXPECT_EQ(keysRoad(Qt::Key_Tab, Qt::NoModifier, 3), std::vector(round.begin() + 1, round.end()));
}

// Under a window manager the window is activated when the manager gets to
// it: at the start after the chooser has put the keys on a card, and after
// "Close billing mode" only once the dialog has gone and some other window
// may have been in front meanwhile. The card with the keys shows its ring as
// the window comes to the front, with no key pressed first, and the first
// Tab after billing mode always goes on from the Billing Mode card.
TEST_F(RootViewTest, TheCardWithTheKeysShowsItsRingWhenTheWindowIsActivatedLater)
{
    bindStore();
    setPin();
    QWidget elsewhere;
    elsewhere.setObjectName("otherWindow");
    elsewhere.resize(300, 200);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, pelmar_test::kHangLimitMs));
    auto window = start(&elsewhere);
    // Makes sure that the other window really is in front while the chooser places its focus. If
    // the chooser were active already, the test would repeat the one before it and prove nothing
    // about a late activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    ASSERT_NE(window->focusWidget(), nullptr);
    ASSERT_EQ(window->focusWidget()->objectName(), "tokenModeCard");

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    EXPECT_EQ(keysPlace(), "tokenModeCard");

    ASSERT_NO_FATAL_FAILURE(openAndCloseBillingModeByKeys(*root_->navigator()));
    // Sends the front to the other window and back, so the card has to get its ring from the
    // activation alone; no key is pressed between closing billing mode and the check.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    EXPECT_EQ(keysPlace(), "billingModeCard");
    EXPECT_EQ(keysRoad(Qt::Key_Tab, Qt::NoModifier, 2), (std::vector<std::string>{"tokenModeCard", "billingModeCard"}));
}

// The same under a real window manager, on an X server of its own: the
// test below runs this one in a program of its own on that server.
constexpr const char* kUnderWindowManager = "PELMAR_CHOOSER_UNDER_WINDOW_MANAGER";

TEST_F(RootViewTest, ChooserRingsTheCardWithTheKeysUnderTheWindowManagerGiven)
{
    // An ordinary run has no window manager to rely on, so the test is skipped unless the parent
    // test has set the variable for its child process.
    if (!qEnvironmentVariableIsSet(kUnderWindowManager))
        GTEST_SKIP() << "run by ChooserUnderAWindowManager on an X server with a window manager";
    bindStore();
    setPin();
    auto window = start();
    // The window manager activates the window when it gets to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    EXPECT_EQ(keysPlace(), "tokenModeCard");

    ASSERT_NO_FATAL_FAILURE(openAndCloseBillingModeByKeys(*root_->navigator()));
    // The manager hands the window its focus back once the dialog has gone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
    pelmar_test::settle();
    EXPECT_EQ(keysPlace(), "billingModeCard");
    EXPECT_EQ(keysRoad(Qt::Key_Tab, Qt::NoModifier, 2), (std::vector<std::string>{"tokenModeCard", "billingModeCard"}));
}

// The test above on a private X server (Xvfb) under a window manager
// (openbox), which activates windows in its own time: the chooser at the
// start and after billing mode closes, as a shop's PC shows it. Skipped where
// either program is missing or cannot start.
TEST(ChooserUnderAWindowManager, TheCardWithTheKeysShowsItsRingAtTheStartAndAfterBillingModeCloses)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        GTEST_SKIP() << "needs Xvfb and openbox (scripts/setup.sh installs them)";
    // Xvfb takes a free display number itself and writes it out.
    QProcess server;
    // The 1 after -displayfd is the file descriptor the display number is written to, standard
    // output, which QProcess hands to this test through a pipe.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QByteArray number;
    // Output may arrive in pieces, so it is collected until the newline that completes the number.
    // The wait also ends when the server has exited, so a failed start leads to the skip at once
    // and not after the full limit.
    const bool serving = pelmar_test::waitUntil([&] {
        number += server.readAllStandardOutput();
        return number.contains('\n') || server.state() == QProcess::NotRunning;
    });
    if (!serving || !number.contains('\n'))
        GTEST_SKIP() << "Xvfb did not start: " << server.readAllStandardError().toStdString();
    // Xvfb writes the bare number, so "99\n" is trimmed and becomes ":99", the form DISPLAY takes.
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    // The manager runs its start-up command once it manages the screen.
    pelmar_test::TempDir dir;
    // The marker cannot exist beforehand, as the folder was just created, so its appearance means
    // that the manager ran its start-up command.
    const QString managing = QString::fromStdString(dir.file("managing").string());
    // A copy of the environment is changed, not that of this process, so the other tests keep
    // their own display and platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                            QStringLiteral("touch '%1'").arg(managing)});
    // The wait ends on the marker or on the manager's exit, and the second look at the file tells
    // the two apart.
    if (!pelmar_test::waitUntil(
            [&] { return QFile::exists(managing) || manager.state() == QProcess::NotRunning; })
        || !QFile::exists(managing))
        GTEST_SKIP() << "openbox did not start: " << manager.readAllStandardError().toStdString();

    QProcess chooser;
    // Forces the X11 platform on the child: this process may itself run on another one, whose
    // setting the child would inherit and then never reach the private server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(kUnderWindowManager), QStringLiteral("1"));
    chooser.setProcessEnvironment(environment);
    chooser.setProcessChannelMode(QProcess::MergedChannels);
    const QString test = QStringLiteral("RootViewTest.ChooserRingsTheCardWithTheKeysUnderTheWindowManagerGiven");
    // Starts this same executable again with a filter for one test. The name in `test` has to
    // match the suite and test above exactly, and must follow if either is renamed.
    chooser.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    // The program's own waits end at the hang limit, each.
    ASSERT_TRUE(chooser.waitForFinished(4 * pelmar_test::kHangLimitMs));
    const QString output = QString::fromLocal8Bit(chooser.readAll());
    EXPECT_EQ(chooser.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(chooser.exitCode(), 0) << output.toStdString();
    // The exit code alone proves too little: gtest also returns 0 when the filter matches no test
    // or when the test is skipped. Only the OK line shows that the checks ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ") + test)) << output.toStdString();
    // The manager is a client of the server, so it is asked to end first. An earlier return from
    // this test leaves the work to the QProcess destructors, which kill a process that is still
    // running.
    manager.terminate();
    server.terminate();
    manager.waitForFinished(pelmar_test::kHangLimitMs);
    server.waitForFinished(pelmar_test::kHangLimitMs);
}

// Writes the chooser at each stop of the keys, and as billing mode leaves
// it, as PNG files for a look by eye, when PELMAR_CHOOSER_SCREENSHOTS names a
// folder.
TEST_F(RootViewTest, ChooserScreenshotsUnderTheKeys)
{
    const QString folder = qEnvironmentVariable("PELMAR_CHOOSER_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_CHOOSER_SCREENSHOTS to write screenshots";
    QDir().mkpath(folder);
    bindStore();
    setPin();
    auto window = start();
    for (const QSize size : {QSize(1024, 768), QSize(1180, 720), QSize(1920, 1080)}) {
        window->resize(size);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
        pelmar_test::settle();
        // At the first size this gives "<folder>/chooser_1024x768_", to which each step adds its
        // own name and ".png".
        const QString prefix = QStringLiteral("%1/chooser_%2x%3_").arg(folder).arg(size.width()).arg(size.height());
        const auto save = [&](const QString& name) {
            pelmar_test::settle();
            EXPECT_TRUE(window->grab().save(prefix + name + QStringLiteral(".png")));
        };
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        save(QStringLiteral("opened"));
        // Starting from Token Mode, the three presses stop at Billing Mode, Token Mode and Billing
        // Mode. The odd number matters, because the Enter after the loop has to land on the
        // Billing Mode card.
        for (int stop = 1; stop <= 3; ++stop) {
            keysRoad(Qt::Key_Tab, Qt::NoModifier, 1);
            save(QStringLiteral("tab%1_").arg(stop) + QApplication::focusWidget()->objectName());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return root_->navigator()->depth() == 2; }));
        ASSERT_NO_FATAL_FAILURE(closeBillingModeByKeys(*root_->navigator()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), pelmar_test::kHangLimitMs));
        save(QStringLiteral("after_billing_mode"));
        // The next size starts from the first card again.
        keysRoad(Qt::Key_Tab, Qt::NoModifier, 1);
    }
}

TEST_F(RootViewTest, TokenModeOpensWithoutThePinAndEachOfItsButtonsAsksIt)
{
    bindStore();
    setPin();
    EXPECT_TRUE(PreferenceStore::instance()->setBool("startupGuideShown", true));
    EXPECT_TRUE(PreferenceStore::instance()->setBool("homeGuideShown", true));
    auto window = start();
    StartupScreen* screen = chooser();

    // No dialog is expected, yet the watcher would cancel one that came. A regression then shows
    // up as a failed check instead of a test blocked in a modal dialog.
    auto notAsked = whenDialogOpens("pinVerificationDialog",
                                    [](QWidget* dialog) { click(dialog, "pinVerificationCancelButton"); });
    click(screen, "tokenModeCard");
    ASSERT_EQ(root_->navigator()->depth(), 2);
    QWidget* page = root_->navigator()->currentPage();
    EXPECT_EQ(page->property("screen").toString(), "tokenModeSelection");
    QApplication::processEvents();
    EXPECT_FALSE(**notAsked) << "the chooser opens the token mode screen without the PIN";
    // Ends this watch before the next step, which opens a dialog of the same name; two live
    // watchers would compete for it and the wrong one might answer.
    notAsked.reset();
    EXPECT_FALSE(screen->isOpeningBilling()) << "token mode sets no busy state";

    // A cancelled PIN leaves this screen open and idle.
    auto cancelled = whenDialogOpens("pinVerificationDialog",
                                     [](QWidget* dialog) { click(dialog, "pinVerificationCancelButton"); });
    click(page, "tokenOffButton");
    EXPECT_TRUE(**cancelled);
    EXPECT_EQ(root_->navigator()->depth(), 2);
    EXPECT_EQ(root_->navigator()->currentPage(), page);

    // Each button asks again, also after backing out of the token home.
    for (const char* button : {"tokenOffButton", "tokenModeButton", "tokenOffButton"}) {
        // The button may still be disabled just after the return from the page above, and a click
        // on it would then open nothing.
        ASSERT_TRUE(pelmar_test::waitUntil([&] { return page->findChild<QAbstractButton*>(button)->isEnabled(); }));
        auto verified = whenDialogOpens("pinVerificationDialog", [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("pinField")->setText("1234");
            click(dialog, "pinVerifyButton");
        });
        click(page, button);
        EXPECT_TRUE(**verified) << button;
        // The PIN is verified within the click, so the token home is already on top when click()
        // returns: chooser, token mode and token home make a depth of 3.
        ASSERT_EQ(root_->navigator()->depth(), 3) << button;
        EXPECT_EQ(root_->navigator()->currentPage()->property("screen").toString(), "tokenHome");
        root_->navigator()->pop();
        pelmar_test::waitUntil([&] { return root_->navigator()->depth() == 2; });
        ASSERT_EQ(root_->navigator()->depth(), 2);
    }

    // Leaving token mode asks the same question, under the same object name, as leaving billing
    // mode.
    pelmar_test::whenShown("closeBillingModeDialog", [](QWidget* dialog) {
        dialog->findChild<QPushButton*>("closeBillingModeCloseButton")->click();
    });
    root_->navigator()->maybePop();
    pelmar_test::waitUntil([&] { return root_->navigator()->depth() == 1; });
    ASSERT_EQ(root_->navigator()->depth(), 1);
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("tokenModeCard")->isEnabled());
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("billingModeCard")->isEnabled());
}

// ---- remote notice and update prompt ----

TEST(NoticePaletteTest, SeverityChoosesTheColoursInAnyCase)
{
    struct Case
    {
        const char* severity;
        const char* background;
        NoticePalette::Icon icon;
    };
    // The upper-case and mixed-case rows show that case does not matter. An unknown severity is no
    // error: "something else" gets the same colour and megaphone as "info".
    const Case cases[] = {
        {"warning", "#fff3d8", NoticePalette::Icon::Warning},
        {"WARNING", "#fff3d8", NoticePalette::Icon::Warning},
        {"success", "#e4f8ea", NoticePalette::Icon::Success},
        {"Critical", "#ffe3e0", NoticePalette::Icon::Critical},
        {"info", "#e6f2ff", NoticePalette::Icon::Megaphone},
        {"something else", "#e6f2ff", NoticePalette::Icon::Megaphone},
    };
    for (const Case& c : cases) {
        const NoticePalette palette = NoticePalette::forSeverity(c.severity);
        EXPECT_EQ(palette.background.name(), c.background) << c.severity;
        EXPECT_EQ(palette.icon, c.icon) << c.severity;
    }
}

// The chooser alone in a navigator, with a signed-in owner and a backend
// whose configuration the test sets.
class ChooserConfigTest : public RootViewTest
{
protected:
    using Rest = WindowsFirebaseRestService;

    void SetUp() override
    {
        // The base set-up comes first, as it redirects the folders and runs the start-up that the
        // steps after it build on.
        RootViewTest::SetUp();
        TokenProtection::setKeyFolder(dir_.path() / "keys");
        Rest::setEndpointsForTesting(Rest::Endpoints{server_.baseUrl(), server_.baseUrl(), server_.baseUrl(),
                                                     "TestWebApiKey0123456789abcdefghijklmnop"});
        Rest::setRequestTimeLimitForTesting(pelmar_test::kHangLimit);
        // Queued before signIn() so that the sign-in request finds its answer waiting. The general
        // handler is set only afterwards and serves the requests the tests themselves cause.
        server_.enqueue(FakeHttpResponse::json(200, {{"localId", "uid-1"}, {"email", "owner@shop.in"},
                                                     {"idToken", "id-1"}, {"refreshToken", "refresh-1"},
                                                     {"expiresIn", "3600"}}));
        ASSERT_TRUE(pelmar_test::waitForFuture(Rest::signIn("owner@shop.in", "secret1")));
        // Counts configuration requests only, so other calls do not disturb fetches_. config_ is
        // read when a request comes in, which lets a test change it between two choosers without
        // setting a new handler.
        server_.setHandler([this](const FakeHttpRequest& request) {
            if (request.path == "/getAppRuntimeConfig")
                ++fetches_;
            return FakeHttpResponse::json(200, {{"result", config_}});
        });
    }

    void TearDown() override
    {
        // These settings are static and would outlive the test. They are put back while server_
        // still exists, and before the base class cleans up, in the reverse order of SetUp().
        Rest::setEndpointsForTesting(std::nullopt);
        Rest::setRequestTimeLimitForTesting(std::nullopt);
        TokenProtection::setKeyFolder({});
        RootViewTest::TearDown();
    }

    // A chooser shown in a navigator of its own, its fetch ended.
    StartupScreen* openChooser()
    {
        // A second call replaces the navigator and the chooser shown in it, so a screen pointer
        // from an earlier call must not be used any more. Tests assign the new result to the same
        // variable.
        navigator_ = std::make_unique<AppNavigator>();
        auto* screen = new StartupScreen;
        navigator_->push(screen);
        navigator_->resize(900, 700);
        navigator_->show();
        // A value here means that the fetch has ended, not that it succeeded: it is also reached
        // with the server closed. Tests can therefore look at the banner straight away in both
        // cases.
        EXPECT_TRUE(pelmar_test::waitUntil([screen] { return screen->runtimeConfig().has_value(); }));
        return screen;
    }

    static RemoteNoticeBanner* banner(StartupScreen* screen)
    {
        return screen->findChild<RemoteNoticeBanner*>("remoteNoticeBanner");
    }

    static bool bannerShown(StartupScreen* screen)
    {
        // Covers both ways of showing nothing: a banner that was never created and one that exists
        // but is hidden. isVisible() also needs the navigator to be shown, which openChooser()
        // does.
        RemoteNoticeBanner* b = banner(screen);
        return b && b->isVisible();
    }

    FakeHttpServer server_;
    BillingJson config_ = BillingJson::object();
    int fetches_ = 0;
    std::unique_ptr<AppNavigator> navigator_;
};

TEST_F(ChooserConfigTest, FetchesOnlyAfterItIsShown)
{
    config_ = {{"notice", {{"enabled", true}, {"id", "n1"}, {"title", "Maintenance tonight"}}}};
    // Never shown, only constructed. The 100 ms let a fetch started by the constructor reach the
    // server, so the zero that follows means more than that it had not arrived yet.
    StartupScreen hidden;
    pelmar_test::spinEventLoop(100);
    EXPECT_EQ(fetches_, 0);
    EXPECT_FALSE(hidden.runtimeConfig().has_value());

    StartupScreen* screen = openChooser();
    EXPECT_EQ(fetches_, 1);
    pelmar_test::spinEventLoop(100);
    EXPECT_EQ(fetches_, 1) << "once per chooser";
    ASSERT_TRUE(bannerShown(screen));
    EXPECT_EQ(banner(screen)->findChild<QLabel*>("noticeTitle")->text(), "Maintenance tonight");
}

struct NoticeCase
{
    const char* name;
    // JSON text, parsed in the test, so a case can give a field the wrong type or leave it out.
    // The two button flags below are read only when `shown` is true.
    const char* notice;
    bool shown;
    bool dismissButton;
    bool actionButton;
};

class NoticeBannerTest : public ChooserConfigTest, public ::testing::WithParamInterface<NoticeCase>
{
};

TEST_P(NoticeBannerTest, ShowsWhatTheNoticeAllows)
{
    const NoticeCase& c = GetParam();
    config_ = {{"notice", BillingJson::parse(c.notice)}};
    StartupScreen* screen = openChooser();
    EXPECT_EQ(bannerShown(screen), c.shown);
    if (!c.shown)
        return;
    EXPECT_EQ(banner(screen)->findChild<QWidget*>("noticeDismissButton")->isVisible(), c.dismissButton);
    EXPECT_EQ(banner(screen)->findChild<QWidget*>("noticeActionButton")->isVisible(), c.actionButton);
}

// Only a real JSON true enables a notice, and a title of blanks counts as none. The dismiss button
// is there unless "dismissible" is false, while the action button needs both label and address:
// "Read more" without an actionUrl shows the banner with no action button.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeBannerTest,
    ::testing::Values(
        NoticeCase{"EnabledWithATitle", R"({"enabled": true, "title": "Outage"})", true, true, false},
        NoticeCase{"OnlyAMessage", R"({"enabled": true, "message": "Back soon"})", true, true, false},
        NoticeCase{"EnabledAsTextIsOff", R"({"enabled": "true", "title": "Outage"})", false, false, false},
        NoticeCase{"NoTitleNorMessage", R"({"enabled": true, "title": "  "})", false, false, false},
        NoticeCase{"NotDismissible", R"({"enabled": true, "title": "Outage", "dismissible": false})", true, false,
                   false},
        NoticeCase{"WithAnAction",
                   R"({"enabled": true, "title": "New", "actionLabel": "Read more", "actionUrl": "https://pelmar.example/n"})",
                   true, true, true},
        NoticeCase{"LabelWithoutAddress", R"({"enabled": true, "title": "New", "actionLabel": "Read more"})", true,
                   true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooserConfigTest, NoSignedInOwnerOrNoNetworkShowsNoBannerAndNoPrompt)
{
    config_ = {{"notice", {{"enabled", true}, {"title", "Outage"}}},
               {"update", {{"enabled", true}, {"latestWindowsBuild", 90}, {"windowsDownloadUrl", "https://pelmar.example/s.exe"}}}};
    // Closed after the sign-in of SetUp(), so the fetch itself fails. The configuration above
    // would bring up both banner and prompt, as build 90 is above the program's 84; their absence
    // therefore comes from the failed fetch.
    server_.close();
    auto prompted = whenDialogOpens("updatePromptDialog", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    StartupScreen* screen = openChooser();
    EXPECT_FALSE(bannerShown(screen));
    pelmar_test::spinEventLoop(100);
    EXPECT_FALSE(**prompted);
}

TEST_F(ChooserConfigTest, ADismissedNoticeStaysHiddenUntilAnotherIdComes)
{
    config_ = {{"notice", {{"enabled", true}, {"id", "n1"}, {"title", "Outage"}}}};
    StartupScreen* screen = openChooser();
    ASSERT_TRUE(bannerShown(screen));
    click(banner(screen), "noticeDismissButton");
    EXPECT_FALSE(bannerShown(screen));
    EXPECT_EQ(prefs()->getString("dismissedRemoteNoticeId"), "n1");

    screen = openChooser();
    EXPECT_EQ(fetches_, 2) << "every chooser fetches again";
    EXPECT_FALSE(bannerShown(screen)) << "the same notice at the next start";

    config_ = {{"notice", {{"enabled", true}, {"id", "n2"}, {"title", "New feature"}}}};
    screen = openChooser();
    EXPECT_TRUE(bannerShown(screen));

    // The stored id is still n1, because n2 was shown but not dismissed. The same id that hid the
    // notice two steps earlier therefore has no effect once the notice is not dismissible.
    config_ = {{"notice", {{"enabled", true}, {"id", "n1"}, {"title", "Outage"}, {"dismissible", false}}}};
    screen = openChooser();
    EXPECT_TRUE(bannerShown(screen)) << "a notice that cannot be dismissed ignores the stored id";
}

// A dismissal the preference file refuses hides the notice for this run, as
// the user asked, and says it may come back at the next start; with a working
// file it is stored and nothing is said.
TEST_F(ChooserConfigTest, ADismissalTheFileRefusesSaysTheNoticeMayComeBack)
{
    const struct
    {
        const char* name;
        bool refused;
        const char* snack;
    } cases[] = {
        {"the file refuses the write", true, RemoteNoticeBanner::kDismissalNotSavedMessage},
        {"the file takes the write", false, ""},
    };
    config_ = {{"notice", {{"enabled", true}, {"id", "n1"}, {"title", "Outage"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartupScreen* screen = openChooser();
        ASSERT_TRUE(bannerShown(screen));
        // Exists only in the refused case and lasts to the end of this round, so the preference
        // file can be written again in the next one.
        std::optional<pelmar_test::FolderInPlace> held;
        if (c.refused)
            held.emplace(prefs()->filePath());
        click(banner(screen), "noticeDismissButton");

        EXPECT_FALSE(bannerShown(screen));
        EXPECT_EQ(currentSnackBarText(screen).toStdString(), c.snack);
        // The refused id must not linger in memory either: a value readable now but absent from
        // the file would contradict the message that the notice may come back.
        EXPECT_EQ(prefs()->getString("dismissedRemoteNoticeId").has_value(), !c.refused);
        // With PELMAR_SCREENSHOT_DIR set, the chooser as it says so.
        if (const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR"); c.refused && !folder.isEmpty()) {
            for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
                navigator_->resize(size);
                pelmar_test::settle();
                EXPECT_TRUE(navigator_->grab().save(
                    folder + QStringLiteral("/chooser_dismissal_not_saved_%1x%2.png").arg(size.width()).arg(size.height())));
            }
        }
    }
}

TEST_F(ChooserConfigTest, TheNoticeActionOpensItsAddressInTheBrowser)
{
    config_ = {{"notice", {{"enabled", true}, {"title", "New"}, {"actionLabel", "Read more"},
                           {"actionUrl", "https://pelmar.example/news"}}}};
    StartupScreen* screen = openChooser();
    ASSERT_TRUE(bannerShown(screen));
    click(banner(screen), "noticeActionButton");
    ASSERT_EQ(browser_.opened.size(), 1);
    EXPECT_EQ(browser_.opened.first(), QUrl("https://pelmar.example/news"));
}

// A cashier without a mouse reads the chooser top down: Tab reaches the
// notice's buttons, then the cards in the order they stand.
TEST_F(ChooserConfigTest, TabGoesDownTheChooserAsItIsDrawn)
{
    config_ = {{"notice", {{"enabled", true}, {"title", "New"}, {"actionLabel", "Read more"},
                           {"actionUrl", "https://pelmar.example/news"}}}};
    StartupScreen* screen = openChooser();
    ASSERT_TRUE(bannerShown(screen));
    navigator_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(navigator_.get(), pelmar_test::kHangLimitMs));
    // The chooser opens with nothing focused: the first Tab starts the road.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::keyClick(navigator_.get(), Qt::Key_Tab);
    QStringList stops;
    // Ends when the focus is lost, when a name comes round again, or after six stops, so a broken
    // tab order cannot loop for ever. Only the first four stops are compared; what follows the
    // cards is left open.
    for (QWidget* at = QApplication::focusWidget(); at && !stops.contains(at->objectName()) && stops.size() < 6;
         at = QApplication::focusWidget()) {
        stops << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
    }
    const QStringList expected = {"noticeActionButton", "noticeDismissButton", "tokenModeCard", "billingModeCard"};
    EXPECT_EQ(stops.mid(0, 4), expected);
}

TEST_F(ChooserConfigTest, TheUpdatePromptIsOfferedOncePerRun)
{
    config_ = {{"update", {{"enabled", true}, {"latestWindowsBuild", 85},
                           {"windowsDownloadUrl", "https://pelmar.example/setup.exe"}}}};
    // Starts as false, the opposite of what is expected, so the check fails if the dialog never
    // came. The test of a required update starts the same flag as true for that reason.
    bool hadLater = false;
    QString title;
    auto prompted = whenDialogOpens("updatePromptDialog", [&](QWidget* dialog) {
        hadLater = dialog->findChild<QPushButton*>("updateLaterButton") != nullptr;
        title = dialog->findChild<QLabel*>("updatePromptTitle")->text();
        click(dialog, "updateDownloadButton");
    });
    openChooser();
    EXPECT_TRUE(**prompted);
    EXPECT_TRUE(hadLater);
    EXPECT_EQ(title, "Update available");
    ASSERT_EQ(browser_.opened.size(), 1);
    EXPECT_EQ(browser_.opened.first(), QUrl("https://pelmar.example/setup.exe"));

    auto again = whenDialogOpens("updatePromptDialog", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    openChooser();
    pelmar_test::spinEventLoop(100);
    // The second fetch proves that this chooser did receive the update offer, so the silence comes
    // from the once-per-run rule and not from a lack of configuration.
    EXPECT_EQ(fetches_, 2);
    EXPECT_FALSE(**again) << "a second chooser in the same run does not ask again";
}

TEST_F(ChooserConfigTest, ARequiredUpdateHasNoLaterAndIgnoresEscape)
{
    // The minimum makes the update required: the program's build 84 is below 85. The optional
    // prompt above uses latestWindowsBuild with the same number and still offers Later.
    config_ = {{"update", {{"enabled", true}, {"minimumWindowsBuild", 85},
                           {"windowsDownloadUrl", "https://pelmar.example/setup.exe"}}}};
    bool hadLater = true;
    bool stayedAfterEscape = false;
    QString title;
    auto prompted = whenDialogOpens("updatePromptDialog", [&](QWidget* dialog) {
        hadLater = dialog->findChild<QPushButton*>("updateLaterButton") != nullptr;
        title = dialog->findChild<QLabel*>("updatePromptTitle")->text();
        // Tries both ways round the buttons, the Escape key and a plain close(), and looks at the
        // dialog only after the two. The download click at the end is what finally lets the dialog
        // go and openChooser() return.
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        stayedAfterEscape = dialog->isVisible();
        click(dialog, "updateDownloadButton");
    });
    openChooser();
    EXPECT_TRUE(**prompted);
    EXPECT_FALSE(hadLater);
    EXPECT_EQ(title, "Update required");
    EXPECT_TRUE(stayedAfterEscape);
    EXPECT_EQ(browser_.opened.size(), 1);
}

TEST_F(ChooserConfigTest, LaterOpensNothing)
{
    // The build is given as text here, and "90" still counts as a number above 84. This differs
    // from the notice's "enabled", where the text "true" counts as off.
    config_ = {{"update", {{"enabled", true}, {"latestWindowsBuild", "90"},
                           {"windowsDownloadUrl", "https://pelmar.example/setup.exe"}}}};
    auto prompted = whenDialogOpens("updatePromptDialog", [](QWidget* dialog) { click(dialog, "updateLaterButton"); });
    openChooser();
    EXPECT_TRUE(**prompted);
    EXPECT_TRUE(browser_.opened.isEmpty());
}

} // namespace

} // namespace root_view_test
