// The billing store at a busy shop's scale: 100,000 bills (a few months) and
// 550,000 bills (a year of 1,500 a day), five lines each, and 20,000
// products. For each size it measures, beside its floor in the same run:
// - the load of the whole store, beside a bare read of every row with a
//   simdjson parse of every payload (plain SQLite, no records);
// - the peak memory of the load, beside the payload text: the resident set
//   (which counts the pages of the mapped file the load read), the peak of
//   anonymous memory (heap and stacks: what the program itself holds) and the
//   heap left once the load is done;
// - the save of one new bill, beside a bare durable commit of the same rows
//   (the bill's row and the meta value) on the same file: the bill put at
//   the head of the list the store saved last, and the same bill in a list
//   built afresh, which the store compares with the one it saved.
// The saves with nothing changed and with every table's keys read are
// measured at 100,000 bills.
// The check of every page of the file (SQLite's quick_check, which finds
// damage the load's reads pass over) is measured alone, and the load with
// it: as the store runs it for a file this large, on a worker once the load
// has returned (the load's own time, and the time until the check has passed
// and writes may go on), and run before the load returns, as it is for a
// small file.
// The store files come from store_files.h.
// The load's figures also give its ratio to the floor of the same size, the
// process's processor time (every thread's, the kernel's share included), the
// cores the process may use and the decoding threads the load starts: pin the
// program (taskset -c N) to time it on one core.

#include "services/billing_store/billing_store_service.h"
#include "services/billing_store/billing_row_decoder.h"

#include "bench_support.h"
#include "store_files.h"

#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"
#include "utils/usable_cores.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using pelmar_bench::median;
using pelmar_bench::millisecondsSince;

namespace {

constexpr int kSmall = 100'000;
constexpr int kLarge = 550'000;

struct BenchStore
{
    fs::path folder;
    int bills = 0;
    BillingStoreSnapshot current;
    // The floor's median, once it has run.
    double floorMilliseconds = 0;
};

std::map<int, BenchStore>& stores()
{
    static std::map<int, BenchStore> shared;
    return shared;
}

std::uintmax_t databaseBytes(const fs::path& folder)
{
    std::uintmax_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code error;
        const auto size = fs::file_size(folder / (std::string("pelmar_billing.db") + suffix), error);
        if (!error)
            total += size;
    }
    return total;
}

