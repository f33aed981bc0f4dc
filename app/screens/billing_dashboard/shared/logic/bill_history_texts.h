#pragma once

// The texts of the bills history: the rows of saved bills and collections,
// the bill and collection details, and the plain-text form of a bill that is
// shared. Party ledgers and payment reminders share their texts with the same
// money form.

#include "models/billing_bill_records.h"
#include "models/billing_payment_records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing_bills {

// The payment label of a saved bill: "Cash", "UPI", "Split", "Part Paid ..."
// or "Credit / Unpaid", else the status label ("Saved", "Printed").
std::string billPaymentLabel(const BillingBill& bill);

// Money in shared texts: "Rs 150", "Rs 150.50", "-Rs 20". Rounded to two
// decimals (halves away from zero), decimals only when not whole.
std::string formatShareMoney(double amount);

// "UPI" for exactly "upi", "Cash" for anything else.
std::string collectionModeLabel(std::string_view paymentMode);

// The bill as plain text for the share sheet, lines separated by "\n". A
// credit bill ends with what is still due on it (total less the money
// received at the sale), since its total is on the line above and its paid
// parts are not listed.
std::string buildBillShareText(const BillingBill& bill);
// "Bill #12": the subject of a shared bill.
std::string billShareSubject(const BillingBill& bill);

// The first 8 characters of a record id in capitals, or the whole id when
// it is shorter: the receipt code of collections and returns.
std::string shortRecordCode(std::string_view id);

// "Rs 12.50": money as rows and details show it.
std::string rupees(double amount);

// What a saved bill's row shows. The amount due is worked out by the caller
// (after returns).
struct SavedBillRowTexts
{
    bool credit = false;
    std::string title;
    std::string pill;
    std::string subtitle;
    std::string amount;
};
SavedBillRowTexts savedBillRowTexts(const BillingBill& bill, std::string_view slotLabel, double due);

// The row of a borrower collection.
struct CollectionRowTexts
{
    std::string line;
    // Empty when the collection has no note.
    std::string note;
    std::string amount;
};
CollectionRowTexts collectionRowTexts(const BillingCollection& collection);

// The lines of the collection details, top to bottom; the note only when
// there is one.
std::vector<std::string> collectionDetailLines(const BillingCollection& collection);

// One line of the bill details.
struct BillDetailLineTexts
{
    std::string name;
    // "2+1-1=2", only for a line with more than one quantity change.
    std::string quantityExpression;
    std::string amount;
};
BillDetailLineTexts billDetailLineTexts(const BillingBillItem& item);

// "Payable: Rs 520.00" with a tip, else "Total: Rs 500.00".
std::string billDetailTotalText(const BillingBill& bill);

// The payment lines under the total: status, borrower, payment, then the
// paid parts and the due (only when anything was paid).
std::vector<std::string> billDetailPaymentLines(const BillingBill& bill, double due);

// "05 Mar 2025 14:05 | Cash -> UPI", one per swap log in stored order.
std::string paymentSwapLogLine(const BillingPaymentSwapLog& log);

} // namespace billing_bills
