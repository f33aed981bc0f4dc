#pragma once

#include "models/billing_date_time.h"
#include "models/billing_payment_records.h"

#include <optional>
#include <string>
#include <string_view>

// What the expense and staff shift dialogs make of their fields.
namespace billing_reports {

inline constexpr std::string_view kEnterExpenseAmountMessage = "Enter expense amount.";
inline constexpr std::string_view kEnterStaffNameMessage = "Enter staff name.";

struct ExpenseEntry
{
    // The expense edited, none for a new one.
    const BillingExpense* editing = nullptr;
    // The day chosen in the dialog (its midnight).
    BillingDateTime expenseDate;
    std::string category;
    std::string paymentMode;
    std::string titleText;
    std::string amountText;
    std::string noteText;
    // The clock time a new or re-dated expense is stamped with, and its id.
    BillingDateTime now = BillingDateTime::now();
    std::string newId;
};

struct ExpenseOutcome
{
    std::optional<BillingExpense> expense;
    // Set when the entry is refused.
    std::string message;
};
// The amount must be above 0 (no upper limit); a blank name takes the
// category. An edit keeps its exact stored time while its day is unchanged.
ExpenseOutcome expenseFromEntry(const ExpenseEntry& entry);

// The opening cash a new shift starts with: the text as a decimal, within
// 0..999999999, to two decimals.
double shiftCashFromText(std::string_view text);

// A new open shift, or none (the dialog says "Enter staff name.") when the
// trimmed name is empty.
std::optional<BillingStaffShift> startedShiftFromEntry(std::string_view staffNameText, std::string_view openingCashText,
                                                       const BillingDateTime& openedAt, std::string id);
// The closed copy of a shift with the counted cash, the close time (never
// before the opening, see shiftCloseTime) and the trimmed note.
BillingStaffShift closedShiftFromEntry(const BillingStaffShift& shift, std::string_view closingCashText,
                                       std::string_view noteText, const BillingDateTime& closedAt);

// When a shift ends if it is closed at `businessNow` (the business date with
// the present clock time). A shift never closes before it opened: when the
// business date lies behind the opening (moved back, or a day that ran past
// midnight) the present moment is taken, and when that too lies before the
// opening, the opening itself. The same end bounds an open shift's cash
// drawer, so the expected cash covers what was taken since it opened.
BillingDateTime shiftCloseTime(const BillingStaffShift& shift, const BillingDateTime& businessNow,
                               const BillingDateTime& clockNow);

} // namespace billing_reports
