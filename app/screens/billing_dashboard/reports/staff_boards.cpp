/*
 * Builds the staff widgets of the reports page: a board to start or close a shift, and two reports
 * for a date range, sales by staff member and cash drawer by shift. Each builder turns figures
 * computed elsewhere into a new widget and keeps nothing between calls, so changed figures need a
 * new board. The two reports share one panel builder, which hands back its column for the caller
 * to append a tile per row. Clicks on the shift board leave through the callbacks given to it.
 */
#include "screens/billing_dashboard/reports/staff_boards.h"

#include "screens/billing_dashboard/shared/dashboard_theme.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "models/billing_formatters.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace billing_dashboard_screen;

namespace billing_reports {

// Without a shift the answer is 0, even if drawer figures are passed. With a shift but no drawer
// figures it falls back to the opening cash, as if no cash had moved: a shift opened with 500
// gives 500, and once drawer figures say 1200 it gives 1200.
double expectedShiftCash(const BillingStaffShift* shift, const std::optional<ShiftDrawerFigures>& drawer)
{
    if (!shift)
        return 0;
    return drawer ? drawer->expectedClosingCash : shift->openingCash;
}

// A null activeShift puts the whole board in its "not started" state: icon, title, button, hint
// line and tiles all switch on that one pointer. The shift is read only while the board is being
// built, so it need not outlive this call.
QWidget* staffShiftControlBoard(QWidget* parent, const BillingStaffShift* activeShift,
                                const std::optional<ShiftDrawerFigures>& drawer, std::function<void()> onStart,
                                std::function<void()> onClose)
{
    QVBoxLayout* column = nullptr;
    QFrame* board = boardFrame(parent, "staffShiftControlBoard", &column);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(board, activeShift ? DashboardIcon::Verified : DashboardIcon::People,
                              activeShift ? kReportGreen : pcMutedTextColor(), 22));
    QLabel* title = oneLineLabel(board,
                                 activeShift ? qs(activeShift->staffName) : QStringLiteral("No active staff shift"),
                                 "staffShiftTitle", 13, true);
    // An explicit minimum overrides the label's own size hint, so a long staff name can shrink in
    // a narrow board instead of pushing the button out.
    title->setMinimumWidth(40);
    head->addWidget(title, 1);
    auto* button = new QPushButton(activeShift ? QStringLiteral("Close") : QStringLiteral("Start"), board);
    button->setObjectName(activeShift ? QStringLiteral("closeStaffShiftButton") : QStringLiteral("startStaffShiftButton"));
    // The lambda keeps a bool in place of the pointer, plus its own copies of both callbacks, so a
    // later click touches nothing of the caller's. The flag is fixed at build time and matches the
    // button's caption; an empty callback makes the click do nothing.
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

    // Missing drawer figures count as no movement, which agrees with the fallback in
    // expectedShiftCash: a shift opened with 500 then shows 500 opening, 500 expected and zero in
    // and out.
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

namespace {

// The panel the two staff reports share: icon and title, the range, then the
// tiles, or the empty text when there are none.
QWidget* staffReportPanel(QWidget* parent, const char* objectName, DashboardIcon icon, const QString& title,
                          const QString& rangeLabel, const QString& emptyText, QVBoxLayout** tilesColumn)
{
    QVBoxLayout* column = nullptr;
    QFrame* panel = boardFrame(parent, objectName, &column);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(panel, icon, pcAccentColor(), 20));
    head->addWidget(textLabel(panel, title, "staffReportTitle", 13, true), 1);
    column->addLayout(head);
    column->addWidget(mutedLabel(panel, rangeLabel, "staffReportRange"));
    // The empty text is created every time, and the calling board decides whether it shows. Both
    // boards find it by this object name and use the result without a null test, so the name must
    // stay the same in all three places.
    auto* empty = mutedLabel(panel, emptyText, "staffReportEmpty");
    // Appended to the label's present style sheet, because setStyleSheet replaces the whole text
    // and would otherwise drop the muted look.
    empty->setStyleSheet(empty->styleSheet()
                         + QStringLiteral("border: 1px dashed %1; border-radius: 10px; padding: 14px;")
                               .arg(cssColor(pcSectionBorderColor())));
    column->addWidget(empty);
    *tilesColumn = column;
    return panel;
}

// The style rule selects by object name, so the background and rounded corners apply to the tile
// frame and are not inherited by the labels inside it. The name therefore has to be set before the
// rule is built from it.
QFrame* staffTile(QWidget* parent, const char* objectName)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QString::fromLatin1(objectName));
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border-radius: 10px; }")
                            .arg(tile->objectName(), cssColor(pcSurfaceAltColor())));
    return tile;
}

} // namespace

