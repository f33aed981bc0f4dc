// The day close, the report exports and the boards fed by the report
// services, on a real dashboard and store.

#include "components/share_sheet.h"
#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/date_range_filter_card.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/reports/reports_section.h"
#include "support/dashboard_fixture.h"
#include "reports_test_support.h"
#include "support/dialog_driver.h"
#include "support/future_results.h"
#include "utils/private_export_folder.h"
#include "models/billing_formatters.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

namespace reports_day_close_test {

using pelmar_test::clickButton;
using pelmar_test::typeInto;
using pelmar_test::whenShown;
using namespace billing_reports;
using namespace reports_test;

namespace {

// A paid cash bill of one line taxed at 18% GST, tax included.
BillingRecordPtr<BillingBill> cashBill(std::string id, double total, const BillingDateTime& at)
{
    // The helper hands out a shared pointer to a const record, so the bill is copied into a local
    // that can be changed and wrapped in a new pointer at the end. Only the first line is taxed,
    // so the helper must give the bill at least one line.
    BillingBill b = *bill(std::move(id), "paid", total, total, at);
    BillingBillItem& line = b.items[0];
    line.taxCategory = "gst";
    line.taxRate = 18;
    // The total already holds the tax, so the taxable part is the total divided by 1.18 and the
    // tax is the rest: a total of 100 gives about 84.75 taxable and 15.25 tax. Taking the tax as
    // the remainder keeps the two parts adding up to the total.
    line.taxableValue = total / 1.18;
    line.taxAmount = total - total / 1.18;
    return std::make_shared<const BillingBill>(b);
}

// Starts each test on a store with one paid cash bill of 100, sold today at nine. The expected
// cash in the tests below rests on that figure: an opening of 0 gives 100 and an opening of 50
// gives 150. A change to the bill means changing those expectations too.
class ReportsDayCloseTest : public reports_test::ReportsFixture
{
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        BillingStoreSnapshot::Changes changes;
        changes.bills = makeRecordList<BillingBill>({cashBill("b1", 100, todayAt(9))});
        openReports(BillingStoreSnapshot::empty().copyWith(changes));
    }

    void TearDown() override
    {
        // The share handlers set by the tests capture locals of the test body by reference.
        // Putting an empty handler back here keeps a later share from reaching variables that are
        // gone.
        setShareFilesHandler({});
        ReportsFixture::TearDown();
    }

    // Gives the date as the messages and file texts of the page spell it. It reads the clock at
    // each call, so the tests expect the active billing date to be the real day.
    QString today() const { return QString::fromStdString(billing_formatters::formatDateOnly(BillingDateTime::now())); }
};

} // namespace

