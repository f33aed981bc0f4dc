/*
 * Times a misspelt query against a generated catalogue of 50,000 products, once on the names alone
 * and once with extra terms and a limit on the hits. The catalogue is built on first use and
 * shared by both benchmarks, which fetch it before their timed loops and only read it. Its
 * contents follow from the loop order and a running index, so each run searches the same data. The
 * same accessor hands the search each product's name in both cases, which leaves the extra terms
 * and the limit as the difference between the two timings.
 */
#include "utils/fuzzy_search.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The fields are all text, the price too, so they can be handed to the search as terms without
// converting them.
struct Product
{
    std::string name;
    std::string category;
    std::string unit;
    std::string barcode;
    std::string price;
};

// 50,000 names shaped like a grocery and restaurant catalogue: brand, item,
// variant and pack size, such as "Amul Milk Toned 500 ml".
std::vector<Product> makeCatalogue()
{
    // The list lengths set the size of the catalogue: 25 brands, 40 items, 10 variants and 5 sizes
    // give 50,000 names. Adding or dropping an entry changes that total and the timings with it.
    const char* const brands[] = {"Amul",     "Britannia", "Haldiram", "Mother Dairy", "Nestle",
                                  "Tata",     "Aashirvaad", "Fortune", "Parle",        "MDH",
                                  "Everest",  "Patanjali", "Dabur",    "ITC",          "Saffola",
                                  "Kissan",   "Maggi",     "Lijjat",   "Bikaji",       "Daawat",
                                  "Catch",    "Priya",     "Nandini",  "Aachi",        "House Special"};
    const char* const items[] = {
        "Milk",         "Bread",       "Paneer",       "Butter",      "Ghee",        "Curd",
        "Rice",         "Atta",        "Sugar",        "Salt",        "Tea",         "Coffee",
        "Biscuit",      "Namkeen",     "Chicken Biryani", "Veg Biryani", "Paneer Tikka", "Masala Dosa",
        "Idli",         "Vada Pav",    "Samosa",       "Jalebi",      "Gulab Jamun", "Rasgulla",
        "Cold Coffee",  "Lassi",       "Buttermilk",   "Chole Masala", "Garam Masala", "Turmeric",
        "Chilli Powder", "Pickle",     "Papad",        "Noodles",     "Oats",        "Cornflakes",
        "Honey",        "Jam",         "Ketchup",      "Soap"};
    const char* const variants[] = {"Classic", "Toned", "Premium", "Family Pack", "Lite",
                                    "Spicy",   "Sweet", "Organic", "Jumbo",       "Mini"};
    const char* const sizes[] = {"100 g", "200 g", "500 ml", "1 kg", "1 L"};
    const char* const categories[] = {"Dairy", "Bakery", "Grocery", "Snacks", "Beverages", "Kitchen"};

    std::vector<Product> products;
    products.reserve(50000);
    for (const char* brand : brands)
        for (const char* item : items)
            for (const char* variant : variants)
                for (const char* size : sizes) {
                    // The size before the push is the new product's index. For n = 7 the loops
                    // give "Amul Milk Toned 500 ml", and the index gives category "Bakery", unit
                    // "pcs", barcode 8901000055433 and price "17.00".
                    const auto n = products.size();
                    products.push_back({std::string(brand) + " " + item + " " + variant + " " + size,
                                        categories[n % 6], n % 3 == 0 ? "kg" : "pcs",
                                        std::to_string(8901000000000ULL + n * 7919),
                                        std::to_string(10 + n % 990) + ".00"});
                }
    return products;
}

const std::vector<Product>& catalogue()
{
    // A function-local static is built once, on the first call, and later callers get the same
    // vector.
    static const std::vector<Product> products = makeCatalogue();
    return products;
}

// The return type is spelled out because a lambda without it would return the name by value and
// copy a string for each product looked at.
const auto nameOf = [](const Product& p) -> const std::string& { return p.name; };

// "milc" for "milk": four letters, one typo, so every name reaches the word
// scoring and the edit distance.
void BM_FuzzySearchTypo(benchmark::State& state)
{
    const std::vector<Product>& products = catalogue();
    for (auto _ : state) {
        auto found = fuzzy_search::fuzzySearch(products, "milc", nameOf);
        benchmark::DoNotOptimize(found);
    }
    state.counters["items"] = static_cast<double>(products.size());
}
BENCHMARK(BM_FuzzySearchTypo)->Unit(benchmark::kMillisecond);

// The product grid's search: the same query with category, unit, barcode and
// price as extra terms, and the first 60 hits.
void BM_FuzzySearchTypoWithExtraTerms(benchmark::State& state)
{
    const std::vector<Product>& products = catalogue();
    // The four strings and their vector are built anew on each call, so that copying is part of
    // the measured time whenever the search asks for terms.
    const auto termsOf = [](const Product& p) {
        return std::vector<std::string>{p.category, p.unit, p.barcode, p.price};
    };
    for (auto _ : state) {
        // Designated initializers have to follow the order in which the members are declared.
        auto found = fuzzy_search::fuzzySearch(products, "milc", nameOf,
                                               {.extraTerms = termsOf, .limit = 60});
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FuzzySearchTypoWithExtraTerms)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
