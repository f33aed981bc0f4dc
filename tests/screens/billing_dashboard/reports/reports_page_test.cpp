// The reports page on a real dashboard and store: its range and figures, and
// the expense and staff shift actions through their dialogs and hooks.

#include "components/snack_bar.h"
#include "components/theme/app_theme.h"
#include "components/theme/focus_ring.h"
#include "screens/billing_dashboard/reports/report_boards.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/shared/guide_mode.h"
#include "screens/billing_dashboard/shared/guide_sheet.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/reports/logic/report_page_data.h"
#include "screens/billing_dashboard/reports/logic/report_range.h"
#include "screens/billing_dashboard/reports/reports_section.h"
#include "support/dashboard_fixture.h"
#include "reports_test_support.h"
#include "support/dialog_driver.h"
#include "support/keyboard_driver.h"
#include "support/future_results.h"
#include "support/wait_until.h"
#include "models/billing_formatters.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace reports_page_test {

using pelmar_test::clickButton;
using pelmar_test::typeInto;
using pelmar_test::whenShown;
using namespace billing_reports;

using namespace reports_test;

namespace {

using ReportsPageTest = ReportsFixture;

// Builds the name under which a tab is found from its label on screen, so accounting gives
// reportFocus_Accounts. Renaming a label changes the names the tests look for.
QString objectNameOfTab(ReportFocus focus)
{
    return QStringLiteral("reportFocus_") + reportFocusLabel(focus);
}

} // namespace