// Takes one day through its whole life on the same store: closed through the dialog, locked
// against a new expense, then closed again with another count. The later steps use the record left
// by the earlier ones, so their order matters.
TEST_F(ReportsDayCloseTest, ClosesUpdatesAndLocksTheDay)
{
    EXPECT_EQ(labelText(&section(), "dayCloseStatus"), "Day not closed");
    // Each row is typed into the open dialog without saving. Expected cash is the opening plus the
    // 100 sold, and the difference is counted less expected. A negative opening and a count that
    // is no number both read as 0, which gives Rs 100.00 expected and Short Rs 100.00. The huge
    // count is held at 999999999: less the expected 110 it leaves an excess of 999999889. The last
    // row is the one that gets saved.
    struct Case
    {
        const char* opening;
        const char* counted;
        const char* expected;
        const char* difference;
    } cases[] = {
        {"0", "100", "Rs 100.00", "Cash matched"},
        {"0", "102.5", "Rs 100.00", "Excess Rs 2.50"},
        {"0", "0", "Rs 100.00", "Short Rs 100.00"},
        {"-20", "abc", "Rs 100.00", "Short Rs 100.00"},
        {"50", "100", "Rs 150.00", "Short Rs 50.00"},
        {"10", "5000000000", "Rs 110.00", "Excess Rs 999999889.00"},
        {"50", "150", "Rs 150.00", "Cash matched"},
    };
    // Holds what the counted field showed before anything was typed. It is checked after the
    // dialog is done and must be 100, the expected cash with no opening amount, so a cashier with
    // a matching drawer need not type it.
    QString startCounted;
    // The handler is registered before the click that opens the dialog, and it drives the dialog
    // from inside. If it did not run, startCounted would stay empty and the check below would
    // fail.
    whenShown("dayCloseDialog", [&](QWidget* dialog) {
        startCounted = dialog->findChild<QLineEdit*>("countedCashField")->text();
        for (const Case& c : cases) {
            typeInto(dialog, "openingCashField", c.opening);
            typeInto(dialog, "countedCashField", c.counted);
            QWidget* row = dialog->findChild<QWidget*>("expectedClosingCashRow");
            // The figures must follow the typing at once, as nothing has been saved yet. Several
            // rows in the dialog share the name of the amount label, so it is looked up inside the
            // expected cash row.
            EXPECT_EQ(labelText(row, "dayCloseFigureAmount"), c.expected) << c.opening << " " << c.counted;
            EXPECT_EQ(labelText(dialog, "dayCloseDifferenceLabel"), c.difference) << c.opening << " " << c.counted;
        }
        // Saves with the last row still in the fields, an opening of 50 and a count of 150, which
        // the stored record is checked against below.
        clickButton(dialog, "dayCloseSaveButton");
    });
    clickButton(&section(), "dayCloseButton");
    waitIdle();
    waitForSnackBar("Day closed for " + today() + ".");
    EXPECT_EQ(startCounted, "100");
    ASSERT_EQ(screen_->store().dayCloses->size(), 1u);
    // Copied out by value, because the update further down changes the store and the id of this
    // first close is still needed to compare with.
    const BillingDayClose closed = *(*screen_->store().dayCloses)[0];
    EXPECT_DOUBLE_EQ(closed.openingCash, 50);
    EXPECT_DOUBLE_EQ(closed.expectedClosingCash, 150);
    EXPECT_DOUBLE_EQ(closed.countedCash, 150);
    EXPECT_DOUBLE_EQ(closed.difference, 0);
    EXPECT_TRUE(screen_->isBusinessDateClosed(screen_->activeBillingDate()));
    EXPECT_TRUE(labelText(&section(), "dayCloseStatus").startsWith("Closed "));
    EXPECT_EQ(section().findChild<QPushButton*>("dayCloseButton")->text(), "Update");
    // The metric tiles share one object name, so the right one is picked by its metricLabel
    // property. The pointer stays null when no tile matches, and the assertion then stops the test
    // before it is used.
    QWidget* differenceTile = nullptr;
    for (QWidget* tile : section().findChildren<QWidget*>("reportMetricTile"))
        if (tile->property("metricLabel").toString() == "Difference")
            differenceTile = tile;
    ASSERT_NE(differenceTile, nullptr);
    EXPECT_EQ(labelText(differenceTile, "metricTileValue"), "Rs 0");
    EXPECT_EQ(labelText(differenceTile, "metricTileCaption"), "cash matched");
    EXPECT_TRUE(section()
                    .findChild<billing_dashboard_screen::DateRangeFilterCard*>("dateRangeFilterCard")
                    ->chips()
                    .contains("Closed"));

    // The closed day takes no expense without an unlock.
    BillingExpense expense;
    expense.id = "e1";
    expense.amount = 10;
    // The dashboard's own idea of now dates the expense, so it falls on the business date that was
    // just closed.
    expense.date = screen_->activeDateTimeNow();
    EXPECT_FALSE(pelmar_test::resultOf(screen_->saveExpense(expense)));
    EXPECT_EQ(currentSnackBarText(screen_.get()),
              "Closed day " + today() + " is locked. Turn on Admin Control to unlock corrections.");

    // Opened a second time, the dialog starts from the stored close: the opening is 50 again and
    // the button reads Update. Only the count is changed, so expected stays 150 and a count of 140
    // leaves a difference of -10.
    whenShown("dayCloseDialog", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("openingCashField")->text(), "50");
        EXPECT_EQ(dialog->findChild<QAbstractButton*>("dayCloseSaveButton")->text(), "Update");
        typeInto(dialog, "countedCashField", "140");
        clickButton(dialog, "dayCloseSaveButton");
    });
    clickButton(&section(), "dayCloseButton");
    waitIdle();
    waitForSnackBar("Day close updated for " + today() + ".");
    // Read back from the database file, so the check covers what was written and not just what the
    // screen holds. One record with the first id shows that the update replaced the close and did
    // not add a second one for the day.
    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.dayCloses->size(), 1u);
    EXPECT_EQ((*stored.dayCloses)[0]->id, closed.id);
    EXPECT_DOUBLE_EQ((*stored.dayCloses)[0]->difference, -10);
}

