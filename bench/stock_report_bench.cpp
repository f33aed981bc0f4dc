// The stock report of a busy year: 550,000 bills of one to five lines over a
// catalogue of 50,000 products (a twentieth of them sold loose from a pack),
// with the year's purchases, returns and transfers, on the counter. Measured
// for the last month and for the whole year, each beside its floor: one bare
// pass over the same bills' lines that only adds up their quantities.

#include "screens/billing_dashboard/shared/logic/stock_report.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace billing_stock;

namespace {

constexpr int kBillCount = 550'000;
constexpr int kProductCount = 50'000;
constexpr int kDays = 365;
constexpr std::int64_t kMinute = 60'000'000LL;

// Ids as the store makes them: microseconds since the epoch as text.
std::string recordId(std::int64_t seed)
{
    // Gives 16 digits for the seeds used here: products take 0 to 49,999 and bills 50,000 to
    // 599,999, so no bill shares an id with a product.
    return std::to_string(1'767'225'600'000'000LL + seed * 7919);
}

BillingDateTime dayAt(int day, int minute)
{
    return BillingDateTime::local(2026, 1, 1, 9).addMicroseconds((std::int64_t(day) * 24 * 60 + minute) * kMinute);
}

// Fills the products first, since bills, purchases, transfers and returns draw their lines from
// them at random. The fixed seed and the order of the pick calls settle the data; another draw in
// between would change those that follow. Lines carry quantities but no prices.
StockReportRecords makeRecords()
{
    std::mt19937 random(20260101);
    const auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

    std::vector<BillingRecordPtr<BillingProduct>> products;
    products.reserve(kProductCount);
    for (int i = 0; i < kProductCount; ++i) {
        BillingProduct product;
        product.id = recordId(i);
        product.name = "Product " + std::to_string(i);
        product.category = "Category " + std::to_string(i % 60);
        // Stocks repeat with the index: products 0, 1,800, 3,600 and so on have none in either
        // place.
        product.counterStock = i % 200;
        product.godownStock = i % 900;
        product.counterMinimumStock = i % 7;
        if (i % 20 == 19) {
            product.stockMode = "loose";
            product.unit = "ml";
            // Product 19 is loose and names product 18, a 750 ml bottle, as its source; 60 ml at a
            // time makes 12.5 measures a bottle, so the deductions do not come out in whole
            // bottles.
            product.stockSourceProductId = recordId(i - 1);
            product.stockDeductionQuantity = 60;
        } else if (i % 20 == 18) {
            product.unit = "bottle";
            product.packUnit = "ml";
            product.packSize = 750;
        }
        products.push_back(std::make_shared<const BillingProduct>(std::move(product)));
    }

    // Newest first, as the store keeps them.
    std::vector<BillingRecordPtr<BillingBill>> bills(kBillCount);
    for (int i = 0; i < kBillCount; ++i) {
        BillingBill bill;
        bill.id = recordId(kProductCount + i);
        bill.billNumber = i + 1;
        // Bills spread evenly over the days, about 1,507 each; the last one, 549,999, gets day
        // 364, which is 31 December.
        const int day = int(std::int64_t(i) * kDays / kBillCount);
        bill.createdAt = dayAt(day, i % 700);
        const int lines = 1 + pick(5);
        for (int l = 0; l < lines; ++l) {
            const BillingProduct& product = *products[std::size_t(pick(kProductCount))];
            BillingBillItem item;
            item.productId = product.id;
            item.productName = product.name;
            item.unit = product.unit;
            item.quantity = 1 + pick(3);
            bill.items.push_back(std::move(item));
        }
        // i counts forward through the days, so bill 0 goes into the last slot.
        bills[std::size_t(kBillCount - 1 - i)] = std::make_shared<const BillingBill>(std::move(bill));
    }

    std::vector<BillingRecordPtr<BillingPurchase>> purchases;
    std::vector<BillingRecordPtr<BillingPurchaseReturn>> purchaseReturns;
    std::vector<BillingRecordPtr<BillingGtcTransfer>> transfers;
    std::vector<BillingRecordPtr<BillingSalesReturn>> salesReturns;
    // The days wrap round the year, giving each day 16 or 17 purchases and as many transfers. Half
    // the rounds add a sales return and a tenth a purchase return, 3,000 and 600 in all.
    for (int i = 0; i < 6000; ++i) {
        BillingPurchase purchase;
        purchase.date = dayAt(i % kDays, 30);
        // Every third purchase goes to the counter and the others to the godown, so the report
        // meets both kinds.
        purchase.stockLocation = i % 3 == 0 ? "counter" : "godown";
        for (int l = 0; l < 10; ++l) {
            BillingPurchaseItem item;
            item.productId = products[std::size_t(pick(kProductCount))]->id;
            item.quantity = 24;
            purchase.items.push_back(item);
        }
        purchases.push_back(std::make_shared<const BillingPurchase>(std::move(purchase)));

        BillingGtcTransfer transfer;
        transfer.date = dayAt(i % kDays, 60);
        for (int l = 0; l < 5; ++l) {
            BillingGtcItem item;
            item.productId = products[std::size_t(pick(kProductCount))]->id;
            item.quantity = 6;
            transfer.items.push_back(item);
        }
        transfers.push_back(std::make_shared<const BillingGtcTransfer>(std::move(transfer)));

        if (i % 2 == 0) {
            BillingSalesReturn salesReturn;
            salesReturn.date = dayAt(i % kDays, 90);
            const BillingProduct& product = *products[std::size_t(pick(kProductCount))];
            BillingSalesReturnItem item;
            item.productId = product.id;
            item.productName = product.name;
            item.unit = product.unit;
            item.quantity = 1;
            salesReturn.items.push_back(item);
            salesReturns.push_back(std::make_shared<const BillingSalesReturn>(std::move(salesReturn)));
        }
        if (i % 10 == 0) {
            BillingPurchaseReturn purchaseReturn;
            purchaseReturn.date = dayAt(i % kDays, 120);
            purchaseReturn.stockLocation = "counter";
            BillingPurchaseReturnItem item;
            item.productId = products[std::size_t(pick(kProductCount))]->id;
            item.quantity = 2;
            purchaseReturn.items.push_back(item);
            purchaseReturns.push_back(std::make_shared<const BillingPurchaseReturn>(std::move(purchaseReturn)));
        }
    }

    StockReportRecords records;
    // The products can be moved only here: the loops above read them up to their last round.
    records.products = makeRecordList(std::move(products));
    records.bills = makeRecordList(std::move(bills));
    records.purchases = makeRecordList(std::move(purchases));
    records.purchaseReturns = makeRecordList(std::move(purchaseReturns));
    records.gtcTransfers = makeRecordList(std::move(transfers));
    records.salesReturns = makeRecordList(std::move(salesReturns));
    records.activeDate = BillingDateTime::local(2026, 12, 31, 18);
    return records;
}

const StockReportRecords& records()
{
    // Made on the first call and kept for all four benchmarks; both runners ask for it before
    // their timed loop.
    static const StockReportRecords shared = makeRecords();
    return shared;
}

// The span runs from the first of the month to 31 December, so 12 gives one month and 1 the whole
// year. Products without stock are not asked to be hidden.
StockReportFilter filterFrom(int month)
{
    StockReportFilter filter;
    filter.fromDate = BillingDateTime::local(2026, month, 1);
    filter.toDate = BillingDateTime::local(2026, 12, 31);
    filter.hideZeroStock = false;
    return filter;
}

void runReport(benchmark::State& state, int month)
{
    const StockReportRecords& data = records();
    const StockReportFilter filter = filterFrom(month);
    for (auto _ : state) {
        // The rows are freed at the end of each round, so that time counts too.
        std::vector<StockReportRow> rows = stockReportRows(data, filter);
        benchmark::DoNotOptimize(rows.data());
    }
}

// The floor: every line of the span's bills read once, nothing looked up.
void runFloor(benchmark::State& state, int month)
{
    const StockReportRecords& data = records();
    const BillingDateTime from = BillingDateTime::local(2026, month, 1);
    for (auto _ : state) {
        double sum = 0;
        for (const BillingRecordPtr<BillingBill>& bill : *data.bills) {
            // No upper bound is needed, as the newest bills are of 31 December. With month 12,
            // 46,712 of the 550,000 bills remain, but the time of each one is still read.
            if (bill->createdAt < from)
                continue;
            // An id is 16 characters long, so the sum is 16 times the quantity; reading its length
            // touches the id without looking up the product.
            for (const BillingBillItem& line : bill->items)
                sum += line.quantity * double(line.productId.size());
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_StockReportMonth(benchmark::State& state) { runReport(state, 12); }
void BM_StockReportMonthFloor(benchmark::State& state) { runFloor(state, 12); }
void BM_StockReportYear(benchmark::State& state) { runReport(state, 1); }
void BM_StockReportYearFloor(benchmark::State& state) { runFloor(state, 1); }

// Seven repetitions, reported as aggregates such as mean and median.
BENCHMARK(BM_StockReportMonth)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockReportMonthFloor)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockReportYear)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockReportYearFloor)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

// Expands to main, which has to be outside the unnamed namespace.
BENCHMARK_MAIN();