// Of the four bills two count: 120 paid and 80 unpaid make net sales of 200. The one with status
// saved is left out in spite of its 500, and the 40 of the day before lies outside the active
// date.
TEST_F(ReportsPageTest, ShowsTheActiveDateFiguresOfTheStore)
{
    BillingStoreSnapshot::Changes changes;
    changes.bills = makeRecordList<BillingBill>({bill("p1", "paid", 120, 120, todayAt(9)),
                                                 bill("c1", "unpaid", 80, 0, todayAt(10)),
                                                 bill("s1", "saved", 500, 500, todayAt(11)),
                                                 bill("y1", "paid", 40, 40, todayAt(9).addMicroseconds(-86'400'000'000))});
    ReportsSection& page = openReports(BillingStoreSnapshot::empty().copyWith(changes));
    EXPECT_EQ(page.figures().billCount, 2);
    EXPECT_DOUBLE_EQ(page.figures().netSales, 200);
    // What is still owed is the total less what was received: nothing on the paid bill and all 80
    // on the unpaid one.
    EXPECT_DOUBLE_EQ(page.figures().receivable, 80);
    EXPECT_EQ(page.range().label, billing_formatters::formatDateOnly(BillingDateTime::now()) + " active date");

    auto* filter = page.findChild<billing_dashboard_screen::DateRangeFilterCard*>("dateRangeFilterCard");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->chips(), (QStringList{"2 bills", "Paid 1", "Credit 1"}));
    EXPECT_FALSE(filter->clearButton()->isVisible());
    QWidget* netSales = page.findChild<QWidget*>("reportKpi_NetSales");
    ASSERT_NE(netSales, nullptr);
    EXPECT_EQ(labelText(netSales, "metricTileValue"), "Rs 200");
    EXPECT_EQ(labelText(netSales, "metricTileCaption"), "2 saved bills");

    page.setReportFocus(ReportFocus::activity);
    // The helper gives its bills the same item, so the sales are merged into one row. A test that
    // needs several rows has to set the product ids itself, as the print test below does.
    EXPECT_EQ(page.soldItemRows().size(), 1u);
    EXPECT_NE(page.findChild<QWidget*>("soldItemsReportCard"), nullptr);
    EXPECT_NE(page.findChild<QWidget*>("reportGtcBoard"), nullptr);
}

TEST_F(ReportsPageTest, AddsEditsAndDeletesAnExpense)
{
    ReportsSection& page = openReports();
    page.setReportFocus(ReportFocus::accounting);
    // The name is left empty to show that the title falls back to Other. The amount has a fraction
    // so that rounding can be told apart from storing: the record keeps 99.6 while the board shows
    // Rs 100.
    whenShown("expenseDialog", [](QWidget* dialog) {
        typeInto(dialog, "expenseNameField", "");
        typeInto(dialog, "expenseAmountField", "99.60");
        clickButton(dialog, "expenseSaveButton");
    });
    clickButton(&page, "addExpenseButton");
    waitIdle();
    waitForSnackBar("Expense saved.");
    ASSERT_EQ(screen_->store().expenses->size(), 1u);
    // Kept as a copy, because the edit that follows changes the store and its id and date are to
    // be compared with these.
    const BillingExpense added = *(*screen_->store().expenses)[0];
    EXPECT_EQ(added.title, "Other");
    EXPECT_DOUBLE_EQ(added.amount, 99.6);
    EXPECT_EQ(labelText(&section(), "expenseAmount"), "Rs 100");

    whenShown("expenseDialog", [](QWidget* dialog) {
        typeInto(dialog, "expenseAmountField", "250");
        clickButton(dialog, "expenseSaveButton");
    });
    clickButton(&section(), "editExpenseButton");
    waitIdle();
    waitForSnackBar("Expense updated.");
    ASSERT_EQ(screen_->store().expenses->size(), 1u);
    // An edit must keep the id and the date. With a new id it would stand beside the old expense,
    // and with a new date it could move to another day's report.
    EXPECT_EQ((*screen_->store().expenses)[0]->id, added.id);
    EXPECT_EQ((*screen_->store().expenses)[0]->date, added.date);
    EXPECT_DOUBLE_EQ((*screen_->store().expenses)[0]->amount, 250);

    // The text is read while the dialog is open and compared after it has closed. It names the
    // amount after the edit, with two decimals where the board shows whole rupees.
    QString message;
    whenShown("deleteConfirmDialog", [&](QWidget* dialog) {
        message = labelText(dialog, "deleteConfirmMessage");
        clickButton(dialog, "deleteConfirmDeleteButton");
    });
    clickButton(&section(), "deleteExpenseButton");
    waitIdle();
    waitForSnackBar("Expense deleted.");
    EXPECT_EQ(message, "Delete Other worth Rs 250.00?");
    EXPECT_TRUE(reloadFromFile().expenses->empty());
}

// A tab or a saved dialog builds the boards anew; the keys stay with the
// control that had them, never falling to the app bar's Back, where the
// next Enter would ask to close billing mode.
TEST_F(ReportsPageTest, TheKeysStayOnTheTabAndOnAddExpenseWhenTheBoardsAreBuiltAnew)
{
    ReportsSection& page = openReports();
    screen_->activateWindow();
    // Key presses and focus are only dependable in the active window, so the test stops here if
    // the window does not become active in time.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen_.get(), pelmar_test::kHangLimitMs));
    const auto focusedName = [this] {
        QWidget* focused = screen_->focusWidget();
        return focused ? focused->objectName() : QStringLiteral("<nothing>");
    };
    auto* tab = page.findChild<QPushButton*>("reportFocus_Accounts");
    ASSERT_NE(tab, nullptr);
    tab->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tab, Qt::Key_Return);
    ASSERT_EQ(page.focus(), ReportFocus::accounting);
    EXPECT_EQ(focusedName(), "reportFocus_Accounts");
    // The name alone could belong to a widget elsewhere on the screen, so the focused control must
    // also lie inside the page.
    EXPECT_TRUE(page.isAncestorOf(screen_->focusWidget()));

    whenShown("expenseDialog", [](QWidget* dialog) {
        typeInto(dialog, "expenseAmountField", "250");
        clickButton(dialog, "expenseSaveButton");
    });
    // Looked up only after the Accounts tab was opened, as that focus holds the board with this
    // button.
    auto* add = page.findChild<QPushButton*>("addExpenseButton");
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Return);
    waitIdle();
    waitForSnackBar("Expense saved.");
    ASSERT_EQ(screen_->store().expenses->size(), 1u);
    // The save ends after the key press has returned, and the boards are rebuilt then. The focus
    // is therefore waited for and not read once.
    EXPECT_TRUE(pelmar_test::waitUntil([&] { return focusedName() == "addExpenseButton"; })) << focusedName().toStdString();
    EXPECT_TRUE(page.isAncestorOf(screen_->focusWidget()));
}

// The focus tabs from the keyboard: an arrow moves the chosen focus and the
// keys together, so the ring stands on the tab whose boards show, and Enter
// or Space shows the tab that has the keys; never the one left behind.
TEST_F(ReportsPageTest, TheArrowsMoveTheChosenTabAndTheKeysTogether)
{
    // One key press and what must hold after it: the focus whose boards show and the name of the
    // control that has the keys. Steps run one after the other on the same page, so each starts
    // where the last one ended.
    struct Step
    {
        Qt::Key key;
        ReportFocus shown;
        const char* keysOn;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // Besides the plain moves, the rows cover two edges. Right on Activity, the last tab, stays
    // there and does not wrap round to Overview. Enter and Space confirm the tab that has the keys
    // and leave the next arrow to go on from it.
    const Case cases[] = {
        {"Right, Enter and Space stay on Accounts",
         {{Qt::Key_Right, ReportFocus::accounting, "reportFocus_Accounts"},
          {Qt::Key_Return, ReportFocus::accounting, "reportFocus_Accounts"},
          {Qt::Key_Space, ReportFocus::accounting, "reportFocus_Accounts"}}},
        {"Right, Right, Left",
         {{Qt::Key_Right, ReportFocus::accounting, "reportFocus_Accounts"},
          {Qt::Key_Right, ReportFocus::staff, "reportFocus_Staff"},
          {Qt::Key_Left, ReportFocus::accounting, "reportFocus_Accounts"}}},
        {"Right past the last tab",
         {{Qt::Key_Right, ReportFocus::accounting, "reportFocus_Accounts"},
          {Qt::Key_Right, ReportFocus::staff, "reportFocus_Staff"},
          {Qt::Key_Right, ReportFocus::activity, "reportFocus_Activity"},
          {Qt::Key_Right, ReportFocus::activity, "reportFocus_Activity"},
          {Qt::Key_Left, ReportFocus::staff, "reportFocus_Staff"}}},
        {"Enter and Space between the arrows",
         {{Qt::Key_Right, ReportFocus::accounting, "reportFocus_Accounts"},
          {Qt::Key_Space, ReportFocus::accounting, "reportFocus_Accounts"},
          {Qt::Key_Right, ReportFocus::staff, "reportFocus_Staff"},
          {Qt::Key_Return, ReportFocus::staff, "reportFocus_Staff"},
          {Qt::Key_Left, ReportFocus::accounting, "reportFocus_Accounts"},
          {Qt::Key_Left, ReportFocus::overview, "reportFocus_Overview"},
          {Qt::Key_Return, ReportFocus::overview, "reportFocus_Overview"}}},
    };
    // The ring as the program draws it.
    app_main::applyPelmarTheme(false);
    // Each case opens a screen of its own, so it starts on Overview whatever tab the case before
    // ended on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportsSection& page = openReports();
        screen_->activateWindow();
        ASSERT_TRUE(pelmar_test::waitUntil([this] { return QApplication::activeWindow() == screen_.get(); }));
        auto* overview = page.findChild<QPushButton*>("reportFocus_Overview");
        ASSERT_NE(overview, nullptr);
        // Brings the keys to Overview by way of the keyboard, from where the first arrow of each
        // case counts.
        ASSERT_TRUE(pelmar_test::tabTo(screen_.get(), overview));
        for (const Step& step : c.steps) {
            SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
            // The key goes to whatever has the focus at that moment. A pointer kept from an
            // earlier step could be to a tab that was since rebuilt, and would hide a focus that
            // had wandered off.
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_EQ(page.focus(), step.shown);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->objectName().toStdString(), step.keysOn);
            EXPECT_TRUE(page.isAncestorOf(focused)) << "the keys are on a tab of the page shown";
            // Found from the focus shown and not from the name the keys are expected on, so the
            // checked tab is tested on its own account.
            auto* shownTab = page.findChild<QPushButton*>(objectNameOfTab(step.shown));
            ASSERT_NE(shownTab, nullptr);
            EXPECT_TRUE(shownTab->isChecked());
            const QWidget* ring = app_main::shownFocusRing();
            ASSERT_NE(ring, nullptr);
            EXPECT_TRUE(ring->isVisible());
            // Both widgets must have the same parent, since a geometry is given in the parent's
            // coordinates. Without this the next check could compare rectangles that do not belong
            // together.
            EXPECT_EQ(ring->parentWidget(), focused->parentWidget());
            EXPECT_TRUE(ring->geometry().contains(focused->geometry())) << "the ring stands round the focused tab";
        }
        // Ends the screen before the next case opens another one. The page reference is not to be
        // used after this.
        closeScreen();
    }
}

