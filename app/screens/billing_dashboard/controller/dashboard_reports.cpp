// The dashboard's hooks for the reports page: the day close, staff shifts and
// expenses. Each runs its guards, then one whole-store save through the store
// queue, applied to the snapshot current when the save runs.

#include "screens/billing_dashboard/controller/billing_dashboard_screen.h"

#include "components/snack_bar.h"
#include "screens/billing_dashboard/shared/dashboard_dialog_kit.h"
#include "screens/billing_dashboard/controller/ready_future.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/reports/logic/report_entries.h"
#include "screens/billing_dashboard/reports/logic/report_store_changes.h"
#include "models/billing_formatters.h"

#include <QPointer>

#include <stdexcept>

using billing_dashboard_screen::readyFuture;
using billing_dashboard_screen::savedFlag;
using billing_dashboard_screen::dialog_kit::qText;
using namespace billing_reports;

namespace {

// The closed-day unlock on the record's date, then the staff permission (not
// remembered for the session), both with the same action text.
bool passesReportGuards(BillingDashboardScreen* dashboard, const BillingDateTime& date, std::string_view actionText,
                        std::string_view permissionKey)
{
    QPointer<BillingDashboardScreen> self(dashboard);
    return dashboard->requireClosedDayUnlock(date, qText(actionText)) && self
        && dashboard->requireStaffPermission(permissionKey, qText(actionText)) && self;
}

} // namespace

QFuture<void> BillingDashboardScreen::saveDayClose(const BillingDayClose& close)
{
    return storeQueue_->save(
        [close](const BillingStoreSnapshot& latest) { return snapshotWithDayClose(latest, close); },
        QStringLiteral("Day close"));
}

QFuture<bool> BillingDashboardScreen::saveExpense(const BillingExpense& expense, RefusedSave refused)
{
    // An edit that moves an expense off a closed day changes that day's
    // figures as a deletion would: the day it leaves is unlocked first.
    QPointer<BillingDashboardScreen> self(this);
    for (const BillingRecordPtr<BillingExpense>& stored : *store().expenses) {
        if (stored->id != expense.id ||
            billing_formatters::dateKey(stored->date) == billing_formatters::dateKey(expense.date))
            continue;
        if (!requireClosedDayUnlock(stored->date, qText(kSaveExpenseActionText)) || !self)
            return readyFuture(false);
        break;
    }
    if (!passesReportGuards(this, expense.date, kSaveExpenseActionText, kManageExpensesPermissionKey))
        return readyFuture(false);
    QFuture<void> done = storeQueue_->save(
        [expense](const BillingStoreSnapshot& latest) { return snapshotWithExpense(latest, expense); },
        QStringLiteral("Expense"));
    return savedFlag(std::move(done), this, refused);
}

QFuture<bool> BillingDashboardScreen::deleteExpense(const BillingExpense& expense)
{
    if (!passesReportGuards(this, expense.date, kDeleteExpenseActionText, kManageExpensesPermissionKey))
        return readyFuture(false);
    QFuture<void> done = storeQueue_->save(
        [id = expense.id](const BillingStoreSnapshot& latest) { return snapshotWithoutExpense(latest, id); },
        QStringLiteral("Expense"));
    return savedFlag(std::move(done), this);
}

QFuture<bool> BillingDashboardScreen::startStaffShift(const BillingStaffShift& shift, RefusedSave refused)
{
    if (!passesReportGuards(this, shift.openedAt, kStartShiftActionText, kManageStaffShiftsPermissionKey))
        return readyFuture(false);
    if (const BillingStaffShift* active = activeStaffShift()) {
        showSnackBar(this, QString::fromStdString(closeShiftFirstMessage(*active)));
        return readyFuture(false);
    }
    // A start still waiting in the queue when the check ran may open a shift
    // first; the check is made again on the snapshot the shift is saved into,
    // so two shifts can never be open together.
    QFuture<void> done = storeQueue_->save(
        [shift](const BillingStoreSnapshot& latest) {
            if (const BillingStaffShift* active = billing_home::activeStaffShift(latest))
                throw std::runtime_error(closeShiftFirstMessage(*active));
            return snapshotWithStartedShift(latest, shift);
        },
        QStringLiteral("Staff shift"));
    return savedFlag(std::move(done), this, refused);
}

QFuture<bool> BillingDashboardScreen::closeStaffShift(const BillingStaffShift& shift, RefusedSave refused)
{
    // A close time taken from a business date behind the opening would give
    // the shift an empty or backwards cash drawer.
    const BillingDateTime date =
        shiftCloseTime(shift, shift.closedAt.value_or(activeDateTimeNow()), BillingDateTime::now());
    if (!passesReportGuards(this, date, kCloseShiftActionText, kManageStaffShiftsPermissionKey))
        return readyFuture(false);
    const BillingStaffShift closed = shift.closedAt ? shift.copyWith(date, shift.closingCash, shift.note) : shift;
    QFuture<void> done = storeQueue_->save(
        [closed](const BillingStoreSnapshot& latest) { return snapshotWithClosedShift(latest, closed); },
        QStringLiteral("Staff shift"));
    return savedFlag(std::move(done), this, refused);
}
