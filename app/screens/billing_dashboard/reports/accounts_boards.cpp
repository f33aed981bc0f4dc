#include "screens/billing_dashboard/reports/accounts_boards.h"

#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "utils/money_rounding.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using namespace billing_dashboard_screen;

namespace billing_reports {

namespace {

const QColor kTaxOrange{0xEF, 0x6C, 0x00};
const QColor kTaxGreyBlue{0x60, 0x7D, 0x8B};

QWidget* taxSummaryTile(QWidget* parent, const char* objectName, const QString& title, const QString& subtitle,
                        double amount, DashboardIcon icon, const QColor& color)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QString::fromLatin1(objectName));
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border-radius: 10px; }")
                            .arg(tile->objectName(), cssColor(pcSurfaceAltColor())));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(iconLabel(tile, icon, color, 20));
    auto* texts = new QVBoxLayout;
    texts->addWidget(textLabel(tile, title, "taxTileTitle", 0, true));
    texts->addWidget(mutedLabel(tile, subtitle, "taxTileSubtitle"));
    row->addLayout(texts, 1);
    row->addWidget(textLabel(tile, qs(wholeRupees(amount)), "taxTileAmount", 0, true, color));
    return tile;
}

void addRateTiles(QWidget* board, QVBoxLayout* column, const QString& heading,
                  const std::vector<BillingTaxCategoryRow>& rows, const QString& word)
{
    if (rows.empty())
        return;
    column->addWidget(textLabel(board, heading, "taxRateHeading", 0, true));
    for (std::size_t i = 0; i < std::min<std::size_t>(5, rows.size()); ++i) {
        const BillingTaxCategoryRow& row = rows[i];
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

QWidget* taxSummaryBoard(QWidget* parent, const BillingNetTaxSummary& summary, const QString& rangeLabel,
                         std::function<void()> onExport)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "taxSummaryBoard", &column);
    auto* head = new QHBoxLayout;
    head->addWidget(textLabel(board, QStringLiteral("Accountant Export"), "taxBoardTitle", 13, true), 1);
    auto* csv = new QPushButton(QStringLiteral("CSV"), board);
    csv->setObjectName(QStringLiteral("exportTaxReportButton"));
    csv->setIcon(dashboardIconSet(DashboardIcon::Backup, pcAccentColor(), 18));
    QObject::connect(csv, &QPushButton::clicked, board, [onExport] { onExport(); });
    head->addWidget(csv);
    column->addLayout(head);

    const BillingTaxSummary& output = summary.outputSummary();
    const BillingTaxSummary& input = summary.inputSummary();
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

    addRateTiles(board, column, QStringLiteral("Sales Output Rates"), output.categoryRows(), QStringLiteral("bills"));
    addRateTiles(board, column, QStringLiteral("Purchase Input Rates"), input.categoryRows(),
                 QStringLiteral("purchases"));
    std::vector<const BillingTaxHsnRow*> hsnRows;
    for (const BillingTaxHsnRow& row : output.hsnRows())
        if (row.taxableValue > 0 || money_rounding::roundMoney(row.taxAmount + row.cessAmount) > 0)
            hsnRows.push_back(&row);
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

} // namespace billing_reports
