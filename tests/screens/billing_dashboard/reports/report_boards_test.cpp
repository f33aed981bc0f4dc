// The expense and staff shift boards built straight from their inputs, and
// the cash dialogs' reconciliation boxes as the user types.

#include "screens/billing_dashboard/reports/day_close_views.h"
#include "screens/billing_dashboard/reports/expense_board.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_dialogs.h"
#include "screens/billing_dashboard/reports/staff_boards.h"
#include "support/dashboard_fixture.h"
#include "support/dialog_driver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace report_boards_test {

using namespace billing_reports;
using pelmar_test::clickButton;
using pelmar_test::typeInto;
using pelmar_test::whenShown;

namespace {

// All dates fall in March 2025 at 10:00, so the day alone decides the order. The title stays
// empty, which leaves the board to work out what to show as the heading.
BillingRecordPtr<BillingExpense> expense(std::string id, std::string category, double amount, std::string mode,
                                         int day)
{
    BillingExpense e;
    e.id = std::move(id);
    e.category = std::move(category);
    e.title = "";
    e.amount = amount;
    e.paymentMode = std::move(mode);
    e.date = BillingDateTime::local(2025, 3, day, 10);
    return std::make_shared<const BillingExpense>(e);
}

// A missing label gives an empty string, so a comparison with real text fails with a readable
// message instead of crashing on a null pointer.
QString text(QWidget* parent, const char* objectName)
{
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(objectName));
    return label ? label->text() : QString();
}

// The value and caption of the metric tile labelled `label`.
std::pair<QString, QString> tile(QWidget* board, const QString& label)
{
    // Tiles are recognised by their "metricLabel" property, not by position, so moving them around
    // the board does not disturb the checks. An unknown label yields two empty strings.
    for (QWidget* tile : board->findChildren<QWidget*>())
        if (tile->property("metricLabel").toString() == label)
            return {text(tile, "metricTileValue"), text(tile, "metricTileCaption")};
    return {};
}

// The texts keep the order in which Qt lists the child labels, and the ranking check below relies
// on it.
QStringList chipTexts(QWidget* row)
{
    QStringList texts;
    for (QLabel* chip : row->findChildren<QLabel*>())
        texts << chip->text();
    return texts;
}

} // namespace

// Nine expenses against a limit of eight tiles. The amounts add up to 2404.6, split into 1174.6 in
// cash and 1230 by UPI, so each figure on the board can be traced back to the list.
TEST(ExpenseBoardTest, NewestEightTilesCategoryChipsAndModeTotals)
{
    std::vector<BillingRecordPtr<BillingExpense>> expenses = {
        expense("a", "Rent", 1000, "cash", 1),       expense("b", " Salary ", 500, "upi", 2),
        expense("c", "", 99.6, "cash", 3),           expense("d", "Transport", 20, "cash", 4),
        expense("e", "Packaging", 30, "upi", 5),     expense("f", "Internet", 40, "cash", 6),
        expense("g", "Marketing", 10, "cash", 7),    expense("h", "Electricity", 700, "upi", 8),
        expense("i", "Maintenance", 5, "cash", 9),
    };
    // Collects the ids handed to the edit action, to show which record a tile's button really
    // belongs to.
    std::vector<QString> edited;
    ExpenseBoardActions actions;
    actions.add = [] {};
    actions.edit = [&](const BillingExpense& e) { edited.push_back(QString::fromStdString(e.id)); };
    actions.remove = [](const BillingExpense&) {};
    std::unique_ptr<QWidget> board(expenseManagementBoard(nullptr, expenses, 2404.6, "range", actions));

    EXPECT_EQ(tile(board.get(), "Total"), std::make_pair(QString("Rs 2404.60"), QString("9 entries")));
    EXPECT_EQ(tile(board.get(), "Cash"), std::make_pair(QString("Rs 1174.60"), QString("cash outflow")));
    EXPECT_EQ(tile(board.get(), "UPI"), std::make_pair(QString("Rs 1230"), QString("bank outflow")));
    // The five largest of the nine categories, by amount. " Salary " is trimmed, the blank
    // category becomes "Other" and its 99.6 is rounded to 100; Packaging with 30 is the first one
    // left out.
    EXPECT_EQ(chipTexts(board->findChild<QWidget*>("expenseCategoryChips")),
              (QStringList{"Rent Rs 1000", "Electricity Rs 700", "Salary Rs 500", "Other Rs 100", "Internet Rs 40"}));

    const QList<QWidget*> tiles = board->findChildren<QWidget*>("expenseTile");
    // Has to stop the test when it fails, since tiles up to index 7 are read below.
    ASSERT_EQ(tiles.size(), 8);
    // Newest first: the oldest (rent, 1 March) is the one left out.
    EXPECT_EQ(text(tiles[0], "expenseTitle"), "Maintenance");
    // Index 6 is the expense of 3 March, counting back from 9 March at index 0. It has neither
    // title nor category, and its heading stays empty, although its chip says "Other".
    EXPECT_EQ(text(tiles[6], "expenseTitle"), "");
    // A tile shows whole rupees, so 99.6 reads as 100, while the metric tiles above keep the
    // paise.
    EXPECT_EQ(text(tiles[6], "expenseAmount"), "Rs 100");
    // The detail line shows the category as it was stored, spaces included; just the chips tidy it
    // up.
    EXPECT_EQ(text(tiles[7], "expenseDetail"), "02 Mar 2025 |  Salary  | UPI");
    EXPECT_EQ(text(board.get(), "expenseMoreNote"), "1 more expenses in this range");
    tiles[7]->findChild<QToolButton*>("editExpenseButton")->click();
    // The button of the last tile must pass on its own record. Passing the first record, or one
    // picked by an index into the unsorted list, would give another id.
    EXPECT_EQ(edited, std::vector<QString>{"b"});
}