// With PELMAR_SCREENSHOT_DIR set, the tabs with the keys moved by Tab and
// Right onto Accounts, over a day of eight-digit totals, at the shop's sizes.
TEST_F(ReportsPageTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELMAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_SCREENSHOT_DIR to write screenshots";
    app_main::applyPelmarTheme(false);
    BillingStoreSnapshot::Changes changes;
    // The two bills make a net total of 58024590, wide enough to show whether the figures fit at
    // the smallest size.
    changes.bills = makeRecordList<BillingBill>({bill("p1", "paid", 45678912, 45678912, todayAt(9)),
                                                 bill("c1", "unpaid", 12345678, 0, todayAt(10))});
    // A screen is opened for each size, as the one before was moved to Accounts and the walk with
    // the keys starts from Overview.
    for (const QSize size : {QSize(1024, 768), QSize(1180, 720), QSize(1920, 1080)}) {
        ReportsSection& page = openReports(BillingStoreSnapshot::empty().copyWith(changes));
        screen_->resize(size);
        screen_->activateWindow();
        ASSERT_TRUE(pelmar_test::waitUntil([this] { return QApplication::activeWindow() == screen_.get(); }));
        auto* overview = page.findChild<QPushButton*>("reportFocus_Overview");
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(pelmar_test::tabTo(screen_.get(), overview));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // Lets the pending layout and painting finish, so the picture shows the tab after the move
        // and not in the middle of it.
        pelmar_test::settle();
        EXPECT_TRUE(screen_->grab().save(
            folder + QStringLiteral("/reports_tabs_%1x%2.png").arg(size.width()).arg(size.height())));
        closeScreen();
    }
}

