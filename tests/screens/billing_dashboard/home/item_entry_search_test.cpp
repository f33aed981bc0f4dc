// The entry card's prepared search and exact look-up against the plain ones
// over a generated catalogue: the same products, in the same order, for every
// kind of key a cashier or a scanner types.

#include "screens/billing_dashboard/shared/logic/item_entry.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "utils/fuzzy_search.h"
#include "utils/text_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace item_entry_search_test {

using namespace billing_home;

namespace {

// The suggestions as the card ranked them before its pool was prepared: the
// pool narrowed to the category, then the plain search with the product
// search terms and no limit; nothing for a name the search reads as no words.
ProductList plainMatches(const ProductList& pool, std::string_view category, std::string_view name)
{
    if (text_utils::trim(name).empty() || fuzzy_search::readsAsNothing(name))
        return {};
    ProductList narrowed;
    // The all-categories label is compared exactly and lets the whole pool through; other text, an
    // empty one too, goes to productMatchesCategory. Pushing in pool order keeps the narrowed list
    // in the order the search is given.
    for (const auto& product : pool)
        if (category == billing_dashboard_screen::kAllCategoriesLabel
            || billing_dashboard_screen::productMatchesCategory(*product, category))
            narrowed.push_back(product);
    fuzzy_search::FuzzySearchOptions<BillingRecordPtr<BillingProduct>> options;
    options.extraTerms = [](const BillingRecordPtr<BillingProduct>& product) {
        return billing_dashboard_screen::productSearchTerms(*product);
    };
    return fuzzy_search::fuzzySearch(
        narrowed, name, [](const BillingRecordPtr<BillingProduct>& product) -> const std::string& { return product->name; },
        options);
}

// Builds `count` products from one mt19937 stream, so a seed repeats its catalogue in the same
// build and a failing key can be run again. Each draw moves the stream on: adding, dropping or
// reordering one changes every product after it.
ProductList generatedProducts(std::size_t count, unsigned seed)
{
    const std::vector<std::string> words = {"Amul", "TATA", "Tea", "tea", "Masala", "Chai", "Paneer", "Tikka",
                                            "Chicken", "Biryani", "Cold", "Coffee", "7UP", "500ml", "Ghee", "Milk",
                                            "Café", "दाल", "Makhani", "ΩMEGA", "\u212Aulfi", "🍵", "Paneer-Tikka",
                                            "(Half)", "Samosa", "x", "65", "Ätna", "ЧАЙ", "\xC2\xA0", "--"};
    // Spellings that differ only in case or blanks, empty and blank ones, and a product category
    // that reads "All" like the label for no filter.
    const std::vector<std::string> categories = {"Dairy", "dairy", " Dairy ", "", "  ", "Snacks", "General",
                                                 "general", "All", "all", "Café", "Kitchen"};
    const std::vector<std::string> modes = {"pack", "pack", "loose", "measured"};
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    ProductList products;
    for (std::size_t n = 0; n < count; ++n) {
        BillingProduct p;
        p.id = "p" + std::to_string(n);
        // Zero to three words, so about a quarter of the names start out empty.
        const int wordCount = int(random() % 4);
        for (int w = 0; w < wordCount; ++w)
            p.name += (w ? " " : "") + pick(words);
        // One name in eight gets a leading space and a trailing no-break space or tab; an empty
        // name becomes one of blanks alone.
        if (random() % 8 == 0)
            p.name = " " + p.name + (random() % 2 ? "\xC2\xA0" : "\t");
        // Copies an earlier product's name, so different products share one and the order among
        // equals is tested. The check on n comes first because the list is still empty at n = 0,
        // and a remainder by zero is undefined.
        if (n > 0 && random() % 10 == 0)
            p.name = products[random() % products.size()]->name;
        p.category = pick(categories);
        p.unit = random() % 2 ? "kg" : "pcs";
        p.stockMode = pick(modes);
        p.kotEnabled = random() % 5 == 0;
        p.kotType = random() % 3 ? "" : (random() % 2 ? "Kitchen" : "Bar");
        // A quarter of the products get a code from 1000 to 1049, within reach of the key "1001"
        // in keysFor.
        p.hsnCode = random() % 4 ? "" : std::to_string(1000 + random() % 50);
        p.salePrice = double(random() % 500) + (random() % 2 ? 0.5 : 0);
        // Barcodes repeat, carry blanks and letters, or are missing.
        switch (random() % 5) {
        case 0:
            break;
        case 1:
            p.barcode = "AB " + std::to_string(random() % 300);
            break;
        default:
            // Three products in five get a number from 8901000000 to 8901002999: the key "8901"
            // begins all of these, "8901000" only the first thousand. The sum needs the ULL
            // constant, as it does not fit in 32 bits.
            p.barcode = std::to_string(8901000000ULL + random() % 3000);
        }
        products.push_back(std::make_shared<const BillingProduct>(p));
    }
    return products;
}

// Fixed keys first, then single letters and digits, then up to 80 rounds of three keys cut from
// the products themselves. `products` must not be empty, since its size is the divisor when one is
// picked.
std::vector<std::string> keysFor(const ProductList& products, unsigned seed)
{
    std::vector<std::string> keys = {"", " ", "  \t ", "-", "x", "X", "tea", "TEA", "Tea ", "masala tea", "chiken",
                                     "pnr", "café", "दाल", "🍵", "\u212A", "ΩMEGA", "dairy", "general", "kg", "pcs",
                                     "kitchen", "bar", "8901", "8901000", "ab 1", "AB1", "45.50", "45", "1001",
                                     "2 x ghee", "65", "paneer tikka half", "qqqq"};
    for (char c = 'a'; c <= 'z'; ++c)
        keys.push_back(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c)
        keys.push_back(std::string(1, c));
    std::mt19937 random(seed);
    for (int n = 0; n < 80; ++n) {
        const BillingProduct& p = *products[random() % products.size()];
        const std::string& text = random() % 3 ? p.name : p.barcode;
        // An empty name or barcode has no prefix to cut, and its size would be a zero divisor
        // below.
        if (text.empty())
            continue;
        // A prefix of 1 to size() bytes, not characters: the nine bytes of "दाल" cut at four end
        // inside a letter. Such broken UTF-8 has to give the same answer on both sides too.
        keys.push_back(text.substr(0, 1 + random() % text.size()));
        keys.push_back(text);
        // Raises only ASCII letters ('a' 97 becomes 'A' 65) and leaves the bytes of longer
        // characters alone, so the key stays as well formed as the text it came from.
        std::string upper = text;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        keys.push_back(" " + upper + " ");
    }
    return keys;
}

TEST(ItemEntrySearch, PreparedPoolRanksAsThePlainSearch)
{
    const ProductList products = generatedProducts(1500, 21);
    const std::vector<std::string> categories = {"All", "dairy", " DAIRY ", "General", "Café", "", "None such"};
    for (const bool transfer : {false, true}) {
        const ProductList poolProducts = categoryProductPool(products, transfer);
        // Shared, because rankedMatches takes the pool by pointer while matchingProducts takes the
        // pool itself.
        const auto pool = std::make_shared<const ProductSearchPool>(makeProductSearchPool(poolProducts));
        for (const std::string& category : categories)
            for (const std::string& key : keysFor(products, 5)) {
                const std::string name = parseProductEntryCommand(key).name;
                // The plain side searches the same poolProducts the prepared pool was built from,
                // so this compares the searching only; what categoryProductPool lets in is not
                // checked here.
                const ProductList plain = plainMatches(poolProducts, category, name);
                EXPECT_EQ(matchingProducts(*pool, category, name), plain)
                    << "key \"" << key << "\" category \"" << category << "\" transfer " << transfer;
                // What the card holds: the same products, by their places in the pool.
                const ProductMatches ranked = rankedMatches(pool, category, name);
                EXPECT_EQ(ranked.list(), plain) << "key \"" << key << "\" category \"" << category << '"';
                // Matches ranked out of the pool and matches built from a plain list must also
                // compare equal to each other.
                EXPECT_EQ(ranked, ProductMatches(plain)) << "key \"" << key << '"';
            }
    }
}

TEST(ItemEntrySearch, LookupFindsAsTheScan)
{
    // The whole catalogue, not narrowed by categoryProductPool, so loose and measured products are
    // looked up as well.
    const ProductList products = generatedProducts(3000, 8);
    const ProductLookup lookup(products);
    for (const std::string& key : keysFor(products, 9)) {
        const std::string name = parseProductEntryCommand(key).name;
        // The results are compared as pointers: of several products with one name or barcode, both
        // must pick the very same record, not just an equal one.
        EXPECT_EQ(lookup.find(name), findProductByNameOrBarcode(products, name)) << '"' << key << '"';
    }
}

// The catalogue after a change to one product made by `change`.
ProductList withChange(const ProductList& products, std::size_t at, void (*change)(BillingProduct&))
{
    // Copies the list and the one product, as records are const and shared. The other entries keep
    // their pointers, and a pool or look-up built from `products` still sees the old record.
    ProductList changed = products;
    BillingProduct product = *changed[at];
    change(product);
    changed[at] = std::make_shared<const BillingProduct>(product);
    return changed;
}

TEST(ItemEntrySearch, PreparedSearchIsKeptOnlyWhileTheSearchedTextsStay)
{
    ProductList products = generatedProducts(600, 4);
    // First, middle and last, so a comparison with the earlier catalogue that skips either end
    // shows up.
    const std::size_t places[] = {0, 137, products.size() - 1};
    // The changed products keep stock, so each change below reaches the search.
    for (const std::size_t at : places)
        products = withChange(products, at, [](BillingProduct& p) {
            p.stockMode = "pack";
            p.kotEnabled = false;
            p.barcode = "8901 55";
        });
    const ProductSearchPool before = makeProductSearchPool(products);
    const ProductLookup lookupBefore(products);
    struct Case
    {
        const char* name;
        void (*change)(BillingProduct&);
        // Whether the earlier preparation must be reused: true for the stock change alone, as the
        // other cases alter something the search or the look-up reads.
        bool kept;
    };
    const Case cases[] = {
        {"a sale changes stock", [](BillingProduct& p) { p.counterStock -= 3; }, true},
        {"a new name", [](BillingProduct& p) { p.name = "Zafrani Pulao"; }, false},
        {"a new price", [](BillingProduct& p) { p.salePrice = 977.25; }, false},
        {"a new barcode", [](BillingProduct& p) { p.barcode = "7777 12"; }, false},
        {"a new category", [](BillingProduct& p) { p.category = "Frozen"; }, false},
        {"loose stock keeping", [](BillingProduct& p) { p.stockMode = "loose"; }, false},
    };
    for (const Case& c : cases) {
        for (const std::size_t at : places) {
            const ProductList changed = withChange(products, at, c.change);
            // Each round starts again from `products` and `before`, so exactly one product differs
            // and changes never pile up.
            const ProductSearchPool after = makeProductSearchPool(changed, &before);
            const ProductLookup lookupAfter(changed, &lookupBefore);
            EXPECT_EQ(after.prepared == before.prepared, c.kept) << c.name;
            // Even when the preparation is kept, the pool must hold the new records; otherwise a
            // sale would go on showing the old stock.
            EXPECT_EQ(after.products, changed) << c.name;
            const std::string& name = changed[at]->name;
            const std::string& barcode = changed[at]->barcode;
            // The first four keys aim at the new values; generated prices stop at 499.5, so 977.25
            // can only come from the price case. The changed product's own barcode tests the
            // duplicates: with place 0 made loose, "8901 55" has to pass on to place 137.
            for (const std::string& key : {std::string("zafrani"), std::string("977.25"), std::string("frozen"),
                                           std::string("7777"), std::string("tea"), name, barcode}) {
                for (const std::string category : {"All", "Frozen", "Dairy"})
                    EXPECT_EQ(matchingProducts(after, category, key), plainMatches(changed, category, key))
                        << c.name << " key \"" << key << '"';
                EXPECT_EQ(lookupAfter.find(key), findProductByNameOrBarcode(changed, key))
                    << c.name << " key \"" << key << '"';
            }
        }
    }
}

TEST(ItemEntrySearch, LookupKeepsTheFirstOfEqualNamesAndBarcodes)
{
    const auto make = [](std::string id, std::string name, std::string barcode, std::string mode = "pack") {
        BillingProduct p;
        p.id = std::move(id);
        p.name = std::move(name);
        p.barcode = std::move(barcode);
        p.stockMode = std::move(mode);
        return std::make_shared<const BillingProduct>(p);
    };
    // The order matters. "loose" stands first with barcode ab12, yet "AB12" must give tea2, since
    // a loose product is found by name but not by barcode. "555" is the barcode of tea1 and the
    // name of the later "code".
    const ProductList products = {
        make("loose", "Loose Rice", "ab12", "loose"), make("tea1", " Tea", "555"), make("tea2", "TEA", "ab 12"),
        make("code", "555", ""),                      make("pasted", "\xC2\xA0Masala Chai ", "")};
    const ProductLookup lookup(products);
    struct Case
    {
        const char* text;
        const char* id;
    };
    // A null id means nothing is found: blanks alone, or "chai", which is only part of a name. "ab
    // 1 2" finds "ab 12", as blanks inside a barcode do not count.
    const Case cases[] = {
        {"tea", "tea1"},      {"AB12", "tea2"},   {"ab 1 2", "tea2"}, {"555", "tea1"},
        {"masala chai", "pasted"}, {"loose rice", "loose"}, {"   ", nullptr}, {"chai", nullptr},
    };
    for (const Case& c : cases) {
        const auto found = lookup.find(c.text);
        // "none" stands in for a null on either side, because a std::string cannot be made from a
        // null pointer.
        EXPECT_EQ(found ? found->id : std::string("none"), c.id ? std::string(c.id) : std::string("none")) << c.text;
        // The plain scan must give the same record, so the table pins down both ways of looking
        // up.
        EXPECT_EQ(found, findProductByNameOrBarcode(products, c.text)) << c.text;
    }
    // A look-up built from no products answers null.
    EXPECT_EQ(ProductLookup().find("tea"), nullptr);
}

} // namespace

} // namespace item_entry_search_test
