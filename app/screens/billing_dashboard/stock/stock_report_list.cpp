#include "screens/billing_dashboard/stock/stock_report_list.h"

#include "screens/billing_dashboard/core/dashboard_icons.h"
#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/home/logic/product_category_search.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace billing_dashboard_screen {

namespace {

const QColor kNegativeBackground(0x4A, 0x10, 0x10);
const QColor kLowBackground(0x45, 0x32, 0x08);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kLightText(0xF8, 0xFA, 0xFC);

QString qty(const BillingProduct& product, double quantity)
{
    return QString::fromStdString(formatProductStockQty(product, quantity));
}

} // namespace

QStringList StockReportList::metricPairs(const billing_stock::StockReportRow& row, const std::string& location)
{
    const BillingProduct& product = *row.product;
    const bool counter = location == billing_stock::kCounterLocation;
    QStringList pairs{QStringLiteral("O ") + qty(product, row.opening), QStringLiteral("R ") + qty(product, row.received)};
    const double gtc = counter ? row.gtcIn : row.gtcOut;
    if (gtc != 0)
        pairs << (counter ? QStringLiteral("GTC In ") : QStringLiteral("GTC Out ")) + qty(product, gtc);
    if (row.returned != 0)
        pairs << QStringLiteral("Return ") + qty(product, row.returned);
    if (counter)
        pairs << QStringLiteral("S ") + qty(product, row.sale);
    if (row.minimum > 0)
        pairs << QStringLiteral("Min ") + qty(product, row.minimum);
    return pairs;
}

StockReportList::StockReportList(const std::vector<billing_stock::StockReportRow>& rows, const std::string& location,
                                 QWidget* parent)
    : QFrame(parent)
{
    setObjectName("stockReportList");
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#stockReportList { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }"
                                 "QLabel { background: transparent; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(14, 4, 14, 6);
    auto* item = new QLabel(QStringLiteral("Item"), this);
    auto* closing = new QLabel(QStringLiteral("Closing"), this);
    for (QLabel* label : {item, closing})
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(cssColor(c.mutedText)));
    heading->addWidget(item, 1);
    heading->addWidget(closing);
    heading->addSpacing(36);
    layout->addLayout(heading);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const billing_stock::StockReportRow& row = rows[i];
        const BillingProduct& product = *row.product;
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(c.sectionBorder)));
        layout->addWidget(divider);

        auto* rowFrame = new QFrame(this);
        rowFrame->setObjectName("stockReportRow");
        QColor text = c.text;
        QColor muted = c.mutedText;
        QColor closingColor = c.accent;
        QString background = QStringLiteral("transparent");
        if (row.isNegative()) {
            background = cssColor(kNegativeBackground);
            text = muted = kLightText;
            closingColor = c.darkPanelDangerText;
        } else if (row.isLow()) {
            background = cssColor(kLowBackground);
            text = muted = kLightText;
            closingColor = kAmber;
        }
        rowFrame->setStyleSheet(QStringLiteral("QFrame#stockReportRow { background: %1; }").arg(background));
        auto* rowLayout = new QHBoxLayout(rowFrame);
        rowLayout->setContentsMargins(14, 8, 8, 8);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* name = new QLabel(QString::fromStdString(product.name), rowFrame);
        name->setObjectName("rowName");
        name->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(cssColor(text)));
        column->addWidget(name);
        if (row.isLow()) {
            auto* pill = new QLabel(QStringLiteral("LOW STOCK"), rowFrame);
            pill->setObjectName("lowStockPill");
            pill->setStyleSheet(QStringLiteral("color: #1F1300; background: %1; border-radius: 6px;"
                                               " padding: 1px 6px; font-weight: bold;")
                                    .arg(cssColor(kAmber)));
            column->addWidget(pill, 0, Qt::AlignLeft);
        }
        auto* category = new QLabel(QString::fromStdString(row.category + " | " + product.unit), rowFrame);
        category->setObjectName("rowCategory");
        auto* metrics = new QLabel(metricPairs(row, location).join(QStringLiteral("   ")), rowFrame);
        metrics->setObjectName("rowMetrics");
        for (QLabel* label : {category, metrics})
            label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
        column->addWidget(category);
        column->addWidget(metrics);
        rowLayout->addLayout(column, 1);

        auto* closingLabel = new QLabel(qty(product, row.closing), rowFrame);
        closingLabel->setObjectName("rowClosing");
        closingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        closingLabel->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold; font-size: 15px;").arg(cssColor(closingColor)));
        rowLayout->addWidget(closingLabel);

        auto* ledger = new QToolButton(rowFrame);
        ledger->setObjectName("printLedgerButton");
        ledger->setToolTip(QStringLiteral("Print ledger"));
        ledger->setIcon(dashboardIconSet(DashboardIcon::Printer, text, 18));
        ledger->setAutoRaise(true);
        ledger->setCursor(Qt::PointingHandCursor);
        const int index = int(i);
        connect(ledger, &QToolButton::clicked, this, [this, index] { emit ledgerRequested(index); });
        rowLayout->addWidget(ledger);
        layout->addWidget(rowFrame);
    }
}

} // namespace billing_dashboard_screen