TEST(ExpenseBoardTest, EmptyRangeShowsTheEmptyBox)
{
    std::unique_ptr<QWidget> board(expenseManagementBoard(nullptr, {}, 0, "range", {}));
    EXPECT_EQ(text(board.get(), "expenseEmptyBox"), "No expenses recorded for this range.");
    // The row of chips is not built at all for an empty range, rather than being there without
    // chips.
    EXPECT_EQ(board->findChild<QWidget*>("expenseCategoryChips"), nullptr);
    EXPECT_EQ(tile(board.get(), "Total"), std::make_pair(QString("Rs 0"), QString("0 entries")));
}

TEST(StaffShiftBoardTest, WithoutShiftWithoutDrawerAndWithDrawer)
{
    // A null shift means that none is open. The board then offers the start button and shows
    // zeroes instead of reading any figures from the shift.
    std::unique_ptr<QWidget> none(staffShiftControlBoard(nullptr, nullptr, std::nullopt, [] {}, {}));
    EXPECT_EQ(text(none.get(), "staffShiftTitle"), "No active staff shift");
    EXPECT_EQ(none->findChild<QPushButton*>("startStaffShiftButton")->text(), "Start");
    EXPECT_EQ(text(none.get(), "staffShiftLine"), "Start a shift before billing to tag sales with staff.");
    EXPECT_EQ(tile(none.get(), "Opening Cash"), std::make_pair(QString("Rs 0"), QString("not started")));
    EXPECT_EQ(tile(none.get(), "Cash In / Out").first, "Rs 0 / Rs 0");

    BillingStaffShift shift;
    shift.id = "s";
    shift.staffName = "Asha";
    shift.openedAt = BillingDateTime::local(2025, 3, 5, 9, 30);
    shift.openingCash = 500;
    // Opened before the range: no drawer row, so the drawer holds what it started with.
    std::unique_ptr<QWidget> early(staffShiftControlBoard(nullptr, &shift, std::nullopt, [] {}, [] {}));
    EXPECT_EQ(tile(early.get(), "Expected Cash").first, "Rs 500");
    EXPECT_EQ(tile(early.get(), "Cash In / Out").first, "Rs 0 / Rs 0");
    EXPECT_EQ(tile(early.get(), "Opening Cash").second, "drawer start");
    // The function and the tile must agree: without drawer figures, the expected cash is the
    // opening cash.
    EXPECT_DOUBLE_EQ(expectedShiftCash(&shift, std::nullopt), 500);

    // Cash in, cash out and expected cash. The last one is 500 opening + 250.5 in - 100 out =
    // 650.5.
    const ShiftDrawerFigures drawer{250.5, 100, 650.5};
    std::unique_ptr<QWidget> counted(staffShiftControlBoard(nullptr, &shift, drawer, [] {}, [] {}));
    EXPECT_EQ(text(counted.get(), "staffShiftTitle"), "Asha");
    EXPECT_EQ(counted->findChild<QPushButton*>("closeStaffShiftButton")->text(), "Close");
    // Taken from the drawer figures as soon as there are any, no longer from the opening cash of
    // 500.
    EXPECT_EQ(tile(counted.get(), "Expected Cash").first, "Rs 650.50");
    EXPECT_EQ(tile(counted.get(), "Cash In / Out").first, "Rs 250.50 / Rs 100");
}

