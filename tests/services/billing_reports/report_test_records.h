/*
 * Builds billing records for tests from field structs with ready defaults, so that a test names
 * just the values it cares about. A caller turns LineFields into a line with lineOf, puts the
 * lines into BillFields and gets a finished bill from billOf; share then wraps a record as the
 * shared pointer to const that a Records list holds. No state is kept between calls.
 */
#pragma once

// Small record makers shared by the report service tests.

#include "services/billing_store/billing_record_span.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace report_test {

template <class T>
using Records = std::vector<BillingRecordPtr<T>>;

template <class T>
BillingRecordPtr<T> share(T record)
{
    return std::make_shared<const T>(std::move(record));
}

// 10 March 2026 at the given local clock time.
inline BillingDateTime onDay(int hour = 12, int minute = 0, int day = 10)
{
    // The year and month are fixed, so onDay(9, 30, 12) is 12 March at 09:30.
    return BillingDateTime::local(2026, 3, day, hour, minute);
}

struct LineFields
{
    std::string productId = "p1";
    std::string productName = "Item";
    double quantity = 1;
    double rate = 0;
    std::string taxCategory = "none";
    double taxRate = 0;
    double cessRate = 0;
    bool taxIncluded = true;
    std::string hsnCode{};
    std::string unit = "pcs";
};

// Fits a line type that has these ten members; members beyond them keep the type's own defaults.
template <class Line>
Line lineOf(const LineFields& fields)
{
    Line line;
    line.productId = fields.productId;
    line.productName = fields.productName;
    line.unit = fields.unit;
    line.quantity = fields.quantity;
    line.rate = fields.rate;
    line.taxCategory = fields.taxCategory;
    line.taxRate = fields.taxRate;
    line.cessRate = fields.cessRate;
    line.taxIncluded = fields.taxIncluded;
    line.hsnCode = fields.hsnCode;
    return line;
}

struct BillFields
{
    std::string id = "b1";
    std::int64_t billNumber = 1;
    BillingDateTime createdAt = onDay();
    std::vector<BillingBillItem> items{};
    double discountAmount = 0;
    std::string status = "paid";
    double cashPaid = 0;
    double upiPaid = 0;
    double waiterTip = 0;
    std::string staffName{};
    std::string staffShiftId{};
    std::optional<std::string> partyId{};
    std::optional<std::string> partyName{};
    // Total without lines; ignored when there are lines.
    double total = 0;
};

// A bill whose subtotal is its lines' sum and whose total is that less the
// discount.
inline BillingBill billOf(const BillFields& fields)
{
    BillingBill bill;
    bill.id = fields.id;
    bill.billNumber = fields.billNumber;
    bill.createdAt = fields.createdAt;
    bill.items = fields.items;
    double subtotal = 0;
    for (const BillingBillItem& item : bill.items)
        subtotal += item.quantity * item.rate;
    // Two units at 50 and one at 30 make 130, and a discount of 10 leaves a total of 120. Tax
    // fields do not enter the sum.
    bill.subtotal = bill.items.empty() ? fields.total : subtotal;
    bill.discountAmount = fields.discountAmount;
    bill.total = bill.subtotal - fields.discountAmount;
    bill.status = fields.status;
    bill.cashPaid = fields.cashPaid;
    bill.upiPaid = fields.upiPaid;
    bill.waiterTip = fields.waiterTip;
    bill.staffName = fields.staffName;
    bill.staffShiftId = fields.staffShiftId;
    bill.partyId = fields.partyId;
    bill.partyName = fields.partyName;
    return bill;
}

// Fits a payment type with these four members; the rest stays as default construction leaves it.
template <class Payment>
Payment paymentOf(std::string id, BillingDateTime date, double amount, std::string mode)
{
    Payment payment;
    payment.id = std::move(id);
    payment.date = date;
    payment.amount = amount;
    payment.paymentMode = std::move(mode);
    return payment;
}

} // namespace report_test
