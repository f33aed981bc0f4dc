/*
 * Turns the raw texts of the expense and shift dialogs into records without touching widgets or
 * the store. Refused input comes back as an empty result, with a message for expenses, and the
 * caller supplies ids and times, so the same input gives the same record.
 */
#include "screens/billing_dashboard/reports/logic/report_entries.h"

#include "screens/billing_dashboard/shared/logic/business_date.h"
#include "screens/billing_dashboard/reports/logic/report_texts.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

namespace billing_reports {

ExpenseOutcome expenseFromEntry(const ExpenseEntry& entry)
{
    const double amount = readExpenseAmount(entry.amountText);
    // Written as a negation so that a NaN, which fails every comparison, is refused along with
    // zero and negative amounts.
    if (!(amount > 0))
        return {std::nullopt, std::string(kEnterExpenseAmountMessage)};
    // An edit also starts from a fresh record; only the id, and the time if the day is unchanged,
    // carry over from the old one.
    BillingExpense expense;
    expense.category = normalizedExpenseCategory(entry.category);
    const std::string title = text_utils::trim(entry.titleText);
    expense.title = title.empty() ? expense.category : title;
    expense.id = entry.editing ? entry.editing->id : entry.newId;
    // Compares calendar days, not moments, because the dialog supplies midnight. An expense stored
    // at 09:15 keeps 09:15 if its day stays, and takes the time of now if it moves.
    const bool sameDay = entry.editing
        && billing_formatters::dateKey(entry.editing->date) == billing_formatters::dateKey(entry.expenseDate);
    expense.date = sameDay ? entry.editing->date
                           : billing_dashboard_screen::dateWithTimeOf(entry.expenseDate, entry.now);
    expense.amount = money_rounding::roundMoney(amount);
    // Anything other than UPI is stored as cash, so a blank mode cannot reach the record.
    expense.paymentMode = entry.paymentMode == BillingCollectionMode::upi ? std::string(BillingCollectionMode::upi)
                                                                          : std::string(BillingCollectionMode::cash);
    expense.note = text_utils::trim(entry.noteText);
    return {std::move(expense), {}};
}

double shiftCashFromText(std::string_view text)
{
    return money_rounding::roundMoney(readCashAmount(text));
}

std::optional<BillingStaffShift> startedShiftFromEntry(std::string_view staffNameText, std::string_view openingCashText,
                                                       const BillingDateTime& openedAt, std::string id)
{
    std::string name = text_utils::trim(staffNameText);
    if (name.empty())
        return std::nullopt;
    BillingStaffShift shift;
    shift.id = std::move(id);
    shift.staffName = std::move(name);
    shift.openedAt = openedAt;
    shift.openingCash = shiftCashFromText(openingCashText);
    shift.note.clear();
    return shift;
}

BillingStaffShift closedShiftFromEntry(const BillingStaffShift& shift, std::string_view closingCashText,
                                       std::string_view noteText, const BillingDateTime& closedAt)
{
    // The same moment serves as both business and clock time, so a close before the opening falls
    // straight back to the opening: opened 22:00, closed 21:00 gives 22:00.
    return shift.copyWith(shiftCloseTime(shift, closedAt, closedAt), shiftCashFromText(closingCashText),
                          text_utils::trim(noteText));
}

BillingDateTime shiftCloseTime(const BillingStaffShift& shift, const BillingDateTime& businessNow,
                               const BillingDateTime& clockNow)
{
    // Closing at the very moment of opening is allowed, which is why the test is "not before" and
    // not "after".
    if (!(businessNow < shift.openedAt))
        return businessNow;
    if (!(clockNow < shift.openedAt))
        return clockNow;
    return shift.openedAt;
}

} // namespace billing_reports
