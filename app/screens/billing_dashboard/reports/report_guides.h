/*
 * Declares one function for each guide sheet, each returning a complete GuideInfo by value, so a
 * handler can hand the result straight to ReportsSection::showGuide and stop there when guide mode
 * is on.
 */
#pragma once

#include "screens/billing_dashboard/shared/guide_sheet.h"

// The guide sheets of the reports page's actions.
namespace billing_reports::guides {

billing_dashboard_screen::GuideInfo reportsGuide();
billing_dashboard_screen::GuideInfo dateFilter();
billing_dashboard_screen::GuideInfo soldItemsCategory();
billing_dashboard_screen::GuideInfo printSoldItems();
billing_dashboard_screen::GuideInfo exportReports();
billing_dashboard_screen::GuideInfo exportTaxReport();
billing_dashboard_screen::GuideInfo dayClose();
billing_dashboard_screen::GuideInfo startStaffShift();
billing_dashboard_screen::GuideInfo closeStaffShift();
billing_dashboard_screen::GuideInfo expenseEntry();
billing_dashboard_screen::GuideInfo deleteExpense();

} // namespace billing_reports::guides
