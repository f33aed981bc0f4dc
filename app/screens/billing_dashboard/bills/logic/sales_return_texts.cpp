/*
 * Builds the display strings for a stored sales return or exchange, without touching widgets or
 * changing the record. The history row and the details ask isExchange() first and choose wording,
 * amounts and optional parts from the answer. Both take their settlement wording from
 * salesReturnSettlementLabel, and all three public functions read the exchange balance through the
 * same rounded helper, so label, sign and amount agree on who paid whom. Parts that don't apply
 * stay empty, which the caller can test before showing them.
 */
#include "screens/billing_dashboard/bills/logic/sales_return_texts.h"

#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <cmath>

namespace billing_bills {

namespace {

using stock_quantity::formatStockQty;

// Above 0 the customer paid extra, below 0 money went back. Rounding comes first because callers
// compare the result with exactly 0: a residue like the one 0.1 + 0.2 - 0.3 leaves in a double
// would otherwise turn an even exchange into a payment.
double difference(const BillingSalesReturn& salesReturn)
{
    return money_rounding::roundMoney(salesReturn.netExchangeDifference());
}

std::string paidByLabel(const char* lead, double cash, double upi, const char* none)
{
    // Both amounts are tested together first; after the single tests a split payment would read as
    // "UPI" alone.
    if (cash > 0 && upi > 0)
        return std::string(lead) + "Cash + UPI";
    if (upi > 0)
        return std::string(lead) + "UPI";
    if (cash > 0)
        return std::string(lead) + "Cash";
    // The fallback is returned whole, without the lead, so it has to be a complete phrase.
    return none;
}

// "Tea 2, Coffee 1": the first two lines of a list.
template <class Line>
std::string firstTwoLines(const std::vector<Line>& lines)
{
    std::string text;
    // Later lines are dropped without a mark: three products still give two names.
    for (std::size_t i = 0; i < lines.size() && i < 2; ++i) {
        if (i > 0)
            text += ", ";
        text += lines[i].productName + " " + formatStockQty(lines[i].quantity);
    }
    return text;
}

// Accepts any line type with productName, quantity and rate, so returned and exchanged lines share
// it. The amount is quantity times rate, with no discount taken off: 2 at 12.50 gives 25.
template <class Line>
std::vector<SalesReturnDetailLine> detailLines(const std::vector<Line>& lines)
{
    std::vector<SalesReturnDetailLine> rows;
    rows.reserve(lines.size());
    for (const Line& line : lines)
        rows.push_back({line.productName + " x " + formatStockQty(line.quantity), rupees(line.quantity * line.rate)});
    return rows;
}

} // namespace

std::string salesReturnSettlementLabel(const BillingSalesReturn& salesReturn)
{
    // An exchange is labelled from its balance and the amounts paid, and refundMode is not looked
    // at; a plain return is labelled from refundMode alone.
    if (salesReturn.isExchange()) {
        const double d = difference(salesReturn);
        if (d == 0)
            return "Even exchange";
        if (d > 0)
            return paidByLabel("Extra paid by ", salesReturn.cashReceived, salesReturn.upiReceived,
                               "Extra payment received");
        return paidByLabel("Refund by ", salesReturn.cashRefund, salesReturn.upiRefund, "Refund adjusted");
    }
    const std::string& mode = salesReturn.refundMode;
    if (mode == BillingRefundMode::none)
        return "No refund";
    if (mode == BillingRefundMode::upi)
        return "UPI refund";
    if (mode == BillingRefundMode::split)
        return "Split refund";
    if (mode == BillingRefundMode::creditAdjustment)
        return "Credit adjustment";
    return "Cash refund";
}

SalesReturnRowTexts salesReturnRowTexts(const BillingSalesReturn& salesReturn)
{
    SalesReturnRowTexts texts;
    texts.exchange = salesReturn.isExchange();
    const std::string number = std::to_string(salesReturn.originalBillNumber);
    texts.title = (texts.exchange ? "Exchange for Bill #" : "Return for Bill #") + number;
    texts.pill = texts.exchange ? "EXCHANGE" : "RETURN";
    texts.line = billing_formatters::formatDateTime(salesReturn.date) + " | Return "
               + std::to_string(salesReturn.items.size()) + " lines";
    if (texts.exchange)
        texts.line += " | Exchange " + std::to_string(salesReturn.exchangeItems.size()) + " lines";
    texts.line += " | " + salesReturnSettlementLabel(salesReturn);
    if (!salesReturn.items.empty())
        texts.summary = "Return: " + firstTwoLines(salesReturn.items);
    if (texts.exchange) {
        // An exchange without returned lines starts directly with "Exchange: ", with no separator
        // in front.
        if (!texts.summary.empty())
            texts.summary += " | ";
        texts.summary += "Exchange: " + firstTwoLines(salesReturn.exchangeItems);
    }
    if (texts.exchange) {
        const double d = difference(salesReturn);
        // The sign is written by hand and fabs drops the number's own, so -200 gives one minus:
        // "-Rs 200.00".
        texts.amount = d > 0 ? "+" + rupees(d) : d == 0 ? rupees(0) : "-" + rupees(std::fabs(d));
    } else {
        texts.amount = "-" + rupees(salesReturn.total);
    }
    return texts;
}

SalesReturnDetailTexts salesReturnDetailTexts(const BillingSalesReturn& salesReturn)
{
    SalesReturnDetailTexts texts;
    const bool exchange = salesReturn.isExchange();
    const std::string number = std::to_string(salesReturn.originalBillNumber);
    texts.title = (exchange ? "Exchange Bill #" : "Return Bill #") + number;
    // The std::string in the middle is needed, since two character pointers cannot be joined with
    // +.
    texts.code = (exchange ? "Exchange" : "Return") + std::string(" ID: ") + shortRecordCode(salesReturn.id);
    texts.date = "Date: " + billing_formatters::formatDateTime(salesReturn.date);
    texts.settlement = "Settlement: " + salesReturnSettlementLabel(salesReturn);
    // Trimming serves the test only; a name that passes is shown as stored.
    if (salesReturn.partyName && !text_utils::trim(*salesReturn.partyName).empty())
        texts.borrower = "Borrower: " + *salesReturn.partyName;
    texts.returnedLines = detailLines(salesReturn.items);
    if (exchange)
        texts.exchangeLines = detailLines(salesReturn.exchangeItems);
    texts.valueLine = (exchange ? "Return value: " : "Refund: ") + rupees(salesReturn.total);
    // The order of this table is the order of the lines in the details.
    const std::pair<const char*, double> money[] = {
        {"Cash refund: ", salesReturn.cashRefund},
        {"UPI refund: ", salesReturn.upiRefund},
        {"Cash received: ", salesReturn.cashReceived},
        {"UPI received: ", salesReturn.upiReceived},
    };
    for (const auto& [label, amount] : money)
        if (amount > 0)
            texts.moneyLines.push_back(label + rupees(amount));
    if (exchange) {
        const double d = difference(salesReturn);
        texts.differenceLine = d > 0    ? "Extra paid: " + rupees(d)
                             : d == 0 ? std::string("Even exchange")
                                      : "Amount returned: " + rupees(std::fabs(d));
    }
    if (!text_utils::trim(salesReturn.note).empty())
        texts.note = "Note: " + salesReturn.note;
    return texts;
}

} // namespace billing_bills
