#pragma once

#include "screens/billing_dashboard/reports/logic/report_range.h"
#include "screens/billing_dashboard/reports/logic/sold_item_rows.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// The read-only boards of the reports page's Overview and Activity focuses,
// its key figure panel, focus selector and export card. Each is built from
// finished figures; the only actions are the callbacks handed in.
namespace billing_reports {

enum class ReportFocus
{
    overview,
    accounting,
    staff,
    activity,
};
QString reportFocusLabel(ReportFocus focus);

// Object names: reportKpiPanel, one "reportKpi_<label>" tile per figure.
QWidget* reportKpiPanel(QWidget* parent, const QString& rangeLabel, const ReportFigures& figures);
// Four buttons "reportFocus_<label>"; the current one is checked.
QWidget* reportFocusSelector(QWidget* parent, ReportFocus current, std::function<void(ReportFocus)> onChange);
// Whether `widget` is one of the selector's tabs.
bool isReportFocusTab(const QWidget* widget);
// The checked tab of the selector inside `page`, or null.
QWidget* checkedReportFocusTab(const QWidget* page);
// "Report Export" with its "reportExportButton".
QWidget* reportExportCard(QWidget* parent, const QString& rangeLabel, std::function<void()> onExport);

QWidget* reportMixCard(QWidget* parent, const char* objectName, const QString& label, double amount, double share,
                       const QColor& color);
QWidget* reportReceiptBoard(QWidget* parent, const ReportFigures& figures);
QWidget* reportCreditBoard(QWidget* parent, const ReportFigures& figures, const QString& rangeLabel);
QWidget* reportDiscountBoard(QWidget* parent, const ReportFigures& figures);
QWidget* reportLifetimeBoard(QWidget* parent, const ReportFigures& figures);
QWidget* reportGtcBoard(QWidget* parent, int transferCount, double movedQuantity, const QString& rangeLabel);
// Object names: soldItemsEmptyState without rows; else soldItemsHeading,
// printSoldItemsButton, one "soldItemTile" per shown row, soldItemsMoreNote.
QWidget* soldItemsReportCard(QWidget* parent, const std::vector<SoldItemReportRow>& rows, double soldQuantity,
                             double soldAmount, const QString& rangeLabel, std::function<void()> onPrint);

} // namespace billing_reports
