// The load of a store of 100,000 bills while another connection holds the
// file's write lock with a change not yet committed (another program, or a
// tool, writing to the file), beside its floor in the same run: the same
// load with no one writing. With the lock held the load reads each table in
// one select instead of in runs on several threads, and takes the lock's
// state without waiting; a load that waited for the lock would stand out by
// the whole of the store's busy wait.
// The store file comes from store_files.h.

#include "services/billing_store/billing_store_service.h"

#include "bench_support.h"
#include "store_files.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pelmar_bench::median;
using pelmar_bench::millisecondsSince;

namespace {

constexpr int kBills = 100'000;

fs::path& storeFolder()
{
    static fs::path folder;
    return folder;
}

// One load on a fresh connection, as when the program starts; checks that
// every bill came.
double timedLoad()
{
    pelmar_bench::useStoreFolder(storeFolder());
    const auto start = std::chrono::steady_clock::now();
    const BillingStoreSnapshot loaded = BillingStoreService::load();
    const double elapsed = millisecondsSince(start);
    if (!loaded.bills || loaded.bills->size() != std::size_t(kBills))
        throw std::runtime_error("the load missed bills");
    return elapsed;
}

void execute(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

void floorLoadWithNoOneWriting(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        const double elapsed = timedLoad();
        state.SetIterationTime(elapsed / 1000.0);
        times.push_back(elapsed);
    }
    state.counters["median_ms"] = median(times);
}

void loadWhileAnotherConnectionWrites(benchmark::State& state)
{
    sqlite3* other = nullptr;
    if (sqlite3_open((storeFolder() / "pelmar_billing.db").string().c_str(), &other) != SQLITE_OK)
        throw std::runtime_error("cannot open the store file");
    std::vector<double> times;
    for (auto _ : state) {
        execute(other, "BEGIN IMMEDIATE");
        execute(other, "UPDATE billing_bills SET sort_order = sort_order "
                       "WHERE rowid = (SELECT min(rowid) FROM billing_bills)");
        const double elapsed = timedLoad();
        execute(other, "ROLLBACK");
        state.SetIterationTime(elapsed / 1000.0);
        times.push_back(elapsed);
    }
    sqlite3_close(other);
    state.counters["median_ms"] = median(times);
}

BENCHMARK(floorLoadWithNoOneWriting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(loadWhileAnotherConnectionWrites)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return pelmar_bench::runBenchmarkProgram(
        argc, argv, [] { storeFolder() = pelmar_bench::copiedStoreFile(kBills); },
        [] {
            billing_store_service::detail::resetForTesting();
            std::error_code ignored;
            fs::remove_all(storeFolder(), ignored);
        });
}
