/*
 * Times three passes over one generated store: a plain walk of its bills and lines, a whole index
 * rebuild in one call, and the same rebuild through a builder stepped until it reports the end.
 * The store is built on first use and then shared read-only, so the three read the same records
 * and its making stays out of the timed loops. Records refer to each other by id strings and
 * product names put together from numbers, so the counts and modulo steps below decide which
 * records meet in the index.
 */
#include "screens/billing_dashboard/shared/logic/billing_dashboard_index.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kBillCount = 100000;
constexpr int kProductCount = 600;
constexpr int kBorrowerCount = 300;
constexpr int kSupplierCount = 60;

template <class T>
BillingRecordList<T> listOf(std::vector<BillingRecordPtr<T>> records)
{
    // The parameter type gives T, so callers need not name the record type that makeRecordList is
    // told here. The vector comes by value and is moved on, so no record pointers are copied when
    // the caller moves its own in.
    return makeRecordList<T>(std::move(records));
}

// A busy shop's store after a few years: 100,000 bills of one to six lines
// over a catalogue of 600 products, a fifth of them on credit, some with a
// swapped payment, plus the returns, collections, purchases and logs that go
// with them.
BillingStoreSnapshot makeStore()
{
    // The fixed seed gives the same store on every run with the same standard library, so timings
    // can be compared. Every draw comes from this one generator in sequence: an added or reordered
    // pick changes all the data drawn after it.
    std::mt19937 random(20240305);
    // Both bounds of the distribution are inclusive, hence count - 1: pick(6) gives 0 to 5. The
    // count must be at least 1.
    const auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const BillingDateTime start = BillingDateTime::local(2021, 1, 1, 9);
    const auto dayAt = [&start](int day, int minute) {
        // Minutes after 09:00 on the first day, turned into microseconds in 64 bits. dayAt(1, 30)
        // is 1,470 minutes, or 88,200,000,000 microseconds: 09:30 on the second day.
        return start.addMicroseconds((static_cast<std::int64_t>(day) * 24 * 60 + minute) * 60'000'000LL);
    };

    std::vector<std::string> names;
    std::vector<BillingRecordPtr<BillingProduct>> products;
    for (int i = 0; i < kProductCount; ++i) {
        BillingProduct product;
        product.id = "product-" + std::to_string(i);
        product.name = "Product " + std::to_string(i) + (i % 3 == 0 ? " Family Pack" : "");
        product.salePrice = 10 + i % 90;
        // Copied before the product is moved into its record below; the bill lines refer to
        // products by this text.
        names.push_back(product.name);
        products.push_back(std::make_shared<const BillingProduct>(std::move(product)));
    }

    std::vector<BillingRecordPtr<BillingBill>> bills;
    bills.reserve(kBillCount);
    for (int i = 0; i < kBillCount; ++i) {
        BillingBill bill;
        bill.id = "bill-" + std::to_string(i);
        bill.billNumber = i + 1;
        // Ninety bills a day: the last, i = 99,999, falls on day 1,111. The minute runs from 0 to
        // 599 and starts again by itself, so times within a day do not always rise: bills 599 and
        // 600 share day 6, at minutes 599 and 0.
        bill.createdAt = dayAt(i / 90, i % 600);
        const int lines = 1 + pick(6);
        for (int l = 0; l < lines; ++l) {
            BillingBillItem item;
            const int p = pick(kProductCount);
            // Typed lines carry stray blanks and other cases now and then.
            item.productName = l % 4 == 3 ? " " + names[p] + " " : names[p];
            item.quantity = 1 + pick(4);
            // The same formula as the product's sale price, so a line's rate agrees with the
            // catalogue: product 95 sells at 15 in both.
            item.rate = 10 + p % 90;
            bill.subtotal += item.quantity * item.rate;
            bill.items.push_back(std::move(item));
        }
        bill.total = bill.subtotal;
        if (i % 5 == 0) {
            bill.status = "unpaid";
            bill.partyId = "borrower-" + std::to_string(pick(kBorrowerCount));
            // Part paid: a bill of 200 has 50 in cash and leaves 150 open.
            bill.cashPaid = bill.total / 4;
        } else {
            bill.status = "paid";
            bill.cashPaid = bill.total;
        }
        if (i % 100 == 0) {
            BillingPaymentSwapLog swap;
            // 24 hours after the bill, so the swap falls on another day than the sale. Every
            // hundredth bill is also a fifth one, so the swaps all sit on unpaid bills.
            swap.time = bill.createdAt.addMicroseconds(86'400'000'000LL);
            bill.paymentSwapLogs.push_back(swap);
        }
        bills.push_back(std::make_shared<const BillingBill>(std::move(bill)));
    }

    std::vector<BillingRecordPtr<BillingSalesReturn>> returns;
    for (int i = 0; i < 2000; ++i) {
        BillingSalesReturn salesReturn;
        salesReturn.id = "return-" + std::to_string(i);
        // Every fiftieth bill, up to bill-99950. With a smaller kBillCount the last returns would
        // name bills that are not in the store.
        salesReturn.originalBillId = "bill-" + std::to_string(i * 50);
        salesReturn.total = 20;
        salesReturn.date = dayAt(i / 2, 30);
        returns.push_back(std::make_shared<const BillingSalesReturn>(std::move(salesReturn)));
    }

    std::vector<BillingRecordPtr<BillingCollection>> collections;
    for (int i = 0; i < 5000; ++i) {
        BillingCollection collection;
        // Shared out in turn: 5,000 over 300 borrowers gives the first 200 of them 17 collections
        // each and the rest 16.
        collection.borrowerId = "borrower-" + std::to_string(i % kBorrowerCount);
        collection.amount = 150;
        collections.push_back(std::make_shared<const BillingCollection>(std::move(collection)));
    }

    std::vector<BillingRecordPtr<BillingPurchase>> purchases;
    std::vector<BillingRecordPtr<BillingSupplierPayment>> payments;
    std::vector<BillingRecordPtr<BillingPurchaseReturn>> purchaseReturns;
    for (int i = 0; i < 3000; ++i) {
        const std::string supplier = "supplier-" + std::to_string(i % kSupplierCount);
        BillingPurchase purchase;
        purchase.supplierId = supplier;
        for (int l = 0; l < 8; ++l) {
            BillingPurchaseItem item;
            item.quantity = 12;
            item.rate = 8 + l;
            purchase.items.push_back(item);
        }
        // The supplier count is even, so a supplier's number and i are odd or even together: even
        // suppliers have 500 paid on each purchase, odd ones nothing. Each purchase comes to 12
        // times the rates 8 to 15, which is 1,104.
        purchase.paidAmount = i % 2 == 0 ? 500 : 0;
        purchases.push_back(std::make_shared<const BillingPurchase>(std::move(purchase)));

        BillingSupplierPayment payment;
        payment.supplierId = supplier;
        payment.amount = 300;
        payments.push_back(std::make_shared<const BillingSupplierPayment>(std::move(payment)));

        // Ten divides the supplier count, so the 300 returns go to suppliers 0, 10, 20, 30, 40 and
        // 50 alone, fifty each.
        if (i % 10 == 0) {
            BillingPurchaseReturn purchaseReturn;
            purchaseReturn.supplierId = supplier;
            BillingPurchaseReturnItem item;
            item.quantity = 2;
            item.rate = 9;
            purchaseReturn.items.push_back(item);
            purchaseReturns.push_back(std::make_shared<const BillingPurchaseReturn>(std::move(purchaseReturn)));
        }
    }

    std::vector<BillingRecordPtr<BillingProductLog>> productLogs;
    std::vector<BillingRecordPtr<BillingKotCancelLog>> kotLogs;
    std::vector<BillingRecordPtr<BillingGtcTransfer>> transfers;
    for (int i = 0; i < 1000; ++i) {
        BillingProductLog log;
        log.time = dayAt(i, 5);
        productLogs.push_back(std::make_shared<const BillingProductLog>(std::move(log)));
        BillingKotCancelLog cancel;
        cancel.time = dayAt(i, 50);
        kotLogs.push_back(std::make_shared<const BillingKotCancelLog>(std::move(cancel)));
        BillingGtcTransfer transfer;
        transfer.date = dayAt(i, 70);
        transfers.push_back(std::make_shared<const BillingGtcTransfer>(std::move(transfer)));
    }

    BillingStoreSnapshot snapshot;
    snapshot.products = listOf(std::move(products));
    snapshot.bills = listOf(std::move(bills));
    snapshot.salesReturns = listOf(std::move(returns));
    snapshot.collections = listOf(std::move(collections));
    snapshot.purchases = listOf(std::move(purchases));
    snapshot.supplierPayments = listOf(std::move(payments));
    snapshot.purchaseReturns = listOf(std::move(purchaseReturns));
    snapshot.productLogs = listOf(std::move(productLogs));
    snapshot.kotCancelLogs = listOf(std::move(kotLogs));
    snapshot.gtcTransfers = listOf(std::move(transfers));
    return snapshot;
}

const BillingStoreSnapshot& store()
{
    // Built once, on the first call. Each benchmark calls store() before its loop, so that cost is
    // not timed.
    static const BillingStoreSnapshot snapshot = makeStore();
    return snapshot;
}

// The floor: one thread walking every bill and line and reading what the
// index reads of them, with nothing looked up or added up.
void BM_WalkEveryBillLine(benchmark::State& state)
{
    const BillingStoreSnapshot& snapshot = store();
    for (auto _ : state) {
        double quantity = 0;
        std::size_t nameBytes = 0;
        for (const BillingRecordPtr<BillingBill>& bill : *snapshot.bills) {
            for (const BillingBillItem& item : bill->items) {
                const std::string_view name = item.productName;
                quantity += item.quantity;
                // Reads a character, so the text itself is touched and not just its length. The
                // empty check must come first, as back() on an empty view is undefined. The sum is
                // no byte count; it only gives the reads a result.
                nameBytes += name.empty() ? 0 : static_cast<unsigned char>(name.back());
            }
            nameBytes += std::string_view(bill->status).size() + bill->paymentSwapLogs.size();
        }
        // Without a use of the sums the compiler could drop the whole walk.
        benchmark::DoNotOptimize(quantity);
        benchmark::DoNotOptimize(nameBytes);
    }
    // Counts bills, not lines, in all three benchmarks, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBillCount);
}
BENCHMARK(BM_WalkEveryBillLine)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The rebuild after every whole-store save. It reads the bills on several
// threads, so it is timed by the clock rather than by this thread's time.
void BM_RebuildDashboardIndex(benchmark::State& state)
{
    const BillingStoreSnapshot& snapshot = store();
    for (auto _ : state) {
        // Declared inside the loop, so letting the index go is timed along with building it.
        billing_dashboard::BillingDashboardIndex index = billing_dashboard::BillingDashboardIndex::fromStore(snapshot);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * kBillCount);
}
BENCHMARK(BM_RebuildDashboardIndex)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The same rebuild driven step by step, as the dashboard does to let the
// event loop run every 500 bills.
void BM_RebuildDashboardIndexInSteps(benchmark::State& state)
{
    const BillingStoreSnapshot& snapshot = store();
    for (auto _ : state) {
        // A new builder for each pass, so setting it up is timed too.
        billing_dashboard::BillingDashboardIndexBuilder builder(snapshot);
        // step() returns true once the work is done, and finish() is called only after that. The
        // steps run back to back with no event loop between them, so this shows the total cost of
        // stepping, not the length of one step.
        while (!builder.step()) {
        }
        billing_dashboard::BillingDashboardIndex index = builder.finish();
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * kBillCount);
}
BENCHMARK(BM_RebuildDashboardIndexInSteps)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
