// The checkout of a paid 10-line bill in a store of 10,000 bills and in one
// of 550,000 (a busy year), 20,000 products each, beside its floor: a bare
// durable commit of the same rows on the same file.
//
// The checkout is everything the user waits for once the sale is confirmed:
// the bill built from the draft with its tax snapshots, the new snapshot
// (bill at the head of the list, counter stock after the sale), the store's
// save, the dashboard index updated for the new snapshot, the saved message
// with its count of products below their counter minimum, and the previous
// snapshot and index let go. Each part's median is reported beside the
// whole.
//
// The floor commits, by plain SQLite in WAL mode with synchronous=FULL as
// the store opens the file, the rows that checkout writes: the bill's row,
// the sold products' rows and the next bill number, with every payload made
// beforehand. The products' rows take the payloads the sale gives them, as
// the checkout's do: SQLite leaves a page clean when a row is rewritten with
// the very bytes it holds, so rewriting the current payloads would spare the
// floor the pages of the sold products. Afterwards (untimed) it puts back
// the current payloads and removes the bill, so the file stays what the
// store holds.
//
// Before each timed step both wait the same pause, as a till does between
// two sales, with the next draft built.
//
// Beside each median of wall time, `cpu_ms` is the median processor time of
// the calling thread over the same step: on a busy machine the wait for the
// disk swings far more than the work, and the two tell apart what the
// program spends and what the disk takes.

#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/shared/logic/checkout.h"
#include "screens/billing_dashboard/shared/logic/payment_entry.h"

#include "bench_support.h"
#include "store_files.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace fs = std::filesystem;
using namespace billing_home;
using billing_dashboard::BillingDashboardIndex;
using pelmar_bench::median;
using pelmar_bench::millisecondsSince;

namespace {

constexpr int kSmall = 10'000;
constexpr int kLarge = 550'000;
constexpr int kDraftLines = 10;
constexpr auto kPauseBetweenSales = std::chrono::milliseconds(20);

struct CheckoutStore
{
    fs::path folder;
    BillingStoreSnapshot current;
    BillingDashboardIndex index = BillingDashboardIndex::empty();
    int sales = 0;
};

std::map<int, CheckoutStore>& stores()
{
    static std::map<int, CheckoutStore> shared;
    return shared;
}

BillDraft tenLineDraft(int seed)
{
    BillDraft draft(1);
    for (int line = 0; line < kDraftLines; ++line) {
        const int index = (seed * 17 + line * 977) % pelmar_bench::kStoreProducts;
        draft.addItem(BillItem({.productId = pelmar_bench::storeProductId(index),
                                .productName = "Product " + std::to_string(index),
                                .quantity = 1 + line % 4,
                                .rate = double(10 + index % 500),
                                .taxCategory = "gst",
                                .taxRate = 5.0}),
                      "manual");
    }
    draft.setDiscount("percent", 5);
    return draft;
}

// The store of `bills` bills open, with its index, as the dashboard holds
// it after a load.
CheckoutStore& openStore(int bills)
{
    CheckoutStore& bench = stores()[bills];
    if (bench.folder.empty())
        bench.folder = pelmar_bench::copiedStoreFile(bills);
    pelmar_bench::useStoreFolder(bench.folder);
    bench.current = BillingStoreService::load();
    bench.index = BillingDashboardIndex::fromStore(bench.current);
    return bench;
}

BillingBill billOfDraft(const BillingStoreSnapshot& latest, const BillDraft& draft)
{
    BillBuildOptions options;
    options.billNumber = latest.nextBillNumber;
    options.slotNumber = 1;
    options.createdAt = BillingDateTime::now();
    options.paymentSplit = cashPayment(draft.total(), 0);
    options.tip = 0;
    options.staffShift = activeStaffShift(latest);
    return buildBillFromDraft(draft, "paid", options);
}

// Processor time of the calling thread, in milliseconds.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void pause()
{
    std::this_thread::sleep_for(kPauseBetweenSales);
}

void checkoutPaidBill(benchmark::State& state)
{
    CheckoutStore& bench = openStore(int(state.range(0)));
    std::vector<double> whole, build, save, index, release, cpu;
    const auto runSale = [&bench](std::vector<double>* times[6]) {
        const BillDraft draft = tenLineDraft(++bench.sales);
        pause();
        const double startCpu = threadCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        const BillingBill bill = billOfDraft(bench.current, draft);
        CheckoutChange change =
            checkoutSnapshot(bench.current, bill, draft.items, std::nullopt, makeRecordList<BillingDraft>());
        const auto built = std::chrono::steady_clock::now();
        BillingStoreService::save(change.snapshot);
        const auto saved = std::chrono::steady_clock::now();
        BillingDashboardIndex updated = bench.index.updatedFor(change.snapshot);
        const int low = productsBelowCounterMinimum(change.snapshot.products);
        benchmark::DoNotOptimize(checkoutSavedMessage(*change.bill, low));
        const auto indexed = std::chrono::steady_clock::now();
        bench.current = std::move(change.snapshot);
        bench.index = std::move(updated);
        change = {};
        const auto end = std::chrono::steady_clock::now();
        const double endCpu = threadCpuMilliseconds();
        if (!times)
            return;
        using Ms = std::chrono::duration<double, std::milli>;
        times[0]->push_back(Ms(end - start).count());
        times[1]->push_back(Ms(built - start).count());
        times[2]->push_back(Ms(saved - built).count());
        times[3]->push_back(Ms(indexed - saved).count());
        times[4]->push_back(Ms(end - indexed).count());
        times[5]->push_back(endCpu - startCpu);
    };
    // The first save after the load, or after the floor wrote the file, reads
    // every table's keys; a till pays that once, not per sale.
    runSale(nullptr);
    std::vector<double>* times[6] = {&whole, &build, &save, &index, &release, &cpu};
    for (auto _ : state)
        runSale(times);
    state.counters["median_ms"] = median(whole);
    state.counters["build_ms"] = median(build);
    state.counters["save_ms"] = median(save);
    state.counters["index_ms"] = median(index);
    state.counters["release_ms"] = median(release);
    state.counters["cpu_ms"] = median(cpu);
    state.counters["bills"] = double(bench.current.bills->size());
}

struct Statement
{
    sqlite3_stmt* statement = nullptr;
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement); }
    void text(int column, const std::string& value)
    {
        sqlite3_bind_text(statement, column, value.c_str(), int(value.size()), SQLITE_STATIC);
    }
    void run()
    {
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (result != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errstr(result));
    }
};

