#pragma once

// The texts of a stored sales return or exchange: its history row, its
// details and the label of how the money was settled (also shown by the
// sales return log). A return is an exchange exactly when it hands out
// exchange lines.

#include "models/billing_purchase_records.h"

#include <string>
#include <vector>

namespace billing_bills {

// "Even exchange", "Extra paid by UPI", "Refund by Cash + UPI", ... for an
// exchange; "No refund", "UPI refund", "Split refund", "Credit adjustment" or
// "Cash refund" (any other mode) for a plain return.
std::string salesReturnSettlementLabel(const BillingSalesReturn& salesReturn);

struct SalesReturnRowTexts
{
    bool exchange = false;
    std::string title;
    std::string pill;
    std::string line;
    // Empty when the return has no lines of either kind.
    std::string summary;
    std::string amount;
};
SalesReturnRowTexts salesReturnRowTexts(const BillingSalesReturn& salesReturn);

// One row of the returned or exchanged lines in the details.
struct SalesReturnDetailLine
{
    std::string name;
    std::string amount;
};

// The details, top to bottom, for the dialog to lay out.
struct SalesReturnDetailTexts
{
    std::string title;
    std::string code;
    std::string date;
    std::string settlement;
    // Empty without a borrower name.
    std::string borrower;
    std::vector<SalesReturnDetailLine> returnedLines;
    // Empty for a plain return.
    std::vector<SalesReturnDetailLine> exchangeLines;
    // "Refund: Rs 225.00" or "Return value: Rs 500.00".
    std::string valueLine;
    // Cash and UPI refunded and received, each only when above 0.
    std::vector<std::string> moneyLines;
    // Exchange only: "Extra paid: Rs 150.00", "Even exchange" or
    // "Amount returned: Rs 200.00".
    std::string differenceLine;
    // Empty without a note.
    std::string note;
};
SalesReturnDetailTexts salesReturnDetailTexts(const BillingSalesReturn& salesReturn);

} // namespace billing_bills
