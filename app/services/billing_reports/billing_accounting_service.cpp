/*
 * Turns billing records into double-entry ledger lines and builds the accounting summary from
 * them. buildSummary feeds each kind of record to one Ledger, whose add methods spread a
 * document's amounts over accounts of the fixed chart. Sales, returns and exchanges first pass
 * through taxSplitOf, which separates goods value, discount and included tax. Postings end in
 * addLine, which rounds them and drops what is not above zero; the add methods rely on this and
 * post both directions of a difference without testing its sign.
 */
#include "services/billing_reports/billing_accounting_service.h"

#include "services/billing_reports/billing_report_rules.h"
#include "services/billing_tax/billing_tax_service.h"
#include "services/billing_tax/billing_tax_snapshot_readers.h"
#include "utils/money_rounding.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <string>

using money_rounding::roundMoney;

namespace {

// What a document's lines earn and owe in tax: the value before any bill
// discount, the discount's share of it, and the tax a tax-inclusive price
// holds. Tax on top is not in the document's total, so it stays in the value.
struct AccountingTaxSplit
{
    double grossTaxableValue = 0;
    double discountShare = 0;
    double outputTaxAmount = 0;
};

AccountingTaxSplit taxSplitOf(const std::vector<BillingBillItem>& items, double discountAmount, double subtotal)
{
    AccountingTaxSplit split;
    for (const BillingBillItem& item : items) {
        // Worked out with a discount of 0, so the drop from this value to the one below is the
        // line's part of the bill discount: 100 before and 90 after add 10 to discountShare.
        const BillingItemTaxBreakdown before = BillingTaxService::calculateItemTax(item, 0, subtotal);
        const BillingItemTaxBreakdown after =
            billing_tax_service::billItemSnapshotOrTaxBreakdown(item, discountAmount, subtotal);
        split.grossTaxableValue += before.taxableValue;
        // A line whose value after discount is equal or higher adds nothing, so it cannot reduce
        // the discount found on other lines.
        if (before.taxableValue - after.taxableValue > 0)
            split.discountShare += before.taxableValue - after.taxableValue;
        // Each rate is held within 0 to 100 before adding, so a negative tax rate cannot cancel a
        // cess rate: -5 and 12 count as 12.
        const bool taxed = BillingTaxCategory::normalize(item.taxCategory) != BillingTaxCategory::none &&
                           std::clamp(item.taxRate, 0.0, 100.0) + std::clamp(item.cessRate, 0.0, 100.0) > 0;
        // Tax is rounded line by line before it is summed, while the two values above are summed
        // first and rounded once at the end.
        if (taxed && item.taxIncluded)
            split.outputTaxAmount += roundMoney(after.taxAmount + after.cessAmount);
    }
    split.grossTaxableValue = roundMoney(split.grossTaxableValue);
    split.discountShare = roundMoney(split.discountShare);
    split.outputTaxAmount = roundMoney(split.outputTaxAmount);
    return split;
}

// A returned line read as the bill line it came from.
BillingBillItem asBillLine(const BillingSalesReturnItem& returned)
{
    // The recorded tax amounts are copied along with the rates, so taxSplitOf has the same fields
    // to work from for a returned line as for a billed one.
    BillingBillItem item;
    item.productId = returned.productId;
    item.stockSourceProductId = returned.stockSourceProductId;
    item.productName = returned.productName;
    item.category = returned.category;
    item.unit = returned.unit;
    item.quantity = returned.quantity;
    item.rate = returned.rate;
    item.hsnCode = returned.hsnCode;
    item.taxCategory = returned.taxCategory;
    item.taxRate = returned.taxRate;
    item.cessRate = returned.cessRate;
    item.taxIncluded = returned.taxIncluded;
    item.taxableValue = returned.taxableValue;
    item.taxAmount = returned.taxAmount;
    item.cessAmount = returned.cessAmount;
    return item;
}

std::string paidModeAccount(std::string_view paymentMode)
{
    // Any mode that is not UPI, credit included, books to cash.
    return billing_report_rules::isUpi(paymentMode) ? "upi" : "cash";
}

std::string orIdWhenBlank(std::string_view text, const std::string& id)
{
    std::string trimmed = text_utils::trim(text);
    return trimmed.empty() ? id : trimmed;
}

// Collects the lines of all documents in the order they are added. Each add method books one
// document under one reference, apart from an exchange, which gets a second one for its new goods.
// Account ids are plain text here, so a mistyped id would not be caught but would post to an
// account outside the chart.
class Ledger
{
public:
    void addBill(const BillingBill& bill)
    {
        const std::string reference = "Bill #" + std::to_string(bill.billNumber);
        const BillingDateTime& time = bill.createdAt;
        const double received = roundMoney(bill.cashPaid + bill.upiPaid);
        // The tip is part of what the customer owes but is not income, so it is credited to
        // waiterTipsPayable rather than to sales.
        const double owed = roundMoney(bill.total + bill.waiterTip);
        const AccountingTaxSplit split = taxSplitOf(bill.items, bill.discountAmount, bill.subtotal);
        debit("cash", time, reference, bill.cashPaid);
        debit("upi", time, reference, bill.upiPaid);
        // With a total of 500, a tip of 20, 300 in cash and 100 by UPI, owed is 520 and received
        // 400, so 120 is receivable. The matching customerAdvances credit below would be -120 and
        // is dropped. Had 600 been paid, this line would be dropped and 80 credited there.
        debit("accountsReceivable", time, reference, roundMoney(owed - received));
        debit("salesDiscounts", time, reference, split.discountShare);
        credit("sales", time, reference, split.grossTaxableValue);
        credit("outputTaxPayable", time, reference, split.outputTaxAmount);
        credit("waiterTipsPayable", time, reference, bill.waiterTip);
        credit("customerAdvances", time, reference, roundMoney(received - owed));
    }

