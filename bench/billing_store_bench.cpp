// The billing store at the size of a busy shop's years: 100,000 bills of five
// lines and 20,000 products. Measures the save after one new bill, the save
// with nothing changed and the load of the whole store, and prints the
// database size.

#include "services/billing_store/billing_store_service.h"

#include "bench_support.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fs = std::filesystem;
using pelmar_bench::median;
using pelmar_bench::millisecondsSince;

namespace {

constexpr int kBills = 100'000;
constexpr int kProducts = 20'000;
constexpr int kLinesPerBill = 5;

struct BenchStore
{
    fs::path folder;
    BillingStoreSnapshot current;
};

BenchStore& store()
{
    static BenchStore shared;
    return shared;
}

BillingRecordPtr<BillingProduct> makeProduct(int index)
{
    BillingProduct product;
    product.id = "product-" + std::to_string(index);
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

BillingRecordPtr<BillingBill> makeBill(int number, BillingDateTime createdAt)
{
    BillingBill bill;
    bill.id = BillingStoreService::newId();
    bill.billNumber = number;
    bill.slotNumber = 1 + number % 20;
    bill.createdAt = createdAt;
    bill.status = "paid";
    double subtotal = 0;
    for (int line = 0; line < kLinesPerBill; ++line) {
        const int productIndex = (number * 7 + line * 131) % kProducts;
        BillingBillItem item;
        item.productId = "product-" + std::to_string(productIndex);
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

std::uintmax_t databaseBytes()
{
    std::uintmax_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code error;
        const auto size = fs::file_size(store().folder / (std::string("pelmar_billing.db") + suffix), error);
        if (!error)
            total += size;
    }
    return total;
}

// Heap bytes in use, in MiB, where the C library tells it (0 elsewhere).
double heapInUseMiB()
{
#if defined(__GLIBC__)
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

void buildStore()
{
    BenchStore& bench = store();
    bench.folder = pelmar_bench::makeTemporaryFolder("pelmar-store-bench-");
    SqlDatabase::setDatabasesPath(bench.folder.string());
    PreferenceStore::setInstancePath((bench.folder / "shared_preferences.json").string());

    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i)
        products.push_back(makeProduct(i));
    std::vector<BillingRecordPtr<BillingBill>> bills;
    bills.reserve(kBills);
    const BillingDateTime first = BillingDateTime::local(2022, 1, 1, 9);
    for (int number = kBills; number >= 1; --number)
        bills.push_back(makeBill(number, first.addMicroseconds(std::int64_t(number) * 900'000'000)));
    const BillingStoreSnapshot built = BillingStoreSnapshot::empty().copyWith({
        .products = makeRecordList(std::move(products)),
        .bills = makeRecordList(std::move(bills)),
        .nextBillNumber = kBills + 1,
    });

    auto start = std::chrono::steady_clock::now();
    BillingStoreService::save(built);
    std::printf("first save of %d bills and %d products: %.0f ms\n", kBills, kProducts, millisecondsSince(start));

    // Start the measured saves from a freshly loaded store, as the dashboard
    // does.
    billing_store_service::detail::resetForTesting();
    start = std::chrono::steady_clock::now();
    bench.current = BillingStoreService::load();
    const double loadMs = millisecondsSince(start);
    const double withCache = heapInUseMiB();
    // The snapshot alone, without the store's payload cache.
    billing_store_service::detail::resetForTesting();
    const double snapshotOnly = heapInUseMiB();
    bench.current = BillingStoreService::load();
    std::printf("first load: %.0f ms; heap in use: %.0f MiB, of which the payload cache %.0f MiB\n", loadMs,
                withCache, withCache - snapshotOnly);
    std::printf("database size: %.1f MiB\n", double(databaseBytes()) / (1024.0 * 1024.0));
}

void saveOneNewBillAtHead(benchmark::State& state)
{
    BenchStore& bench = store();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<BillingRecordPtr<BillingBill>> bills;
        bills.reserve(bench.current.bills->size() + 1);
        const std::int64_t number = bench.current.nextBillNumber;
        bills.push_back(makeBill(int(number), BillingDateTime::now()));
        bills.insert(bills.end(), bench.current.bills->begin(), bench.current.bills->end());
        const BillingStoreSnapshot next =
            bench.current.copyWith({.bills = makeRecordList(std::move(bills)), .nextBillNumber = number + 1});
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        BillingStoreService::save(next);
        times.push_back(millisecondsSince(start));

        state.PauseTiming();
        bench.current = next;
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(times);
}

// The same save when the store cannot trust what it knows of the tables (the
// first save after anything else wrote them): every table's keys are read.
void saveOneNewBillReadingAllKeys(benchmark::State& state)
{
    billing_store_service::detail::setKnownRowsEnabledForTesting(false);
    saveOneNewBillAtHead(state);
    billing_store_service::detail::setKnownRowsEnabledForTesting(true);
}

void saveUnchanged(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BillingStoreService::save(store().current);
        times.push_back(millisecondsSince(start));
    }
    state.counters["median_ms"] = median(times);
}

void loadWholeStore(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BillingStoreSnapshot loaded = BillingStoreService::load();
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        // The loaded records are the ones the cache now refers to.
        store().current = std::move(loaded);
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(times);
    state.counters["bills"] = double(store().current.bills->size());
}

BENCHMARK(saveOneNewBillAtHead)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(saveOneNewBillReadingAllKeys)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(saveUnchanged)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(loadWholeStore)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return pelmar_bench::runBenchmarkProgram(argc, argv, buildStore, [] {
        std::printf("database size after the runs: %.1f MiB\n", double(databaseBytes()) / (1024.0 * 1024.0));
        billing_store_service::detail::resetForTesting();
        std::error_code ignored;
        fs::remove_all(store().folder, ignored);
    });
}
