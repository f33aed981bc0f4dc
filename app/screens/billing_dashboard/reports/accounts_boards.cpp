/*
 * Builds three read-only boards for the accounts reports: tax, trial balance and profit. Each
 * function takes finished summaries, formats their figures into metric tiles and adds detail rows
 * or notices under them when there is something to show. The boards are snapshots without links
 * back to the data, so new figures need a new board. Colours and icons carry meaning throughout,
 * as the sign or completeness of a figure picks them.
 */
#include "screens/billing_dashboard/reports/accounts_boards.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace billing_dashboard_screen;

namespace billing_reports {

namespace {

// Marks a rate tile that carries tax; the grey-blue below marks one whose tax and cess come to
// zero or less.
const QColor kTaxOrange{0xEF, 0x6C, 0x00};
const QColor kTaxGreyBlue{0x60, 0x7D, 0x8B};

// One row with an icon, a title over a subtitle and the amount in whole rupees. Both the rate
// tiles and the HSN tiles are built here, so a change to the layout affects both lists.
QWidget* taxSummaryTile(QWidget* parent, const char* objectName, const QString& title, const QString& subtitle,
                        double amount, DashboardIcon icon, const QColor& color)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QString::fromLatin1(objectName));
    // The selector names this frame by its object name. QLabel derives from QFrame, so a plain
    // "QFrame" rule would also give the labels inside the tile the background and rounded corners.
    // The name must be set before this line, since the rule reads it back.
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border-radius: 10px; }")
                            .arg(tile->objectName(), cssColor(pcSurfaceAltColor())));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(iconLabel(tile, icon, color, 20));
    auto* texts = new QVBoxLayout;
    texts->addWidget(textLabel(tile, title, "taxTileTitle", 0, true));
    texts->addWidget(mutedLabel(tile, subtitle, "taxTileSubtitle"));
    // The stretch gives the texts the spare width and so pushes the amount to the right edge,
    // where the amounts of stacked tiles line up.
    row->addLayout(texts, 1);
    row->addWidget(textLabel(tile, qs(wholeRupees(amount)), "taxTileAmount", 0, true, color));
    return tile;
}

// Adds a heading and up to five tiles in the order of `rows`, without sorting them. `word` names
// the documents counted, such as "bills" or "purchases".
void addRateTiles(QWidget* board, QVBoxLayout* column, const QString& heading,
                  const std::vector<BillingTaxCategoryRow>& rows, const QString& word)
{
    // Leaves before the heading is added, so a side without rates takes no space on the board.
    if (rows.empty())
        return;
    column->addWidget(textLabel(board, heading, "taxRateHeading", 0, true));
    // With 7 rows the loop stops after 5, and with 3 it shows all 3. The explicit std::size_t is
    // needed because the literal 5 is an int and std::min can't deduce one type from both
    // arguments.
    for (std::size_t i = 0; i < std::min<std::size_t>(5, rows.size()); ++i) {
        const BillingTaxCategoryRow& row = rows[i];
        // Cess counts as part of the tax shown: a tax of 18.00 and a cess of 2.50 give 20.50. The
        // sum is rounded before the test for above zero below, so the icon and colour follow the
        // rounded figure.
        const double tax = money_rounding::roundMoney(row.taxAmount + row.cessAmount);
        column->addWidget(taxSummaryTile(
            board, "taxRateTile", qs(taxRateLabel(row.taxCategory, row.cessRate, row.taxRate)),
            QString::number(row.documentCount) + QStringLiteral(" ") + word + QStringLiteral(" | ")
                + QString::number(row.itemCount) + QStringLiteral(" items | Value Rs ")
                + qs(wholeAmount(row.taxableValue)),
            tax, tax > 0 ? DashboardIcon::Reports : DashboardIcon::Close, tax > 0 ? kTaxOrange : kTaxGreyBlue));
    }
}

} // namespace

