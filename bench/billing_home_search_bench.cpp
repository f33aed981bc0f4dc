// Keystroke to suggestions shown on the billing home over 50,000 products:
// the entry card's whole step (command, exact product, ranked matches, status
// line, suggestion list and its repaint) beside its floors: a bare lower-case
// scan of the same names for the typed text, and the bare fuzzy search of the
// same query over the same names. Each keystroke of a typed word is one
// sample; median and 99th percentile are reported in ms. Run it on one core
// (taskset -c N) to see the step as a busy till sees it.

#include "bench_support.h"
#include "screens/billing_dashboard/home/bill_entry_card.h"
#include "screens/billing_dashboard/shared/logic/item_entry.h"
#include "screens/billing_dashboard/home/product_suggestion_strip.h"
#include "utils/fuzzy_search.h"
#include "utils/text_utils.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using billing_home::ProductList;

// 50,000 names shaped like a grocery and restaurant catalogue, with
// categories, units, barcodes and prices.
const ProductList& catalogue()
{
    static const ProductList products = [] {
        const char* const brands[] = {"Amul", "Britannia", "Haldiram", "Mother Dairy", "Nestle", "Tata", "Aashirvaad",
                                      "Fortune", "Parle", "MDH", "Everest", "Patanjali", "Dabur", "ITC", "Saffola",
                                      "Kissan", "Maggi", "Lijjat", "Bikaji", "Daawat", "Catch", "Priya", "Nandini",
                                      "Aachi", "House Special"};
        const char* const items[] = {"Milk", "Bread", "Paneer", "Butter", "Ghee", "Curd", "Rice", "Atta", "Sugar",
                                     "Salt", "Tea", "Coffee", "Biscuit", "Namkeen", "Chicken Biryani", "Veg Biryani",
                                     "Paneer Tikka", "Masala Dosa", "Idli", "Vada Pav", "Samosa", "Jalebi",
                                     "Gulab Jamun", "Rasgulla", "Cold Coffee", "Lassi", "Buttermilk", "Chole Masala",
                                     "Garam Masala", "Turmeric", "Chilli Powder", "Pickle", "Papad", "Noodles", "Oats",
                                     "Cornflakes", "Honey", "Jam", "Ketchup", "Soap"};
        const char* const variants[] = {"Classic", "Toned", "Premium", "Family Pack", "Lite",
                                        "Spicy", "Sweet", "Organic", "Jumbo", "Mini"};
        const char* const sizes[] = {"100 g", "200 g", "500 ml", "1 kg", "1 L"};
        const char* const categories[] = {"Dairy", "Bakery", "Grocery", "Snacks", "Beverages", "Kitchen"};
        ProductList list;
        list.reserve(50000);
        for (const char* brand : brands)
            for (const char* item : items)
                for (const char* variant : variants)
                    for (const char* size : sizes) {
                        const auto n = list.size();
                        BillingProduct p;
                        p.id = "p";
                        p.id += std::to_string(n);
                        p.name = std::string(brand) + " " + item + " " + variant + " " + size;
                        p.category = categories[n % 6];
                        p.unit = n % 3 == 0 ? "kg" : "pcs";
                        p.barcode = std::to_string(8901000000000ULL + n * 7919);
                        p.salePrice = double(10 + n % 990);
                        p.counterStock = double(n % 40);
                        list.push_back(std::make_shared<const BillingProduct>(p));
                    }
        return list;
    }();
    return products;
}