TEST_F(ReportsDayCloseTest, ExportWritesTheBundleFilesInOrder)
{
    QStringList shared;
    QString sharedText;
    // Stands in for the system's share step and keeps the paths and the text. The same handler
    // serves both exports in this test, so the second one overwrites what the first one left.
    setShareFilesHandler([&](const QStringList& paths, const QString& text) {
        shared = paths;
        sharedText = text;
    });
    clickButton(&section(), "reportExportButton");
    const QStringList names = {"report_summary.pdf", "sales_report.csv",  "stock_report.csv",
                               "purchase_returns.csv", "profit_report.csv", "credit_report.csv",
                               "gst_tax_summary.csv", "gst_tax_sales.csv", "gst_tax_purchases.csv"};
    // Stops the test on a wrong count, since the loop below uses the positions in names to index
    // the shared list.
    ASSERT_EQ(shared.size(), names.size());
    // One time stamp for the whole export, without colons.
    const QString stamp = QFileInfo(shared[0]).fileName().section('_', 1, 1);
    // The stamp was cut from the first name as the field between its first two underscores. Every
    // file must carry that same stamp, so one read from the clock anew for each file could fail
    // here. The position is compared as well, which fixes the order in which the files are shared.
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(QFileInfo(shared[i]).fileName(), "pelmar_" + stamp + "_" + names[i]);
        EXPECT_TRUE(QFileInfo::exists(shared[i])) << shared[i].toStdString();
    }
    // Windows does not allow a colon in a file name, so a time written as hours:minutes would make
    // the export fail there.
    EXPECT_FALSE(stamp.contains(':'));
    EXPECT_EQ(sharedText, "PELMAR reports - " + today() + " active date");

    // The tax export button belongs to the accounting boards, so that focus is chosen before the
    // click.
    section().setReportFocus(ReportFocus::accounting);
    clickButton(&section(), "exportTaxReportButton");
    // The count is asserted first because the next lines index the list. Only the start and the
    // end of the names are compared, leaving the stamp between them open.
    ASSERT_EQ(shared.size(), 3);
    EXPECT_TRUE(QFileInfo(shared[0]).fileName().startsWith("pelmar_tax_"));
    EXPECT_TRUE(shared[0].endsWith("_summary.csv"));
    EXPECT_TRUE(shared[1].endsWith("_sales.csv"));
    EXPECT_TRUE(shared[2].endsWith("_purchases.csv"));
    EXPECT_EQ(sharedText, "PELMAR tax report - " + today() + " active date");
}