// Follows one shift from start to close: a blank name is refused, a second shift is turned away, a
// bill sold meanwhile carries the shift, and the close stores the cash as counted.
TEST_F(ReportsPageTest, OneShiftAtATimeAndNewBillsCarryIt)
{
    ReportsSection& page = openReports();
    page.setReportFocus(ReportFocus::staff);
    whenShown("startShiftDialog", [](QWidget* dialog) {
        // A name of spaces counts as empty, so Save must leave the dialog open. The second name
        // has spaces round it and is stored as Asha without them.
        typeInto(dialog, "staffNameField", "   ");
        clickButton(dialog, "startShiftSaveButton");
        EXPECT_TRUE(dialog->isVisible());
        typeInto(dialog, "staffNameField", " Asha ");
        typeInto(dialog, "openingCashField", "500");
        clickButton(dialog, "startShiftSaveButton");
    });
    clickButton(&page, "startStaffShiftButton");
    waitIdle();
    waitForSnackBar("Asha shift started.");
    // The pointer is null while no shift is open. It is only used up to the next save, and the
    // shift is asked for again after the bill was stored.
    const BillingStaffShift* active = screen_->activeStaffShift();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->staffName, "Asha");
    EXPECT_DOUBLE_EQ(active->openingCash, 500);
    EXPECT_EQ(labelText(&section(), "staffShiftTitle"), "Asha");

    BillingStaffShift second;
    second.id = "other";
    second.staffName = "Ravi";
    second.openedAt = screen_->activeDateTimeNow();
    // Refused although the id and the name differ: what counts is that another shift is open, and
    // the message names that one.
    EXPECT_FALSE(pelmar_test::resultOf(screen_->startStaffShift(second)));
    EXPECT_EQ(currentSnackBarText(screen_.get()), "Close Asha shift before starting another.");

    // A bill saved now is stamped with the open shift.
    screen_->draftFor(1).items = {billing_home::BillItem({.productId = "pen", .productName = "Pen", .quantity = 2, .rate = 10})};
    screen_->selectSlot(1);
    // Saving a paid bill asks twice, first for the payment mode and then for a confirmation. Both
    // answers are set up before the save starts. The draft holds two pens at 10, so the shift
    // takes 20 in cash.
    whenShown("paidPaymentModeDialog", [](QWidget* dialog) { clickButton(dialog, "paidPaymentCashButton"); });
    whenShown("saveBillConfirmDialog", [](QWidget* dialog) { clickButton(dialog, "saveBillConfirmSaveButton"); });
    QFuture<bool> saved = screen_->saveSelectedBill("paid");
    waitIdle();
    // An idle store does not yet mean that the future is finished, so that is waited for as well
    // before its result is read.
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return saved.isFinished(); }));
    ASSERT_TRUE(saved.result());
    const std::string shiftId = screen_->activeStaffShift()->id;
    EXPECT_EQ((*screen_->store().bills)[0]->staffShiftId, shiftId);
    EXPECT_EQ((*screen_->store().bills)[0]->staffName, "Asha");

    // The bill was made in a slot, so the reports page is brought back before its shift button is
    // used.
    screen_->selectBottomIndex(7);
    section().setReportFocus(ReportFocus::staff);
    QString difference;
    whenShown("closeShiftDialog", [&](QWidget* dialog) {
        // Read before anything is typed. The field starts from the expected cash, the opening 500
        // and the 20 sold, so the label reads as matched.
        difference = labelText(dialog, "closeShiftDifferenceLabel");
        // Counts 120 less than the expected 520. A drawer that does not match can still be closed,
        // and the record must keep the 400 that was typed.
        typeInto(dialog, "closingCashField", "400");
        clickButton(dialog, "closeShiftSaveButton");
    });
    clickButton(&section(), "closeStaffShiftButton");
    waitIdle();
    waitForSnackBar("Asha shift closed.");
    EXPECT_EQ(difference, "Cash matched");
    EXPECT_EQ(screen_->activeStaffShift(), nullptr);
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.staffShifts->size(), 1u);
    // Compared with an optional, so a shift without any closing cash fails here too and is not
    // read as 0.
    EXPECT_EQ((*stored.staffShifts)[0]->closingCash, std::optional<double>(400));
}