// Adds one tile per row in the order given; sorting and totals are the caller's work. The left
// side carries the name with bill counts and returns, the right side net sales over the split
// between cash and UPI.
QWidget* staffSalesReportBoard(QWidget* parent, const std::vector<BillingStaffSalesRow>& rows,
                               const QString& rangeLabel)
{
    QVBoxLayout* column = nullptr;
    QWidget* panel = staffReportPanel(parent, "staffSalesReportBoard", DashboardIcon::People,
                                      QStringLiteral("Staff-wise Sales"), rangeLabel,
                                      QStringLiteral("No staff sales in this range."), &column);
    // The panel arrives with its empty text in place, so it has to be hidden here as soon as there
    // is at least one row.
    panel->findChild<QLabel*>("staffReportEmpty")->setVisible(rows.empty());
    for (const BillingStaffSalesRow& row : rows) {
        QFrame* tile = staffTile(panel, "staffSalesTile");
        auto* layout = new QHBoxLayout(tile);
        layout->setContentsMargins(10, 6, 10, 6);
        layout->addWidget(iconLabel(tile, DashboardIcon::Verified, kReportBlue, 22));
        auto* texts = new QVBoxLayout;
        texts->addWidget(oneLineLabel(tile, qs(row.staffName), "staffSalesName", 0, true));
        texts->addWidget(mutedLabel(tile,
                                    QString::number(row.paidBillCount) + QStringLiteral(" paid | ")
                                        + QString::number(row.creditBillCount) + QStringLiteral(" credit | Returns ")
                                        + qs(wholeRupees(row.returnTotal)),
                                    "staffSalesCounts"));
        // The stretch gives spare width to the name and counts, which keeps the money column at
        // the right edge of every tile.
        layout->addLayout(texts, 1);
        auto* right = new QVBoxLayout;
        right->addWidget(textLabel(tile, qs(wholeRupees(row.netSales)), "staffSalesNet", 0, true), 0, Qt::AlignRight);
        right->addWidget(mutedLabel(tile,
                                    QStringLiteral("Cash ") + qs(wholeRupees(row.cashPaid)) + QStringLiteral(" / UPI ")
                                        + qs(wholeRupees(row.upiPaid)),
                                    "staffSalesMoney"),
                         0, Qt::AlignRight);
        layout->addLayout(right);
        column->addWidget(tile);
    }
    return panel;
}

// Lists shifts that are still open as well as closed ones. Status, time line and closing chip each
// test their own optional value, so a shift lacking one of them still gets a complete tile.
QWidget* shiftCashDrawerReportBoard(QWidget* parent, const std::vector<BillingShiftCashDrawerRow>& rows,
                                    const QString& rangeLabel)
{
    QVBoxLayout* column = nullptr;
    QWidget* panel = staffReportPanel(parent, "shiftCashDrawerReportBoard", DashboardIcon::PointOfSale,
                                      QStringLiteral("Cash Drawer By Shift"), rangeLabel,
                                      QStringLiteral("No staff shifts started in this range."), &column);
    panel->findChild<QLabel*>("staffReportEmpty")->setVisible(rows.empty());
    for (const BillingShiftCashDrawerRow& row : rows) {
        const BillingStaffShift& shift = row.shift;
        QFrame* tile = staffTile(panel, "shiftDrawerTile");
        auto* layout = new QVBoxLayout(tile);
        layout->setContentsMargins(10, 6, 10, 6);
        auto* head = new QHBoxLayout;
        head->addWidget(oneLineLabel(tile, qs(shift.staffName), "shiftDrawerName", 0, true), 1);
        // No value means there is nothing to compare yet, and the tile reads "Open". Otherwise the
        // sign picks the word: 50 gives "Excess" and -50 gives "Short", with the minus removed
        // because the word already says it. Only an exact zero counts as "Matched".
        const std::optional<double> difference = row.difference();
        QString status;
        if (!difference)
            status = QStringLiteral("Open");
        else if (*difference == 0)
            status = QStringLiteral("Matched");
        else if (*difference > 0)
            status = QStringLiteral("Excess ") + qs(wholeRupees(*difference));
        else
            status = QStringLiteral("Short ") + qs(wholeRupees(-*difference));
        // Red marks a difference in either direction, excess as much as short; an open shift
        // shares the green of a matched one. The missing value is tested first, since an empty
        // optional must not be dereferenced.
        head->addWidget(textLabel(tile, status, "shiftDrawerStatus", 0, true,
                                  !difference || *difference == 0 ? kReportGreen : kReportRed));
        layout->addLayout(head);
        // A closed shift shows both times joined by a dash; one without a closing time shows its
        // opening time followed by "Open".
        layout->addWidget(mutedLabel(tile,
                                     qs(billing_formatters::formatDateTime(shift.openedAt))
                                         + (shift.closedAt ? QStringLiteral(" - ")
                                                                 + qs(billing_formatters::formatDateTime(*shift.closedAt))
                                                           : QStringLiteral(" | Open")),
                                     "shiftDrawerTimes"));
        QStringList chips = {QStringLiteral("Opening ") + qs(wholeRupees(shift.openingCash)),
                             QStringLiteral("Expected ") + qs(wholeRupees(row.expectedClosingCash()))};
        // The closing chip appears only when a closing amount was recorded, so a tile has five
        // chips or six. It is added at this point to sit directly after the expected amount it is
        // compared with.
        if (shift.closingCash)
            chips << QStringLiteral("Closing ") + qs(wholeRupees(*shift.closingCash));
        chips << QStringLiteral("Cash in ") + qs(wholeRupees(row.cashIn()))
              << QStringLiteral("Cash out ") + qs(wholeRupees(row.cashOut()))
              << QStringLiteral("UPI net ") + qs(wholeRupees(row.netUpiMovement()));
        layout->addWidget(chipRow(tile, chips, "shiftDrawerChips"));
        column->addWidget(tile);
    }
    return panel;
}

} // namespace billing_reports
