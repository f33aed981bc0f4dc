/*
 * Converts purchases, purchase returns and sales returns between structs and stored JSON, and
 * derives totals, dues, stock values and input tax from their lines. Readers are templates over
 * the JSON type, so fromJson and readRecord share one decoding; the line sums are templates over
 * the line type. Order matters inside the readers: lines and modes are decoded first, because
 * amounts missing from storage fall back to sums over them. Purchases and purchase returns compute
 * their totals on demand, while a sales return carries its own stored ones. Sums are left
 * unrounded.
 */
#include "models/billing_purchase_records.h"

#include "models/billing_fast_json.h"
#include "models/billing_value_readers.h"
#include "utils/money_rounding.h"

#include <algorithm>

using namespace billing_store_service;

namespace {

// Purchase lines and purchase return lines share one stored form, so one
// reader and one writer serve both.
template <class Line, class Json>
Line readPurchaseLine(const Json& json)
{
    Line line;
    line.productId = readText(valueAt(json, "productId"));
    line.productName = readText(valueAt(json, "productName"));
    // The fallback unit is the same one that sales return lines use.
    line.unit = readText(valueAt(json, "unit"), "pcs");
    // Quantity and rate are read without a lower bound here, whereas sales return lines read both
    // as non-negative.
    line.quantity = readDouble(valueAt(json, "quantity"));
    line.rate = readDouble(valueAt(json, "rate"));
    // Gets the whole line object, not a single value, and fills the tax fields in place.
    // writeLineTax is its counterpart; sales return lines use the same pair, so a tax field
    // changed in one has to be changed in the other.
    readLineTax(line, json);
    return line;
}

// Has to write each key that readPurchaseLine reads, as both kinds of purchase line are saved only
// through here.
template <class Line>
BillingJson purchaseLineJson(const Line& line)
{
    BillingJson json = BillingJson::object();
    json["productId"] = line.productId;
    json["productName"] = line.productName;
    json["unit"] = line.unit;
    json["quantity"] = line.quantity;
    json["rate"] = line.rate;
    writeLineTax(line, json);
    return json;
}

// Uses the stored tax amounts and does not work them out from the rates. With 10 units at 100, tax
// 180 and cess 20, the line comes to 1200 when tax is on top and to 1000 when the rate already
// includes it.
template <class Line>
double purchaseLineTotal(const Line& line)
{
    const double gross = line.quantity * line.rate;
    return line.taxIncluded ? gross : gross + line.taxAmount + line.cessAmount;
}

// What the goods are worth as stock. A positive taxable value wins, which keeps tax out of the
// cost: 10 units at a tax-inclusive 118 with a taxable value of 1000 count as 1000. A taxable
// value of zero or less is taken as not set, and the same line then counts as 1180.
template <class Line>
double purchaseLineInventoryValue(const Line& line)
{
    return line.taxableValue > 0 ? line.taxableValue : line.quantity * line.rate;
}

// An empty list gives 0. The values are added in list order with no rounding between them.
template <class Line, class Value>
double sumOver(const std::vector<Line>& lines, Value&& value)
{
    double sum = 0;
    for (const Line& line : lines)
        sum += value(line);
    return sum;
}

// Leaves tax out altogether, even for lines whose tax comes on top, so it can differ from a sum of
// line totals. It supplies the fallback amounts of sales returns and their exchanges.
template <class Line>
double quantityTimesRate(const std::vector<Line>& lines)
{
    return sumOver(lines, [](const Line& line) { return line.quantity * line.rate; });
}

// Counts tax and cess whether or not the rate includes them. For a tax-inclusive line the result
// is a part of the line total, so adding it to that total would count the tax twice.
template <class Line>
double inputTaxOf(const std::vector<Line>& lines)
{
    return sumOver(lines, [](const Line& line) { return line.taxAmount + line.cessAmount; });
}

} // namespace

// ---------------------------------------------------------------------------
// BillingPurchaseItem

