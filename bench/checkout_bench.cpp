// The checkout of a 10-line bill into a store of 100,000 bills and 20,000
// products, beside its floor: the store's own save of the very same change.
// The checkout's own work is the bill built from the draft with its tax
// snapshots, the counter stock after the sale and the new snapshot; the
// dashboard then rebuilds its index from that snapshot, measured apart.

#include "screens/billing_dashboard/core/logic/billing_dashboard_index.h"
#include "screens/billing_dashboard/home/logic/checkout.h"
#include "screens/billing_dashboard/home/logic/payment_entry.h"
#include "services/billing_store/billing_store_service.h"
#include "services/preferences/preference_store.h"
#include "services/sql/sql_database.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace billing_home;
using pelmar_bench::median;
using pelmar_bench::millisecondsSince;

namespace {

constexpr int kBills = 100'000;
constexpr int kProducts = 20'000;
constexpr int kDraftLines = 10;

fs::path benchFolder;
BillingStoreSnapshot current;

std::string productId(int index)
{
    return "p" + std::to_string(index);
}

BillingRecordPtr<BillingProduct> product(int index)
{
    BillingProduct p;
    p.id = productId(index);
    p.name = "Item " + std::to_string(index);
    p.salePrice = 5 + index % 300;
    p.counterStock = 1000;
    p.counterMinimumStock = index % 7 == 0 ? 5 : 0;
    p.taxCategory = "gst";
    p.taxRate = index % 2 ? 5 : 18;
    p.hsnCode = "2106";
    return std::make_shared<const BillingProduct>(p);
}

// A stored bill of three lines; its content only fills the tables.
BillingRecordPtr<BillingBill> storedBill(int number)
{
    BillingBill bill;
    bill.id = "bill-" + std::to_string(number);
    bill.billNumber = number;
    bill.slotNumber = 1 + number % 12;
    bill.createdAt = BillingDateTime::local(2023, 1, 1, 10).addMicroseconds(std::int64_t(number) * 600'000'000);
    bill.status = number % 9 ? "paid" : "unpaid";
    for (int line = 0; line < 3; ++line) {
        BillingBillItem item;
        const int index = (number * 13 + line * 101) % kProducts;
        item.productId = productId(index);
        item.productName = "Item " + std::to_string(index);
        item.quantity = 1 + line;
        item.rate = 5 + index % 300;
        bill.subtotal += item.quantity * item.rate;
        bill.items.push_back(item);
    }
    bill.total = bill.subtotal;
    bill.cashPaid = bill.status == "paid" ? bill.total : 0;
    if (bill.status == "unpaid")
        bill.partyId = "borrower-" + std::to_string(number % 50);
    return std::make_shared<const BillingBill>(bill);
}

BillDraft tenLineDraft(int seed)
{
    BillDraft draft(1);
    for (int line = 0; line < kDraftLines; ++line) {
        const int index = (seed * 17 + line * 977) % kProducts;
        draft.addItem(BillItem({.productId = productId(index),
                                .productName = "Item " + std::to_string(index),
                                .quantity = 1 + line % 4,
                                .rate = double(5 + index % 300),
                                .taxCategory = "gst",
                                .taxRate = index % 2 ? 5.0 : 18.0}),
                      "manual");
    }
    draft.setDiscount("percent", 5);
    return draft;
}

void buildStore()
{
    benchFolder = pelmar_bench::makeTemporaryFolder("pelmar-checkout-bench-");
    SqlDatabase::setDatabasesPath(benchFolder.string());
    PreferenceStore::setInstancePath((benchFolder / "shared_preferences.json").string());
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (int i = 0; i < kProducts; ++i)
        products.push_back(product(i));
    std::vector<BillingRecordPtr<BillingBill>> bills;
    for (int number = kBills; number >= 1; --number)
        bills.push_back(storedBill(number));
    BillingStoreSnapshot::Changes changes;
    changes.products = makeRecordList(std::move(products));
    changes.bills = makeRecordList(std::move(bills));
    changes.nextBillNumber = kBills + 1;
    BillingStoreService::save(BillingStoreSnapshot::empty().copyWith(changes));
    billing_store_service::detail::resetForTesting();
    current = BillingStoreService::load();
}

// What the checkout computes before it hands the snapshot to the store.
CheckoutChange checkoutChange(const BillingStoreSnapshot& latest, const BillDraft& draft)
{
    BillBuildOptions options;
    options.billNumber = latest.nextBillNumber;
    options.createdAt = BillingDateTime::now();
    options.paymentSplit = cashPayment(draft.total(), 0);
    options.tip = 0;
    options.staffShift = activeStaffShift(latest);
    const BillingBill bill = buildBillFromDraft(draft, "paid", options);
    return checkoutSnapshot(latest, bill, draft.items, std::nullopt, makeRecordList<BillingDraft>());
}

// Each iteration saves a new checkout; `withCheckoutWork` times the
// checkout's computation with the save, `withIndex` adds the index rebuild.
void runCheckouts(benchmark::State& state, bool withCheckoutWork, bool withIndex)
{
    std::vector<double> times;
    int seed = 0;
    for (auto _ : state) {
        const BillDraft draft = tenLineDraft(++seed);
        std::optional<CheckoutChange> prepared;
        if (!withCheckoutWork)
            prepared = checkoutChange(current, draft);

        const auto start = std::chrono::steady_clock::now();
        const CheckoutChange change = withCheckoutWork ? checkoutChange(current, draft) : *prepared;
        BillingStoreService::save(change.snapshot);
        if (withIndex)
            benchmark::DoNotOptimize(billing_dashboard::BillingDashboardIndex::fromStore(change.snapshot));
        times.push_back(millisecondsSince(start));
        current = change.snapshot;
    }
    state.counters["median_ms"] = median(times);
}

// Floor: the store's save of a checkout's snapshot built beforehand.
void storeSaveOfTheSameChange(benchmark::State& state)
{
    runCheckouts(state, false, false);
}

void checkoutTenLineBill(benchmark::State& state)
{
    runCheckouts(state, true, false);
}

void checkoutTenLineBillWithIndexRebuild(benchmark::State& state)
{
    runCheckouts(state, true, true);
}

// The checkout's computation alone, nothing saved.
void checkoutWorkWithoutSave(benchmark::State& state)
{
    std::vector<double> times;
    int seed = 0;
    for (auto _ : state) {
        const BillDraft draft = tenLineDraft(++seed);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(checkoutChange(current, draft));
        times.push_back(millisecondsSince(start));
    }
    state.counters["median_ms"] = median(times);
}

BENCHMARK(checkoutWorkWithoutSave)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(storeSaveOfTheSameChange)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(checkoutTenLineBill)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(checkoutTenLineBillWithIndexRebuild)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    return pelmar_bench::runBenchmarkProgram(argc, argv, buildStore, [] {
        billing_store_service::detail::resetForTesting();
        std::error_code ignored;
        fs::remove_all(benchFolder, ignored);
    });
}
