// The counter from the keyboard alone: on every page of the dashboard with a
// shop's day in it, every control a mouse can act on (a button, and a tile,
// card, row or board that answers a click) is reached by Tab or by the arrows
// of its list or board, shows the ring, and Enter and Space do what its click
// does. A failure lists the controls by page.

#include "components/guide_overlay.h"
#include "components/navigation/app_navigator.h"
#include "components/theme/app_theme.h"
#include "main/mode_chooser_screen.h"
#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"
#include "screens/billing_dashboard/logs/logs_section.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/pin_setup_screen.h"
#include "screens/store_setup_screen.h"
#include "screens/token/daily_summary_screen.h"
#include "screens/token/home_page.h"
#include "screens/token/item_manager_screen.h"
#include "screens/token/modify_token_screen.h"
#include "screens/token/suggestion_field.h"
#include "screens/token/token_history_screen.h"
#include "screens/token/token_line_form.h"
#include "screens/token/token_mode_selection_screen.h"
#include "services/remote_config.h"
#include "services/shell/long_work_pool.h"
#include "services/token/inventory_service.h"
#include "services/token/token_store_service.h"
#include "services/windows_print_service/windows_print_service.h"
#include "support/browser_stand_in.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"
#include "support/fake_cloud.h"
#include "support/keyboard_driver.h"
#include "support/keyboard_walk.h"
#include "support/recording_print_service.h"
#include "support/recording_token_printer.h"
#include "support/shop_dialogs.h"
#include "support/wait_until.h"
#include "support/window_sizes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace keyboard_walk_test {

using namespace pelmar_test;

namespace {

// The size the walks give their windows; the screenshot test further down picks its own two sizes
// instead.
constexpr WindowSize kSize = kShopWindows[2];

// A shop's day: twenty slots each holding a bill, saved bills paid and on
// credit, a return, collections, purchases, every log, borrowers and
// suppliers.
BillingStoreSnapshot shopDay()
{
    // Read once and shared by every dated record, so a run near midnight cannot split the day
    // between bills, returns and logs.
    const std::string today = BillingDateTime::now().toIsoString();
    BillingJson products = BillingJson::array();
    // Flags and stock vary by index so that each kind of product turns up. Products 0, 5 and 10
    // hold 1 on the counter against a minimum of 5, so the shop has low stock; product 4 sells at
    // 10 + 4 * 7 = 38 and was bought at 28.
    for (int i = 0; i < 12; ++i)
        products.push_back({{"id", "p" + std::to_string(i)},
                            {"name", "Product number " + std::to_string(i)},
                            {"category", i % 2 ? "Snacks" : "Tea & Coffee"},
                            {"barcode", "890123456" + std::to_string(1000 + i)},
                            {"salePrice", 10 + i * 7},
                            {"purchasePrice", 8 + i * 5},
                            {"counterStock", i % 5 == 0 ? 1 : 40},
                            {"godownStock", 100},
                            {"counterMinimumStock", 5},
                            {"godownMinimumStock", 10},
                            {"kotEnabled", i % 3 == 0},
                            {"tokenEnabled", i % 2 == 0}});
    // Builds a bill line from a product's index with the same name and rate formulas as the loop
    // above, so product 3 gives "p3" at 31. A change to the price formula has to be made in both
    // places. The category is fixed, whatever the product's own.
    const auto line = [](int product, int quantity) {
        return BillingJson{{"productId", "p" + std::to_string(product)},
                           {"productName", "Product number " + std::to_string(product)},
                           {"category", "Snacks"},
                           {"quantity", quantity},
                           {"rate", 10 + product * 7}};
    };
    BillingJson drafts = BillingJson::array();
    // Both indices are taken modulo 12 so that they name seeded products, and being 5 apart they
    // never meet. Slot 7 holds product 7 twice (1 + 7 % 3) and product 0 twice ((7 + 5) % 12).
    for (int slot = 1; slot <= 20; ++slot)
        drafts.push_back({{"id", "d" + std::to_string(slot)},
                          {"slotNumber", slot},
                          {"updatedAt", today},
                          {"items", {line(slot % 12, 1 + slot % 3), line((slot + 5) % 12, 2)}}});
    BillingJson bills = BillingJson::array();
    for (int i = 0; i < 6; ++i) {
        // Bills 2 and 5 are on credit to Ravi Kumar, with no cash paid; the other four are paid in
        // full in cash and carry no party.
        const bool credit = i % 3 == 2;
        // Has to agree with line(i, 2) below, which sells two of product i: bill 2 comes to 2 * 24
        // = 48.
        const double total = 2 * (10 + i * 7);
        BillingJson bill = {{"id", "b" + std::to_string(i)},
                            {"billNumber", i + 1},
                            {"slotNumber", 1 + i % 3},
                            {"createdAt", today},
                            {"items", {line(i, 2)}},
                            {"subtotal", total},
                            {"total", total},
                            {"status", credit ? "unpaid" : "paid"},
                            {"cashPaid", credit ? 0.0 : total},
                            {"partyId", credit ? "c1" : ""},
                            {"partyName", credit ? "Ravi Kumar" : ""}};
        // One bill carries a payment swap, 34 moved from cash to UPI with the status staying paid,
        // so that there is a swap to list.
        if (i == 1)
            bill["paymentSwapLogs"] = {{{"time", today},
                                        {"oldStatus", "paid"},
                                        {"newStatus", "paid"},
                                        {"oldCashPaid", total},
                                        {"newUpiPaid", total}}};
        bills.push_back(bill);
    }
    // The records refer to each other by id, so ids and amounts must be kept in step: return r1
    // takes back one of the two items of bill b0 at 10, and purchase return pr1 sends back 2 of
    // purchase pu1 at 13, which is the 26 refunded. The next bill number, 7, follows the six bills
    // above.
    const BillingJson json = {
        {"products", products},
        {"parties",
         {{{"id", "c1"}, {"name", "Ravi Kumar"}, {"phone", "9876543210"}, {"type", "borrower"}},
          {{"id", "c2"}, {"name", "Meena Stores"}, {"phone", "9876500000"}, {"type", "borrower"}},
          {{"id", "s1"}, {"name", "Sri Lakshmi Wholesale"}, {"phone", "9123456780"}, {"type", "supplier"}}}},
        {"bills", bills},
        {"salesReturns",
         {{{"id", "r1"},
           {"date", today},
           {"originalBillId", "b0"},
           {"originalBillNumber", 1},
           {"items", {line(0, 1)}},
           {"subtotal", 10},
           {"total", 10},
           {"refundMode", "cash"},
           {"cashRefund", 10}}}},
        {"collections",
         {{{"id", "col1"}, {"date", today}, {"borrowerId", "c1"}, {"borrowerName", "Ravi Kumar"}, {"amount", 20}}}},
        {"purchases",
         {{{"id", "pu1"},
           {"date", today},
           {"supplierId", "s1"},
           {"supplierName", "Sri Lakshmi Wholesale"},
           {"stockLocation", "godown"},
           {"invoiceNumber", "INV-2231"},
           {"paymentMode", "credit"},
           {"items", {{{"productId", "p1"}, {"productName", "Product number 1"}, {"quantity", 24}, {"rate", 13}}}}}}},
        {"purchaseReturns",
         {{{"id", "pr1"},
           {"date", today},
           {"originalPurchaseId", "pu1"},
           {"originalInvoiceNumber", "INV-2231"},
           {"supplierId", "s1"},
           {"supplierName", "Sri Lakshmi Wholesale"},
           {"items", {{{"productId", "p1"}, {"productName", "Product number 1"}, {"quantity", 2}, {"rate", 13}}}},
           {"cashRefund", 26}}}},
        {"gtcTransfers",
         {{{"id", "gtc1"},
           {"date", today},
           {"items", {{{"productId", "p2"}, {"productName", "Product number 2"}, {"quantity", 5}}}}}}},
        {"kotCancelLogs",
         {{{"id", "k1"}, {"time", today}, {"slotNumber", 3}, {"productName", "Product number 3"}, {"quantity", 1}}}},
        {"productLogs",
         {{{"id", "pl1"}, {"time", today}, {"action", "added"}, {"productId", "p1"}, {"productName", "Product number 1"}}}},
        {"drafts", drafts},
        {"nextBillNumber", 7},
    };
    return BillingStoreSnapshot::fromJson(json);
}

// --- The walk ----------------------------------------------------------------------

class KeyboardWalkTest;

// One parameter of the suite. gtest builds the parameter lists while it registers tests, before
// any fixture exists, so a case only carries a function and receives the fixture when its test
// runs.
struct WalkCase
{
    // Printed with each failure and turned into the test's name by testName, so it must stay
    // unique within its suite even after punctuation becomes underscores.
    std::string name;
    // Walks the screen and returns its faults.
    std::function<std::vector<std::string>(KeyboardWalkTest&)> walk;
};

// gtest prints parameters through this; without it a case would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const WalkCase& walkCase)
{
    return out << walkCase.name;
}

// The fixture behind every walk. Each walk method wraps the opening and closing of a screen in a
// function, hands that to the keyboard support code, and returns the faults as text. Some fixture
// members are made public because the cases are lambdas outside the class that seed the store and
// reach its directory through the reference they are given.
class KeyboardWalkTest : public DashboardFixture, public ::testing::WithParamInterface<WalkCase>
{
public:
    using DashboardFixture::databaseFile;
    using DashboardFixture::dir_;
    using DashboardFixture::seed;