// `onExport` must hold a callable, since calling an empty std::function throws. The returned board
// is parented to `parent`, and the caller has to place it in a layout.
QWidget* taxSummaryBoard(QWidget* parent, const BillingNetTaxSummary& summary, const QString& rangeLabel,
                         std::function<void()> onExport)
{
    // Filled in by boardFrame(), which hands back the board's layout through this pointer. It must
    // not be used before that call.
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "taxSummaryBoard", &column);
    auto* head = new QHBoxLayout;
    head->addWidget(textLabel(board, QStringLiteral("Accountant Export"), "taxBoardTitle", 13, true), 1);
    auto* csv = new QPushButton(QStringLiteral("CSV"), board);
    csv->setObjectName(QStringLiteral("exportTaxReportButton"));
    csv->setIcon(dashboardIconSet(DashboardIcon::Backup, pcAccentColor(), 18));
    // The callback is copied into the lambda because the parameter is gone by the time of a click.
    // With the board as context, the connection ends when the board is destroyed.
    QObject::connect(csv, &QPushButton::clicked, board, [onExport] { onExport(); });
    head->addWidget(csv);
    column->addLayout(head);

    const BillingTaxSummary& output = summary.outputSummary();
    const BillingTaxSummary& input = summary.inputSummary();
    // Decides the title, amount and colour of the third tile together. A net of exactly 0 is not
    // payable, so that tile then reads "Tax Credit" in green and shows the input credit balance.
    const bool payable = summary.netTaxPayable() > 0;
    const std::vector<MetricData> metrics = {
        {QStringLiteral("Output Tax"), qs(moneyLabel(output.totalTaxAmount())),
         QString::number(output.taxedItemCount()) + QStringLiteral(" sales items"), DashboardIcon::Receipt,
         kReportOrange},
        {QStringLiteral("Input Credit"), qs(moneyLabel(input.totalTaxAmount())),
         QString::number(input.taxedItemCount()) + QStringLiteral(" purchase items"), DashboardIcon::Inventory,
         kReportBlue},
        {payable ? QStringLiteral("Net Payable") : QStringLiteral("Tax Credit"),
         qs(moneyLabel(payable ? summary.netTaxPayable() : summary.inputCreditBalance())), rangeLabel,
         DashboardIcon::Reports, payable ? kReportRed : kReportGreen},
        {QStringLiteral("Taxable Sales"), qs(moneyLabel(output.taxableValue())),
         QString::number(output.hsnRows().size()) + QStringLiteral(" HSN groups"), DashboardIcon::Token,
         kReportDarkGreen},
    };
    std::vector<QWidget*> tiles;
    for (const MetricData& metric : metrics)
        tiles.push_back(metricTile(board, metric, MetricStyle::outlined));
    column->addWidget(new TileGrid(tiles, TileGrid::fourAcross, 118, board));

    // Sales rates come from the output side and purchase rates from the input side. The two lists
    // are limited separately, so up to ten rate tiles can appear.
    addRateTiles(board, column, QStringLiteral("Sales Output Rates"), output.categoryRows(), QStringLiteral("bills"));
    addRateTiles(board, column, QStringLiteral("Purchase Input Rates"), input.categoryRows(),
                 QStringLiteral("purchases"));
    // Rows without value and tax are dropped before the limit of five is applied, so they don't
    // use up places: of 8 rows with 3 empty ones, the 5 others are all shown. A row with zero
    // value but some tax or cess stays.
    std::vector<const BillingTaxHsnRow*> hsnRows;
    for (const BillingTaxHsnRow& row : output.hsnRows())
        if (row.taxableValue > 0 || money_rounding::roundMoney(row.taxAmount + row.cessAmount) > 0)
            hsnRows.push_back(&row);
    // Tests the filtered list, so the heading is also left out when rows exist but none of them
    // has a value or tax above zero.
    if (!hsnRows.empty()) {
        column->addWidget(textLabel(board, QStringLiteral("Sales HSN Summary"), "taxHsnHeading", 0, true));
        for (std::size_t i = 0; i < std::min<std::size_t>(5, hsnRows.size()); ++i) {
            const BillingTaxHsnRow& row = *hsnRows[i];
            column->addWidget(taxSummaryTile(board, "taxHsnTile", qs(row.hsnCode),
                                             qs(taxRateLabel(row.taxCategory, row.cessRate, row.taxRate))
                                                 + QStringLiteral(" | Value Rs ") + qs(wholeAmount(row.taxableValue)),
                                             money_rounding::roundMoney(row.taxAmount + row.cessAmount),
                                             DashboardIcon::Token, kReportBlue));
        }
    }
    return board;
}