// The business date moved back behind an open shift's opening: the shift
// still closes after it opened, so its drawer counts what it took.
TEST_F(ReportsPageTest, AShiftClosedAfterTheDateMovedBackNeverEndsBeforeItOpened)
{
    // Midnight of today is used for the opening of the shift and for the bill. With the business
    // date set back a day, the screen's own time is then sure to lie before the opening.
    const BillingDateTime today = billing_dashboard_screen::dateOnly(BillingDateTime::now());
    const BillingDateTime yesterday = today.addMicroseconds(-86'400'000'000LL);
    BillingStaffShift shift;
    shift.id = "shift-1";
    shift.staffName = "Asha";
    shift.openedAt = today;
    shift.openingCash = 500;
    BillingStoreSnapshot::Changes changes;
    // The sale has the very time at which the shift opened, so it also shows that the start of a
    // shift belongs to it.
    changes.bills = makeRecordList<BillingBill>({bill("b1", "paid", 120, 120, today)});
    changes.staffShifts = makeRecordList<BillingStaffShift>({std::make_shared<const BillingStaffShift>(shift)});
    openReports(BillingStoreSnapshot::empty().copyWith(changes));
    screen_->saveActiveBillingDate(yesterday);
    waitIdle();
    // Makes sure the case is really set up. If the screen's time were not before the opening, the
    // checks below would pass without testing anything.
    ASSERT_LT(screen_->activeDateTimeNow(), shift.openedAt);

    section().setReportFocus(ReportFocus::staff);
    whenShown("closeShiftDialog", [](QWidget* dialog) {
        // The opening 500 and the sale of 120, which is what the drawer should hold.
        typeInto(dialog, "closingCashField", "620");
        clickButton(dialog, "closeShiftSaveButton");
    });
    clickButton(&section(), "closeStaffShiftButton");
    waitIdle();
    waitForSnackBar("Asha shift closed.");

    {
        // The block keeps these references into the store from being used further down, where
        // another shift is saved.
        const BillingStoreSnapshot& stored = screen_->store();
        ASSERT_EQ(stored.staffShifts->size(), 1u);
        const BillingStaffShift& closed = *(*stored.staffShifts)[0];
        ASSERT_TRUE(closed.closedAt.has_value());
        // Written as not earlier, so closing at the same moment as the opening is allowed.
        EXPECT_FALSE(*closed.closedAt < closed.openedAt);
        // The day of the shift shows the sale in its drawer.
        const BillingStaffShiftReportSummary report =
            buildStaffReport(stored, reportRangeFor(std::nullopt, std::nullopt, today), BillingDateTime::now());
        // The report is made for today with no dates picked. If the shift had ended the day before
        // it opened, the 120 could not fall within it and the expected cash would stay at 500.
        ASSERT_EQ(report.shiftRows().size(), 1u);
        EXPECT_DOUBLE_EQ(report.shiftRows()[0].cashSales, 120);
        EXPECT_DOUBLE_EQ(report.shiftRows()[0].expectedClosingCash(), 620);
    }

    // The hook itself holds to the rule for any caller.
    BillingStaffShift reopened = shift;
    // A new id makes this a shift of its own. It can start because the first one has been closed
    // by now.
    reopened.id = "shift-2";
    QFuture<bool> started = screen_->startStaffShift(reopened);
    waitIdle();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return started.isFinished(); }));
    ASSERT_TRUE(started.result());
    // Asks outright for a closing time a day before the opening. The call must succeed and the
    // stored time must have been moved, which the loop at the end checks for both shifts.
    QFuture<bool> closing = screen_->closeStaffShift(reopened.copyWith(yesterday, 500, ""));
    waitIdle();
    ASSERT_TRUE(pelmar_test::waitUntil([&] { return closing.isFinished(); }));
    ASSERT_TRUE(closing.result());

    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.staffShifts->size(), 2u);
    for (const auto& saved : *stored.staffShifts) {
        ASSERT_TRUE(saved->closedAt.has_value()) << saved->id;
        EXPECT_FALSE(*saved->closedAt < saved->openedAt) << saved->id;
    }
}