    void addPurchase(const BillingPurchase& purchase)
    {
        const std::string reference = "Purchase " + orIdWhenBlank(purchase.invoiceNumber, purchase.id);
        const double total = roundMoney(purchase.total());
        const double paid = roundMoney(purchase.paidAmount);
        debit("inventoryPurchases", purchase.date, reference, purchase.inventoryCost());
        debit("inputTaxCredit", purchase.date, reference, purchase.inputTaxAmount());
        // At most one of this and the accountsPayable credit below survives. For a total of 1000,
        // paying 1200 leaves an advance of 200, and paying 400 leaves 600 payable.
        debit("supplierAdvances", purchase.date, reference, roundMoney(paid - total));
        // A credit purchase's part payment left the drawer as cash.
        credit(paidModeAccount(purchase.paymentMode), purchase.date, reference, paid);
        credit("accountsPayable", purchase.date, reference, roundMoney(total - paid));
    }

    void addPurchaseReturn(const BillingPurchaseReturn& purchaseReturn)
    {
        const std::string reference =
            "Purchase return " + orIdWhenBlank(purchaseReturn.originalInvoiceNumber, purchaseReturn.id);
        const BillingDateTime& time = purchaseReturn.date;
        debit("cash", time, reference, purchaseReturn.cashRefund);
        debit("upi", time, reference, purchaseReturn.upiRefund);
        // Without a money refund the supplier's debt shrinks instead, which balances the inventory
        // and input tax credited below.
        if (purchaseReturn.refundMode == BillingRefundMode::creditAdjustment)
            debit("accountsPayable", time, reference, purchaseReturn.total());
        credit("inventoryPurchases", time, reference, purchaseReturn.inventoryCost());
        credit("inputTaxCredit", time, reference, purchaseReturn.inputTaxAmount());
    }

    void addCollection(const BillingCollection& collection)
    {
        const std::string reference = "Collection " + collection.id;
        // Money collected lowers what borrowers owe; it is not booked as sales again, since the
        // bill already did that.
        debit(paidModeAccount(collection.paymentMode), collection.date, reference, collection.amount);
        credit("accountsReceivable", collection.date, reference, collection.amount);
    }

    void addExpense(const BillingExpense& expense)
    {
        // The title is used first, then the category, then "Expense" with the id, so a line is
        // never left without a reference.
        std::string reference = text_utils::trim(expense.title);
        if (reference.empty())
            reference = orIdWhenBlank(expense.category, "Expense " + expense.id);
        debit("operatingExpenses", expense.date, reference, expense.amount);
        credit(paidModeAccount(expense.paymentMode), expense.date, reference, expense.amount);
    }