TEST(CashDialogsTest, CloseShiftDifferenceFollowsTheCountedCash)
{
    BillingStaffShift shift;
    shift.id = "s";
    shift.staffName = "Asha";
    shift.openedAt = BillingDateTime::local(2025, 3, 5, 9);
    shift.openingCash = 500;
    struct Case
    {
        const char* counted;
        QString box;
    };
    // The box shows the counted cash minus the 600 expected. Blank, non-numeric and negative input
    // count as 0, hence short by 600. The huge amount is capped at 999999999, which leaves an
    // excess of 999999399. The plain 600 stands last because the last text typed is the one that
    // gets saved.
    const std::vector<Case> cases = {
        {"", "Short Rs 600.00"},           {"abc", "Short Rs 600.00"}, {"-20", "Short Rs 600.00"},
        {"602.5", "Excess Rs 2.50"},        {"500", "Short Rs 100.00"},
        {"9999999999", "Excess Rs 999999399.00"}, {"600", "Cash matched"},
    };
    QString first;
    std::vector<QString> boxes;
    // Set up before the dialog is shown, because showCloseStaffShiftDialog() returns only once the
    // dialog is closed. The results are therefore gathered in outer variables and compared
    // afterwards.
    whenShown("closeShiftDialog", [&](QWidget* dialog) {
        // Read before anything is typed: the field starts with the expected cash, so the box
        // begins as matched.
        first = text(dialog, "closeShiftDifferenceLabel");
        for (const Case& c : cases) {
            typeInto(dialog, "closingCashField", c.counted);
            boxes.push_back(text(dialog, "closeShiftDifferenceLabel"));
        }
        clickButton(dialog, "closeShiftSaveButton");
    });
    const std::optional<BillingStaffShift> closed =
        showCloseStaffShiftDialog(nullptr, shift, BillingDateTime::local(2025, 3, 5, 18), 600);
    EXPECT_EQ(first, "Cash matched");
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(boxes[i], cases[i].box) << cases[i].counted;
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closingCash, std::optional<double>(600));
    // The closing time is the moment passed to the dialog, which lies after the opening at 9:00.
    EXPECT_EQ(closed->closedAt, std::optional<BillingDateTime>(BillingDateTime::local(2025, 3, 5, 18)));
}

// Closes 5 March at once, after typing the counted cash and note when given;
// the difference box as it read just before saving.
std::optional<BillingDayClose> closeDay(const BillingDayCloseSummary& summary, const char* counted, const char* note,
                                        QString* box)
{
    whenShown("dayCloseDialog", [&](QWidget* dialog) {
        // A null pointer leaves the field as the dialog filled it, which is how the starting value
        // gets tested.
        if (counted)
            typeInto(dialog, "countedCashField", counted);
        auto* noteField = dialog->findChild<QPlainTextEdit*>("dayCloseNoteField");
        // Room for two lines of note at least.
        EXPECT_GE(noteField->minimumHeight(), noteField->fontMetrics().lineSpacing() * 2);
        if (note)
            noteField->setPlainText(note);
        *box = text(dialog, "dayCloseDifferenceLabel");
        clickButton(dialog, "dayCloseSaveButton");
    });
    return showDayCloseDialog(nullptr, summary, nullptr);
}

// Purchases of 80 in cash and no sales give an expected cash of -80. A drawer cannot hold less
// than nothing, so the counted cash starts at 0, and 0 - (-80) is an excess of 80.
TEST(CashDialogsTest, DayCloseWithNegativeExpectedCashStartsWithAnExcess)
{
    BillingDayCloseSummary summary;
    summary.businessDate = BillingDateTime::local(2025, 3, 5);
    summary.cashPurchasePayments = 80;
    QString box;
    const std::optional<BillingDayClose> close = closeDay(summary, nullptr, "   ", &box);
    EXPECT_EQ(box, "Excess Rs 80.00");
    ASSERT_TRUE(close);
    EXPECT_DOUBLE_EQ(close->countedCash, 0);
    EXPECT_DOUBLE_EQ(close->expectedClosingCash, -80);
    EXPECT_DOUBLE_EQ(close->difference, 80);
    // A note made up of spaces is stored as empty.
    EXPECT_EQ(close->note, "");
}

// The typed 100.005 lies half a paisa above the expected 100, right where rounding decides between
// "matched" and an excess. The text is not fixed here; what matters is that the box and the saved
// difference round the same way.
TEST(CashDialogsTest, DayCloseBoxAgreesWithTheStoredDifference)
{
    BillingDayCloseSummary summary;
    summary.businessDate = BillingDateTime::local(2025, 3, 5);
    summary.cashSales = 100;
    QString box;
    const std::optional<BillingDayClose> close = closeDay(summary, "100.005", nullptr, &box);
    ASSERT_TRUE(close);
    EXPECT_EQ(box, QString::fromStdString(cashReconciliationText(close->difference)));
}

} // namespace report_boards_test