namespace {

// Fixes the line type, so that callers pass only the JSON and its type is deduced.
template <class Json>
BillingPurchaseItem readPurchaseItem(const Json& json)
{
    return readPurchaseLine<BillingPurchaseItem>(json);
}

} // namespace

BillingPurchaseItem BillingPurchaseItem::fromJson(const BillingJson& json)
{
    return readPurchaseItem(json);
}

BillingJson BillingPurchaseItem::toJson() const
{
    return purchaseLineJson(*this);
}

// A change left unset keeps the current value, while an explicit 0 counts as a change. Product,
// unit, rate and the tax-included flag are carried over as they are. Nothing is recalculated:
// cutting the quantity from 10 to 4 leaves the tax amounts of 10 units unless the caller passes
// new ones too.
BillingPurchaseItem BillingPurchaseItem::copyWith(const CopyWith& changes) const
{
    BillingPurchaseItem copy = *this;
    copy.quantity = changes.quantity.value_or(quantity);
    copy.taxCategory = changes.taxCategory.value_or(taxCategory);
    copy.taxRate = changes.taxRate.value_or(taxRate);
    copy.cessRate = changes.cessRate.value_or(cessRate);
    copy.taxableValue = changes.taxableValue.value_or(taxableValue);
    copy.taxAmount = changes.taxAmount.value_or(taxAmount);
    copy.cessAmount = changes.cessAmount.value_or(cessAmount);
    return copy;
}

double BillingPurchaseItem::total() const
{
    return purchaseLineTotal(*this);
}

// ---------------------------------------------------------------------------
// BillingPurchaseReturnItem

namespace {

template <class Json>
BillingPurchaseReturnItem readPurchaseReturnItem(const Json& json)
{
    return readPurchaseLine<BillingPurchaseReturnItem>(json);
}

} // namespace

BillingPurchaseReturnItem BillingPurchaseReturnItem::fromJson(const BillingJson& json)
{
    return readPurchaseReturnItem(json);
}

BillingJson BillingPurchaseReturnItem::toJson() const
{
    return purchaseLineJson(*this);
}

double BillingPurchaseReturnItem::total() const
{
    return purchaseLineTotal(*this);
}

// Values returned goods by the same rule as BillingPurchase::inventoryCost, so goods with the same
// figures leave stock at the value they came in with.
double BillingPurchaseReturnItem::inventoryCost() const
{
    return purchaseLineInventoryValue(*this);
}

// ---------------------------------------------------------------------------
// BillingPurchase

namespace {

template <class Json>
BillingPurchase readPurchase(const Json& json)
{
    BillingPurchase purchase;
    purchase.id = readId(valueAt(json, "id"));
    purchase.date = readDateTime(valueAt(json, "date"));
    purchase.supplierId = readText(valueAt(json, "supplierId"));
    purchase.supplierName = readText(valueAt(json, "supplierName"));
    purchase.stockLocation = readStockLocation(valueAt(json, "stockLocation"));
    // Has to come before the paid amount, whose fallback calls total(); with the lines not yet
    // loaded that would be 0. The generic lambda lets one call decode elements of either JSON
    // type.
    purchase.items = decodeList(valueAt(json, "items"), [](const auto& element) { return readPurchaseItem(element); });
    purchase.invoiceNumber = readText(valueAt(json, "invoiceNumber"));
    purchase.paymentMode = readPurchasePaymentMode(valueAt(json, "paymentMode"));
    // Older purchases did not store what was paid: a credit purchase was
    // unpaid and any other one paid in full.
    const double paidFallback =
        purchase.paymentMode == BillingPurchasePaymentMode::credit ? 0.0 : purchase.total();
    // For lines worth 1200 and no stored amount, a cash purchase reads as 1200 paid and a credit
    // one as 0 paid, leaving 1200 due. A stored amount wins over the mode, so a credit purchase
    // with 500 paid keeps its 500.
    purchase.paidAmount = readDouble(valueAt(json, "paidAmount"), paidFallback);
    purchase.note = readText(valueAt(json, "note"));
    return purchase;
}

} // namespace

