/*
 * Shows a titled row of figure tiles whose colours follow the current theme. The owner passes a
 * complete set of figures through setState, which keeps a copy, throws away the old tiles, builds
 * new ones and then colours them. A theme change runs only the colouring step again, working from
 * the kept copy. That step pairs tiles with figures by position, so the grid and the copy must
 * stay in the same order.
 */
#include "screens/billing_dashboard/stock/stock_health_strip.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "services/shell/appearance_service.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

namespace billing_dashboard_screen {

StockHealthStrip::StockHealthStrip(QWidget* parent) : QFrame(parent)
{
    setObjectName("stockHealthStrip");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    // The title keeps its label for the life of the strip; only the tiles under it are replaced.
    title_ = new QLabel(this);
    title_->setObjectName("stockHealthTitle");
    QFont bold = title_->font();
    bold.setWeight(QFont::DemiBold);
    title_->setFont(bold);
    layout->addWidget(title_);
    tiles_ = new QWidget(this);
    grid_ = new QGridLayout(tiles_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(8);
    layout->addWidget(tiles_);
    // No colours are set here: the first setState applies them, and after that each theme change
    // does.
    connect(&AppearanceService::instance(), &AppearanceService::changed, this, &StockHealthStrip::applyColors);
}

void StockHealthStrip::setState(const QString& title, const std::vector<StockHealthMetricData>& metrics)
{
    title_->setText(title);
    metrics_ = metrics;
    // takeAt hands over the layout item but not its widget, so both are deleted here; deleting the
    // item alone would leave the old tile on screen.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int column = 0;
    for (const StockHealthMetricData& metric : metrics_) {
        auto* tile = new QFrame(tiles_);
        tile->setObjectName(QStringLiteral("stockHealthMetric_") + metric.label);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 8, 10, 8);
        auto* icon = new QLabel(tile);
        icon->setObjectName("metricIcon");
        auto* column1 = new QVBoxLayout;
        column1->setSpacing(0);
        auto* label = new QLabel(metric.label, tile);
        label->setObjectName("metricLabel");
        auto* value = new QLabel(metric.value, tile);
        value->setObjectName("metricValue");
        QFont bold = value->font();
        bold.setWeight(QFont::Bold);
        value->setFont(bold);
        column1->addWidget(label);
        column1->addWidget(value);
        row->addWidget(icon);
        row->addLayout(column1, 1);
        // Tiles fill row 0 from left to right, so grid item i belongs to metrics_[i], which
        // applyColors relies on.
        grid_->addWidget(tile, 0, column++);
    }
    // Runs last, since it needs both the new tiles and the new metrics_.
    applyColors();
}

QString StockHealthStrip::title() const
{
    return title_->text();
}

QString StockHealthStrip::valueOf(const QString& label) const
{
    // Searches the kept figures, not the labels on screen; with a repeated label the first one
    // wins.
    for (const StockHealthMetricData& metric : metrics_) {
        if (metric.label == label)
            return metric.value;
    }
    return {};
}

void StockHealthStrip::applyColors()
{
    const DashboardColors c = dashboardColors();
    setStyleSheet(QStringLiteral("QFrame#stockHealthStrip { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 12px; }"
                                 "QFrame[tile=\"true\"] { background-color: %3; border-radius: 10px; }"
                                 "QLabel { color: %4; background: transparent; }"
                                 "QLabel#metricLabel { color: %5; }")
                      .arg(cssColor(c.surface), cssColor(c.sectionBorder), cssColor(c.surfaceAlt), cssColor(c.text),
                           cssColor(c.mutedText)));
    // Both bounds are checked, so the loop does nothing before the first setState.
    for (int i = 0; i < grid_->count() && i < int(metrics_.size()); ++i) {
        QWidget* tile = grid_->itemAt(i)->widget();
        tile->setProperty("tile", true);
        const StockHealthMetricData& metric = metrics_[std::size_t(i)];
        // A figure without a colour of its own still gets an icon in the theme's accent, while its
        // value keeps the plain text colour.
        const QColor color = metric.color.isValid() ? metric.color : c.accent;
        if (auto* icon = tile->findChild<QLabel*>("metricIcon"))
            icon->setPixmap(dashboardIconPixmap(metric.icon, color, 22));
        if (metric.color.isValid()) {
            if (auto* value = tile->findChild<QLabel*>("metricValue"))
                value->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(metric.color)));
        }
    }
}

} // namespace billing_dashboard_screen
