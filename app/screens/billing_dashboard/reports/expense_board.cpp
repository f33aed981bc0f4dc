/*
 * Builds the board of operating expenses for a range, from the payment totals down to the newest
 * entries. One pass over the records gathers the cash, UPI and category sums, while the grand
 * total is taken from the caller as given. The board changes no data: adding, editing and deleting
 * go out through the caller's actions, and the figures stay as they were built until a new board
 * is made.
 */
#include "screens/billing_dashboard/reports/expense_board.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <map>

using namespace billing_dashboard_screen;

namespace billing_reports {

// The names below must match the spelling that normalizedExpenseCategory returns, so raw text is
// never compared directly. A category without a branch here still works and gets the receipt.
DashboardIcon expenseCategoryIcon(std::string_view category)
{
    const std::string name = normalizedExpenseCategory(category);
    if (name == "Rent")
        return DashboardIcon::Home;
    if (name == "Salary")
        return DashboardIcon::People;
    if (name == "Electricity")
        return DashboardIcon::LightMode;
    if (name == "Transport")
        return DashboardIcon::Warehouse;
    if (name == "Packaging")
        return DashboardIcon::Inventory;
    if (name == "Maintenance")
        return DashboardIcon::Tune;
    if (name == "Internet")
        return DashboardIcon::Backup;
    if (name == "Marketing")
        return DashboardIcon::BellRinging;
    return DashboardIcon::Receipt;
}

namespace {

// Builds one entry's row. The edit and delete handlers hold their own copies of the record pointer
// and the actions, so they do not rely on the references passed in, which may be gone by the time
// of a click.
QWidget* expenseTile(QWidget* parent, const BillingRecordPtr<BillingExpense>& expense, const ExpenseBoardActions& actions)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("expenseTile"));
    // The selector names the tile, so the background and rounded corners do not spread to the
    // labels inside it, which are QFrames too.
    tile->setStyleSheet(QStringLiteral("QFrame#expenseTile { background-color: %1; border-radius: 10px; }")
                            .arg(cssColor(pcSurfaceAltColor())));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 6, 6, 6);
    row->addWidget(iconLabel(tile, expenseCategoryIcon(expense->category), kReportOrange, 22));
    auto* texts = new QVBoxLayout;
    const std::string title = text_utils::trim(expense->title);
    // A title of blanks would leave the row without a heading, so the category stands in for it.
    texts->addWidget(oneLineLabel(tile, qs(title.empty() ? expense->category : title), "expenseTitle", 0, true));
    texts->addWidget(oneLineLabel(tile,
                                  qs(billing_formatters::formatDateOnly(expense->date) + " | " + expense->category + " | "
                                     + collectionModeLabel(expense->paymentMode)),
                                  "expenseDetail", 0, false, pcMutedTextColor()));
    row->addLayout(texts, 1);
    row->addWidget(textLabel(tile, qs(wholeRupees(expense->amount)), "expenseAmount", 0, true));
    auto* edit = new QToolButton(tile);
    edit->setObjectName(QStringLiteral("editExpenseButton"));
    edit->setToolTip(QStringLiteral("Edit expense"));
    edit->setIcon(dashboardIconSet(DashboardIcon::Tune, pcAccentColor(), 18));
    // The handler passes the record as it was when the board was built. Both callbacks are called
    // unchecked and must be set.
    QObject::connect(edit, &QToolButton::clicked, tile, [actions, expense] { actions.edit(*expense); });
    row->addWidget(edit);
    auto* remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("deleteExpenseButton"));
    remove->setToolTip(QStringLiteral("Delete expense"));
    remove->setIcon(dashboardIconSet(DashboardIcon::Delete, kReportRed, 18));
    QObject::connect(remove, &QToolButton::clicked, tile, [actions, expense] { actions.remove(*expense); });
    row->addWidget(remove);
    return tile;
}

} // namespace