void floorCommitSameRows(benchmark::State& state)
{
    CheckoutStore& bench = openStore(int(state.range(0)));
    sqlite3* db = nullptr;
    if (sqlite3_open((bench.folder / "pelmar_billing.db").string().c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the store file");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    {
        Statement insertBill(db, "INSERT INTO billing_bills (id, sort_order, bill_number, created_at, status, "
                                 "party_id, payload) VALUES (?, ?, ?, ?, ?, NULL, ?)");
        Statement updateProduct(db, "UPDATE billing_products SET id = ?, sort_order = ?, name = ?, category = ?, "
                                    "payload = ? WHERE id = ?");
        Statement meta(db, "INSERT OR REPLACE INTO billing_meta (key, value) VALUES ('nextBillNumber', ?)");
        Statement removeBill(db, "DELETE FROM billing_bills WHERE id = ?");
        struct ProductRow
        {
            std::string id, sortOrder, name, category, payload, currentPayload;
        };
        std::vector<double> times, cpu;
        for (auto _ : state) {
            const BillDraft draft = tenLineDraft(++bench.sales);
            // The rows of the checkout of this draft, made beforehand.
            const BillingBill bill = billOfDraft(bench.current, draft);
            const CheckoutChange change =
                checkoutSnapshot(bench.current, bill, draft.items, std::nullopt, makeRecordList<BillingDraft>());
            const std::string billPayload = change.bill->toJson().dump();
            const std::string sortOrder = "0";
            const std::string billNumber = std::to_string(change.bill->billNumber);
            const std::string createdAt = change.bill->createdAt.toIsoString();
            const std::string status = change.bill->status;
            const std::string next = std::to_string(change.snapshot.nextBillNumber);
            std::vector<ProductRow> products;
            const auto& before = *bench.current.products;
            const auto& after = *change.snapshot.products;
            for (std::size_t i = 0; i < before.size(); ++i)
                if (before[i] != after[i])
                    products.push_back({after[i]->id, std::to_string(i), after[i]->name, after[i]->category,
                                        after[i]->toJson().dump(), before[i]->toJson().dump()});
            pause();

            const double startCpu = threadCpuMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            insertBill.text(1, change.bill->id);
            insertBill.text(2, sortOrder);
            insertBill.text(3, billNumber);
            insertBill.text(4, createdAt);
            insertBill.text(5, status);
            insertBill.text(6, billPayload);
            insertBill.run();
            const auto writeProducts = [&](bool current) {
                for (const ProductRow& row : products) {
                    updateProduct.text(1, row.id);
                    updateProduct.text(2, row.sortOrder);
                    updateProduct.text(3, row.name);
                    updateProduct.text(4, row.category);
                    updateProduct.text(5, current ? row.currentPayload : row.payload);
                    updateProduct.text(6, row.id);
                    updateProduct.run();
                }
            };
            writeProducts(false);
            meta.text(1, next);
            meta.run();
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            times.push_back(millisecondsSince(start));
            cpu.push_back(threadCpuMilliseconds() - startCpu);

            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            writeProducts(true);
            removeBill.text(1, change.bill->id);
            removeBill.run();
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
        }
        state.counters["median_ms"] = median(times);
        state.counters["cpu_ms"] = median(cpu);
    }
    sqlite3_close(db);
}

void releaseStore(benchmark::State& state)
{
    for (auto _ : state) {
        CheckoutStore& bench = stores().at(int(state.range(0)));
        bench.current = BillingStoreSnapshot::empty();
        bench.index = BillingDashboardIndex::empty();
        billing_store_service::detail::resetForTesting();
    }
}

// Each size: the floor, the checkout, the floor again (the machine is
// shared, so the checkout is compared with the floors on either side).
BENCHMARK(floorCommitSameRows)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(checkoutPaidBill)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(floorCommitSameRows)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(releaseStore)->Arg(kSmall)->Iterations(1);
BENCHMARK(floorCommitSameRows)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(checkoutPaidBill)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(floorCommitSameRows)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(releaseStore)->Arg(kLarge)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return pelmar_bench::runBenchmarkProgram(
        argc, argv, [] {},
        [] {
            billing_store_service::detail::resetForTesting();
            for (auto& [bills, bench] : stores()) {
                std::error_code ignored;
                fs::remove_all(bench.folder, ignored);
            }
        });
}