BillingPurchase BillingPurchase::fromJson(const BillingJson& json)
{
    return readPurchase(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingPurchase& record)
{
    record = readPurchase(json);
}

// Total and due amount are not stored, since both follow from the lines and the paid amount. The
// paid amount is written in every case, so a fallback worked out at loading becomes a stored
// figure.
BillingJson BillingPurchase::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["supplierId"] = supplierId;
    json["supplierName"] = supplierName;
    json["stockLocation"] = stockLocation;
    json["items"] = encodeList(items);
    json["invoiceNumber"] = invoiceNumber;
    json["paymentMode"] = paymentMode;
    json["paidAmount"] = paidAmount;
    json["note"] = note;
    return json;
}

double BillingPurchase::total() const
{
    return sumOver(items, [](const BillingPurchaseItem& line) { return line.total(); });
}

// With a total of 1200, paying 500 leaves 700 due, and paying 1500 leaves 0: an overpayment does
// not show as a negative due.
double BillingPurchase::dueAmount() const
{
    return std::max(total() - paidAmount, 0.0);
}

double BillingPurchase::inventoryCost() const
{
    return sumOver(items, [](const BillingPurchaseItem& line) { return purchaseLineInventoryValue(line); });
}

double BillingPurchase::inputTaxAmount() const
{
    return inputTaxOf(items);
}

// ---------------------------------------------------------------------------
// BillingPurchaseReturn

namespace {

template <class Json>
BillingPurchaseReturn readPurchaseReturn(const Json& json)
{
    BillingPurchaseReturn purchaseReturn;
    purchaseReturn.id = readId(valueAt(json, "id"));
    purchaseReturn.date = readDateTime(valueAt(json, "date"));
    purchaseReturn.originalPurchaseId = readText(valueAt(json, "originalPurchaseId"));
    purchaseReturn.originalInvoiceNumber = readText(valueAt(json, "originalInvoiceNumber"));
    purchaseReturn.supplierId = readText(valueAt(json, "supplierId"));
    purchaseReturn.supplierName = readText(valueAt(json, "supplierName"));
    purchaseReturn.stockLocation = readStockLocation(valueAt(json, "stockLocation"));
    // The lines and the refund mode below both have to be in place before the refund fallbacks are
    // worked out from them.
    purchaseReturn.items = decodeList(valueAt(json, "items"), [](const auto& element) { return readPurchaseReturnItem(element); });
    purchaseReturn.refundMode = readRefundMode(valueAt(json, "refundMode"));
    // Without stored amounts, the supplier refunded the whole return in the
    // mode named; any other mode refunded nothing in money.
    const double returnTotal = purchaseReturn.total();
    const auto refundFallback = [&](std::string_view mode) {
        return purchaseReturn.refundMode == mode ? returnTotal : 0.0;
    };
    // A return worth 1200 in cash mode with no stored amounts gets a cash refund of 1200 and a UPI
    // refund of 0. Each amount falls back on its own, so a stored value for one does not affect
    // the other.
    purchaseReturn.cashRefund = readDouble(valueAt(json, "cashRefund"), refundFallback(BillingRefundMode::cash));
    purchaseReturn.upiRefund = readDouble(valueAt(json, "upiRefund"), refundFallback(BillingRefundMode::upi));
    purchaseReturn.note = readText(valueAt(json, "note"));
    return purchaseReturn;
}

} // namespace

BillingPurchaseReturn BillingPurchaseReturn::fromJson(const BillingJson& json)
{
    return readPurchaseReturn(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingPurchaseReturn& record)
{
    record = readPurchaseReturn(json);
}

BillingJson BillingPurchaseReturn::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["originalPurchaseId"] = originalPurchaseId;
    json["originalInvoiceNumber"] = originalInvoiceNumber;
    json["supplierId"] = supplierId;
    json["supplierName"] = supplierName;
    json["stockLocation"] = stockLocation;
    json["items"] = encodeList(items);
    json["refundMode"] = refundMode;
    json["cashRefund"] = cashRefund;
    json["upiRefund"] = upiRefund;
    json["note"] = note;
    return json;
}