    void addSalesReturn(const BillingSalesReturn& salesReturn)
    {
        const std::string number = std::to_string(salesReturn.originalBillNumber);
        const std::string reference = "Return Bill #" + number;
        const BillingDateTime& time = salesReturn.date;
        // Return items are a type of their own, so they are turned into bill lines to go through
        // the same split as a sale.
        std::vector<BillingBillItem> returnedLines;
        returnedLines.reserve(salesReturn.items.size());
        for (const BillingSalesReturnItem& item : salesReturn.items)
            returnedLines.push_back(asBillLine(item));
        const AccountingTaxSplit split =
            taxSplitOf(returnedLines, salesReturn.discountAmount, salesReturn.subtotal);
        // Mirrors addBill with the sides swapped, except that the goods go to salesReturns and not
        // against sales, which keeps gross sales visible. The discount given earlier is credited
        // back, since only the discounted price is returned.
        debit("salesReturns", time, reference, split.grossTaxableValue);
        debit("outputTaxPayable", time, reference, split.outputTaxAmount);
        credit("salesDiscounts", time, reference, split.discountShare);
        credit("cash", time, reference, salesReturn.cashRefund);
        credit("upi", time, reference, salesReturn.upiRefund);
        // No money goes out in this mode, so the customer's debt is lowered by the return's total.
        if (salesReturn.refundMode == BillingRefundMode::creditAdjustment)
            credit("accountsReceivable", time, reference, salesReturn.total);
        if (salesReturn.isExchange())
            addExchangeSide(salesReturn, "Exchange Bill #" + number);
    }

    void addSupplierPayment(const BillingSupplierPayment& payment)
    {
        const std::string reference = "Supplier payment " + payment.id;
        debit("accountsPayable", payment.date, reference, payment.amount);
        credit(paidModeAccount(payment.paymentMode), payment.date, reference, payment.amount);
    }

    // Moves the lines out, so this is the last call on a ledger.
    std::vector<BillingLedgerLine> takeLines() { return std::move(lines_); }

private:
    // The goods that go out on an exchange are a sale like a bill's: booked
    // with the money taken for them, so the returned goods' value, the refund
    // or extra payment and the new goods balance.
    void addExchangeSide(const BillingSalesReturn& exchange, const std::string& reference)
    {
        const BillingDateTime& time = exchange.date;
        const AccountingTaxSplit split =
            taxSplitOf(exchange.exchangeItems, exchange.exchangeDiscountAmount, exchange.exchangeSubtotal);
        // Goods worth 300 returned for goods worth 500, with 200 taken in cash and no tax or
        // discount, give debits of 300 to salesReturns and 200 to cash against a credit of 500 to
        // sales.
        debit("cash", time, reference, exchange.cashReceived);
        debit("upi", time, reference, exchange.upiReceived);
        debit("salesDiscounts", time, reference, split.discountShare);
        credit("sales", time, reference, split.grossTaxableValue);
        credit("outputTaxPayable", time, reference, split.outputTaxAmount);
    }

    void debit(const std::string& accountId, const BillingDateTime& time, const std::string& reference,
               double amount)
    {
        addLine(accountId, time, reference, amount, 0);
    }

    void credit(const std::string& accountId, const BillingDateTime& time, const std::string& reference,
                double amount)
    {
        addLine(accountId, time, reference, 0, amount);
    }

    void addLine(const std::string& accountId, const BillingDateTime& time, const std::string& reference,
                 double debitAmount, double creditAmount)
    {
        // Rounding comes before the test, so an amount that rounds to zero leaves no line.
        const double debitRounded = roundMoney(debitAmount);
        const double creditRounded = roundMoney(creditAmount);
        // A negative amount is dropped and not moved to the other side, so callers must post the
        // opposite difference themselves. Written as !(x > 0), the test also drops NaN.
        if (!(debitRounded > 0) && !(creditRounded > 0))
            return;
        lines_.push_back({time, reference, accountId, debitRounded > 0 ? debitRounded : 0,
                          creditRounded > 0 ? creditRounded : 0});
    }

    std::vector<BillingLedgerLine> lines_;
};

} // namespace

BillingAccountingSummary BillingAccountingService::buildSummary(const Records& records)
{
    // Lines are grouped by kind of record, not sorted by time, when they reach fromLines. Each
    // record pointer is dereferenced, so the lists must hold no null entries.
    Ledger ledger;
    for (const auto& bill : records.bills)
        ledger.addBill(*bill);
    for (const auto& purchase : records.purchases)
        ledger.addPurchase(*purchase);
    for (const auto& purchaseReturn : records.purchaseReturns)
        ledger.addPurchaseReturn(*purchaseReturn);
    for (const auto& collection : records.collections)
        ledger.addCollection(*collection);
    for (const auto& expense : records.expenses)
        ledger.addExpense(*expense);
    for (const auto& salesReturn : records.salesReturns)
        ledger.addSalesReturn(*salesReturn);
    for (const auto& payment : records.supplierPayments)
        ledger.addSupplierPayment(*payment);
    return BillingAccountingSummary::fromLines(ledger.takeLines());
}
