// The products page and its pickers over a catalogue of 50,000 products: the
// page's search (fuzzy, with the product search terms), its category and
// missing-barcode filters, the barcode card's counts, and the pack source
// candidates with the picker's search. The floor is the bare operation on the
// same data: one pass over the names, lower-casing each and looking for the
// query as a substring.

#include "screens/billing_dashboard/shared/logic/catalogue_texts.h"
#include "screens/billing_dashboard/catalogue/logic/product_form.h"
#include "screens/billing_dashboard/shared/logic/products_page_filters.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace billing_dashboard_screen;

namespace {

using Products = std::vector<BillingRecordPtr<BillingProduct>>;

// Built once on first use; the benchmarks share it and only read it.
const Products& catalogue()
{
    static const Products products = [] {
        const char* const brands[] = {"Amul", "Britannia", "Haldiram", "Nestle", "Tata", "Aashirvaad", "Fortune",
                                      "Parle", "MDH", "Everest"};
        const char* const items[] = {"Milk", "Bread", "Paneer", "Butter", "Ghee", "Curd", "Rice", "Atta", "Sugar",
                                     "Salt", "Tea", "Coffee", "Biscuit", "Namkeen", "Oil", "Dal", "Soap", "Jam",
                                     "Honey", "Pickle", "Papad", "Noodles", "Oats", "Ketchup", "Lassi"};
        const char* const variants[] = {"Classic", "Toned", "Premium", "Family Pack", "Lite",
                                        "Spicy",   "Sweet", "Organic", "Jumbo",       "Mini"};
        const char* const units[] = {"pcs", "ml", "kg", "gram", "packet"};
        const char* const categories[] = {"Dairy", "Bakery", "Grocery", "Snacks", "Beverages", "Kitchen"};
        Products list;
        list.reserve(50000);
        for (int n = 0; n < 50000; ++n) {
            BillingProduct product;
            product.id = std::to_string(n);
            // The index is split like a number with mixed digits, so no name repeats: n = 2761
            // gives brand 1, item 276 % 25 = 1, variant 11 % 10 = 1 and the number 2, which reads
            // "Britannia Bread Toned 2". The number at the end runs from 1 to 20.
            product.name = std::string(brands[n % 10]) + " " + items[(n / 10) % 25] + " " + variants[(n / 250) % 10]
                           + " " + std::to_string(n / 2500 + 1);
            product.category = categories[n % 6];
            product.unit = units[n % 5];
            product.packUnit = product.unit;
            // Follows the unit chosen above: n % 5 is 1 for "ml", which gets packs of 180, and 2
            // for "kg", which gets 1; the other units get 0. That makes 10,000 products with an
            // "ml" pack.
            product.packSize = n % 5 == 1 ? 180 : n % 5 == 2 ? 1 : 0;
            // Every third product, starting with the first, keeps its barcode unset: 16,667
            // without one and 33,333 with one, which gives the missing-barcode filter and the
            // coverage counts both kinds to work on.
            if (n % 3 != 0)
                product.barcode = std::to_string(8901000000000ULL + std::uint64_t(n) * 7919);
            product.salePrice = 10 + n % 990;
            // The records are shared and constant, so a result list that holds the same pointers
            // does not copy the products.
            list.push_back(std::make_shared<const BillingProduct>(std::move(product)));
        }
        return list;
    }();
    return products;
}

// No generated name contains "milc", since the nearest is "milk", so the list stays empty and the
// time is that of lower-casing and scanning alone.
void BM_Floor_LowercaseSubstringScan(benchmark::State& state)
{
    const Products& products = catalogue();
    for (auto _ : state) {
        Products found;
        for (const auto& product : products)
            if (text_utils::toLowerAscii(product->name).find("milc") != std::string::npos)
                found.push_back(product);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Floor_LowercaseSubstringScan)->Unit(benchmark::kMillisecond);

// Shared by the page benchmarks, so they differ only in the filters they pass; the result list is
// built afresh on each pass.
void runPageFilters(benchmark::State& state, const ProductsPageFilters& filters)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(visibleProducts(catalogue(), filters));
}

// A typing mistake: every product is scored against every term.
void BM_ProductsPageSearch(benchmark::State& state)
{
    runPageFilters(state, {.searchText = "milc"});
}
BENCHMARK(BM_ProductsPageSearch)->Unit(benchmark::kMillisecond);

// A complete barcode as the query: 8901000791900 is 8901000000000 + 100 * 7919, so it belongs to
// product 100, which has a barcode because 100 % 3 is 1.
void BM_ProductsPageSearchBarcode(benchmark::State& state)
{
    runPageFilters(state, {.searchText = "8901000791900"});
}
BENCHMARK(BM_ProductsPageSearchBarcode)->Unit(benchmark::kMillisecond);

// "Dairy" falls on indexes divisible by 6, and these are also divisible by 3, so its products all
// lack a barcode. Both conditions hold for the same 8,334 products; changing either modulus in the
// catalogue changes that number.
void BM_ProductsPageCategoryAndMissing(benchmark::State& state)
{
    runPageFilters(state, {.missingBarcodeOnly = true, .category = "Dairy"});
}
BENCHMARK(BM_ProductsPageCategoryAndMissing)->Unit(benchmark::kMillisecond);

void BM_BarcodeCoverageCard(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BarcodeCoverage::of(catalogue()));
}
BENCHMARK(BM_BarcodeCoverageCard)->Unit(benchmark::kMillisecond);

// The source picker of a loose "ml" item: candidates, then a search.
void BM_SourcePickerSearch(benchmark::State& state)
{
    for (auto _ : state) {
        // Gathered again on each pass, so the time covers finding the candidates as well as
        // searching them.
        const Products candidates = sourcePackCandidates(catalogue(), "", "ml");
        fuzzy_search::FuzzySearchOptions<BillingRecordPtr<BillingProduct>> options;
        // Terms are strings, so the pack size goes through formatStockQty first. The vector is
        // built per call, and its cost counts towards the result.
        options.extraTerms = [](const BillingRecordPtr<BillingProduct>& product) {
            return std::vector<std::string>{product->barcode, product->category, product->packUnit,
                                            stock_quantity::formatStockQty(product->packSize)};
        };
        // The accessor returns the name by reference to avoid a copy per candidate, and no limit
        // on the hits is set in the options here.
        benchmark::DoNotOptimize(fuzzy_search::fuzzySearch(
            candidates, "milc",
            [](const BillingRecordPtr<BillingProduct>& product) -> const std::string& { return product->name; },
            options));
    }
}
BENCHMARK(BM_SourcePickerSearch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
