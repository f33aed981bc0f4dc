// The report bundle of a busy year: 550,000 bills of one to five taxed lines
// over a catalogue of 20,000 products (a twentieth sold loose from a pack),
// with the year's staff shifts, returns, purchases, collections, payments
// and expenses. Measured beside its floor: one bare pass over the same bills'
// lines that only adds up quantity × rate.

#include "services/billing_reports/billing_report_export_service.h"
#include "services/billing_tax/billing_tax_service.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBillCount = 550'000;
constexpr int kProductCount = 20'000;
constexpr int kDays = 365;
constexpr std::int64_t kMinute = 60'000'000LL;

template <class T>
using Records = std::vector<BillingRecordPtr<T>>;

// Ids as the store makes them: microseconds since the epoch as text.
std::string recordId(std::int64_t seed)
{
    // Seeds must differ from record to record: the stride of 7919 then keeps the ids apart. Each
    // kind has its own block: products take 0 to 19,999, bills the next 550,000, and the other
    // kinds start at 700 million. An id comes out 16 digits long for all of them, so text order
    // agrees with number order.
    return std::to_string(1'767'225'600'000'000LL + seed * 7919);
}

// Counts elapsed minutes from 09:00 local time on 1 January, so dayAt(0, 360) is 15:00 that day
// and dayAt(1, 0) lies 1,440 minutes after the start.
BillingDateTime dayAt(int day, int minute)
{
    return BillingDateTime::local(2026, 1, 1, 9).addMicroseconds((std::int64_t(day) * 24 * 60 + minute) * kMinute);
}

// Takes the finished record by value and freezes it behind a shared pointer to const, so its
// fields must be set before the call.
template <class T>
BillingRecordPtr<T> share(T record)
{
    return std::make_shared<const T>(std::move(record));
}

struct YearOfRecords
{
    Records<BillingBill> bills;
    Records<BillingCollection> collections;
    Records<BillingExpense> expenses;
    Records<BillingProduct> products;
    Records<BillingPurchaseReturn> purchaseReturns;
    Records<BillingPurchase> purchases;
    Records<BillingSalesReturn> salesReturns;
    Records<BillingStaffShift> staffShifts;
    Records<BillingSupplierPayment> supplierPayments;

    // The initialisers are designated, so they must keep the order in which the service's Records
    // declares its members; a new list has to go in at its own place.
    BillingReportExportService::Records view() const
    {
        return {.bills = bills,
                .collections = collections,
                .expenses = expenses,
                .products = products,
                .purchaseReturns = purchaseReturns,
                .purchases = purchases,
                .rangeLabel = "01 Jan 2026 - 31 Dec 2026",
                .salesReturns = salesReturns,
                .staffShifts = staffShifts,
                .supplierPayments = supplierPayments};
    }
};

YearOfRecords makeRecords()
{
    // The fixed seed makes each run draw the same numbers in the same order. An added, removed or
    // moved pick call changes the draws after it, and so the data that earlier timings were taken
    // on.
    std::mt19937 random(20260101);
    const auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const char* const categories[] = {"gst", "gst", "gst", "vat", "none"};
    const double rates[] = {5, 12, 18, 28};
    const char* const staff[] = {"Asha", "Ravi", "Meena", "Kiran"};

    YearOfRecords year;
    year.products.reserve(kProductCount);
    for (int i = 0; i < kProductCount; ++i) {
        BillingProduct product;
        product.id = recordId(i);
        product.name = "Product " + std::to_string(i);
        product.category = "Category " + std::to_string(i % 60);
        product.salePrice = 10 + i % 490;
        if (i % 7 != 0)
            product.purchasePrice = product.salePrice * 0.7;
        product.counterStock = i % 200;
        product.godownStock = i % 900;
        product.hsnCode = std::to_string(1000 + i % 300);
        // Five categories against four rates give all 20 pairings. Loose products have i % 20 ==
        // 19, so they land on "none" with rate 28, and their bags, one index before, on "vat" with
        // rate 18.
        product.taxCategory = categories[i % 5];
        product.taxRate = rates[i % 4];
        if (i % 20 == 19) {
            product.stockMode = "loose";
            product.unit = "gram";
            // The source is the product just before, which the branch below has made a 5 kg bag:
            // product 39 draws on product 38. The ids match because both come from recordId.
            product.stockSourceProductId = recordId(i - 1);
            product.stockDeductionQuantity = 250;
        } else if (i % 20 == 18) {
            product.unit = "bag";
            product.packUnit = "kg";
            product.packSize = 5;
        }
        year.products.push_back(share(std::move(product)));
    }

    // Two shifts a day, the last one still open.
    for (int day = 0; day < kDays; ++day)
        for (int half = 0; half < 2; ++half) {
            BillingStaffShift shift;
            // Shifts are pushed in day order, two a day, so the one for a day and half sits at day
            // * 2 + half; the bills look it up there.
            shift.id = recordId(900'000'000 + day * 2 + half);
            shift.staffName = staff[(day + half) % 4];
            shift.openedAt = dayAt(day, half * 360);
            shift.openingCash = 2000;
            // False just for day 364, half 1, which gets no closing time and makes no cash draw.
            if (day < kDays - 1 || half == 0) {
                shift.closedAt = dayAt(day, half * 360 + 360);
                shift.closingCash = 2000 + pick(20000);
            }
            year.staffShifts.push_back(share(std::move(shift)));
        }

    // Newest first, as the store keeps them.
    year.bills.resize(kBillCount);
    for (int i = 0; i < kBillCount; ++i) {
        BillingBill bill;
        bill.id = recordId(kProductCount + i);
        bill.billNumber = i + 1;
        // Spreads the bills evenly, about 1,507 a day: bill 1,506 is the last of day 0 and bill
        // 549,999 falls on day 364. The result stays below kDays, which the shift lookup needs.
        const int day = int(std::int64_t(i) * kDays / kBillCount);
        const int minute = i % 720;
        bill.createdAt = dayAt(day, minute);
        const int lines = 1 + pick(5);
        for (int l = 0; l < lines; ++l) {
            const BillingProduct& product = *year.products[std::size_t(pick(kProductCount))];
            BillingBillItem item;
            item.productId = product.id;
            item.productName = product.name;
            item.category = product.category;
            item.unit = product.unit;
            item.quantity = 1 + pick(3);
            item.rate = product.salePrice;
            item.hsnCode = product.hsnCode;
            item.taxCategory = product.taxCategory;
            item.taxRate = product.taxRate;
            bill.items.push_back(std::move(item));
            // The item has been moved from, so the subtotal reads the line back from the end of
            // the list.
            bill.subtotal += bill.items.back().quantity * bill.items.back().rate;
        }
        bill.discountAmount = i % 10 == 0 ? 5 : 0;
        bill.total = bill.subtotal - bill.discountAmount;
        // Needs the full list, the discount and the subtotal, so it comes after all three; the
        // returned lines replace the plain ones.
        bill.items = BillingTaxService::applyTaxSnapshots(bill.items, bill.discountAmount, bill.subtotal);
        // Minutes 0 to 359 belong to the first shift and 360 to 719 to the second: day 2, minute
        // 400 gives index 5.
        const std::string shiftId = year.staffShifts[std::size_t(day * 2 + minute / 360)]->id;
        if (i % 3 == 0)
            bill.staffShiftId = shiftId;
        else
            bill.staffName = staff[i % 4];
        if (i % 10 == 3) {
            bill.status = "unpaid";
            // The collections below use the same 300 seeds, so money owed and money collected meet
            // on the same party ids. As i ends in 3 here, 30 of the 300 occur on bills.
            bill.partyId = recordId(800'000'000 + i % 300);
            bill.partyName = "Borrower " + std::to_string(i % 300);
            bill.cashPaid = i % 20 == 3 ? 50 : 0;
        } else {
            bill.status = "paid";
            (i % 2 ? bill.upiPaid : bill.cashPaid) = bill.total;
        }
        // Filled from the back because i counts up through the days: bill 0 goes to the last slot.
        year.bills[std::size_t(kBillCount - 1 - i)] = share(std::move(bill));
    }

    for (int i = 0; i < 6000; ++i) {
        const int day = i % kDays;
        BillingPurchase purchase;
        purchase.id = recordId(700'000'000 + i);
        purchase.date = dayAt(day, 30);
        purchase.supplierName = "Supplier " + std::to_string(i % 40);
        purchase.invoiceNumber = "INV-" + std::to_string(i);
        purchase.paymentMode = i % 3 == 0 ? "credit" : "cash";
        for (int l = 0; l < 10; ++l) {
            const BillingProduct& product = *year.products[std::size_t(pick(kProductCount))];
            BillingPurchaseItem item;
            item.productId = product.id;
            item.productName = product.name;
            item.quantity = 24;
            item.rate = product.salePrice * 0.7;
            item.taxCategory = product.taxCategory;
            item.taxRate = product.taxRate;
            purchase.items.push_back(BillingTaxService::applyPurchaseTaxSnapshot(item));
        }
        // The total comes from the purchase itself, so its lines must be in place first; credit
        // purchases, every third one, stay wholly unpaid.
        purchase.paidAmount = purchase.paymentMode == "credit" ? 0 : purchase.total();
        year.purchases.push_back(share(std::move(purchase)));

        if (i % 10 == 0) {
            BillingPurchaseReturn purchaseReturn;
            purchaseReturn.id = recordId(710'000'000 + i);
            purchaseReturn.date = dayAt(day, 120);
            purchaseReturn.refundMode = "credit_adjustment";
            BillingPurchaseReturnItem item;
            item.productName = "Product";
            item.quantity = 2;
            item.rate = 40;
            purchaseReturn.items.push_back(item);
            year.purchaseReturns.push_back(share(std::move(purchaseReturn)));
        }
        if (i % 2 == 0) {
            BillingSalesReturn salesReturn;
            salesReturn.id = recordId(720'000'000 + i);
            salesReturn.date = dayAt(day, 90);
            const BillingBill& bill = *year.bills[std::size_t(pick(kBillCount))];
            salesReturn.originalBillId = bill.id;
            salesReturn.originalBillNumber = bill.billNumber;
            salesReturn.total = 50;
            salesReturn.refundMode = "cash";
            salesReturn.cashRefund = 50;
            year.salesReturns.push_back(share(std::move(salesReturn)));
        }
        BillingCollection collection;
        collection.id = recordId(730'000'000 + i);
        collection.date = dayAt(day, 200);
        collection.borrowerId = recordId(800'000'000 + i % 300);
        collection.borrowerName = "Borrower " + std::to_string(i % 300);
        collection.amount = 100;
        year.collections.push_back(share(std::move(collection)));

        BillingExpense expense;
        expense.id = recordId(740'000'000 + i);
        expense.date = dayAt(day, 300);
        expense.amount = 75;
        year.expenses.push_back(share(std::move(expense)));

        BillingSupplierPayment payment;
        payment.id = recordId(750'000'000 + i);
        payment.date = dayAt(day, 400);
        payment.amount = 500;
        year.supplierPayments.push_back(share(std::move(payment)));
    }
    return year;
}

const YearOfRecords& records()
{
    // Built on the first call and shared by both benchmarks, which call records() before their
    // timed loop, so the build is not in the figures.
    static const YearOfRecords shared = makeRecords();
    return shared;
}

void BM_ReportBundleYear(benchmark::State& state)
{
    const BillingReportExportService::Records view = records().view();
    for (auto _ : state) {
        BillingReportExportBundle bundle = BillingReportExportService::buildBundle(view);
        benchmark::DoNotOptimize(bundle.files().data());
    }
}

// The floor: every line of the year's bills read once, nothing written.
void BM_ReportBundleYearFloor(benchmark::State& state)
{
    const YearOfRecords& year = records();
    for (auto _ : state) {
        double sum = 0;
        for (const BillingRecordPtr<BillingBill>& bill : year.bills)
            for (const BillingBillItem& line : bill->items)
                sum += line.quantity * line.rate;
        // Without this the compiler could drop the sum, and with it the loop being measured.
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_ReportBundleYear)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportBundleYearFloor)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