    void SetUp() override
    {
        DashboardFixture::SetUp();
        printer_ = std::make_shared<RecordingPrintService>();
        // Two made-up printers, so a screen that lists printers has rows to walk without asking
        // the PC for its own.
        printer_->printers = {"POS-58", "Office Laser"};
        WindowsPrintService::setInstance(printer_);
        // The appearance sits in a process-wide object and the screenshot test ends on the dark
        // one, so each test sets the light one for itself instead of inheriting whatever ran
        // before.
        AppearanceService::instance().setLightMode(true);
        app_main::applyPelmarTheme(true);
    }

    void TearDown() override
    {
        // Runs before the print service is cleared, so whatever the base class tears down still
        // finds the recording one.
        DashboardFixture::TearDown();
        WindowsPrintService::setInstance(nullptr);
    }

    // The dashboard on a shop's day, in front, with its lists laid out.
    BillingDashboardScreen& openShop()
    {
        // The store is filled before the screen is opened, so that the screen starts on the shop's
        // day.
        seed(shopDay());
        BillingDashboardScreen& screen = open(kSize.width, kSize.height);
        bringForward();
        return screen;
    }

    // Key presses follow the focus, and Qt reports a focus widget only while one of the program's
    // windows is active. Opening and closing screens can take that away, so walkOpened calls this
    // before each opening and not just once.
    void bringForward()
    {
        screen_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get(), kHangLimitMs));
        settle();
    }

    // Lists and boards lay out over a few turns of the event loop.
    static void settle() { pelmar_test::settle(); }

    // A page of the dashboard, walked where it stands.
    std::vector<std::string> walkPage(int page)
    {
        // One dashboard serves the whole walk of a page, unlike walkScreen, which builds its
        // screen again for each press.
        BillingDashboardScreen& screen = openShop();
        screen.selectBottomIndex(page);
        waitIdle();
        settle();
        KeyboardWalk walk;
        // The way back after a press has led elsewhere. The page is selected again only if the
        // dashboard has left it; either way, the work the press started is waited for.
        walk.restore = [&] {
            if (screen.bottomIndex() != page)
                screen.selectBottomIndex(page);
            waitIdle();
        };
        return keyboardFaults(&screen, walk);
    }

    // A screen the dashboard opens over itself (a page, a sheet, a dialog),
    // opened afresh for each press.
    std::vector<std::string> walkOpened(const char* objectName, const std::function<void(BillingDashboardScreen&)>& show,
                                        bool pressButtons)
    {
        // The dashboard is opened once and stays up; only the screen over it is opened and closed
        // again for each step.
        BillingDashboardScreen& screen = openShop();
        // Opens the screen, lends it to the step and closes it again. An ASSERT in here leaves
        // this lambda only, so a screen that does not open is reported and its step is skipped,
        // while the walk itself goes on.
        const WithScreen withScreen = [&](const std::function<void(QWidget&)>& step) {
            bringForward();
            show(screen);
            QWidget* shown = nullptr;
            // The assignment inside the condition is meant: each poll looks again, and the pointer
            // found last is the one used below.
            ASSERT_TRUE(waitUntil([&] { return (shown = visibleTopLevel(QString::fromLatin1(objectName))) != nullptr; }))
                << objectName << " did not open";
            // Some of these screens may be shown inside the dashboard's window, and only a window
            // of its own can be activated.
            if (shown->isWindow()) {
                shown->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(shown, kHangLimitMs));
            }
            settle();
            // A press may close and delete the screen, which would leave the plain pointer
            // dangling; this one turns null instead and is what the code after the step reads.
            QPointer<QWidget> guard(shown);
            {
                // What a press asks next is answered as a cancel.
                NewWindowCloser closer;
                step(*shown);
                // Still within the closer's scope, so a dialog that a press opens a turn or two
                // late is answered as well.
                settle();
            }
            // A screen that its own press has already closed is left alone. A dialog is rejected,
            // so it ends with a cancel as its result and not with an accept.
            if (guard && guard->isVisible()) {
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
                else
                    guard->close();
            }
            // The next step looks for its screen by the same object name, and would pick up this
            // one if it were still on its way out.
            EXPECT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
            // A page closed over the dashboard goes back to the page under it.
            screen.selectBottomIndex(0);
            // The same dashboard is used for the next opening, so work left over from this one has
            // to end first.
            waitIdle();
        };
        return keyboardFaultsOf(withScreen, pressButtons);
    }

    // --- Screens outside the dashboard ---------------------------------------------

    // A screen in a window of its own: the window, and the screen to walk in it.
    struct Stage
    {
        // The stage's only owning member; resetting it takes the screen down.
        std::unique_ptr<QWidget> window;
        // The widget whose controls are walked: the window itself, as in store setup, or something
        // inside it, such as a page in a navigator. It does not own the widget and turns null if
        // the widget is deleted.
        QPointer<QWidget> root;
    };

    // A screen built afresh for the walk and for each press, so what a press
    // changes (a page pushed, a form sent) never carries over.
    std::vector<std::string> walkScreen(const std::function<Stage()>& make)
    {
        // Each call goes through a whole life of the screen: build, show, activate, step, destroy,
        // and wait for its background work.
        const WithScreen withScreen = [&](const std::function<void(QWidget&)>& step) {
            Stage stage = make();
            // Catches a maker whose lookup came back null, as the recovery view's would if that
            // view were not there.
            ASSERT_TRUE(stage.window && stage.root) << "the screen was not built";
            // Makers that need a visible window while preparing the screen, such as those using
            // inNavigator, show it themselves at the walk's size; the rest are sized and shown
            // here.
            if (!stage.window->isVisible()) {
                stage.window->resize(kSize.width, kSize.height);
                stage.window->show();
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(stage.window.get(), pelmar_test::kHangLimitMs));
            stage.window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(stage.window.get(), pelmar_test::kHangLimitMs));
            settle();
            {
                NewWindowCloser closer;
                step(*stage.root);
                pelmar_test::settle();
            }
            // The window goes first, then both pools are drained, then queued events are run.
            // Otherwise work started by this screen could finish, and deliver its results, in the
            // middle of the next one.
            stage.window.reset();
            QThreadPool::globalInstance()->waitForDone();
            longWorkPool()->waitForDone();
            QCoreApplication::processEvents();
        };
        // Buttons are pressed without holding back here, since the next press gets a newly built
        // screen.
        return keyboardFaultsOf(withScreen, true);
    }

    // A page in a navigator window, as the program shows it.
    static Stage inNavigator(QWidget* page)
    {
        // Shown here and not left to walkScreen, because several makers go on to wait for a banner
        // or type into a field, which needs the page on screen.
        auto navigator = std::make_unique<AppNavigator>();
        navigator->resize(kSize.width, kSize.height);
        navigator->push(page);
        navigator->show();
        return {std::move(navigator), page};
    }

    // A screen on the shop's day that is walked while the dashboard runs its
    // first-start tip: the tip's guide waits in an event loop of its own, so
    // the walk runs from inside it.
    std::vector<std::string> walkGuideModeTip()
    {
        // The order is turned round compared with the other walks: a timer is armed first, then
        // the dashboard is opened. Opening may not return while the tip is up, so code placed
        // after it could come too late to walk the guide.
        const WithScreen withScreen = [&](const std::function<void(QWidget&)>& step) {
            // Cleared on every pass, because showing the tip once may mark it as shown and the
            // next pass would then wait for nothing.
            EXPECT_TRUE(PreferenceStore::instance()->setBool(billing_dashboard_screen::kGuideToggleIntroShownKey, false));
            bool walked = false;
            QTimer watch;
            watch.setInterval(20);
            // The lambda refers to locals of this pass. That holds because the timer is a local
            // too, and its connection ends with it.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // The timer can tick before the fixture has a screen, and before the screen has an
                // overlay; both are met by waiting for the next tick.
                auto* overlay = screen_ ? screen_->findChild<GuideOverlay*>("guideOverlay") : nullptr;
                if (walked || !overlay || !overlay->isVisible())
                    return;
                // Stopped before the step, which runs the event loop itself: a further tick would
                // otherwise start a second walk inside the first.
                watch.stop();
                walked = true;
                settle();
                // Pressing a control of the guide can end it, so it is checked again before being
                // dismissed below.
                QPointer<GuideOverlay> guard(overlay);
                {
                    NewWindowCloser closer;
                    step(*overlay);
                    pelmar_test::settle();
                }
                // A guide left standing would keep its own event loop running, and whatever called
                // it would never return.
                if (guard && guard->isVisible())
                    guard->dismiss();
            });
            // Must come before the dashboard is opened, for the loop that opening may enter is the
            // one that delivers these ticks.
            watch.start();
            seed(shopDay());
            open(kSize.width, kSize.height);
            // Covers both courses: if the tip ran while the dashboard was opening, this returns at
            // once; if it comes later, the wait runs the events that bring it.
            EXPECT_TRUE(pelmar_test::waitUntil([&] { return walked; })) << "the Guide Mode tip never showed";
            watch.stop();
            // The tip belongs to a dashboard's start, so the next pass needs a new dashboard.
            closeScreen();
        };
        return keyboardFaultsOf(withScreen, true);
    }

    // A fixture member so that it is in place before any walk starts, since some controls carry a
    // link, such as the notice's "Read more" in the mode chooser.
    BrowserStandIn browser_;
    // Filled only by the mode chooser case. It lives in the fixture because the chooser goes on
    // using it after its maker has returned, and each new build replaces it with a fresh one.
    std::optional<FakeCloud> cloud_;

    // Made anew for each test and shared with the print service, which holds the same object until
    // TearDown.
    std::shared_ptr<RecordingPrintService> printer_;
};