// The export folder cannot be made (a file holds its name): each export says
// so and shares nothing; with the name free again both export.
TEST_F(ReportsDayCloseTest, ExportsThatCannotBeWrittenSaySoAndShareNothing)
{
    QStringList shared;
    setShareFilesHandler([&](const QStringList& paths, const QString&) { shared = paths; });
    const std::filesystem::path folder =
        private_export_folder::privateExportFolder(BillingBackupService::temporaryDirectory());
    // One row for each export: the focus that shows its button, the message on failure and the
    // number of files shared on success. The overview export makes nine files and the tax export
    // three.
    const struct
    {
        ReportFocus focus;
        const char* button;
        const char* message;
        int files;
    } exports[] = {
        {ReportFocus::overview, "reportExportButton", "Failed to export reports.", 9},
        {ReportFocus::accounting, "exportTaxReportButton", "Failed to export tax report.", 3},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.button);
        section().setReportFocus(e.focus);
        // An earlier export may have left a real folder with files at this path. It has to go
        // first, as a plain file cannot be written where a directory stands.
        std::filesystem::remove_all(folder);
        pelmar_test::writeFile(folder, "another program's file");
        // Emptied before each attempt, so that the files shared by the row before are not taken
        // for a share by the failed one.
        shared.clear();
        clickButton(&section(), e.button);
        EXPECT_EQ(currentSnackBarText(screen_.get()), e.message);
        EXPECT_TRUE(shared.isEmpty());
        // The file in the way belongs to someone else as far as the export knows, so it must still
        // hold its text: the export may not delete or overwrite it to make room.
        EXPECT_EQ(pelmar_test::readFile(folder), "another program's file");

        std::filesystem::remove(folder);
        // Clears the failure message of the first attempt. Without this the last check, that the
        // bar is empty after a successful export, would still find the old text.
        showSnackBar(screen_.get(), QString());
        clickButton(&section(), e.button);
        EXPECT_EQ(shared.size(), e.files);
        EXPECT_EQ(currentSnackBarText(screen_.get()), "");
    }
}

