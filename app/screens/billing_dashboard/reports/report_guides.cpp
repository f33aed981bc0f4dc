/*
 * Holds the fixed wording of the help sheets that the reports page can show in place of running an
 * action. Each function takes no input, reads no state and returns a new GuideInfo by value,
 * filled by position with a title, a one-sentence summary and a list of short points. A handler
 * such as ReportsSection::exportTaxReport passes the result to showGuide before it does any work,
 * so the sheet has to describe what that handler would otherwise have done. The text is plain
 * English built with QStringLiteral and does not pass through Qt's translation.
 */
#include "screens/billing_dashboard/reports/report_guides.h"

using billing_dashboard_screen::GuideInfo;

namespace billing_reports::guides {

// The order of the braces carries the meaning: title, summary, then points. Title and summary are
// both strings, so swapping them would still compile and show the wrong heading.
GuideInfo reportsGuide()
{
    return {QStringLiteral("Reports Guide"),
            QStringLiteral("This screen summarizes sales, payments, credit, discounts, collections, demand and GTC "
                           "movement."),
            {QStringLiteral("Payment Mix separates Cash and UPI received."),
             QStringLiteral("Credit Control shows unpaid bills and collections."),
             QStringLiteral("Sold Items shows demand ranking by quantity sold.")}};
}

// One sheet serves three handlers: pickFromDate, pickToDate and clearFilter. Its wording therefore
// has to fit choosing either end of the range as well as clearing it.
GuideInfo dateFilter()
{
    return {QStringLiteral("Reports Date Filter"), QStringLiteral("Controls which date range the report numbers use."),
            {QStringLiteral("Without filter, reports show the active billing date."),
             QStringLiteral("Use From/To to review weekly, monthly or custom ranges."),
             QStringLiteral("Every card below updates based on this range.")}};
}

// Shown by setSoldItemsCategory before the chosen category is stored, so in guide mode the ranking
// keeps the category it had.
GuideInfo soldItemsCategory()
{
    return {QStringLiteral("Sold Items Category"), QStringLiteral("Filters the sold-items product ranking by category."),
            {QStringLiteral("Sales totals above remain unchanged."),
             QStringLiteral("Printed sold-items report follows this category filter.")}};
}

GuideInfo printSoldItems()
{
    return {QStringLiteral("Print Sold Items Report"),
            QStringLiteral("Prints item-wise sales quantity, amount and demand ranking."),
            {QStringLiteral("Report includes paid and credit bill items in the selected date range."),
             QStringLiteral("Use it to see which products sell the most.")}};
}

// The point about current stock matches exportReportBundle, which passes the store's whole product
// list beside records already narrowed to the range.
GuideInfo exportReports()
{
    return {QStringLiteral("Export Reports"),
            QStringLiteral("Creates PDF and Excel-compatible CSV files for the selected report range."),
            {QStringLiteral("PDF gives a readable business summary."),
             QStringLiteral("CSV files open in Excel for sales, stock, GST/tax, profit and credit."),
             QStringLiteral("Stock export uses current product stock values.")}};
}

// The three points follow the three files exportTaxReport writes, in the same order: summary,
// sales, purchases. A change to that set of files needs a change here too.
GuideInfo exportTaxReport()
{
    return {QStringLiteral("Export Tax Report"),
            QStringLiteral("Creates accountant-ready CSV files for sales tax, input tax and net tax."),
            {QStringLiteral("Summary CSV shows output tax, input credit and net payable."),
             QStringLiteral("Sales CSV includes bill item HSN, taxable value and tax."),
             QStringLiteral("Purchase CSV includes input tax credit from supplier bills.")}};
}

GuideInfo dayClose()
{
    return {QStringLiteral("Day Close"), QStringLiteral("Saves counted cash against expected cash for one business date."),
            {QStringLiteral("Expected cash starts with opening cash, then adds cash sales and cash collections."),
             QStringLiteral("Cash purchases and supplier payments reduce expected cash."),
             QStringLiteral("Difference shows shortage or excess after entering counted cash.")}};
}

GuideInfo startStaffShift()
{
    return {QStringLiteral("Start Staff Shift"), QStringLiteral("Begins staff-wise billing and cash drawer tracking."),
            {QStringLiteral("New saved bills are tagged with the active staff name."),
             QStringLiteral("Opening cash becomes the drawer starting balance."),
             QStringLiteral("Only one staff shift can stay open at a time.")}};
}

GuideInfo closeStaffShift()
{
    return {QStringLiteral("Close Staff Shift"), QStringLiteral("Stores counted closing cash for this staff drawer."),
            {QStringLiteral("Expected cash is calculated from sales, collections and cash outflow."),
             QStringLiteral("Difference shows cash excess or shortage for the staff shift.")}};
}

GuideInfo expenseEntry()
{
    return {QStringLiteral("Expense Entry"), QStringLiteral("Records operating costs paid from cash or UPI."),
            {QStringLiteral("Use categories like rent, salary, electricity and packaging."),
             QStringLiteral("Expenses reduce profit and day-close cash or UPI movement."),
             QStringLiteral("Closed dates need admin unlock before editing.")}};
}

GuideInfo deleteExpense()
{
    return {QStringLiteral("Delete Expense"), QStringLiteral("Removes an incorrect expense entry from reports."),
            {QStringLiteral("Deleted expenses no longer reduce profit."),
             QStringLiteral("Closed dates need admin unlock before deletion.")}};
}

} // namespace billing_reports::guides