// Every fault is added as a failure of its own, so one run lists all the controls at fault on a
// screen and does not stop at the first.
TEST_P(KeyboardWalkTest, EveryControlAMouseCanUseTheKeysReachAndPress)
{
    const WalkCase& walkCase = GetParam();
    for (const std::string& fault : walkCase.walk(*this))
        ADD_FAILURE() << walkCase.name << ": " << fault;
}

// gtest accepts only letters, digits and underscores in a test name. Each other character becomes
// one underscore, so "store setup, new store" turns into "store_setup__new_store".
std::string testName(const ::testing::TestParamInfo<WalkCase>& info)
{
    std::string name;
    // std::isalnum is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (const char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// --- The pages of the dashboard ----------------------------------------------------

std::vector<WalkCase> pageCases()
{
    // Listed in the order of the dashboard's page indices; logs is index 5, the page the log cases
    // below select. When a page is added, its name has to be added too: a short list still
    // compiles but leaves a null pointer, from which no string can be made.
    const char* const names[BillingDashboardScreen::kPageCount] = {"billing home", "bills", "parties", "products",
                                                                  "stock", "logs", "tokens", "reports"};
    std::vector<WalkCase> cases;
    // The index is captured by value, as the lambda runs long after this loop has ended.
    for (int page = 0; page < BillingDashboardScreen::kPageCount; ++page)
        cases.push_back({names[page], [page](KeyboardWalkTest& test) { return test.walkPage(page); }});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, KeyboardWalkTest, ::testing::ValuesIn(pageCases()), testName);

// --- The pages opened over the dashboard --------------------------------------------

std::vector<WalkCase> overPageCases()
{
    using billing_logs::LogType;
    // Wraps an opening for walkOpened with button presses on. The object name is kept as a bare
    // pointer, so it has to be a string literal or something else that outlives the tests.
    const auto page = [](std::string name, const char* objectName, std::function<void(BillingDashboardScreen&)> show) {
        return WalkCase{std::move(name), [objectName, show](KeyboardWalkTest& test) {
                            return test.walkOpened(objectName, show, true);
                        }};
    };
    // Makes an opener for one kind of log: it goes to the logs page first, then asks the section
    // there to open the log. If the section is not found, the ASSERT leaves the opener only, and
    // walkOpened then reports that the screen did not open.
    const auto log = [](LogType type) {
        return [type](BillingDashboardScreen& screen) {
            screen.selectBottomIndex(5);
            auto* logs = screen.findChild<billing_logs::LogsSection*>();
            ASSERT_NE(logs, nullptr);
            logs->openLog(type);
        };
    };
    return {
        page("borrower list", "partyListScreen", [](auto& s) { s.openPartyList("borrower"); }),
        page("supplier list", "partyListScreen", [](auto& s) { s.openPartyList("supplier"); }),
        page("purchase entry", "purchaseEntryScreen", [](auto& s) { s.openPurchaseEntry(); }),
        page("payment swap log", "billSwapLogScreen", log(LogType::BillSwap)),
        page("sales return log", "salesReturnLogScreen", log(LogType::SalesReturn)),
        page("purchase return log", "purchaseReturnLogScreen", log(LogType::PurchaseReturn)),
        page("product log", "productLogScreen", log(LogType::Product)),
        page("KOT cancel log", "kotCancelLogScreen", log(LogType::KotCancel)),
        page("stock transfer log", "gtcLogScreen", log(LogType::Gtc)),
    };
}

INSTANTIATE_TEST_SUITE_P(PagesOverTheDashboard, KeyboardWalkTest, ::testing::ValuesIn(overPageCases()), testName);

// --- The sheets ----------------------------------------------------------------------

std::vector<WalkCase> sheetCases()
{
    using namespace billing_dashboard_screen;
    // The counterpart of the page helper above, but with button presses off.
    const auto sheet = [](std::string name, const char* objectName, std::function<void(BillingDashboardScreen&)> show) {
        return WalkCase{std::move(name), [objectName, show](KeyboardWalkTest& test) {
                            return test.walkOpened(objectName, show, false);
                        }};
    };
    // For sheets opened here through their button and not by a call on the screen. The billing
    // home is selected first, since that is where the button is looked for, whatever page the last
    // step left.
    const auto pressed = [](const char* button) {
        return [button](BillingDashboardScreen& screen) {
            screen.selectBottomIndex(0);
            auto* found = screen.findChild<QAbstractButton*>(QString::fromLatin1(button));
            ASSERT_NE(found, nullptr) << button;
            found->click();
        };
    };
    return {
        sheet("printer settings", "printerSettingsSheet", [](auto& s) { s.openPrinterSettingsSheet(); }),
        sheet("backup and restore", "backupRestoreSheet", [](auto& s) { s.openBackupRestoreSheet(); }),
        sheet("stock alerts", "billingAlertsSheet", [](auto& s) { s.openAlertsSheet(); }),
        sheet("guide", "guideInfoSheet", [](auto& s) { showGuideInfoSheet(&s, appBarGuide("printer")); }),
        sheet("product grid", "posProductGridSheet", pressed("posGridButton")),
        // The print button opens its sheet in a shop that prints KOTs.
        WalkCase{"print actions",
                 [pressed](KeyboardWalkTest& test) {
                     // Set before walkOpened opens the dashboard, so that the screen starts up as
                     // a restaurant's.
                     EXPECT_TRUE(PreferenceStore::instance()->setString("billingBusinessPreset", "restaurant"));
                     return test.walkOpened("printActionSheet", pressed("checkoutPrintButton"), false);
                 }},
    };
}

INSTANTIATE_TEST_SUITE_P(Sheets, KeyboardWalkTest, ::testing::ValuesIn(sheetCases()), testName);

// --- The dialogs ---------------------------------------------------------------------

std::vector<WalkCase> dialogWalkCases()
{
    std::vector<WalkCase> cases;
    for (const DialogCase& dialogCase : dialogCases()) {
        // The dialog case is copied into the lambda, because the list it comes from may be gone by
        // the time the test runs. The fixture argument is not used, but its SetUp has still put
        // the printers and theme in place.
        cases.push_back({dialogCase.name, [dialogCase](KeyboardWalkTest&) {
                             const WithScreen withScreen = [&](const std::function<void(QWidget&)>& step) {
                                 // withShopDialog opens the dialog and lends it out; this only
                                 // passes it on as the plain widget that a step expects.
                                 withShopDialog(dialogCase, [&](QDialog& dialog) { step(dialog); });
                             };
                             return keyboardFaultsOf(withScreen, false);
                         }});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyboardWalkTest, ::testing::ValuesIn(dialogWalkCases()), testName);

// --- The screens outside the dashboard ----------------------------------------------

// Token names as a shop has them: short, long and in Devanagari.
const char* const kLongTokenName = "Special masala chai with extra ginger and cardamom, large glass";
// Held as UTF-8 bytes, so it has to be turned into a QString with fromUtf8; fromLatin1 would
// garble it.
const char* const kDevanagariTokenName = "मसाला चाय";

// Prices for one piece. The token lines below carry the amount of the whole line instead, so three
// teas at 15 stand there as 45.
TokenPriceList tokenPriceList()
{
    return TokenPriceList({{"Tea", 15}, {"Coffee", 20}, {"Samosa", 12.5}, {kLongTokenName, 45},
                           {kDevanagariTokenName, 18}});
}

// Today's open cycle, yesterday's closed one with a voided token, a
// cancelled line and a token modified after it was issued.
TokenStoreSnapshot tokenDays()
{
    const BillingDateTime now = BillingDateTime::now();
    // 86,400,000,000 microseconds are 24 hours.
    const BillingDateTime yesterday = now.addMicroseconds(-86'400'000'000LL);
    // The token's id is built from the same time the entry carries, so the two agree.
    const auto entry = [](std::vector<TokenItem> items, const char* mode, const BillingDateTime& time) {
        return std::make_shared<TokenEntry>(std::move(items), mode, time, TokenEntry::buildTokenId(time));
    };
    auto voided = entry({TokenItem("Coffee", 1, 20)}, "From Billing", yesterday);
    voided->markVoided();
    // The last argument marks the samosa line as cancelled, while the tea beside it stands, so one
    // token holds both kinds of line.
    auto cancelled = entry({TokenItem("Tea", 3, 45), TokenItem("Samosa", 1, 12.5, true)}, "Token OFF",
                           yesterday.addMicroseconds(60'000'000));
    auto modified = entry({TokenItem(kLongTokenName, 1, 45)}, "Token ON", now.addMicroseconds(-60'000'000));
    // Added after the entry is built, as the helper above takes no modifications. The token keeps
    // its first line and gains two of another item, 2 * 18 = 36.
    modified->modifications.push_back(
        TokenModification({TokenItem(kDevanagariTokenName, 2, 36)}, now, TokenEntry::buildTokenId(now)));
    auto billing = entry({TokenItem(kDevanagariTokenName, 1, 18), TokenItem("Tea", 2, 30)}, "From Billing", now);
    // The order matters: the modify token screen below is built on index 2 of the loaded entries,
    // which is the modified token here. Only yesterday is listed as closed, which leaves today's
    // cycle open.
    return {{voided, cancelled, modified, billing}, {TokenStoreService::dateKeyFor(yesterday)}};
}

// A screen's name and the function that builds it, used both by the keyboard walks and by the
// screenshots.
struct ScreenStage
{
    std::string name;
    // Called many times within one test, so it has to set up all that its screen needs and must
    // cope with what an earlier build left on disk or in the preferences.
    std::function<KeyboardWalkTest::Stage(KeyboardWalkTest&)> make;
};

// Each screen outside the dashboard, built as its own tests build it.
std::vector<ScreenStage> screenStages()
{
    using Stage = KeyboardWalkTest::Stage;
    const auto screen = [](std::string name, std::function<Stage(KeyboardWalkTest&)> make) {
        return ScreenStage{std::move(name), std::move(make)};
    };
    // The tab is chosen before the window is shown, 0 for a new store and 1 for login. The
    // callback given to the screen does nothing, so completing the form leads nowhere.
    const auto storeSetup = [](int tab) {
        return [tab](KeyboardWalkTest&) {
            auto* setup = new StoreSetupScreen([] {});
            setup->findChild<QTabBar*>("storeSetupTabs")->setCurrentIndex(tab);
            // The screen is its own window here, so the same widget is both owned and walked.
            return Stage{std::unique_ptr<QWidget>(setup), setup};
        };
    };
    // Token mode on a PC whose guides were seen, with the price list and
    // the token history of two days.
    const auto tokenPc = [] {
        // Does nothing if the directory is already there, so building the screen again does not
        // fail on it.
        std::filesystem::create_directories(BillingBackupService::documentsDirectory());
        auto prefs = PreferenceStore::instance();
        // With both guides marked as seen, none should open over the controls to be walked.
        EXPECT_TRUE(prefs->setBool("homeGuideShown", true));
        EXPECT_TRUE(prefs->setBool("startupGuideShown", true));
        // Price list and tokens are saved again on every build, which undoes whatever the press
        // before changed in them.
        InventoryService::save(tokenPriceList());
        TokenStoreService::save(tokenDays());
        return std::make_shared<RecordingTokenPrinter>();
    };
    // The snapshot's lists live as long as the screen that shares them.
    const auto sharedHistory = [](QWidget* owner) {
        // A QObject only for the sake of its parent: the owner deletes it, so neither the maker
        // nor the stage has to keep the lists alive.
        struct Lists : QObject
        {
            using QObject::QObject;
            std::vector<std::shared_ptr<TokenEntry>> entries;
            std::set<std::string> closed;
        };
        auto* lists = new Lists(owner);
        const TokenStoreSnapshot snapshot = TokenStoreService::load();
        lists->entries = snapshot.entries;
        lists->closed = snapshot.closedDateKeys;
        // Pointers to the lists themselves, not copies, since the screen and its caller are to
        // share the same ones.
        return std::pair<std::vector<std::shared_ptr<TokenEntry>>*, std::set<std::string>*>(&lists->entries,
                                                                                            &lists->closed);
    };
    return {
        screen("store setup, new store", storeSetup(0)),
        screen("store setup, login", storeSetup(1)),
        screen("PIN setup",
               [](KeyboardWalkTest&) {
                   auto* setup = new PinSetupScreen([] {});
                   return Stage{std::unique_ptr<QWidget>(setup), setup};
               }),
        screen("mode chooser",
               [](KeyboardWalkTest& test) {
                   // A signed-in owner and a backend with a notice to show.
                   test.cloud_.emplace(test.dir_.file("cloud"));
                   // The answer has to be in place before the sign-in on the next line asks for
                   // it.
                   test.cloud_->route("/v1/accounts:signInWithPassword") = identityAnswer("uid-1");
                   // Waited for, so the chooser is built with the owner already signed in.
                   EXPECT_TRUE(waitForFuture(WindowsFirebaseRestService::signIn("owner@shop.in", "secret1")));
                   test.cloud_->route("/getAppRuntimeConfig") = functionResult(
                       {{"notice",
                         {{"enabled", true},
                          {"id", "n1"},
                          {"title", "Maintenance tonight from 11 PM"},
                          {"message", "Billing keeps working offline; backups sync in the morning."},
                          {"actionLabel", "Read more"},
                          {"actionUrl", "https://www.pelmar.example/notice"}}}});
                   auto prefs = PreferenceStore::instance();
                   // A press of the notice's dismiss button is not remembered
                   // for the next press.
                   EXPECT_TRUE(prefs->remove("dismissedRemoteNoticeId"));
                   // The reverse of walkGuideModeTip, which sets this key to false to bring the
                   // tip up.
                   EXPECT_TRUE(prefs->setBool(billing_dashboard_screen::kGuideToggleIntroShownKey, true));
                   EXPECT_TRUE(prefs->setBool("startupGuideShown", true));
                   // The chooser is built many times in one process, so what an earlier build left
                   // behind of this check is cleared before the next one.
                   remote_config_detail::resetUpdateCheckForTesting();
                   auto* chooser = new StartupScreen;
                   Stage stage = KeyboardWalkTest::inNavigator(chooser);
                   // The notice arrives after the chooser is shown, so the maker waits for the
                   // banner; without that, the walk could start before its buttons exist. The
                   // banner is null until it is made, hence the two-part test.
                   EXPECT_TRUE(pelmar_test::waitUntil([&] {
                           auto* banner = chooser->findChild<QWidget*>("remoteNoticeBanner");
                           return banner && banner->isVisible();
                       }))
                       << "the notice banner never showed";
                   return stage;
               }),
        screen("token mode",
               [tokenPc](KeyboardWalkTest&) { return KeyboardWalkTest::inNavigator(new TokenModeSelectionScreen(tokenPc())); }),
        screen("token home",
               [tokenPc](KeyboardWalkTest&) {
                   auto* home = new HomePage(tokenPc());
                   Stage stage = KeyboardWalkTest::inNavigator(home);
                   // Two lines waiting for one token, and the suggestions of
                   // a name being typed.
                   for (const char* name : {kLongTokenName, kDevanagariTokenName}) {
                       // The names are UTF-8, one of them in Devanagari, so they are converted as
                       // such.
                       home->form()->pickName(QString::fromUtf8(name));
                       home->addItemToBuffer();
                   }
                   // Typed into the name field's editor directly, whichever widget has the focus.
                   QTest::keyClicks(home->form()->nameField()->lineEdit(), "t");
                   return stage;
               }),
        screen("token history",
               [tokenPc, sharedHistory](KeyboardWalkTest&) {
                   // Called for the files it saves; the printer it returns is not needed on this
                   // screen.
                   tokenPc();
                   // Built by hand and not with inNavigator, because the navigator must exist
                   // before the page does: it is the owner of the lists the page is given.
                   auto navigator = std::make_unique<AppNavigator>();
                   const auto [entries, closed] = sharedHistory(navigator.get());
                   // Each callback is filled with one that does nothing, so a press on save, clear
                   // or reprint has something to call and alters no saved token through it.
                   TokenHistoryScreen::Callbacks callbacks;
                   callbacks.onSave = [] {};
                   callbacks.onCloseDateCycle = [](const std::string&) {};
                   callbacks.onCloseAllOpenCycles = [] {};
                   callbacks.onClearHistory = [] {};
                   callbacks.onModify = [](QWidget*, const std::shared_ptr<TokenEntry>&) {};
                   callbacks.onReprint = [](QWidget*, const std::shared_ptr<TokenEntry>&) {};
                   auto* history = new TokenHistoryScreen(*entries, *closed, std::move(callbacks));
                   // Yesterday's cycle is closed and today's is open, so the scope over all cycles
                   // is chosen to have the tokens of both at hand.
                   history->selectScope("__all_cycles__");
                   navigator->resize(kSize.width, kSize.height);
                   navigator->push(history);
                   return Stage{std::move(navigator), history};
               }),
        screen("modify token",
               [tokenPc](KeyboardWalkTest&) {
                   tokenPc();
                   // Index 2 is the token that tokenDays has already modified once. at() throws if
                   // the store came back with fewer entries, where [] would read past the end.
                   auto* modify = new ModifyTokenScreen(TokenStoreService::load().entries.at(2), tokenPriceList());
                   Stage stage = KeyboardWalkTest::inNavigator(modify);
                   // Two items are left pending, so that the screen has lines to walk and not only
                   // its empty form.
                   for (const char* name : {"Tea", kDevanagariTokenName}) {
                       modify->form()->pickName(QString::fromUtf8(name));
                       modify->addPendingItem();
                   }
                   return stage;
               }),
        screen("daily summary",
               [tokenPc](KeyboardWalkTest&) {
                   auto printer = tokenPc();
                   const TokenStoreSnapshot snapshot = TokenStoreService::load();
                   return KeyboardWalkTest::inNavigator(new DailySummaryScreen(snapshot.entries, printer, snapshot.closedDateKeys));
               }),
        screen("manage products",
               [tokenPc](KeyboardWalkTest& test) {
                   tokenPc();
                   // Exports go into the test's own directory, away from the user's files.
                   InventoryService::setExportDirectory(test.dir_.file("exports"));
                   ItemManagerScreen::Calls calls;
                   // An empty path stands for a picker that was cancelled. A real file dialog
                   // belongs to the system and would hold up the walk.
                   calls.pickImportFile = [](QWidget*) { return std::optional<std::filesystem::path>(); };
                   // Reports success without handing the file to anything.
                   calls.shareFile = [](QWidget*, const std::filesystem::path&, const QString&) { return true; };
                   return KeyboardWalkTest::inNavigator(new ItemManagerScreen(std::move(calls), nullptr));
               }),
        screen("billing recovery",
               [](KeyboardWalkTest& test) {
                   // A store saved on the shop's day, then spoiled under its rows.
                   billing_store_service::detail::resetForTesting();
                   // The side files go along with the database. SQLite reads a leftover -wal or
                   // -journal on the next open, so one from the build before could be applied to
                   // the new store.
                   for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                       std::filesystem::remove(test.databaseFile().string() + suffix);
                   test.seed(shopDay());
                   // Plain text in place of the whole file, with no SQLite header, so it cannot be
                   // opened as a database.
                   writeFile(test.databaseFile(), "bills: Masala Tea x2 Rs 40.00 -- this is not a database");
                   // Reset a second time, after the spoiling, so the dashboard starts from the
                   // file as it now is and not from what the service kept while seeding.
                   billing_store_service::detail::resetForTesting();
                   auto dashboard = std::make_unique<BillingDashboardScreen>();
                   dashboard->resize(kSize.width, kSize.height);
                   dashboard->show();
                   // Loading fails some time after the window is shown, so the recovery view is
                   // looked up only once the dashboard says it is showing it.
                   EXPECT_TRUE(pelmar_test::waitUntil([&] { return dashboard->isShowingRecovery(); }));
                   auto* view = dashboard->findChild<QWidget*>("dashboardRecoveryView");
                   // Only the recovery view is walked, not the dashboard around it.
                   return Stage{std::move(dashboard), view};
               }),
        screen("guide overlay",
               [](KeyboardWalkTest&) {
                   // Three steps, on the second: Back, Next and the steps
                   // either side.
                   auto window = std::make_unique<QMainWindow>();
                   auto* central = new QWidget(window.get());
                   auto* column = new QVBoxLayout(central);
                   // The two targets sit in opposite corners, Help at the top left and Save at the
                   // bottom right, so the guide has to point to different places.
                   auto* help = new QPushButton(QStringLiteral("Help"), central);
                   auto* save = new QPushButton(QStringLiteral("Save"), central);
                   column->addWidget(help, 0, Qt::AlignLeft | Qt::AlignTop);
                   column->addStretch(1);
                   column->addWidget(save, 0, Qt::AlignRight | Qt::AlignBottom);
                   window->setCentralWidget(central);
                   window->resize(kSize.width, kSize.height);
                   window->show();
                   auto* overlay = new GuideOverlay(help, {{help, "Guide Mode", "Tap this help button."},
                                                           {save, "Save", "Saves the bill."},
                                                           {help, "Again", "Back at the top."}});
                   overlay->show();
                   // Moves from the first step to the second, the only one of the three with a
                   // step on both sides.
                   overlay->next();
                   return Stage{std::move(window), overlay};
               }),
    };
}

std::vector<WalkCase> screenCases()
{
    std::vector<WalkCase> cases;
    // The maker is copied into the lambda, because the list from screenStages is a temporary that
    // ends with this loop.
    for (const ScreenStage& stage : screenStages())
        cases.push_back({stage.name, [make = stage.make](KeyboardWalkTest& test) {
                             return test.walkScreen([&] { return make(test); });
                         }});
    // Added apart from the stages, as it cannot be built and handed over like them: its walk has
    // to run while the dashboard is still showing the tip.
    cases.push_back({"Guide Mode tip", [](KeyboardWalkTest& test) { return test.walkGuideModeTip(); }});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyboardWalkTest, ::testing::ValuesIn(screenCases()), testName);

// For a person to look at: each screen outside the dashboard at the
// smallest and the largest shop screen, in both appearances, the keyboard's
// ring on its second Tab stop. Saved to PELMAR_SCREENSHOT_DIR.
class ScreensWithTheRing : public KeyboardWalkTest
{
};

// Derived from a fixture with a parameter but run as a plain test, so nothing in here may call
// GetParam, which has no value to give.
TEST_F(ScreensWithTheRing, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_SCREENSHOT_DIR");
    // An unset variable and an empty one both skip the test.
    if (folder.isEmpty())
        GTEST_SKIP() << "PELMAR_SCREENSHOT_DIR not set";
    for (const bool light : {true, false})
    for (const WindowSize& size : {kShopWindows[0], kShopWindows[3]}) {
        // Set before the screens are built, so that each is made in the appearance it is shot in.
        AppearanceService::instance().setLightMode(light);
        app_main::applyPelmarTheme(light);
        for (const ScreenStage& screenStage : screenStages()) {
            Stage stage = screenStage.make(*this);
            ASSERT_TRUE(stage.window && stage.root) << screenStage.name;
            // Some makers have already sized their window for the walk, so the size wanted here is
            // set afterwards.
            stage.window->resize(size.width, size.height);
            stage.window->show();
            stage.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(stage.window.get(), pelmar_test::kHangLimitMs));
            settle();
            QWidget* start = QApplication::focusWidget();
            // If the focus is not inside the screen, it is put on the first stop there, so that
            // the Tab below leads to the second. The focus chain runs through the whole window and
            // is a ring, hence the ancestor check and the stop on coming back to the root.
            if (!start || !stage.root->isAncestorOf(start)) {
                for (QWidget* w = stage.root->nextInFocusChain(); w && w != stage.root; w = w->nextInFocusChain())
                    if (stage.root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
                        && w->isEnabled()) {
                        w->setFocus(Qt::TabFocusReason);
                        break;
                    }
            }
            // The focus is asked for again, as it may have been moved just above.
            if (QWidget* focused = QApplication::focusWidget())
                QTest::keyClick(focused, Qt::Key_Tab);
            settle();
            QString file = QString::fromStdString(screenStage.name);
            // A whole run of other characters becomes one underscore, so "store setup, new store"
            // gives "store_setup_new_store", where testName would give two underscores after
            // "setup".
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
            // The size's name and the appearance are part of the file name, so the four pictures
            // of a screen do not overwrite each other.
            const QString path = QString::fromUtf8(folder) + u'/' + file + u'_' + QString::fromLatin1(size.name)
                                 + (light ? QStringLiteral("_light") : QStringLiteral("_dark"));
            // Grabbed once, so the close-up below is cut from the very picture that was saved.
            const QPixmap shot = stage.window->grab();
            shot.save(path + QStringLiteral(".png"));
            // The focused control and its ring, three times as large.
            if (QWidget* focused = QApplication::focusWidget(); focused && stage.window->isAncestorOf(focused)) {
                const QRect around(focused->mapTo(stage.window.get(), QPoint(0, 0)), focused->size());
                // A margin of 16 on each side keeps the ring in the picture: a control of 100 x 40
                // is cut out at 132 x 72 and saved at 396 x 216.
                shot.copy(around.adjusted(-16, -16, 16, 16))
                    .scaled(QSize(3 * (around.width() + 32), 3 * (around.height() + 32)))
                    .save(path + QStringLiteral("_focus.png"));
            }
            // Taken down as in walkScreen, window first and then the pools, so this screen's work
            // does not run on while the next one is being shot.
            stage.window.reset();
            QThreadPool::globalInstance()->waitForDone();
            longWorkPool()->waitForDone();
        }
    }
}

} // namespace

} // namespace keyboard_walk_test
