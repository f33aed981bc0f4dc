#include "screens/billing_dashboard/reports/staff_boards.h"

#include "screens/billing_dashboard/core/dashboard_theme.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "utils/billing_formatters.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace billing_dashboard_screen;

namespace billing_reports {

double expectedShiftCash(const BillingStaffShift* shift, const std::optional<ShiftDrawerFigures>& drawer)
{
    if (!shift)
        return 0;
    return drawer ? drawer->expectedClosingCash : shift->openingCash;
}

QWidget* staffShiftControlBoard(QWidget* parent, const BillingStaffShift* activeShift,
                                const std::optional<ShiftDrawerFigures>& drawer, std::function<void()> onStart,
                                std::function<void()> onClose)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "staffShiftControlBoard", &column);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(board, activeShift ? DashboardIcon::Verified : DashboardIcon::People,
                              activeShift ? kReportGreen : pcMutedTextColor(), 22));
    QLabel* title = textLabel(board,
                              activeShift ? qs(activeShift->staffName) : QStringLiteral("No active staff shift"),
                              "staffShiftTitle", 13, true);
    title->setMinimumWidth(40);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(title, 1);
    auto* button = new QPushButton(activeShift ? QStringLiteral("Close") : QStringLiteral("Start"), board);
    button->setObjectName(activeShift ? QStringLiteral("closeStaffShiftButton") : QStringLiteral("startStaffShiftButton"));
    QObject::connect(button, &QPushButton::clicked, board, [activeShift = activeShift != nullptr, onStart, onClose] {
        if (activeShift) {
            if (onClose)
                onClose();
        } else if (onStart) {
            onStart();
        }
    });
    head->addWidget(button);
    column->addLayout(head);
    column->addWidget(mutedLabel(
        board,
        activeShift ? QStringLiteral("Opened ") + qs(billing_formatters::formatDateTime(activeShift->openedAt))
                    : QStringLiteral("Start a shift before billing to tag sales with staff."),
        "staffShiftLine"));

    const double cashIn = drawer ? drawer->cashIn : 0;
    const double cashOut = drawer ? drawer->cashOut : 0;
    std::vector<QWidget*> tiles = {
        metricTile(board,
                   {QStringLiteral("Opening Cash"), qs(moneyLabel(activeShift ? activeShift->openingCash : 0)),
                    activeShift ? QStringLiteral("drawer start") : QStringLiteral("not started"),
                    DashboardIcon::PointOfSale, kReportDarkGreen},
                   MetricStyle::tinted),
        metricTile(board,
                   {QStringLiteral("Expected Cash"), qs(moneyLabel(expectedShiftCash(activeShift, drawer))),
                    QStringLiteral("opening + cash in - out"), DashboardIcon::Reports, kReportBlue},
                   MetricStyle::tinted),
        metricTile(board,
                   {QStringLiteral("Cash In / Out"), qs(moneyLabel(cashIn) + " / " + moneyLabel(cashOut)),
                    QStringLiteral("current shift"), DashboardIcon::Receipt, kReportOrange},
                   MetricStyle::tinted),
    };
    column->addWidget(new TileGrid(tiles, TileGrid::threeAcross, 118, board));
    return board;
}

} // namespace billing_reports