double mib(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// Seconds of processor time this process has used, on all its threads and in
// the kernel for it (0 where the system does not tell).
double processCpuSeconds()
{
#if defined(__unix__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#else
    return 0;
#endif
}

// Heap bytes in use, where the C library tells it (0 elsewhere).
double heapInUse()
{
#if defined(__GLIBC__)
    return double(mallinfo2().uordblks);
#else
    return 0;
#endif
}

// The resident set's high-water mark since the last reset, in bytes.
double residentPeak()
{
    return pelmar_bench::statusMiB("VmHWM") * 1024.0 * 1024.0;
}

void resetResidentPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Anonymous resident bytes: heap and stacks, not mapped files.
double anonymousResident()
{
    return pelmar_bench::statusMiB("RssAnon") * 1024.0 * 1024.0;
}

// The system keeps no high-water mark of anonymous memory alone, so a thread
// samples it every millisecond while the measured work runs.
class AnonymousPeakSampler
{
public:
    AnonymousPeakSampler()
        : peak_(anonymousResident()), thread_([this] {
              while (!stop_.load()) {
                  const double now = anonymousResident();
                  if (now > peak_.load())
                      peak_.store(now);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~AnonymousPeakSampler() { stop(); }

    double stop()
    {
        if (thread_.joinable()) {
            stop_.store(true);
            thread_.join();
            peak_.store(std::max(peak_.load(), anonymousResident()));
        }
        return peak_.load();
    }

private:
    std::atomic<double> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void useStore(const BenchStore& bench)
{
    pelmar_bench::useStoreFolder(bench.folder);
}

void prepareStore(int bills)
{
    BenchStore& bench = stores()[bills];
    bench.bills = bills;
    bench.folder = pelmar_bench::copiedStoreFile(bills);
    std::printf("%d bills: database size %.1f MiB\n", bills, mib(double(databaseBytes(bench.folder))));
}

// --- Floors ---------------------------------------------------------------

sqlite3* openBare(const BenchStore& bench)
{
    sqlite3* db = nullptr;
    if (sqlite3_open((bench.folder / "pelmar_billing.db").string().c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the store file");
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    return db;
}

// Every payload of every table read and parsed by simdjson; no records.
void floorReadAndParse(benchmark::State& state)
{
    const BenchStore& bench = stores().at(int(state.range(0)));
    std::vector<double> times;
    double payloadBytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3* db = openBare(bench);
        simdjson::dom::parser parser;
        payloadBytes = 0;
        for (const std::string_view table : billing_store_service::detail::kRecordTables) {
            sqlite3_stmt* statement = nullptr;
            const std::string sql = "SELECT payload FROM " + std::string(table);
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                const auto size = std::size_t(sqlite3_column_bytes(statement, 0));
                simdjson::dom::element root;
                if (parser.parse(text, size, true).get(root) != simdjson::SUCCESS)
                    throw std::runtime_error("unreadable payload");
                benchmark::DoNotOptimize(root);
                payloadBytes += double(size);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        times.push_back(millisecondsSince(start));
    }
    state.counters["median_ms"] = median(times);
    state.counters["payload_MiB"] = mib(payloadBytes);
    stores().at(int(state.range(0))).floorMilliseconds = median(times);
}

// The rows one new bill's save writes, committed durably by plain SQLite: on
// the same file, in WAL mode with synchronous=FULL as the store opens it,
// BEGIN IMMEDIATE, the bill's row (every column the store writes, sort order
// 0 as at the head of the list, its payload text made beforehand), the meta
// row's next bill number by INSERT OR REPLACE as the store writes it, and
// COMMIT, through statements prepared once. Nothing else: the save's figure
// also holds what the store does around those rows, the bill's JSON text
// among it.
// Before each commit, untimed, the floor does what precedes each measured
// save: the new bill joins the head of the loaded bill list and the previous
// list is let go. That touches every bill's reference count, which leaves the
// processor's caches as cold before the floor's commit as before the save's.
void floorCommitOneBill(benchmark::State& state)
{
    BenchStore& bench = stores().at(int(state.range(0)));
    if (!bench.current.bills || bench.current.bills->empty()) {
        useStore(bench);
        bench.current = BillingStoreService::load();
    }
    BillingRecordList<BillingBill> held = bench.current.bills;
    sqlite3* db = openBare(bench);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO billing_bills (id, sort_order, bill_number, created_at, status, party_id, "
                       "payload) VALUES (?, 0, ?, ?, ?, NULL, ?)",
                       -1, &insert, nullptr);
    sqlite3_stmt* meta = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO billing_meta (key, value) VALUES ('nextBillNumber', ?)", -1,
                       &meta, nullptr);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM billing_bills WHERE id = ?", -1, &remove, nullptr);
    std::vector<double> times;
    int number = 50'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const BillingRecordPtr<BillingBill> bill = pelmar_bench::makeStoreBill(++number, BillingDateTime::now());
        const std::string payload = bill->toJson().dump();
        const std::string createdAt = bill->createdAt.toIsoString();
        const std::string next = std::to_string(number + 1);
        held = prependRecords<BillingBill>({bill}, held);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, bill->id.c_str(), int(bill->id.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, bill->billNumber);
        sqlite3_bind_text(insert, 3, createdAt.c_str(), int(createdAt.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, bill->status.c_str(), int(bill->status.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, payload.c_str(), int(payload.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(insert);
        sqlite3_bind_text(meta, 1, next.c_str(), int(next.size()), SQLITE_STATIC);
        sqlite3_step(meta);
        sqlite3_reset(meta);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times.push_back(millisecondsSince(start));

        // The floor's row goes again, found by its key, so the store's file
        // stays as it was.
        state.PauseTiming();
        sqlite3_bind_text(remove, 1, bill->id.c_str(), int(bill->id.size()), SQLITE_STATIC);
        sqlite3_step(remove);
        sqlite3_reset(remove);
        state.ResumeTiming();
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(meta);
    sqlite3_finalize(remove);
    sqlite3_close(db);
    state.counters["median_ms"] = median(times);
}

// --- The store ------------------------------------------------------------

// Until the check the last load started has passed; its time since `start`.
double millisecondsUntilChecked(std::chrono::steady_clock::time_point start)
{
    BillingStoreService::fileCheck().get();
    return millisecondsSince(start);
}

void loadWholeStore(benchmark::State& state)
{
    BenchStore& bench = stores().at(int(state.range(0)));
    std::vector<double> times;
    std::vector<double> checkedTimes;
    std::vector<double> cpuTimes;
    double peakResident = 0;
    double peakAnonymous = 0;
    double heapAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh connection each time, as when the program starts.
        bench.current = BillingStoreSnapshot::empty();
        useStore(bench);
        // The peak starts again from what is resident now.
        resetResidentPeak();
        const double residentBefore = residentPeak();
        const double heapBefore = heapInUse();
        const double anonymousBefore = anonymousResident();
        AnonymousPeakSampler sampler;
        state.ResumeTiming();

        const double cpuBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        BillingStoreSnapshot loaded = BillingStoreService::load();
        times.push_back(millisecondsSince(start));
        cpuTimes.push_back(processCpuSeconds() - cpuBefore);

        state.PauseTiming();
        peakAnonymous = std::max(peakAnonymous, sampler.stop() - anonymousBefore);
        peakResident = std::max(peakResident, residentPeak() - residentBefore);
        heapAfter = heapInUse() - heapBefore;
        // Nothing else runs beside the check, as nothing else is measured.
        checkedTimes.push_back(millisecondsUntilChecked(start));
        bench.current = std::move(loaded);
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(times);
    state.counters["checked_ms"] = median(checkedTimes);
    state.counters["bills"] = double(bench.current.bills->size());
    state.counters["peak_rss_MiB"] = mib(peakResident);
    state.counters["peak_anon_MiB"] = mib(peakAnonymous);
    state.counters["heap_MiB"] = mib(heapAfter);
    // The sampler's own waking is in it too, a small part.
    state.counters["cpu_s"] = median(cpuTimes);
    if (bench.floorMilliseconds > 0)
        state.counters["x_floor"] = median(times) / bench.floorMilliseconds;
    state.counters["cores"] = double(usableCores());
    // The threads that read the bill table's runs.
    state.counters["threads"] = double(billing_store_service::detail::runReadingThreads());
}

// SQLite's check of every page, as the store runs it on its worker: a
// connection of its own on the file, nothing else running.
void checkWholeFile(benchmark::State& state)
{
    const BenchStore& bench = stores().at(int(state.range(0)));
    const std::string path = (bench.folder / "pelmar_billing.db").string();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<std::string> damage = billing_store_service::detail::checkDatabaseFile(path);
        times.push_back(millisecondsSince(start));
        if (damage)
            throw std::runtime_error("the bench store is damaged: " + *damage);
    }
    state.counters["median_ms"] = median(times);
}

// The load with the check run before it returns, as for a small file.
void loadWholeStoreCheckedInLoad(benchmark::State& state)
{
    BenchStore& bench = stores().at(int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        bench.current = BillingStoreSnapshot::empty();
        useStore(bench);
        billing_store_service::detail::setFileCheckInLoadLimitForTesting(UINTMAX_MAX);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        BillingStoreSnapshot loaded = BillingStoreService::load();
        times.push_back(millisecondsSince(start));

        state.PauseTiming();
        bench.current = std::move(loaded);
        state.ResumeTiming();
    }
    // The saves measured next start from this load (the usual limit comes
    // back when the store is released).
    state.counters["median_ms"] = median(times);
    if (bench.floorMilliseconds > 0)
        state.counters["x_floor"] = median(times) / bench.floorMilliseconds;
}

// The new bill joins the head of the list as the checkout puts it there
// (`prependRecords`), or in a list built afresh, which the store compares
// with the list it saved last.
void saveOneNewBill(benchmark::State& state, bool prepended)
{
    BenchStore& bench = stores().at(int(state.range(0)));
    if (!bench.current.bills || bench.current.bills->empty()) {
        useStore(bench);
        bench.current = BillingStoreService::load();
    }
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t number = bench.current.nextBillNumber;
        const BillingRecordPtr<BillingBill> bill = pelmar_bench::makeStoreBill(int(number), BillingDateTime::now());
        BillingRecordList<BillingBill> bills;
        if (prepended) {
            bills = prependRecords<BillingBill>({bill}, bench.current.bills);
        } else {
            std::vector<BillingRecordPtr<BillingBill>> records;
            records.reserve(bench.current.bills->size() + 1);
            records.push_back(bill);
            records.insert(records.end(), bench.current.bills->begin(), bench.current.bills->end());
            bills = makeRecordList(std::move(records));
        }
        const BillingStoreSnapshot next = bench.current.copyWith({.bills = bills, .nextBillNumber = number + 1});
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

void saveOneNewBillAtHead(benchmark::State& state)
{
    saveOneNewBill(state, true);
}

void saveOneNewBillInAFreshList(benchmark::State& state)
{
    saveOneNewBill(state, false);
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
    BenchStore& bench = stores().at(int(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BillingStoreService::save(bench.current);
        times.push_back(millisecondsSince(start));
    }
    state.counters["median_ms"] = median(times);
}

// Sizes run one after the other: the larger store is loaded only once the
// smaller one's records are gone.
void releaseStore(benchmark::State& state)
{
    for (auto _ : state) {
        BenchStore& bench = stores().at(int(state.range(0)));
        bench.current = BillingStoreSnapshot::empty();
        billing_store_service::detail::resetForTesting();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
}

BENCHMARK(floorReadAndParse)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(loadWholeStore)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(checkWholeFile)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(floorCommitOneBill)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(saveOneNewBillAtHead)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(saveOneNewBillInAFreshList)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(saveOneNewBillReadingAllKeys)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(saveUnchanged)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(releaseStore)->Arg(kSmall)->Iterations(1);
BENCHMARK(floorReadAndParse)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(loadWholeStore)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(checkWholeFile)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(loadWholeStoreCheckedInLoad)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(floorCommitOneBill)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(saveOneNewBillAtHead)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(saveOneNewBillInAFreshList)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(releaseStore)->Arg(kLarge)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return pelmar_bench::runBenchmarkProgram(
        argc, argv,
        [] {
            prepareStore(kSmall);
            prepareStore(kLarge);
        },
        [] {
            billing_store_service::detail::resetForTesting();
            for (auto& [bills, bench] : stores()) {
                std::error_code ignored;
                fs::remove_all(bench.folder, ignored);
            }
        });
}
