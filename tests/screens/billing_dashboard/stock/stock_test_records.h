/*
 * Builds the records the stock tests put into their stores, with short arguments for what a test
 * cares about and fixed values for the rest. The record builders fill a local object and return it
 * as a shared pointer to const, so a variant is made by copying through withChanges(). day()
 * supplies their times, and several ids are made from that time, so records of one kind need
 * different moments to stay distinct.
 */
#pragma once

// Small stores for the stock report and stock page tests.

#include "screens/billing_dashboard/shared/logic/stock_report.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stock_test {

// Year and month are fixed, so d is a day of March 2026 and day(5, 9) is 5 March at 09:00 local
// time. Leaving the hour out gives 10:00, which matters when two records must be in order.
inline BillingDateTime day(int d, int hour = 10, int minute = 0)
{
    return BillingDateTime::local(2026, 3, d, hour, minute);
}

// Fields without an argument, such as the minimum stock, keep the defaults of BillingProduct; set
// them through withChanges().
inline BillingRecordPtr<BillingProduct> product(std::string id, std::string name, double counter, double godown = 0,
                                                std::string category = "General")
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.category = std::move(category);
    p.unit = "pcs";
    p.counterStock = counter;
    p.godownStock = godown;
    return std::make_shared<const BillingProduct>(p);
}

// Works on a copy, so base and every list that shares it stay as they were. base must not be null.
inline BillingRecordPtr<BillingProduct> withChanges(const BillingRecordPtr<BillingProduct>& base,
                                                    const std::function<void(BillingProduct&)>& change)
{
    BillingProduct copy = *base;
    change(copy);
    return std::make_shared<const BillingProduct>(copy);
}

inline BillingBillItem billLine(std::string productId, double quantity, std::string name = "", std::string unit = "pcs")
{
    BillingBillItem line;
    line.productId = std::move(productId);
    line.productName = std::move(name);
    line.unit = std::move(unit);
    line.quantity = quantity;
    return line;
}

// The id follows from the number: bill(7, ...) gets "bill7", and a second bill with number 7 would
// share it.
inline BillingRecordPtr<BillingBill> bill(std::int64_t number, const BillingDateTime& at, std::vector<BillingBillItem> items)
{
    BillingBill b;
    b.id = "bill" + std::to_string(number);
    b.billNumber = number;
    b.createdAt = at;
    b.items = std::move(items);
    return std::make_shared<const BillingBill>(b);
}

inline BillingRecordPtr<BillingPurchase> purchase(const BillingDateTime& at, std::string location, std::string productId,
                                                  double quantity, std::string supplier = "Ravi Traders",
                                                  std::string invoice = "")
{
    BillingPurchase p;
    p.id = "purchase" + std::to_string(at.microsecondsSinceEpoch());
    p.date = at;
    p.stockLocation = std::move(location);
    p.supplierName = std::move(supplier);
    p.invoiceNumber = std::move(invoice);
    BillingPurchaseItem line;
    line.productId = std::move(productId);
    line.quantity = quantity;
    // A fixed rate keeps the amounts easy to work out: 5 pieces make 50.
    line.rate = 10;
    p.items.push_back(line);
    return std::make_shared<const BillingPurchase>(p);
}

// Supplier and original invoice are constants, so returns made here differ just in time, place,
// product and quantity.
inline BillingRecordPtr<BillingPurchaseReturn> purchaseReturn(const BillingDateTime& at, std::string location,
                                                              std::string productId, double quantity)
{
    BillingPurchaseReturn r;
    r.id = "return" + std::to_string(at.microsecondsSinceEpoch());
    r.date = at;
    r.stockLocation = std::move(location);
    r.supplierName = "Ravi Traders";
    r.originalInvoiceNumber = "INV-7";
    BillingPurchaseReturnItem line;
    line.productId = std::move(productId);
    line.quantity = quantity;
    r.items.push_back(line);
    return std::make_shared<const BillingPurchaseReturn>(r);
}

inline BillingRecordPtr<BillingGtcTransfer> transfer(const BillingDateTime& at, std::string productId, double quantity)
{
    BillingGtcTransfer t;
    t.id = "gtc" + std::to_string(at.microsecondsSinceEpoch());
    t.date = at;
    BillingGtcItem line;
    line.productId = std::move(productId);
    line.quantity = quantity;
    t.items.push_back(line);
    return std::make_shared<const BillingGtcTransfer>(t);
}

// billNumber refers to the sold bill by its number, not by its id. The goods taken back are a
// single line, while exchange may hold any number of lines handed out and is empty by default.
inline BillingRecordPtr<BillingSalesReturn> salesReturn(const BillingDateTime& at, std::int64_t billNumber,
                                                        std::string productId, double quantity,
                                                        std::vector<BillingBillItem> exchange = {})
{
    BillingSalesReturn r;
    r.id = "sr" + std::to_string(at.microsecondsSinceEpoch());
    r.date = at;
    r.originalBillNumber = billNumber;
    BillingSalesReturnItem line;
    line.productId = std::move(productId);
    line.quantity = quantity;
    r.items.push_back(line);
    r.exchangeItems = std::move(exchange);
    return std::make_shared<const BillingSalesReturn>(r);
}

// Makes a line of an open draft, a different type from the saved line of billLine(), with a
// whole-number quantity. Designated initialisers must keep the order in which BillItem declares
// its fields.
inline billing_home::BillItem draftLine(const std::string& productId, int quantity, const std::string& name = "Item")
{
    return billing_home::BillItem({.productId = productId, .productName = name, .unit = "pcs", .quantity = quantity});
}

} // namespace stock_test
