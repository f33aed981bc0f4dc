// The reports page's actions that reach the controller or the printer: the
// sold-items print, expenses, staff shifts and the day close. Each offers
// its guide first, and reports its outcome only while the page is still
// there. Their forms save their record before they close (a refused save
// keeps them open with everything typed); the boards then catch up at once,
// before the message of what was saved.

#include "screens/billing_dashboard/reports/reports_section.h"

#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/reports/logic/report_entries.h"
#include "screens/billing_dashboard/shared/view_kit.h"
#include "screens/billing_dashboard/reports/logic/report_store_changes.h"
#include "screens/billing_dashboard/reports/day_close_views.h"
#include "screens/billing_dashboard/reports/report_guides.h"
#include "screens/billing_dashboard/reports/report_widgets.h"
#include "models/billing_formatters.h"

#include <QPointer>

using namespace billing_dashboard_screen;

namespace billing_reports {

namespace {

using dialog_kit::qText;

} // namespace

// Runs its checks in a fixed order: guide, empty list, permission, print hook. An empty report is
// turned away before permission is asked, so nobody has to approve a print that has nothing on it.
void ReportsSection::printSoldItemsReport()
{
    if (showGuide(guides::printSoldItems()))
        return;
    if (data_.soldRows.empty()) {
        showSnackBar(this, QStringLiteral("No sold items to print."));
        return;
    }
    // Asking for permission can outlast the page, so the guarded pointer is tested straight after
    // the answer and before any member is read again.
    QPointer<ReportsSection> self(this);
    if (!inputs_.requireStaffPermission(kPrintReportsPermissionKey, QStringLiteral("print sold items report")) || !self)
        return;
    // Calling an empty std::function throws, so an absent hook is reported as a failed print
    // instead.
    if (!inputs_.printSoldItems) {
        showSnackBar(this, QStringLiteral("Sold items report print failed."));
        return;
    }
    // Label, rows and both totals are all read from data_ in one go, after the permission answer,
    // so the printed totals belong to the printed rows. Passing the page as context ties the
    // continuation to its lifetime: once the page is destroyed the message is dropped.
    inputs_.printSoldItems(data_.range.label, soldItemPrintRows(data_.soldRows), data_.soldAmount, data_.soldQuantity)
        .then(this, [this](bool sent) {
            showSnackBar(this, sent ? QStringLiteral("Sold items report sent to printer.")
                                    : QStringLiteral("Sold items report print failed."));
        });
}

// A null expense means a new entry, anything else an edit of that record. The dialog does the
// saving through the hook and returns a value only when something was stored.
void ReportsSection::openExpenseDialog(const BillingExpense* expense)
{
    if (showGuide(guides::expenseEntry()))
        return;
    QPointer<ReportsSection> self(this);
    // Settled before the dialog opens, so the closing message does not have to look at the
    // caller's pointer again.
    const bool edit = expense != nullptr;
    const std::optional<BillingExpense> saved =
        showExpenseDialog(this, inputs_.activeDate, expense, datePicker(), inputs_.saveExpense);
    if (!self)
        return;
    // Runs after a cancel too, because a change may have arrived and been held back while the
    // dialog was open.
    catchUpAfterDialog();
    if (saved)
        showSnackBar(this, edit ? QStringLiteral("Expense updated.") : QStringLiteral("Expense saved."));
}

void ReportsSection::deleteExpense(const BillingExpense& expense)
{
    if (showGuide(guides::deleteExpense()))
        return;
    QPointer<ReportsSection> self(this);
    // The argument is a reference whose record could be replaced while the confirmation is open;
    // the copy makes sure that what is deleted is what the question named.
    const BillingExpense doomed = expense;
    const bool confirmed = confirmDeleteAction(
        this, QStringLiteral("Delete expense?"),
        QStringLiteral("Delete ") + qs(doomed.title) + QStringLiteral(" worth Rs ")
            + qs(billing_formatters::formatTwoDecimals(doomed.amount)) + QStringLiteral("?"));
    if (!confirmed || !self)
        return;
    // A false answer adds no message here; only a completed deletion is announced.
    inputs_.deleteExpense(doomed).then(this, [this](bool deleted) {
        if (deleted)
            showSnackBar(this, QStringLiteral("Expense deleted."));
    });
}

// The opening time offered to the dialog is the dashboard's business date combined with the
// current clock time, so the shift falls on the day being worked on even if the calendar differs.
void ReportsSection::openStartShiftDialog()
{
    if (showGuide(guides::startStaffShift()))
        return;
    QPointer<ReportsSection> self(this);
    const std::optional<BillingStaffShift> shift =
        showStartStaffShiftDialog(this, dateWithCurrentTime(inputs_.activeDate), inputs_.startStaffShift);
    if (!self)
        return;
    catchUpAfterDialog();
    if (shift)
        showSnackBar(this, qText(shift->staffName) + QStringLiteral(" shift started."));
}

void ReportsSection::openCloseShiftDialog(const BillingStaffShift& shift, double expectedCash)
{
    if (showGuide(guides::closeStaffShift()))
        return;
    QPointer<ReportsSection> self(this);
    // Copied because the name is needed for the message after catchUpAfterDialog, which may
    // rebuild the page and its lists.
    const BillingStaffShift open = shift;
    // The closing time is worked out from three values: the shift itself, the business date at the
    // current time, and the real present moment.
    const std::optional<BillingStaffShift> closed = showCloseStaffShiftDialog(
        this, open, shiftCloseTime(open, dateWithCurrentTime(inputs_.activeDate), BillingDateTime::now()),
        expectedCash, inputs_.closeStaffShift);
    if (!self)
        return;
    catchUpAfterDialog();
    if (closed)
        showSnackBar(this, qText(open.staffName) + QStringLiteral(" shift closed."));
}

} // namespace billing_reports

namespace billing_reports {

// Works only on a range of one day, since a close belongs to a single business date. A stored
// close for that day turns the action into an update, which changes the permission text and the
// final message.
void ReportsSection::openDayCloseDialog()
{
    if (showGuide(guides::dayClose()))
        return;
    if (!data_.range.singleDate) {
        showSnackBar(this, QStringLiteral("Select a single date to close day."));
        return;
    }
    // The close and the day's figures as they stand now; a rebuild while the
    // dialog is open must not change what it saves.
    const BillingRecordPtr<BillingDayClose> existing = data_.storedClose;
    const BillingDayCloseSummary summary = data_.dayCloseSummary;
    QPointer<ReportsSection> self(this);
    if (!inputs_.requireStaffPermission(kCloseDayPermissionKey, existing ? QStringLiteral("update day close")
                                                                         : QStringLiteral("close day"))
        || !self)
        return;
    const std::optional<BillingDayClose> close =
        showDayCloseDialog(this, summary, existing.get(), inputs_.saveDayClose);
    if (!self)
        return;
    catchUpAfterDialog();
    if (!close)
        return;
    // The date comes from the record that was saved, not from the page's range, which the rebuild
    // just above may have refreshed.
    const QString date = qs(billing_formatters::formatDateOnly(close->businessDate));
    showSnackBar(this, existing ? QStringLiteral("Day close updated for ") + date + QStringLiteral(".")
                                : QStringLiteral("Day closed for ") + date + QStringLiteral("."));
}

} // namespace billing_reports
