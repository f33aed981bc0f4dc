#pragma once

// Store files at a busy shop's scale for the benchmarks: 20,000 products (or
// any other number) and any number of paid bills of five lines, about 1,500
// a day. A store file takes long to build, so each size is built once into
// $TMPDIR/pelmar-store-bench-cache and copied into a fresh folder per run.

#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"

#include "bench_support.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace pelmar_bench {

constexpr int kStoreProducts = 20'000;
constexpr int kStoredBillLines = 5;

inline std::string storeProductId(int index)
{
    return "product-" + std::to_string(index);
}

inline BillingRecordPtr<BillingProduct> makeStoreProduct(int index)
{
    BillingProduct product;
    product.id = storeProductId(index);
    product.name = "Product " + std::to_string(index);
    product.category = "Category " + std::to_string(index % 40);
    product.barcode = std::to_string(8'900'000'000'000LL + index);
    product.salePrice = 10 + index % 500;
    product.purchasePrice = 8 + index % 400;
    product.counterStock = index % 100;
    product.godownStock = index % 1000;
    product.hsnCode = "0902";
    product.taxCategory = "gst";
    product.taxRate = 5;
    return std::make_shared<const BillingProduct>(product);
}

inline BillingRecordPtr<BillingBill> makeStoreBill(int number, BillingDateTime createdAt,
                                                   int products = kStoreProducts)
{
    BillingBill bill;
    bill.id = BillingStoreService::newId();
    bill.billNumber = number;
    bill.slotNumber = 1 + number % 20;
    bill.createdAt = createdAt;
    bill.status = "paid";
    double subtotal = 0;
    for (int line = 0; line < kStoredBillLines; ++line) {
        const int productIndex = (number * 7 + line * 131) % products;
        BillingBillItem item;
        item.productId = storeProductId(productIndex);
        item.productName = "Product " + std::to_string(productIndex);
        item.category = "Category " + std::to_string(productIndex % 40);
        item.quantity = 1 + line % 3;
        item.rate = 10 + productIndex % 500;
        item.hsnCode = "0902";
        item.taxCategory = "gst";
        item.taxRate = 5;
        item.taxableValue = item.quantity * item.rate / 1.05;
        item.taxAmount = item.quantity * item.rate - item.taxableValue;
        subtotal += item.quantity * item.rate;
        bill.items.push_back(item);
    }
    bill.subtotal = subtotal;
    bill.total = subtotal;
    bill.cashPaid = subtotal;
    bill.paidAt = createdAt;
    bill.staffName = "Counter";
    return std::make_shared<const BillingBill>(bill);
}

// The store's databases and preferences in `folder`, with nothing of an
// earlier store kept in memory.
inline void useStoreFolder(const std::filesystem::path& folder)
{
    billing_store_service::detail::resetForTesting();
    SqlDatabase::setDatabasesPath(folder.string());
    PreferenceStore::setInstancePath((folder / "shared_preferences.json").string());
}

// The cached store file of `bills` bills over `productCount` products, built
// when missing.
inline std::filesystem::path cachedStoreFile(int bills, int productCount = kStoreProducts)
{
    namespace fs = std::filesystem;
    const std::string name = productCount == kStoreProducts
        ? std::to_string(bills)
        : std::to_string(bills) + "-" + std::to_string(productCount) + "-products";
    const fs::path cache = fs::temp_directory_path() / "pelmar-store-bench-cache" / name;
    if (fs::exists(cache / "pelmar_billing.db") && fs::exists(cache / "complete"))
        return cache;
    fs::remove_all(cache);
    fs::create_directories(cache);
    useStoreFolder(cache);

    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.reserve(std::size_t(productCount));
    for (int i = 0; i < productCount; ++i)
        products.push_back(makeStoreProduct(i));
    std::vector<BillingRecordPtr<BillingBill>> list;
    list.reserve(std::size_t(bills));
    const BillingDateTime first = BillingDateTime::local(2022, 1, 1, 9);
    for (int number = bills; number >= 1; --number)
        list.push_back(
            makeStoreBill(number, first.addMicroseconds(std::int64_t(number) * 57'600'000), productCount));
    const auto start = std::chrono::steady_clock::now();
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith({
        .products = makeRecordList(std::move(products)),
        .bills = makeRecordList(std::move(list)),
        .nextBillNumber = bills + 1,
    }));
    billing_store_service::detail::resetForTesting();
    std::ofstream(cache / "complete") << "built\n";
    std::printf("built the %d-bill store of %d products once in %.0f ms (%s)\n", bills, productCount,
                millisecondsSince(start), cache.string().c_str());
    return cache;
}

// A fresh folder holding a copy of the store file of `bills` bills over
// `productCount` products.
inline std::filesystem::path copiedStoreFile(int bills, int productCount = kStoreProducts)
{
    namespace fs = std::filesystem;
    const fs::path cache = cachedStoreFile(bills, productCount);
    const fs::path folder = makeTemporaryFolder("pelmar-store-bench-");
    for (const char* name : {"pelmar_billing.db", "pelmar_billing.db-wal", "shared_preferences.json"})
        if (fs::exists(cache / name))
            fs::copy_file(cache / name, folder / name);
#if defined(__unix__)
    // The copies' gigabytes would otherwise still be going to the disk while
    // the commits are timed, and every fsync would wait behind them.
    ::sync();
#endif
    return folder;
}

} // namespace pelmar_bench
