#pragma once

// The rules that tie sales returns and exchanges to the bills they come
// from: which bill line a returned line belongs to, how much of a line or a
// bill is still returnable, what a bill still owes once its returns are
// counted, which lines can come back at all, and the catalogue after a
// return or exchange is saved. Every page that shows or takes returns uses
// these, so they give one answer everywhere. Plain values, no widgets; none
// of them fails or keeps state.

#include "services/billing_store/billing_record_span.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace billing_returns {

using SalesReturnList = std::vector<BillingRecordPtr<BillingSalesReturn>>;
using ProductList = std::vector<BillingRecordPtr<BillingProduct>>;

// Returned money by bill id. The same map type as the dashboard index's.
using ReturnedTotalByBillId = std::unordered_map<std::string, double>;

// The key that matches a returned line to the bill line it was taken from.
// With a product id: "p1||12.5000|pcs" (id, stock source, rate with four
// decimals, unit lower-cased). Without one: "tea|drinks|cup|10.0000|"
// (name, category, unit lower-cased, rate, stock source). Ids keep their
// case; quantity and tax take no part, so one product sold at two rates has
// two keys.
std::string salesReturnBillItemKey(const BillingBillItem& line);
std::string salesReturnBillItemKey(const BillingSalesReturnItem& line);
// A rate as the line keys write it: "12.5000".
std::string lineKeyRate(double rate);

// The returns and exchanges whose original bill id is exactly the bill's id,
// in the given order.
SalesReturnList salesReturnsForBill(const BillingBill& bill, BillingRecordSpan<BillingSalesReturn> salesReturns);

// How much of a bill line has come back over the given returns of its bill:
// the quantities of their returned lines with the line's key, unrounded.
// Lines handed out in an exchange never count.
double returnedQuantityForBillItem(const BillingBillItem& line, const SalesReturnList& returnsOfBill);

// What of a bill line can still come back: its quantity less what was
// returned, within 0 and its quantity.
double remainingQuantityForBillItem(const BillingBillItem& line, const SalesReturnList& returnsOfBill);

// The remaining quantities of the given returnable lines added up.
double remainingQuantityForBill(const std::vector<BillingBillItem>& returnableLines,
                                const SalesReturnList& returnsOfBill);

// The return totals added up under each return's original bill id
// (trimmed). Returns naming no bill or with a total of 0 or less are left
// out; exchanges count with their return total. Unrounded.
ReturnedTotalByBillId salesReturnTotalByOriginalBillId(BillingRecordSpan<BillingSalesReturn> salesReturns);

// What a return settles against its bill's due: its whole total when the
// value is set off against what the customer owes ("credit_adjustment"),
// nothing when it was paid back in cash or UPI (the customer has the money,
// so the due stays) or handed out as goods in an exchange. The same rule as
// a supplier return's on the payable.
double salesReturnDueReduction(const BillingSalesReturn& salesReturn);

// What returns have settled against each bill's due, by original bill id
// (trimmed): `salesReturnDueReduction` added up. A type of its own, so a map
// of plain returned totals can never be taken for it.
struct DueAdjustedByBillId
{
    std::unordered_map<std::string, double> amounts;
};
DueAdjustedByBillId salesReturnDueAdjustedByOriginalBillId(BillingRecordSpan<BillingSalesReturn> salesReturns);

// What a bill still owes once the money received at sale and what its
// returns settled against the due are counted: total − received − adjusted,
// never below 0. A cash or UPI refund lowers nothing. The map is looked up
// by the bill's id as stored.
double billOutstandingAfterReturns(const BillingBill& bill, const DueAdjustedByBillId& dueAdjusted);

// The lines of a bill that can come back, in bill order: those whose
// product is still in the catalogue (by id, else by name and unit) and whose
// sale took counter stock from a managed product. A fully returned line
// stays in the list.
std::vector<BillingBillItem> returnableStockItemsForBill(const BillingBill& bill, const ProductList& products);

// The catalogue once a return or exchange is saved: each stock target's
// counter stock gains what came back and loses what went out in exchange,
// in the target's own stock units, unrounded and unbounded. Godown stock
// never moves. Untouched products are the same objects as before.
BillingRecordList<BillingProduct> productsAfterSalesReturn(const BillingRecordList<BillingProduct>& products,
                                                           const BillingSalesReturn& salesReturn);

} // namespace billing_returns