// --- The page on its own, with its hooks in the test's hands ----------------------

namespace {

// Plays the dashboard for a page that stands alone: it notes the calls of the page and gives the
// answers the test has laid out. The hooks hold a pointer to this object, so it must be declared
// before the page and outlive it.
struct PageHooks
{
    std::vector<QString> guides;
    std::vector<std::string> permissions;
    // The answer to every permission request. The key is noted either way, so a test can tell a
    // refused request from one that was not made.
    bool allow = true;
    int printed = 0;
    std::vector<BillingSalesPrintRow> printedRows;
    // The answers of the date picker in the order they are used, with an empty one for a cancelled
    // dialog. Each call takes the first entry, so there must be as many entries as there will be
    // picks.
    std::vector<std::optional<BillingDateTime>> picks;

    ReportsSectionInputs inputs(const BillingStoreSnapshot& store, const BillingDateTime& activeDate, bool guide)
    {
        ReportsSectionInputs in;
        in.store = store;
        in.activeDate = activeDate;
        in.guideMode = guide;
        in.showGuide = [this](const billing_dashboard_screen::GuideInfo& info) { guides.push_back(info.title); };
        in.requireStaffPermission = [this](std::string_view key, const QString&) {
            permissions.emplace_back(key);
            return allow;
        };
        in.printSoldItems = [this](const std::string&, const std::vector<BillingSalesPrintRow>& rows, double, double) {
            ++printed;
            printedRows = rows;
            // Reports success at once through a finished future, so the page goes on as if the
            // printer had taken the job.
            return billing_dashboard_screen::readyFuture(true);
        };
        in.pickDate = [this](QWidget*, const QString&, const BillingDateTime&) {
            std::optional<BillingDateTime> next = picks.front();
            picks.erase(picks.begin());
            return next;
        };
        return in;
    }
};

BillingStoreSnapshot storeWithBills(std::vector<BillingRecordPtr<BillingBill>> bills)
{
    return BillingStoreSnapshot::empty().copyWith({.bills = makeRecordList<BillingBill>(std::move(bills))});
}

} // namespace