// What a cashier types, one keystroke at a time.
const std::vector<std::string>& keystrokes()
{
    static const std::vector<std::string> typed = [] {
        std::vector<std::string> all;
        for (const std::string word : {"paneer tikka", "milc", "2 x ghee", "8901000", "cold cof"})
            for (std::size_t n = 1; n <= word.size(); ++n)
                all.push_back(word.substr(0, n));
        return all;
    }();
    return typed;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

void report(benchmark::State& state, const std::vector<double>& samples)
{
    state.counters["median_ms"] = pelmar_bench::median(samples);
    state.counters["p99_ms"] = percentile(samples, 0.99);
    state.counters["keystrokes"] = double(samples.size());
}

const std::string& productName(const BillingRecordPtr<BillingProduct>& product)
{
    return product->name;
}

// The floor: one pass over the names, each lower-cased and searched for the
// lower-cased text, keeping the positions found.
void BM_FloorLowerCaseScanOfNames(benchmark::State& state)
{
    const ProductList& products = catalogue();
    std::vector<double> samples;
    std::string lowered;
    for (auto _ : state) {
        for (const std::string& text : keystrokes()) {
            const auto start = std::chrono::steady_clock::now();
            const std::string wanted = text_utils::toLowerAscii(text);
            std::vector<std::size_t> found;
            for (std::size_t i = 0; i < products.size(); ++i) {
                const std::string& name = products[i]->name;
                lowered.resize(name.size());
                std::transform(name.begin(), name.end(), lowered.begin(),
                               [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
                if (lowered.find(wanted) != std::string::npos)
                    found.push_back(i);
            }
            benchmark::DoNotOptimize(found);
            samples.push_back(pelmar_bench::millisecondsSince(start));
        }
    }
    report(state, samples);
}
BENCHMARK(BM_FloorLowerCaseScanOfNames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bare fuzzy search of each keystroke's text over the names.
void BM_FloorFuzzySearchOfNames(benchmark::State& state)
{
    const ProductList& products = catalogue();
    std::vector<double> samples;
    for (auto _ : state) {
        for (const std::string& text : keystrokes()) {
            const auto start = std::chrono::steady_clock::now();
            auto found = fuzzy_search::fuzzySearch(products, text, productName);
            benchmark::DoNotOptimize(found);
            samples.push_back(pelmar_bench::millisecondsSince(start));
        }
    }
    report(state, samples);
}
BENCHMARK(BM_FloorFuzzySearchOfNames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The card's rules without widgets: command, exact product and ranked matches
// with the product search terms.
void BM_EntryMatchesRules(benchmark::State& state)
{
    const ProductList& products = catalogue();
    const billing_home::ProductSearchPool pool = billing_home::makeProductSearchPool(products);
    const billing_home::ProductLookup lookup(products);
    std::vector<double> samples;
    for (auto _ : state) {
        for (const std::string& text : keystrokes()) {
            const auto start = std::chrono::steady_clock::now();
            const auto command = billing_home::parseProductEntryCommand(text);
            auto exact = lookup.find(command.name);
            auto found = billing_home::matchingProducts(pool, "All", command.name);
            benchmark::DoNotOptimize(exact);
            benchmark::DoNotOptimize(found);
            samples.push_back(pelmar_bench::millisecondsSince(start));
        }
    }
    report(state, samples);
}
BENCHMARK(BM_EntryMatchesRules)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a change of the catalogue costs the card: its search pool and exact
// look-up made again over all products.
void BM_PrepareSearchForCatalogue(benchmark::State& state)
{
    const ProductList& products = catalogue();
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto pool = billing_home::makeProductSearchPool(products);
        billing_home::ProductLookup lookup(products);
        benchmark::DoNotOptimize(pool);
        benchmark::DoNotOptimize(lookup);
        samples.push_back(pelmar_bench::millisecondsSince(start));
    }
    state.counters["median_ms"] = pelmar_bench::median(samples);
}
BENCHMARK(BM_PrepareSearchForCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a sale costs the card's search: ten products come back with new stock
// figures, and the pool and look-up made before are kept.
void BM_PrepareSearchAfterSale(benchmark::State& state)
{
    const ProductList& products = catalogue();
    const auto pool = billing_home::makeProductSearchPool(products);
    const billing_home::ProductLookup lookup(products);
    std::vector<double> samples;
    for (auto _ : state) {
        ProductList sold = products;
        for (std::size_t i = 0; i < 10; ++i) {
            BillingProduct product = *sold[i * 4999];
            product.counterStock -= 1;
            sold[i * 4999] = std::make_shared<const BillingProduct>(product);
        }
        const auto start = std::chrono::steady_clock::now();
        auto next = billing_home::makeProductSearchPool(sold, &pool);
        billing_home::ProductLookup nextLookup(sold, &lookup);
        benchmark::DoNotOptimize(next);
        benchmark::DoNotOptimize(nextLookup);
        samples.push_back(pelmar_bench::millisecondsSince(start));
    }
    state.counters["median_ms"] = pelmar_bench::median(samples);
}
BENCHMARK(BM_PrepareSearchAfterSale)->Unit(benchmark::kMillisecond)->Iterations(5);

billing_dashboard_screen::BillEntryCardActions idleActions()
{
    billing_dashboard_screen::BillEntryCardActions actions;
    actions.quickAdd = [](const BillingRecordPtr<BillingProduct>&) {};
    actions.setEntryQuantity = [](int) {};
    actions.productChosen = [](const BillingProduct&) {};
    actions.setScannerMode = [](bool) {};
    actions.cameraScan = actions.decrease = actions.increase = actions.add = [] {};
    actions.showGuide = [](const billing_dashboard_screen::GuideInfo&) {};
    return actions;
}

// The real entry card on the catalogue; `untilShown` waits for the
// keystroke's suggestions to be on screen, otherwise only the time the key
// holds the UI thread is taken.
void runKeystrokes(benchmark::State& state, bool untilShown)
{
    billing_dashboard_screen::BillEntryCard card(idleActions());
    billing_dashboard_screen::BillEntryCardInputs inputs;
    inputs.products = catalogue();
    inputs.scannerMode = false;
    card.resize(590, 520);
    card.setInputs(inputs);
    card.show();
    QApplication::processEvents();
    std::vector<double> samples;
    for (auto _ : state) {
        for (const std::string& text : keystrokes()) {
            const auto start = std::chrono::steady_clock::now();
            card.productField()->setText(QString::fromStdString(text));
            if (untilShown) {
                while (!card.matchesAreCurrent())
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                card.repaint();
                card.suggestionStrip()->viewport()->repaint();
            }
            samples.push_back(pelmar_bench::millisecondsSince(start));
            if (!untilShown)
                while (!card.matchesAreCurrent())
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        card.productField()->clear();
    }
    report(state, samples);
}

// Keystroke to its suggestions painted.
void BM_KeystrokeToSuggestionsShown(benchmark::State& state)
{
    runKeystrokes(state, true);
}
BENCHMARK(BM_KeystrokeToSuggestionsShown)->Unit(benchmark::kMillisecond)->Iterations(3);

// How long a keystroke holds the UI thread: the next key is handled after it.
void BM_KeystrokeHoldsUiThread(benchmark::State& state)
{
    runKeystrokes(state, false);
}
BENCHMARK(BM_KeystrokeHoldsUiThread)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return pelmar_bench::runBenchmarkProgram(argc, argv, [] { catalogue(); }, [] {});
}