// Reads single accounts by id from the summary and shows them under a trial balance header. The
// ids are plain strings, so a renamed account must be changed here too.
QWidget* accountingSnapshotBoard(QWidget* parent, const BillingAccountingSummary& summary)
{
    // Keeps the sign, which the cash and UPI tiles need to choose their wording. Receivable,
    // payable and sales below use the one-sided debit or credit balance instead.
    const auto signedOf = [&](std::string_view id) { return summary.balanceFor(id).signedBalance(); };
    const double cashBook = signedOf("cash");
    const double upi = signedOf("upi");
    const double receivable = summary.balanceFor("accountsReceivable").debitBalance();
    const double payable = summary.balanceFor("accountsPayable").creditBalance();
    const double sales = summary.balanceFor("sales").creditBalance();
    // A negative balance is shown as 0 here and in the next two lines. For returns and expenses
    // that also removes the tile, since those are added only above 0.
    const double salesReturns = std::max(0.0, signedOf("salesReturns"));
    const double expenses = std::max(0.0, signedOf("operatingExpenses"));
    const double purchases = std::max(0.0, signedOf("inventoryPurchases"));

    // Differences under 0.01 count as floating-point noise: totals that differ by 0.004 keep the
    // green frame and check icon, while a gap of 0.02 turns both amber with a warning icon.
    const bool apart = std::fabs(summary.totalDebit() - summary.totalCredit()) >= 0.01;
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "accountingSnapshotBoard", &column, apart ? kReportAmber : kReportGreen);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(board, apart ? DashboardIcon::Warning : DashboardIcon::CheckCircle,
                              apart ? kReportAmber : kReportGreen, 22));
    head->addWidget(textLabel(board,
                              summary.isBalanced() ? QStringLiteral("Trial balance matched")
                                                   : QStringLiteral("Trial balance needs review"),
                              "trialBalanceTitle", 13, true),
                    1);
    head->addWidget(mutedLabel(board, QString::number(summary.lines().size()) + QStringLiteral(" lines"),
                               "trialBalanceLineCount", true));
    column->addLayout(head);
    column->addWidget(mutedLabel(board,
                                 QStringLiteral("Debit Rs ") + qs(billing_formatters::formatTwoDecimals(summary.totalDebit()))
                                     + QStringLiteral(" | Credit Rs ")
                                     + qs(billing_formatters::formatTwoDecimals(summary.totalCredit())),
                                 "trialBalanceTotals"));

    // Not const, unlike the lists in the other boards, because optional tiles are appended below.
    // These five are always present, even at zero.
    std::vector<MetricData> metrics = {
        {QStringLiteral("Cash Book"), qs(moneyLabel(cashBook)),
         cashBook >= 0 ? QStringLiteral("net cash movement") : QStringLiteral("cash out is higher"),
         DashboardIcon::PointOfSale, kReportGreen},
        {QStringLiteral("UPI / Bank"), qs(moneyLabel(upi)),
         upi >= 0 ? QStringLiteral("net upi movement") : QStringLiteral("upi out is higher"), DashboardIcon::Backup,
         kReportBlue},
        {QStringLiteral("Receivable"), qs(moneyLabel(receivable)), QStringLiteral("borrower balance"),
         DashboardIcon::People, kReportOrange},
        {QStringLiteral("Payable"), qs(moneyLabel(payable)), QStringLiteral("supplier balance"),
         DashboardIcon::Warehouse, kReportRed},
        {QStringLiteral("Sales"), qs(moneyLabel(sales)), QStringLiteral("gross sales credit"), DashboardIcon::Receipt,
         kReportDarkGreen},
    };
    // Returns and expenses appear only when there are any. They are pushed before Purchases, which
    // is therefore the last tile in each case, and the board has six to eight tiles.
    if (salesReturns > 0)
        metrics.push_back({QStringLiteral("Sales Returns"), qs(moneyLabel(salesReturns)),
                           QStringLiteral("returned goods"), DashboardIcon::History, kReportOrange});
    if (expenses > 0)
        metrics.push_back({QStringLiteral("Expenses"), qs(moneyLabel(expenses)), QStringLiteral("operating costs"),
                           DashboardIcon::Receipt, kReportRed});
    metrics.push_back({QStringLiteral("Purchases"), qs(moneyLabel(purchases)), QStringLiteral("inventory purchased"),
                       DashboardIcon::Inventory, kReportBlue});
    std::vector<QWidget*> tiles;
    for (const MetricData& metric : metrics)
        tiles.push_back(metricTile(board, metric, MetricStyle::tinted));
    column->addWidget(new TileGrid(tiles, TileGrid::threeAcross, 118, board));
    return board;
}