double BillingPurchaseReturn::total() const
{
    return sumOver(items, [](const BillingPurchaseReturnItem& line) { return line.total(); });
}

double BillingPurchaseReturn::inventoryCost() const
{
    return sumOver(items, [](const BillingPurchaseReturnItem& line) { return line.inventoryCost(); });
}

double BillingPurchaseReturn::inputTaxAmount() const
{
    return inputTaxOf(items);
}

// ---------------------------------------------------------------------------
// BillingSalesReturnItem

namespace {

// Has its own reader because these lines also carry a category and a stock source product, which
// purchase lines lack.
template <class Json>
BillingSalesReturnItem readSalesReturnItem(const Json& json)
{
    BillingSalesReturnItem line;
    line.productId = readText(valueAt(json, "productId"));
    line.stockSourceProductId = readText(valueAt(json, "stockSourceProductId"));
    line.productName = readText(valueAt(json, "productName"));
    line.category = readNonEmptyString(valueAt(json, "category"), "General");
    line.unit = readText(valueAt(json, "unit"), "pcs");
    line.quantity = readNonNegative(valueAt(json, "quantity"));
    line.rate = readNonNegative(valueAt(json, "rate"));
    readLineTax(line, json);
    return line;
}

} // namespace

BillingSalesReturnItem BillingSalesReturnItem::fromJson(const BillingJson& json)
{
    return readSalesReturnItem(json);
}

BillingJson BillingSalesReturnItem::toJson() const
{
    BillingJson json = BillingJson::object();
    json["productId"] = productId;
    json["stockSourceProductId"] = stockSourceProductId;
    json["productName"] = productName;
    json["category"] = category;
    json["unit"] = unit;
    json["quantity"] = quantity;
    json["rate"] = rate;
    writeLineTax(*this, json);
    return json;
}

// ---------------------------------------------------------------------------
// BillingSalesReturn

namespace {

// An exchange line is a bill line, read by the bill's own reader.
BillingBillItem readBillItem(const BillingJson& json)
{
    return BillingBillItem::fromJson(json);
}

// Wraps the fill-in-place readRecord so that it returns a value like the overload above, letting
// one lambda decode exchange lines from either JSON type. Both overloads have to stay declared
// ahead of readSalesReturn, whose template looks them up by name.
BillingBillItem readBillItem(const FastJson& json)
{
    BillingBillItem item;
    readRecord(json, item);
    return item;
}

} // namespace

