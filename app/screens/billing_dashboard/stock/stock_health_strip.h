#pragma once

#include "screens/billing_dashboard/shared/dashboard_icons.h"

#include <QColor>
#include <QFrame>

#include <vector>

class QLabel;
class QGridLayout;

namespace billing_dashboard_screen {

// One tile of the health strip. An invalid colour leaves the tile plain.
struct StockHealthMetricData
{
    QString label;
    QString value;
    DashboardIcon icon = DashboardIcon::Inventory;
    QColor color{};
};

// The stock page's row of figures under its title ("Counter Stock health").
// Object names: stockHealthTitle, one "stockHealthMetric_<label>" frame per
// tile with its "metricValue" label.
class StockHealthStrip : public QFrame
{
    Q_OBJECT
public:
    explicit StockHealthStrip(QWidget* parent = nullptr);

    void setState(const QString& title, const std::vector<StockHealthMetricData>& metrics);

    QString title() const;
    // The value shown under a label, empty when no tile has it.
    QString valueOf(const QString& label) const;

private:
    void applyColors();

    QLabel* title_;
    QWidget* tiles_;
    QGridLayout* grid_;
    std::vector<StockHealthMetricData> metrics_;
};

} // namespace billing_dashboard_screen