// The active date is 5 March, with a bill of 30 on it and one of 50 on 2 March. Which bill is
// counted therefore tells which range the page is using.
TEST(ReportsSectionTest, FilterPicksClearAndCategory)
{
    const BillingDateTime active = BillingDateTime::local(2025, 3, 5, 12);
    PageHooks hooks;
    ReportsSection page(hooks.inputs(storeWithBills({bill("a", "paid", 50, 50, BillingDateTime::local(2025, 3, 2, 9)),
                                                     bill("b", "paid", 30, 30, BillingDateTime::local(2025, 3, 5, 9))}),
                                     active, false));
    page.resize(1000, 700);
    EXPECT_EQ(page.figures().billCount, 1);

    // Laid out for the three picks that follow: 1 March as the start, 3 March as the end, and a
    // cancelled pick that must leave the range alone.
    hooks.picks = {BillingDateTime::local(2025, 3, 1), BillingDateTime::local(2025, 3, 3), std::nullopt};
    page.pickFromDate();
    // A start without an end makes a range of that one day, and the active date is no longer part
    // of it.
    EXPECT_EQ(page.range().label, "01 Mar 2025 - 01 Mar 2025");
    page.pickToDate();
    EXPECT_EQ(page.range().label, "01 Mar 2025 - 03 Mar 2025");
    // From 1 to 3 March only the bill of 50 is inside, and the one on the active date has dropped
    // out.
    EXPECT_EQ(page.figures().billCount, 1);
    EXPECT_DOUBLE_EQ(page.figures().netSales, 50);
    page.pickToDate();   // cancelled: nothing changes
    EXPECT_EQ(page.range().label, "01 Mar 2025 - 03 Mar 2025");

    page.clearFilter();
    EXPECT_EQ(page.range().label, "05 Mar 2025 active date");
    page.setSoldItemsCategory("General");
    EXPECT_EQ(page.soldItemsCategory(), "General");
    auto* filter = page.findChild<billing_dashboard_screen::DateRangeFilterCard*>("dateRangeFilterCard");
    // A chosen category is enough to offer Clear, even with the range back at its default. The
    // page was not shown in this test, so isVisible would be false in either case. isHidden tells
    // what the button itself was set to.
    EXPECT_FALSE(filter->clearButton()->isHidden());
    page.clearFilter();
    EXPECT_EQ(page.soldItemsCategory(), "All");
    // A category that none of the sold items has falls back to All, so the list cannot end up
    // empty under a filter nobody can see.
    page.setSoldItemsCategory("Nothing sold");
    EXPECT_EQ(page.soldItemsCategory(), "All");
    EXPECT_TRUE(hooks.guides.empty());
}

TEST(ReportsSectionTest, SoldItemsPrintAsksAndSendsEveryRow)
{
    const BillingDateTime active = BillingDateTime::local(2025, 3, 5, 12);
    PageHooks hooks;
    ReportsSection empty(hooks.inputs(BillingStoreSnapshot::empty(), active, false));
    empty.show();
    empty.printSoldItemsReport();
    EXPECT_EQ(currentSnackBarText(&empty), "No sold items to print.");
    // With nothing to print the page says so before it asks for permission, sparing the staff a
    // request that leads nowhere.
    EXPECT_TRUE(hooks.permissions.empty());

    std::vector<BillingRecordPtr<BillingBill>> bills;
    // Different product ids keep the 13 sales from being merged into one row. The page shows ten
    // tiles and a note for the other three, while the print gets all 13.
    for (int i = 0; i < 13; ++i) {
        BillingBill b = *bill("b" + std::to_string(i), "paid", 10, 10, BillingDateTime::local(2025, 3, 5, 9));
        b.items[0].productId = "p" + std::to_string(i);
        bills.push_back(std::make_shared<const BillingBill>(b));
    }
    ReportsSection page(hooks.inputs(storeWithBills(bills), active, false));
    page.show();
    page.setReportFocus(ReportFocus::activity);
    EXPECT_EQ(page.findChildren<QWidget*>("soldItemTile").size(), 10);
    EXPECT_EQ(labelText(&page, "soldItemsMoreNote"), "+3 more items included in print report.");
    hooks.allow = false;
    page.printSoldItemsReport();
    EXPECT_EQ(hooks.printed, 0);
    hooks.allow = true;
    page.printSoldItemsReport();
    // Asked on both tries, though only the second was allowed and printed. A permission is not
    // remembered from one print to the next.
    EXPECT_EQ(hooks.permissions, (std::vector<std::string>{"printReports", "printReports"}));
    EXPECT_EQ(hooks.printed, 1);
    EXPECT_EQ(hooks.printedRows.size(), 13u);
    // The message follows when the page has seen the print finish, which may be after the call has
    // returned, so it is waited for.
    EXPECT_TRUE(pelmar_test::waitUntil(
        [&] { return currentSnackBarText(&page) == "Sold items report sent to printer."; }));
}

