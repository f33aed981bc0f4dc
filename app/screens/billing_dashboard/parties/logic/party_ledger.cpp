/*
 * Turns one party's records into dated debit and credit lines and into header figures.
 * partyLedgerEntries picks the supplier or borrower builder and sorts the lines, and
 * runningLedgerBalances walks them in that order. Borrower figures are summed from these lines,
 * but supplier figures are added up from the records directly, so a change to how a supplier
 * record counts must be made in both places. Credits raise a supplier's balance and debits lower
 * it; for a borrower it is the reverse.
 */
#include "screens/billing_dashboard/parties/logic/party_ledger.h"

#include "screens/billing_dashboard/shared/logic/bill_history_texts.h"
#include "screens/billing_dashboard/parties/logic/bill_payment_history.h"
#include "screens/billing_dashboard/shared/logic/purchase_entry_rules.h"
#include "screens/billing_dashboard/shared/logic/sales_return_rules.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>

namespace billing_parties {

namespace {

// Copies each return into a shared pointer, the form in which the due adjustment function is given
// them. The pointers own their copies and do not depend on the caller's vector.
std::vector<BillingRecordPtr<BillingSalesReturn>> recordPointers(const std::vector<BillingSalesReturn>& returns)
{
    std::vector<BillingRecordPtr<BillingSalesReturn>> pointers;
    pointers.reserve(returns.size());
    for (const BillingSalesReturn& salesReturn : returns)
        pointers.push_back(std::make_shared<const BillingSalesReturn>(salesReturn));
    return pointers;
}

// "Cash" or "UPI", then " | " and the note when there is one.
std::string paymentDetail(std::string_view paymentMode, const std::string& note)
{
    std::string detail = billing_bills::collectionModeLabel(paymentMode);
    if (!note.empty())
        detail += " | " + note;
    return detail;
}

// Any mode other than UPI or cash, an empty one included, reads as a due adjustment.
std::string refundLabel(std::string_view refundMode)
{
    if (refundMode == BillingRefundMode::upi)
        return "UPI refund";
    if (refundMode == BillingRefundMode::cash)
        return "Cash refund";
    return "Due adjustment";
}

void addSupplierEntries(const PartyLedgerRecords& records, std::vector<LedgerEntryData>& entries)
{
    // The full total is the credit, and money paid at once is a debit of its own on the same date.
    // A purchase of 1000 with 400 paid gives a credit of 1000 and a debit of 400, leaving 600; the
    // line kinds put the purchase first.
    for (const BillingPurchase& purchase : records.purchases) {
        const std::string invoice = text_utils::trim(purchase.invoiceNumber);
        const std::string label = purchasePaymentLabel(purchase);
        entries.push_back({purchase.date, purchaseLine, invoice.empty() ? "Purchase" : "Purchase Inv " + invoice,
                           std::to_string(purchase.items.size()) + " items | " + label, 0, purchase.total()});
        if (purchase.paidAmount > 0)
            entries.push_back({purchase.date, paidOnPurchaseLine, "Paid on purchase", label, purchase.paidAmount, 0});
    }
    for (const BillingSupplierPayment& payment : records.supplierPayments)
        entries.push_back({payment.date, supplierPaymentLine, "Supplier payment",
                           paymentDetail(payment.paymentMode, payment.note), payment.amount, 0});
    for (const BillingPurchaseReturn& purchaseReturn : records.purchaseReturns) {
        const std::string invoice = text_utils::trim(purchaseReturn.originalInvoiceNumber);
        // For a return of 200, a payable reduction of 200 gives debit 200 and credit 0, so the
        // balance falls by 200. A reduction of 0 gives 200 on both sides and leaves the balance
        // alone.
        const double total = purchaseReturn.total();
        // A refund in cash or UPI brings the value back from the supplier on
        // the same line, so the line leaves the payable as it was, as the
        // dashboard's payable does.
        entries.push_back({purchaseReturn.date, purchaseReturnLine,
                           invoice.empty() ? "Purchase return" : "Purchase return Inv " + invoice,
                           std::to_string(purchaseReturn.items.size()) + " items | "
                               + refundLabel(purchaseReturn.refundMode),
                           total, total - billing_dashboard::supplierPayableReduction(purchaseReturn)});
    }
}

void addBorrowerEntries(const PartyLedgerRecords& records, const billing_returns::DueAdjustedByBillId& dueAdjustedByBill,
                        std::vector<LedgerEntryData>& entries)
{
    // The debit is what the bill still owes after its returns, not its total. Sales returns
    // therefore get no lines of their own; adding them would count the same reduction twice.
    for (const BillingBill& bill : records.creditBills)
        entries.push_back({bill.createdAt, creditBillLine, "Credit bill #" + std::to_string(bill.billNumber),
                           std::to_string(bill.items.size()) + " items", billing_returns::billOutstandingAfterReturns(bill, dueAdjustedByBill), 0});
    for (const BillingCollection& collection : records.collections)
        entries.push_back({collection.date, collectionLine, "Collection",
                           paymentDetail(collection.paymentMode, collection.note), 0, collection.amount});
}

} // namespace

bool PartyLedgerRecords::isSupplier() const
{
    return party.type == BillingPartyType::supplier;
}

PartyLedgerFigures partyLedgerFigures(const PartyLedgerRecords& records)
{
    PartyLedgerFigures figures;
    if (records.isSupplier()) {
        // The payable is built from the purchases' own due amounts, kept apart from the displayed
        // totals. Money in `paidAmount` goes into `paid` but is not subtracted again below; only
        // later payments and return reductions are.
        double dues = 0;
        double reductions = 0;
        for (const BillingPurchase& purchase : records.purchases) {
            figures.totalPurchases += purchase.total();
            figures.paid += purchase.paidAmount;
            dues += purchase.dueAmount();
        }
        double payments = 0;
        for (const BillingSupplierPayment& payment : records.supplierPayments)
            payments += payment.amount;
        figures.paid += payments;
        for (const BillingPurchaseReturn& purchaseReturn : records.purchaseReturns) {
            figures.returned += purchaseReturn.total();
            reductions += billing_dashboard::supplierPayableReduction(purchaseReturn);
        }
        // In paise, as shown: the sums of doubles can leave a crumb that
        // would offer Pay and a reminder for Rs 0.00.
        figures.payable = money_rounding::roundMoney(std::max(0.0, dues - payments - reductions));
        figures.balance = figures.payable;
        return figures;
    }
    // Kept in the figures for the caller; partyLedgerEntries works out the same map again for its
    // own lines.
    figures.dueAdjustedByBill =
        billing_returns::salesReturnDueAdjustedByOriginalBillId(recordPointers(records.salesReturns));
    // Borrower lines carry money on one side only, so the debits add up to what the bills owe and
    // the credits to what was collected.
    for (const LedgerEntryData& entry : partyLedgerEntries(records)) {
        figures.totalBills += entry.debit;
        figures.collected += entry.credit;
    }
    // Bills of 700 against collections of 900 give 0, not -200. The surplus still appears in the
    // running balances, which are not clamped.
    figures.outstanding = money_rounding::roundMoney(std::max(0.0, figures.totalBills - figures.collected));
    figures.balance = figures.outstanding;
    return figures;
}

std::vector<LedgerEntryData> partyLedgerEntries(const PartyLedgerRecords& records)
{
    std::vector<LedgerEntryData> entries;
    if (records.isSupplier()) {
        addSupplierEntries(records, entries);
    } else {
        addBorrowerEntries(records,
                           billing_returns::salesReturnDueAdjustedByOriginalBillId(recordPointers(records.salesReturns)),
                           entries);
    }
    // Must come before any running balance is taken, because the builders append their records
    // group by group rather than by date.
    billing_dashboard::sortLedgerEntries(entries);
    return entries;
}

// Returns one balance per entry at the same index, and none for an empty ledger. A supplier
// payment of 300 followed by a purchase of 1000 gives -300, then 700. The `supplier` flag must
// match the party the entries were built for, or the signs turn round.
std::vector<double> runningLedgerBalances(const std::vector<LedgerEntryData>& entries, bool supplier)
{
    std::vector<double> balances;
    balances.reserve(entries.size());
    double balance = 0;
    for (const LedgerEntryData& entry : entries) {
        balance += supplier ? entry.credit - entry.debit : entry.debit - entry.credit;
        balances.push_back(balance);
    }
    return balances;
}

std::string ledgerFlowLabel(const LedgerEntryData& entry, bool supplier)
{
    if (!supplier)
        return entry.debit > 0 ? "Borrowed" : "Collected";
    // The debit is tested first because a refunded return carries a credit as well; judged by its
    // credit it would pass for a purchase. Only lines with a debit go on to be split into returns
    // and payments.
    if (!(entry.debit > 0))
        return "Purchased";
    return ledgerEntryIsReturn(entry) ? "Returned" : "Paid";
}

bool ledgerEntryIsReturn(const LedgerEntryData& entry)
{
    // The titles set by the builders are part of the logic here: "Purchase return Inv 12" matches
    // in any letter case, and a new wording for return lines has to keep the word "return".
    return text_utils::toLowerAscii(entry.title).find("return") != std::string::npos;
}

double ledgerEntryAmount(const LedgerEntryData& entry)
{
    // The debit wins over the net amount, so a refunded return with 200 on both sides shows 200
    // rather than 0.
    return entry.debit > 0 ? entry.debit : entry.credit;
}

} // namespace billing_parties