// `rangeLabel` is attached to the revenue tile only. The stock figures come from a separate
// summary and carry no period on the board.
QWidget* profitMarginBoard(QWidget* parent, const BillingProfitabilitySummary& profit,
                           const BillingStockValuationSummary& stock, const QString& rangeLabel)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "profitMarginBoard", &column);
    // One fixed decimal for the percentages on this board, so 12.36 reads "12.4" and 20 reads
    // "20.0".
    const auto percent = [](double value) { return QString::number(value, 'f', 1); };
    const double gross = profit.grossProfit();
    const double net = profit.netProfit();
    // Gross and net profit pick their colour separately, and zero counts as green. With a gross of
    // 500 and a net of -200, the first tile is green and the second red.
    const std::vector<MetricData> metrics = {
        {QStringLiteral("Revenue"), qs(moneyLabel(profit.revenue())), rangeLabel, DashboardIcon::Receipt,
         kReportDarkGreen},
        {QStringLiteral("Known Cost"), qs(moneyLabel(profit.knownCost())), QStringLiteral("from purchase rates"),
         DashboardIcon::Inventory, kReportOrange},
        {QStringLiteral("Expenses"), qs(moneyLabel(profit.expenses())), QStringLiteral("operating costs"),
         DashboardIcon::Receipt, kReportRed},
        {QStringLiteral("Gross Profit"), qs(moneyLabel(gross)), percent(profit.marginPercent()) + QStringLiteral("% margin"),
         DashboardIcon::Reports, gross >= 0 ? kReportGreen : kReportRed},
        {QStringLiteral("Net Profit"), qs(moneyLabel(net)),
         percent(profit.netMarginPercent()) + QStringLiteral("% after expenses"), DashboardIcon::Verified,
         net >= 0 ? kReportGreen : kReportRed},
        {QStringLiteral("Stock Value"), qs(moneyLabel(stock.totalValue())),
         QStringLiteral("C ") + qs(moneyLabel(stock.counterValue())) + QStringLiteral(" / G ")
             + qs(moneyLabel(stock.godownValue())),
         DashboardIcon::Warehouse, kReportBlue},
    };
    std::vector<QWidget*> tiles;
    for (const MetricData& metric : metrics)
        tiles.push_back(metricTile(board, metric, MetricStyle::outlined));
    column->addWidget(new TileGrid(tiles, TileGrid::fourAcross, 118, board));

    const std::int64_t unknownItems = profit.unknownCostItemCount();
    const std::int64_t unknownProducts = stock.unknownCostProductCount();
    // Either count is enough to show the notice, and the sentence prints both, so it can read "3
    // sold items and 0 stock products". It tells the reader that the cost and margin figures above
    // are incomplete.
    if (unknownItems >= 1 || unknownProducts >= 1) {
        auto* notice = new QWidget(board);
        notice->setObjectName(QStringLiteral("profitCostNotice"));
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(iconLabel(notice, DashboardIcon::Info, kReportAmber, 18));
        QLabel* text = mutedLabel(notice,
                                  QString::number(unknownItems) + QStringLiteral(" sold items and ")
                                      + QString::number(unknownProducts)
                                      + QStringLiteral(" stock products need purchase rates for exact margin."),
                                  "profitCostNoticeText");
        // The sentence is long, and without wrapping the label's full width would become the
        // minimum width of the board.
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(notice);
    }
    const std::vector<BillingProfitabilityRow> top = profit.topProfitRows();
    if (!top.empty()) {
        column->addWidget(textLabel(board, QStringLiteral("Top Profit Items"), "profitItemsHeading", 0, true));
        // Shows at most four rows in the order the summary gives them; nothing is sorted here.
        for (std::size_t i = 0; i < std::min<std::size_t>(4, top.size()); ++i) {
            const BillingProfitabilityRow& row = top[i];
            auto* tile = new QFrame(board);
            tile->setObjectName(QStringLiteral("profitItemTile"));
            auto* layout = new QHBoxLayout(tile);
            layout->setContentsMargins(0, 4, 0, 4);
            // A row without a known cost is still listed and still gets a profit figure from its
            // recorded cost. The amber warning icon is what tells it apart from a row with an
            // exact margin.
            layout->addWidget(iconLabel(tile, row.costKnown ? DashboardIcon::Reports : DashboardIcon::Warning,
                                        row.costKnown ? kReportGreen : kReportAmber, 22));
            auto* texts = new QVBoxLayout;
            texts->addWidget(oneLineLabel(tile, qs(row.productName), "profitItemName", 0, true));
            texts->addWidget(mutedLabel(tile,
                                        QStringLiteral("Qty ") + qs(stock_quantity::formatStockQty(row.quantity))
                                            + QStringLiteral(" | Sales Rs ") + qs(wholeAmount(row.revenue))
                                            + QStringLiteral(" | Cost Rs ") + qs(wholeAmount(row.knownCost)),
                                        "profitItemDetail"));
            layout->addLayout(texts, 1);
            // Worked out from the row and rounded before it is shown or tested: revenue of 250.00
            // less a cost of 180.50 gives 69.50. The same rounded value picks the colour, red only
            // below zero.
            const double rowProfit = money_rounding::roundMoney(row.revenue - row.knownCost);
            auto* right = new QVBoxLayout;
            right->addWidget(textLabel(tile, qs(wholeRupees(rowProfit)), "profitItemProfit", 0, true,
                                       rowProfit >= 0 ? kReportDarkGreen : kReportRed),
                             0, Qt::AlignRight);
            right->addWidget(mutedLabel(tile, percent(row.marginPercent()) + QStringLiteral("%"), "profitItemMargin"),
                             0, Qt::AlignRight);
            layout->addLayout(right);
            column->addWidget(tile);
        }
    }
    return board;
}

} // namespace billing_reports