// An expense, a day close or a shift start whose save the store refuses (a
// full disk) says it was not saved, never that it was, keeps its form open
// and the store keeps what it held; with the store taking writes again the
// same step saves.
TEST_F(ReportsDayCloseTest, ASaveTheStoreRefusesNeverReadsAsDone)
{
    // Each row names the table whose inserts are refused, the way to the dialog, how to fill it
    // and the message of a good save. The count function takes a snapshot, so one function serves
    // both the store in memory and the one read from the file.
    const struct
    {
        const char* table;
        ReportFocus focus;
        const char* dialog;
        std::function<void(QWidget*)> fill;
        const char* button;
        QString done;
        std::function<std::size_t(const BillingStoreSnapshot&)> count;
    } steps[] = {
        // The day close comes last: once it is stored the day takes nothing more.
        {"billing_expenses", ReportFocus::accounting, "expenseDialog",
         [](QWidget* dialog) {
             typeInto(dialog, "expenseAmountField", "40");
             clickButton(dialog, "expenseSaveButton");
         },
         "addExpenseButton", "Expense saved.", [](const BillingStoreSnapshot& s) { return s.expenses->size(); }},
        {"billing_staff_shifts", ReportFocus::staff, "startShiftDialog",
         [](QWidget* dialog) {
             typeInto(dialog, "staffNameField", "Asha");
             clickButton(dialog, "startShiftSaveButton");
         },
         "startStaffShiftButton", "Asha shift started.",
         [](const BillingStoreSnapshot& s) { return s.staffShifts->size(); }},
        {"billing_day_closes", ReportFocus::overview, "dayCloseDialog",
         [](QWidget* dialog) { clickButton(dialog, "dayCloseSaveButton"); }, "dayCloseButton",
         "Day closed for " + today() + ".", [](const BillingStoreSnapshot& s) { return s.dayCloses->size(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.table);
        const std::string trigger = std::string("refuse_") + step.table;
        // The trigger aborts every insert into this one table with an error text like that of a
        // full disk. The other tables still take writes, so the row tests the handling of its own
        // save.
        pelmar_test::execSqlOn(databaseFile(), "CREATE TRIGGER " + trigger + " BEFORE INSERT ON " + step.table +
                                                   " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
        // A refused form is left open for another Save; the cashier gives up
        // on it here with Escape.
        bool keptOpen = false;
        // Does the same step for both rounds. With refused set, the handler stays with the dialog
        // after pressing Save, notes whether it is still open and leaves it by Escape. Otherwise
        // it ends with the press and does not touch the dialog again.
        const auto run = [&](bool refused) {
            section().setReportFocus(step.focus);
            // Starts from an empty bar, so a text found afterwards comes from this attempt and not
            // from the step or round before.
            showSnackBar(screen_.get(), QString());
            whenShown(step.dialog, [&](QWidget* dialog) {
                step.fill(dialog);
                if (!refused)
                    return;
                // Waits for the save to come to its end before looking. Reading the visibility
                // straight after the press would find the dialog open simply because the store had
                // not answered yet.
                EXPECT_TRUE(pelmar_test::waitUntil([&] { return screen_->isStoreIdle() && dialog->isEnabled(); }));
                keptOpen = dialog->isVisible();
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            clickButton(&section(), step.button);
            waitIdle();
        };
        run(true);
        // The flag starts false and is set only inside the handler, so this also fails when the
        // dialog did not open at all.
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(pelmar_test::waitUntil([&] { return !currentSnackBarText(screen_.get()).isEmpty(); }));
        // Gives a message that comes late the time to show, so that a success text following the
        // refusal would be caught by the next check.
        pelmar_test::settle();
        EXPECT_NE(currentSnackBarText(screen_.get()), step.done);
        EXPECT_TRUE(currentSnackBarText(screen_.get()).contains("not saved")) << currentSnackBarText(screen_.get()).toStdString();
        EXPECT_EQ(step.count(screen_->store()), 0u);
        // Loads the store from disk besides looking at the one in memory, as a record kept in only
        // one of the two would be a save half done.
        EXPECT_EQ(step.count(BillingStoreService::load()), 0u);

        pelmar_test::execSqlOn(databaseFile(), "DROP TRIGGER " + trigger);
        run(false);
        waitForSnackBar(step.done);
        // Exactly one record: the good save went in, and the refused one was not stored later
        // alongside it.
        EXPECT_EQ(step.count(BillingStoreService::load()), 1u);
    }
}

TEST_F(ReportsDayCloseTest, BoardsOfTheServices)
{
    section().setReportFocus(ReportFocus::accounting);
    EXPECT_EQ(labelText(&section(), "trialBalanceTitle"), "Trial balance matched");
    EXPECT_NE(section().findChild<QWidget*>("profitMarginBoard"), nullptr);
    EXPECT_NE(section().findChild<QWidget*>("taxSummaryBoard"), nullptr);
    section().setReportFocus(ReportFocus::staff);
    EXPECT_EQ(labelText(&section(), "staffShiftTitle"), "No active staff shift");
    EXPECT_NE(section().findChild<QWidget*>("staffSalesReportBoard"), nullptr);
    EXPECT_NE(section().findChild<QWidget*>("shiftCashDrawerReportBoard"), nullptr);
}

// Builds the page without a dashboard or store. Only the active date is given, so the other inputs
// keep their defaults and each figure is worked out from no records.
TEST(ReportsSectionDayCloseTest, EmptyRangeAccountsShowZeroes)
{
    ReportsSectionInputs inputs;
    inputs.activeDate = BillingDateTime::local(2025, 3, 5, 12);
    ReportsSection page(inputs);
    page.setReportFocus(ReportFocus::accounting);
    EXPECT_EQ(labelText(&page, "trialBalanceTitle"), "Trial balance matched");
    EXPECT_EQ(labelText(&page, "trialBalanceLineCount"), "0 lines");
    EXPECT_EQ(labelText(&page, "trialBalanceTotals"), "Debit Rs 0.00 | Credit Rs 0.00");
    QWidget* board = page.findChild<QWidget*>("accountingSnapshotBoard");
    QStringList labels;
    for (QWidget* tile : board->findChildren<QWidget*>("reportMetricTile")) {
        labels << tile->property("metricLabel").toString();
        EXPECT_EQ(labelText(tile, "metricTileValue"), "Rs 0");
    }
    // The whole list is compared, so a tile added, dropped or moved in the board fails here as
    // well as a renamed one.
    EXPECT_EQ(labels, (QStringList{"Cash Book", "UPI / Bank", "Receivable", "Payable", "Sales", "Purchases"}));
    QWidget* profit = page.findChild<QWidget*>("profitMarginBoard");
    QStringList captions;
    for (QWidget* tile : profit->findChildren<QWidget*>("reportMetricTile"))
        captions << labelText(tile, "metricTileCaption");
    // With no sales a margin has nothing to be divided by. The captions must then read 0.0% and
    // not an infinite or undefined number.
    EXPECT_TRUE(captions.contains("0.0% margin"));
    EXPECT_TRUE(captions.contains("0.0% after expenses"));
    EXPECT_EQ(page.findChild<QWidget*>("profitCostNotice"), nullptr);
    EXPECT_EQ(labelText(&page, "expenseEmptyBox"), "No expenses recorded for this range.");
}

// Both refusals have to come before the staff permission is asked for. The permission hook notes
// each key and would grant it, so an empty list at the end shows that it was not called.
TEST(ReportsSectionDayCloseTest, SeveralDatesAskForOneAndEmptyRangesHaveNoTax)
{
    std::vector<std::string> permissions;
    ReportsSectionInputs inputs;
    inputs.activeDate = BillingDateTime::local(2025, 3, 5, 12);
    inputs.requireStaffPermission = [&](std::string_view key, const QString&) {
        permissions.emplace_back(key);
        return true;
    };
    // Answers each request with 7 March, two days after the active date, so picking the end date
    // turns the single day into a range of several days.
    inputs.pickDate = [](QWidget*, const QString&, const BillingDateTime&) {
        return std::optional<BillingDateTime>(BillingDateTime::local(2025, 3, 7));
    };
    ReportsSection page(inputs);
    page.show();
    page.exportTaxReport();
    EXPECT_EQ(currentSnackBarText(&page), "No tax data to export.");
    page.pickToDate();
    EXPECT_FALSE(page.range().singleDate);
    page.openDayCloseDialog();
    EXPECT_EQ(currentSnackBarText(&page), "Select a single date to close day.");
    EXPECT_TRUE(permissions.empty());
}

// Writes 16 pictures when the variable names a folder: two window sizes, light and dark, and four
// focuses each. The expense and the shift are saved first so that the boards have something to
// show.
TEST_F(ReportsDayCloseTest, Screenshots)
{
    const QByteArray folder = qgetenv("PELMAR_REPORTS_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set PELMAR_REPORTS_SCREENSHOTS to write screenshots";
    BillingExpense rent;
    rent.id = "rent";
    rent.category = "Rent";
    rent.title = "Shop rent";
    rent.amount = 1500;
    rent.date = screen_->activeDateTimeNow();
    ASSERT_TRUE(pelmar_test::resultOf(screen_->saveExpense(rent)));
    BillingStaffShift shift;
    shift.id = "s1";
    shift.staffName = "Asha";
    shift.openingCash = 500;
    shift.openedAt = todayAt(8);
    ASSERT_TRUE(pelmar_test::resultOf(screen_->startStaffShift(shift)));
    waitIdle();
    for (const QSize size : {QSize(1366, 768), QSize(800, 600)}) {
        for (const bool light : {true, false}) {
            AppearanceService::instance().setLightMode(light);
            screen_->resize(size);
            for (const ReportFocus focus : {ReportFocus::overview, ReportFocus::accounting, ReportFocus::staff,
                                            ReportFocus::activity}) {
                section().setReportFocus(focus);
                // Leaves the new boards a moment to be laid out and painted before the window is
                // grabbed.
                QTest::qWait(80);
                const QString name = QStringLiteral("%1/reports_%2_%3x%4_%5.png")
                                         .arg(QString::fromUtf8(folder), reportFocusLabel(focus).toLower())
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(light ? "light" : "dark");
                EXPECT_TRUE(screen_->grab().save(name));
            }
        }
    }
}

namespace {

// Adds nothing to the shared fixture but a suite name of its own. Unlike the day close fixture it
// opens no store in its set-up, so the test can start from a day that is already closed.
class ReportsClosedDayGuardTest : public ReportsFixture
{
};

} // namespace

// The day is closed by a record put in the store, not through the dialog. Each refused call is
// followed by a check of its result or message, and the reload at the end shows that none of them
// changed the file.
TEST_F(ReportsClosedDayGuardTest, ShiftsAndExpensesOfAClosedDayNeedTheUnlock)
{
    const BillingDateTime today = todayAt(12);
    // The number is one day of 24 hours in microseconds. Counting back from noon lands on the day
    // before even when the clocks change by an hour in between.
    const BillingDateTime yesterday = today.addMicroseconds(-86'400'000'000LL);
    BillingDayClose close;
    close.id = "c1";
    close.businessDate = billing_dashboard_screen::dateOnly(today);
    BillingStaffShift shift;
    shift.id = "s1";
    shift.staffName = "Asha";
    shift.openedAt = todayAt(9);
    BillingExpense onOpenDay;
    onOpenDay.id = "e1";
    onOpenDay.amount = 10;
    onOpenDay.date = yesterday;
    BillingExpense onClosedDay = onOpenDay;
    onClosedDay.id = "e2";
    onClosedDay.date = todayAt(10);
    BillingStoreSnapshot::Changes changes;
    changes.dayCloses = makeRecordList<BillingDayClose>({std::make_shared<const BillingDayClose>(close)});
    changes.staffShifts = makeRecordList<BillingStaffShift>({std::make_shared<const BillingStaffShift>(shift)});
    changes.expenses = makeRecordList<BillingExpense>(
        {std::make_shared<const BillingExpense>(onOpenDay), std::make_shared<const BillingExpense>(onClosedDay)});
    openReports(BillingStoreSnapshot::empty().copyWith(changes));
    const QString locked = "Closed day " + QString::fromStdString(billing_formatters::formatDateOnly(today))
        + " is locked. Turn on Admin Control to unlock corrections.";

    EXPECT_FALSE(pelmar_test::resultOf(screen_->closeStaffShift(shift.copyWith(todayAt(18), 100.0, ""))));
    EXPECT_EQ(currentSnackBarText(screen_.get()), locked);
    BillingStaffShift other = shift;
    other.id = "s2";
    EXPECT_FALSE(pelmar_test::resultOf(screen_->startStaffShift(other)));
    EXPECT_FALSE(pelmar_test::resultOf(screen_->deleteExpense(onClosedDay)));
    // An edit is guarded on the date it is saved with.
    BillingExpense movedIn = onOpenDay;
    movedIn.date = todayAt(11);
    EXPECT_FALSE(pelmar_test::resultOf(screen_->saveExpense(movedIn)));
    // Moving one off the closed day changes that day as a deletion would.
    BillingExpense movedOut = onClosedDay;
    movedOut.date = yesterday;
    EXPECT_FALSE(pelmar_test::resultOf(screen_->saveExpense(movedOut)));
    EXPECT_EQ(currentSnackBarText(screen_.get()), locked);
    // An edit on the open day stays free.
    BillingExpense edited = onOpenDay;
    edited.amount = 12;
    EXPECT_TRUE(pelmar_test::resultOf(screen_->saveExpense(edited)));

    const BillingStoreSnapshot stored = reloadFromFile();
    ASSERT_EQ(stored.staffShifts->size(), 1u);
    EXPECT_FALSE((*stored.staffShifts)[0]->closedAt);
    // Newest first: the closed day's expense stays where it was.
    ASSERT_EQ(stored.expenses->size(), 2u);
    // Both expenses must still be there with their own dates, so neither the refused deletion nor
    // the two refused moves left a trace. Only the amount of the open day's expense has changed,
    // from 10 to 12.
    EXPECT_EQ((*stored.expenses)[0]->id, "e2");
    EXPECT_EQ((*stored.expenses)[0]->date, todayAt(10));
    EXPECT_EQ((*stored.expenses)[1]->id, "e1");
    EXPECT_EQ((*stored.expenses)[1]->amount, 12);
}

} // namespace reports_day_close_test