namespace {

// The amounts build on each other in a fixed order: lines give the subtotal, the subtotal bounds
// the discount, and the two together give the total.
template <class Json>
BillingSalesReturn readSalesReturn(const Json& json)
{
    BillingSalesReturn salesReturn;
    salesReturn.id = readId(valueAt(json, "id"));
    salesReturn.date = readDateTime(valueAt(json, "date"));
    salesReturn.originalBillId = readText(valueAt(json, "originalBillId"));
    salesReturn.originalBillNumber = readInt(valueAt(json, "originalBillNumber"));
    salesReturn.partyId = readOptionalText(valueAt(json, "partyId"));
    salesReturn.partyName = readOptionalText(valueAt(json, "partyName"));
    salesReturn.items = decodeList(valueAt(json, "items"), [](const auto& element) { return readSalesReturnItem(element); });
    // A stored subtotal wins; otherwise two lines of 2 at 150 and 1 at 200 give 500.
    salesReturn.subtotal = readDouble(valueAt(json, "subtotal"), quantityTimesRate(salesReturn.items));
    salesReturn.discountAmount =
        clampToSubtotal(readDouble(valueAt(json, "discountAmount")), salesReturn.subtotal);
    // With a subtotal of 500 and a discount of 50, a return stored without a total reads as 450.
    const double totalFallback =
        clampToSubtotal(salesReturn.subtotal - salesReturn.discountAmount, salesReturn.subtotal);
    // The lower bound is applied after the fallback is chosen, so a stored total of -20 becomes 0
    // and is not replaced by the computed one.
    salesReturn.total = std::max(readDouble(valueAt(json, "total"), totalFallback), 0.0);
    salesReturn.refundMode = readRefundMode(valueAt(json, "refundMode"));
    // Unlike purchase returns, no refund is derived from the refund mode here.
    salesReturn.cashRefund = readNonNegative(valueAt(json, "cashRefund"));
    salesReturn.upiRefund = readNonNegative(valueAt(json, "upiRefund"));
    salesReturn.exchangeItems = decodeList(valueAt(json, "exchangeItems"), [](const auto& element) { return readBillItem(element); });
    // Exchanges stored without their amounts had no discount taken off, so
    // the total falls back to the same sum as the subtotal.
    const double exchangeSum = quantityTimesRate(salesReturn.exchangeItems);
    // A plain return without exchange lines has an exchange sum of 0, so both exchange amounts
    // fall back to 0.
    salesReturn.exchangeSubtotal = std::max(readDouble(valueAt(json, "exchangeSubtotal"), exchangeSum), 0.0);
    salesReturn.exchangeDiscountAmount = readNonNegative(valueAt(json, "exchangeDiscountAmount"));
    salesReturn.exchangeTotal = std::max(readDouble(valueAt(json, "exchangeTotal"), exchangeSum), 0.0);
    // Settlement uses the same set of modes as refunds, so a change to that reader affects both
    // fields.
    salesReturn.settlementMode = readRefundMode(valueAt(json, "settlementMode"));
    salesReturn.cashReceived = readNonNegative(valueAt(json, "cashReceived"));
    salesReturn.upiReceived = readNonNegative(valueAt(json, "upiReceived"));
    salesReturn.note = readText(valueAt(json, "note"));
    return salesReturn;
}

} // namespace

BillingSalesReturn BillingSalesReturn::fromJson(const BillingJson& json)
{
    return readSalesReturn(json);
}

void billing_store_service::readRecord(const FastJson& json, BillingSalesReturn& record)
{
    record = readSalesReturn(json);
}

// Subtotal, discount and totals are stored as they stand and not worked out again from the lines.
// Only the net exchange difference is left out, as it follows from the two totals.
BillingJson BillingSalesReturn::toJson() const
{
    BillingJson json = BillingJson::object();
    json["id"] = id;
    json["date"] = date.toIsoString();
    json["originalBillId"] = originalBillId;
    json["originalBillNumber"] = originalBillNumber;
    json["partyId"] = optionalTextJson(partyId);
    json["partyName"] = optionalTextJson(partyName);
    json["items"] = encodeList(items);
    json["subtotal"] = subtotal;
    json["discountAmount"] = discountAmount;
    json["total"] = total;
    json["refundMode"] = refundMode;
    json["cashRefund"] = cashRefund;
    json["upiRefund"] = upiRefund;
    json["exchangeItems"] = encodeList(exchangeItems);
    json["exchangeSubtotal"] = exchangeSubtotal;
    json["exchangeDiscountAmount"] = exchangeDiscountAmount;
    json["exchangeTotal"] = exchangeTotal;
    json["settlementMode"] = settlementMode;
    json["cashReceived"] = cashReceived;
    json["upiReceived"] = upiReceived;
    json["note"] = note;
    return json;
}

// Positive when the goods taken in exchange are worth more than those returned: 750 against 500
// gives 250, and 300 against 500 gives -200. Rounding removes the tiny remainder that subtracting
// doubles can leave, so equal-looking amounts do not end up a fraction of a cent apart.
double BillingSalesReturn::netExchangeDifference() const
{
    return money_rounding::roundTwoDecimalsByText(exchangeTotal - total);
}
