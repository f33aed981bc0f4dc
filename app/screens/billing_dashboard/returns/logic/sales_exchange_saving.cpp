/*
 * Builds the stored record of an exchange, in which goods come back against a bill and others are
 * handed out, and words the message shown after saving. The settlement functions each fill a
 * choice for one way money can move; salesExchangeRecord then joins that choice with the return
 * draft and the exchange draft. Differences are exchange total minus return total, so a positive
 * one is received and a negative one is paid back.
 */
#include "screens/billing_dashboard/returns/logic/sales_exchange_saving.h"

#include "screens/billing_dashboard/returns/logic/sales_return_saving.h"
#include "services/billing_tax/billing_tax_service.h"
#include "models/billing_formatters.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

namespace billing_returns {

// Goods for 500 against a return of 350 give 150 to receive; the other way round gives -150.
double exchangeDifference(double exchangeTotal, double returnTotal)
{
    return money_rounding::roundMoney(exchangeTotal - returnTotal);
}

// Rests on the defaults of ExchangeSettlementChoice, so a change to them changes this settlement
// too.
ExchangeSettlementChoice evenExchangeSettlement()
{
    return {};
}

// Only cash and UPI can take the whole difference as one amount. Other modes give none, split
// included, because it needs the two parts splitReceivedSettlement takes.
std::optional<ExchangeSettlementChoice> receivedSettlementForMode(std::string_view mode, double difference)
{
    ExchangeSettlementChoice choice;
    if (mode == BillingRefundMode::cash)
        choice.cashReceived = difference;
    else if (mode == BillingRefundMode::upi)
        choice.upiReceived = difference;
    else
        return std::nullopt;
    choice.mode = std::string(mode);
    return choice;
}

// The parts are stored as given, so the caller has to make them add up to the difference.
ExchangeSettlementChoice splitReceivedSettlement(double cashPart, double upiPart)
{
    ExchangeSettlementChoice choice;
    choice.mode = std::string(BillingRefundMode::split);
    choice.cashReceived = cashPart;
    choice.upiReceived = upiPart;
    return choice;
}

ExchangeSettlementChoice refundSettlement(std::string_view mode, double cashRefund, double upiRefund)
{
    ExchangeSettlementChoice choice;
    choice.mode = std::string(mode);
    choice.cashRefund = cashRefund;
    choice.upiRefund = upiRefund;
    return choice;
}

// The tax call needs the subtotal of all lines, so the loop finishes first. It sums the stored
// items, not the bill lines, so the subtotal matches what is saved.
std::vector<BillingBillItem> storedExchangeLines(const std::vector<billing_home::BillItem>& lines)
{
    std::vector<BillingBillItem> stored;
    stored.reserve(lines.size());
    double subtotal = 0;
    for (const billing_home::BillItem& line : lines) {
        stored.push_back(line.toStoredItem());
        subtotal += stored.back().rate * stored.back().quantity;
    }
    return BillingTaxService::applyTaxSnapshots(stored, 0, subtotal);
}

// "torn" and "blue cup" give "Return: torn | Exchange: blue cup". A blank note drops its label and
// the separator, and two blank notes give an empty text.
std::string exchangeNote(std::string_view returnNote, std::string_view exchangeNote)
{
    const std::string returned = text_utils::trim(returnNote);
    const std::string handedOut = text_utils::trim(exchangeNote);
    std::string note;
    if (!returned.empty())
        note = "Return: " + returned;
    if (!handedOut.empty()) {
        if (!note.empty())
            note += " | ";
        note += "Exchange: " + handedOut;
    }
    return note;
}

BillingSalesReturn salesExchangeRecord(const BillingBill& bill, const SalesReturnDraft& returned,
                                       const ExchangeSelectionDraft& handedOut,
                                       const ExchangeSettlementChoice& settlement, const BillingDateTime& date)
{
    // When money was received or nothing moved, the return part gets the mode none, so it is not
    // recorded as a refund in the mode the customer paid with.
    const bool refunded = settlement.cashRefund > 0 || settlement.upiRefund > 0;
    const RefundChoice refund{refunded ? settlement.mode : std::string(BillingRefundMode::none), settlement.cashRefund,
                              settlement.upiRefund};
    // This must come first, because it creates the whole record. The lines below add the exchange
    // side and replace the note with the joined one.
    BillingSalesReturn record = salesReturnRecord(bill, returned, refund, date);
    record.exchangeItems = storedExchangeLines(handedOut.lines);
    record.exchangeSubtotal = handedOut.subtotal;
    record.exchangeDiscountAmount = 0;
    record.exchangeTotal = handedOut.total;
    record.settlementMode = settlement.mode;
    record.cashReceived = settlement.cashReceived;
    record.upiReceived = settlement.upiReceived;
    record.note = exchangeNote(returned.note, handedOut.note);
    return record;
}

std::string salesExchangeSavedMessage(const BillingBill& bill, const BillingSalesReturn& record)
{
    // Rounded before the comparison with 0, so a tiny remainder of double arithmetic reads as no
    // difference. At -150 the sign is turned and the text says "Returned Rs 150.00."
    const double difference = money_rounding::roundMoney(record.netExchangeDifference());
    std::string text;
    if (difference > 0)
        text = "Received extra Rs " + billing_formatters::formatTwoDecimals(difference) + ".";
    else if (difference < 0)
        text = "Returned Rs " + billing_formatters::formatTwoDecimals(-difference) + ".";
    else
        text = "No extra amount difference.";
    return "Exchange saved for Bill #" + std::to_string(bill.billNumber) + ". " + text;
}

} // namespace billing_returns