// In guide mode each action shows its explanation and stops there: no permission is asked for and
// no date is picked. No pick was laid out, so the picker hook must not be reached.
TEST(ReportsSectionTest, GuideModeOnlyExplains)
{
    PageHooks hooks;
    ReportsSection page(hooks.inputs(BillingStoreSnapshot::empty(), BillingDateTime::local(2025, 3, 5), true));
    BillingExpense expense;
    expense.title = "Rent";
    BillingStaffShift shift;
    page.pickFromDate();
    page.clearFilter();
    page.setSoldItemsCategory("General");
    page.printSoldItemsReport();
    page.openExpenseDialog(nullptr);
    page.deleteExpense(expense);
    page.openStartShiftDialog();
    page.openCloseShiftDialog(shift, 0);
    page.setReportFocus(ReportFocus::staff);
    // The list is in the order of the calls, with the date filter twice for picking and clearing.
    // Changing the focus adds no entry, since moving between the tabs still works in guide mode.
    EXPECT_EQ(hooks.guides, (std::vector<QString>{"Reports Date Filter", "Reports Date Filter", "Sold Items Category",
                                                  "Print Sold Items Report", "Expense Entry", "Delete Expense",
                                                  "Start Staff Shift", "Close Staff Shift"}));
    EXPECT_TRUE(hooks.permissions.empty());
    EXPECT_EQ(page.focus(), ReportFocus::staff);
    EXPECT_TRUE(hooks.picks.empty());
}

TEST_F(ReportsPageTest, TwoQuickStartsLeaveOneOpenShift)
{
    openReports();
    const auto shiftOf = [this](std::string id, std::string name) {
        BillingStaffShift shift;
        shift.id = std::move(id);
        shift.staffName = std::move(name);
        shift.openedAt = screen_->activeDateTimeNow();
        return shift;
    };
    // Both pass the check before either is stored; the second is refused when
    // its turn to be saved comes.
    QFuture<bool> first = screen_->startStaffShift(shiftOf("a", "Asha"));
    // Started before the first has been waited for. A check made only at the call would let both
    // through, so the rule has to be checked once more when the save runs.
    QFuture<bool> second = screen_->startStaffShift(shiftOf("b", "Ravi"));
    EXPECT_TRUE(pelmar_test::resultOf(first));
    EXPECT_FALSE(pelmar_test::resultOf(second));
    waitIdle();
    const BillingStoreSnapshot stored = reloadFromFile();
    // The file must hold the first shift alone, which shows that the second was refused and not
    // stored and closed again.
    ASSERT_EQ(stored.staffShifts->size(), 1u);
    EXPECT_EQ((*stored.staffShifts)[0]->staffName, "Asha");
}

TEST_F(ReportsPageTest, GuideBannerExplainsThePage)
{
    openReports();
    screen_->setGuideMode(true);
    billing_dashboard_screen::GuideModeBanner* banner = nullptr;
    // The banner is looked for until it turns up on a visible page. Other widgets may carry the
    // same name while hidden, so the visibility is checked before the banner is taken.
    EXPECT_TRUE(pelmar_test::waitUntil([&] {
        for (QWidget* shown : screen_->findChildren<QWidget*>("guidedPage7"))
            if (shown->isVisible())
                banner = shown->findChild<billing_dashboard_screen::GuideModeBanner*>();
        return banner != nullptr;
    }));
    ASSERT_NE(banner, nullptr);
    QTest::mouseClick(banner->findChild<QLabel*>("guideModeBannerText"), Qt::LeftButton);
    QStringList sheets;
    // Each round of waiting adds the titles it finds, so the list may hold one several times. Only
    // whether the title is among them matters.
    EXPECT_TRUE(pelmar_test::waitUntil([&] {
        for (QWidget* widget : pelmar_test::visibleWindowsAndOverlays())
            if (auto* sheet = qobject_cast<billing_dashboard_screen::GuideInfoSheet*>(widget); sheet && sheet->isVisible())
                sheets << sheet->info().title;
        return sheets.contains("Reports Guide");
    }));
    // Closes the sheets before guide mode is turned off, so that none is left open over the screen
    // when the fixture ends it.
    for (QWidget* widget : pelmar_test::visibleWindowsAndOverlays())
        if (auto* sheet = qobject_cast<billing_dashboard_screen::GuideInfoSheet*>(widget))
            sheet->reject();
    screen_->setGuideMode(false);
}

} // namespace reports_page_test
