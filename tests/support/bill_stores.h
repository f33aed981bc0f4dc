#pragma once

// Stores of plain paid bills for the tests that fill, kill or restore a
// store: bills of five tea lines each, under ids made of a prefix and the
// bill number, so two stores tell apart by their ids alone.

#include "services/billing_store/billing_store_snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pelmar_test {

// Bill `number`, paid Rs 250, made `number` seconds after 1 January 2025.
inline BillingRecordPtr<BillingBill> teaBill(const std::string& prefix, int number)
{
    BillingBill bill;
    bill.id = prefix + std::to_string(number);
    bill.billNumber = number;
    bill.createdAt = BillingDateTime::local(2025, 1, 1).addMicroseconds(std::int64_t(number) * 1'000'000);
    bill.status = "paid";
    bill.total = 250;
    bill.cashPaid = 250;
    for (int line = 0; line < 5; ++line) {
        BillingBillItem item;
        item.productId = "p" + std::to_string(line);
        item.productName = "Masala tea " + std::to_string(line);
        item.quantity = 1;
        item.rate = 50;
        bill.items.push_back(item);
    }
    return std::make_shared<const BillingBill>(bill);
}

// Bills 1 to `billCount`, newest first, and 20 products, all under the
// prefix; the next bill number follows the last bill.
inline BillingStoreSnapshot teaBillStore(const std::string& prefix, int billCount)
{
    std::vector<BillingRecordPtr<BillingBill>> bills;
    for (int number = billCount; number >= 1; --number)
        bills.push_back(teaBill(prefix, number));
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (int i = 0; i < 20; ++i) {
        BillingProduct product;
        product.id = prefix + "product" + std::to_string(i);
        product.name = "Product " + std::to_string(i);
        products.push_back(std::make_shared<const BillingProduct>(product));
    }
    return BillingStoreSnapshot::empty().copyWith({
        .products = makeRecordList(std::move(products)),
        .bills = makeRecordList(std::move(bills)),
        .nextBillNumber = billCount + 1,
    });
}

} // namespace pelmar_test