QWidget* expenseManagementBoard(QWidget* parent, BillingRecordSpan<BillingExpense> expenses,
                                double total, const QString& rangeLabel, const ExpenseBoardActions& actions)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "expenseManagementBoard", &column);

    // Copies the list of pointers, so sorting leaves the order of the caller's records alone.
    std::vector<BillingRecordPtr<BillingExpense>> sorted(expenses.begin(), expenses.end());
    // Newest first, as only the first few get a tile. The sort is stable, so entries with the same
    // date and time keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->date > b->date; });
    // An amount with any other payment mode is added to neither sum but still counts in its
    // category, so cash and UPI together can be less than the total shown.
    double cash = 0;
    double upi = 0;
    std::map<std::string, double> byCategory;
    for (const BillingRecordPtr<BillingExpense>& expense : sorted) {
        if (expense->paymentMode == BillingCollectionMode::cash)
            cash += expense->amount;
        else if (expense->paymentMode == BillingCollectionMode::upi)
            upi += expense->amount;
        // Groups by the trimmed text, so " Rent" and "Rent" share one sum, and a blank category
        // joins the one for other expenses.
        const std::string category = text_utils::trim(expense->category);
        byCategory[category.empty() ? std::string(kOtherExpenseCategory) : category] += expense->amount;
    }
    // A map is ordered by its keys, so the sums move to a vector to be ranked by amount. The
    // stable sort keeps the map's order for ties: Rent and Salary at 500 each list Rent first.
    std::vector<std::pair<std::string, double>> categories(byCategory.begin(), byCategory.end());
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(board, DashboardIcon::Receipt, kReportOrange, 20));
    head->addWidget(textLabel(board, QStringLiteral("Operating expenses"), "expenseBoardTitle", 13, true), 1);
    auto* add = new QPushButton(QStringLiteral("Add"), board);
    add->setObjectName(QStringLiteral("addExpenseButton"));
    QObject::connect(add, &QPushButton::clicked, board, [actions] { actions.add(); });
    head->addWidget(add);
    column->addLayout(head);
    column->addWidget(mutedLabel(board, rangeLabel, "expenseRangeLabel"));

    // The first tile pairs the caller's total with the number of records given, so both should
    // cover the same range.
    std::vector<QWidget*> tiles = {
        metricTile(board,
                   {QStringLiteral("Total"), qs(moneyLabel(total)),
                    QString::number(expenses.size()) + QStringLiteral(" entries"), DashboardIcon::Receipt,
                    kReportOrange},
                   MetricStyle::tinted),
        metricTile(board,
                   {QStringLiteral("Cash"), qs(moneyLabel(cash)), QStringLiteral("cash outflow"),
                    DashboardIcon::PointOfSale, kReportGreen},
                   MetricStyle::tinted),
        metricTile(board,
                   {QStringLiteral("UPI"), qs(moneyLabel(upi)), QStringLiteral("bank outflow"), DashboardIcon::Backup,
                    kReportBlue},
                   MetricStyle::tinted),
    };
    column->addWidget(new TileGrid(tiles, TileGrid::threeAcross, 118, board));

    if (!categories.empty()) {
        QStringList chips;
        // The bound keeps the loop inside the list when there are fewer than five categories. Each
        // sum is rounded once, after adding, so rounding errors do not pile up per entry.
        for (std::size_t i = 0; i < std::min<std::size_t>(5, categories.size()); ++i)
            chips << qs(categories[i].first + " Rs " + wholeAmount(money_rounding::roundMoney(categories[i].second)));
        column->addWidget(chipRow(board, chips, "expenseCategoryChips"));
    }
    if (sorted.empty()) {
        QLabel* empty = mutedLabel(board, QStringLiteral("No expenses recorded for this range."), "expenseEmptyBox");
        // setStyleSheet replaces the old sheet, so the muted label's own style is put in front to
        // keep it.
        empty->setStyleSheet(empty->styleSheet()
                             + QStringLiteral("border: 1px dashed %1; border-radius: 10px; padding: 14px;")
                                   .arg(cssColor(pcSectionBorderColor())));
        column->addWidget(empty);
        return board;
    }
    // Limits only the tiles; the sums and chips above cover all the entries.
    constexpr std::size_t kShown = 8;
    for (std::size_t i = 0; i < std::min(kShown, sorted.size()); ++i)
        column->addWidget(expenseTile(board, sorted[i], actions));
    // The sizes are unsigned, so the subtraction is valid only behind this check; with 11 entries
    // the note says 3 more.
    if (sorted.size() > kShown)
        column->addWidget(mutedLabel(board,
                                     QString::number(sorted.size() - kShown)
                                         + QStringLiteral(" more expenses in this range"),
                                     "expenseMoreNote"));
    return board;
}

} // namespace billing_reports
