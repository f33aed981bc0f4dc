#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include "screens/billing_dashboard/shared/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "utils/amount_text.h"
#include "utils/fuzzy_search.h"
#include "models/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

namespace billing_home {

namespace {

using billing_dashboard_screen::formatProductStockQty;
using billing_dashboard_screen::productMatchesCategory;
using billing_dashboard_screen::productSearchTerms;
using billing_dashboard_screen::wholeRupeesText;
using stock_quantity::formatStockQty;
using stock_quantity::isStockManagedProduct;
using text_utils::toLowerAscii;
using text_utils::trim;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// A name without the white space at its ends; `storage` holds it when the
// full trim had to make a copy.
std::string_view trimmedName(std::string_view text, std::string& storage)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    std::string_view core = text.substr(begin, end - begin);
    // Pasted names may carry a no-break space or byte-order mark at an end:
    // the full trim knows them.
    if (!core.empty() && (static_cast<unsigned char>(core.front()) >= 0x80 || static_cast<unsigned char>(core.back()) >= 0x80)) {
        storage = trim(core);
        core = storage;
    }
    return core;
}

// `lowered` is already trimmed and lower-cased.
bool equalsTrimmedIgnoringCase(std::string_view text, std::string_view lowered)
{
    std::string storage;
    const std::string_view core = trimmedName(text, storage);
    if (core.size() != lowered.size())
        return false;
    for (std::size_t i = 0; i < core.size(); ++i)
        if (lowerAscii(core[i]) != lowered[i])
            return false;
    return true;
}

// `code` holds no blanks and is lower-cased.
bool equalsIgnoringBlanksAndCase(std::string_view barcode, std::string_view code)
{
    std::size_t at = 0;
    for (const char c : barcode) {
        if (isBlank(c))
            continue;
        if (at >= code.size() || lowerAscii(c) != code[at])
            return false;
        ++at;
    }
    return at == code.size();
}

// The form of a barcode equalsIgnoringBlanksAndCase compares, written into
// `key`.
void barcodeKey(std::string_view barcode, std::string& key)
{
    key.clear();
    for (const char c : barcode)
        if (!isBlank(c))
            key.push_back(lowerAscii(c));
}

// A hash of the text as lower-cased ASCII; equal for texts that differ only
// in the case of A to Z.
std::uint64_t loweredHash(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ull;
    return hash ^ (hash >> 29);
}

// Open addressing over places: each slot holds the high half of the key's
// hash and a place, so only a likely equal key is read back.
constexpr std::uint64_t kFreeSlot = ~std::uint64_t(0);
constexpr std::uint64_t kHashHalf = ~std::uint64_t(0) << 32;

std::vector<std::uint64_t> freeSlots(std::size_t count)
{
    return std::vector<std::uint64_t>(std::bit_ceil(std::max<std::size_t>(2 * count, 16)), kFreeSlot);
}

// The place stored for a key of this hash that `sameKey(place)` accepts; the
// slot where it would go when there is none.
template <typename SameKey>
std::pair<std::size_t, bool> findSlot(const std::vector<std::uint64_t>& slots, std::uint64_t hash, SameKey sameKey)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = std::size_t(hash >> 32) & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots[at];
        if (slot == kFreeSlot)
            return {at, false};
        if ((slot & kHashHalf) == (hash & kHashHalf) && sameKey(std::size_t(std::uint32_t(slot))))
            return {std::size_t(std::uint32_t(slot)), true};
    }
}

// Whether a barcode is printable ASCII with no blank, as scanned codes are:
// then its key is itself lower-cased and the stock barcode check reduces to
// whether the product keeps stock.
bool isPlainCode(std::string_view barcode)
{
    for (const char c : barcode)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

// What a typed product text is looked up by: its trimmed, lower-cased name
// and, from that, its barcode code.
struct WantedProduct
{
    std::string name;
    std::string code;
};

WantedProduct wantedProduct(std::string_view text)
{
    WantedProduct wanted{toLowerAscii(trim(text)), {}};
    if (!wanted.name.empty())
        wanted.code = toLowerAscii(stock_quantity::normalizeBarcode(wanted.name));
    return wanted;
}

ProductList sortedByName(ProductList products)
{
    std::stable_sort(products.begin(), products.end(), [](const auto& a, const auto& b) {
        return toLowerAscii(a->name) < toLowerAscii(b->name);
    });
    return products;
}

// Whether two lists hold, place by place, the same product or one alike in
// what `same` compares.
template <typename Same>
bool sameAtEachPlace(const ProductList& before, const ProductList& after, Same same)
{
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && !same(*before[i], *after[i]))
            return false;
    return true;
}

ProductList narrowedToCategory(const ProductList& products, std::string_view category)
{
    ProductList narrowed;
    narrowed.reserve(products.size());
    for (const auto& product : products)
        if (productMatchesCategory(*product, category))
            narrowed.push_back(product);
    return narrowed;
}

ProductList stockOnly(const ProductList& products)
{
    ProductList kept;
    for (const auto& product : products)
        if (isStockManagedProduct(*product))
            kept.push_back(product);
    return kept;
}

const std::string& productName(const BillingRecordPtr<BillingProduct>& product)
{
    return product->name;
}

} // namespace

ProductEntryCommand parseProductEntryCommand(std::string_view text)
{
    const std::string trimmed = trim(text);
    ProductEntryCommand plain{trimmed, 1, false};
    std::size_t digits = 0;
    while (digits < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[digits])))
        ++digits;
    if (digits < 1 || digits > 3)
        return plain;
    std::size_t at = digits;
    while (at < trimmed.size() && isBlank(trimmed[at]))
        ++at;
    if (at >= trimmed.size() || (trimmed[at] != 'x' && trimmed[at] != 'X' && trimmed[at] != '*'))
        return plain;
    ++at;
    while (at < trimmed.size() && isBlank(trimmed[at]))
        ++at;
    if (at >= trimmed.size())
        return plain;
    const int quantity = std::clamp(std::stoi(trimmed.substr(0, digits)), 1, kMaxEntryQuantity);
    return {trim(std::string_view(trimmed).substr(at)), quantity, true};
}

std::optional<double> readEntryNumber(std::string_view text)
{
    return amount_text::parseDecimal(text);
}

int clampEntryQuantity(long long quantity)
{
    if (quantity == 0)
        return 1;
    return int(std::clamp<long long>(quantity, kMinEntryQuantity, kMaxEntryQuantity));
}

BillingRecordPtr<BillingProduct> findProductByNameOrBarcode(const ProductList& products, std::string_view text)
{
    const WantedProduct wanted = wantedProduct(text);
    if (wanted.name.empty())
        return nullptr;
    // The cheap tests come first and nothing is allocated per product.
    for (const auto& product : products) {
        if (equalsTrimmedIgnoringCase(product->name, wanted.name))
            return product;
        if (!wanted.code.empty() && equalsIgnoringBlanksAndCase(product->barcode, wanted.code)
            && stock_quantity::barcodeMatches(*product, wanted.code))
            return product;
    }
    return nullptr;
}

ProductLookup::ProductLookup(ProductList products, const ProductLookup* previous) : products_(std::move(products))
{
    const auto sameKeys = [](const BillingProduct& a, const BillingProduct& b) {
        return a.name == b.name && a.barcode == b.barcode && isStockManagedProduct(a) == isStockManagedProduct(b);
    };
    if (previous && previous->keys_ && sameAtEachPlace(previous->products_, products_, sameKeys)) {
        keys_ = previous->keys_;
        return;
    }
    auto keys = std::make_shared<Keys>();
    keys->byName = freeSlots(products_.size());
    keys->byBarcode = freeSlots(products_.size());
    std::string storage;
    std::string code;
    for (std::size_t i = 0; i < products_.size(); ++i) {
        const BillingProduct& product = *products_[i];
        const std::string_view name = trimmedName(product.name, storage);
        // A typed text is never empty, so an empty name is never found.
        if (!name.empty()) {
            const std::uint64_t hash = loweredHash(name);
            const auto [at, known] = findSlot(keys->byName, hash, [&](std::size_t place) {
                std::string other;
                return text_utils::equalsIgnoringAsciiCase(trimmedName(products_[place]->name, other), name);
            });
            if (!known)
                keys->byName[at] = (hash & kHashHalf) | i;
        }
        // The barcode test depends on the typed code only through the key
        // it must equal, so it is settled here once for that key.
        barcodeKey(product.barcode, code);
        if (code.empty())
            continue;
        const bool matches = isPlainCode(product.barcode) ? stock_quantity::isStockManagedProduct(product)
                                                          : stock_quantity::barcodeMatches(product, code);
        if (!matches)
            continue;
        const std::uint64_t hash = loweredHash(code);
        const auto [at, known] = findSlot(keys->byBarcode, hash, [&](std::size_t place) {
            return equalsIgnoringBlanksAndCase(products_[place]->barcode, code);
        });
        if (!known)
            keys->byBarcode[at] = (hash & kHashHalf) | i;
    }
    keys_ = std::move(keys);
}

BillingRecordPtr<BillingProduct> ProductLookup::find(std::string_view text) const
{
    const WantedProduct wanted = wantedProduct(text);
    if (wanted.name.empty() || !keys_)
        return nullptr;
    std::size_t first = products_.size();
    if (const auto [place, found] = findSlot(keys_->byName, loweredHash(wanted.name),
                                             [&](std::size_t at) {
                                                 return equalsTrimmedIgnoringCase(products_[at]->name, wanted.name);
                                             });
        found)
        first = place;
    if (!wanted.code.empty())
        if (const auto [place, found] = findSlot(keys_->byBarcode, loweredHash(wanted.code),
                                                 [&](std::size_t at) {
                                                     return equalsIgnoringBlanksAndCase(products_[at]->barcode,
                                                                                        wanted.code);
                                                 });
            found)
            first = std::min(first, place);
    return first < products_.size() ? products_[first] : nullptr;
}

std::optional<int> matchingCorrectionItemIndex(const BillDraftMap& drafts, int selectedSlot,
                                               const std::optional<BillingHomeCorrection>& correction,
                                               std::string_view name, double rate)
{
    const auto found = drafts.find(selectedSlot);
    if (found == drafts.end())
        return std::nullopt;
    const std::vector<BillItem>& items = found->second.items;
    if (correction && correction->slot == selectedSlot && correction->index >= 0
        && correction->index < int(items.size())) {
        const BillItem& line = items[std::size_t(correction->index)];
        if (toLowerAscii(trim(line.productName())) == toLowerAscii(trim(correction->productName))
            && line.rate() == correction->rate)
            return correction->index;
    }
    const std::string wanted = toLowerAscii(trim(name));
    for (std::size_t i = 0; i < items.size(); ++i)
        if (toLowerAscii(trim(items[i].productName())) == wanted && items[i].rate() == rate)
            return int(i);
    return -1;
}

ProductList looseSourceCandidates(const ProductList& products, const BillingProduct& loose)
{
    ProductList candidates;
    for (const auto& product : products) {
        if (product->id == loose.id || !isStockManagedProduct(*product) || !(product->packSize > 0))
            continue;
        if (stock_quantity::canDeductUnitFromPack(loose.unit, product->packUnit))
            candidates.push_back(product);
    }
    return candidates;
}

BillItem buildEntryLine(const BillingProduct* product, const std::string& name, int quantity, double rate,
                        const std::string& stockSourceProductId)
{
    if (!product)
        return BillItem({.productName = trim(name), .quantity = quantity, .rate = rate});
    return BillItem({.productId = product->id,
                     .stockSourceProductId = stockSourceProductId,
                     .productName = product->name,
                     .category = product->category,
                     .unit = product->unit,
                     .quantity = quantity,
                     .rate = rate,
                     .kotEnabled = product->kotEnabled,
                     .kotType = product->kotType,
                     .tokenEnabled = product->tokenEnabled,
                     .hsnCode = product->hsnCode,
                     .taxCategory = product->taxCategory,
                     .taxRate = product->taxRate,
                     .cessRate = product->cessRate,
                     .taxIncluded = product->taxIncluded});
}

// --- Entry card --------------------------------------------------------------

ProductList categoryProductPool(const ProductList& products, bool transferMode)
{
    return transferMode ? stockOnly(products) : products;
}

ProductList popularProductPool(const ProductList& popular, bool transferMode)
{
    return transferMode ? stockOnly(popular) : popular;
}

ProductSearchPool makeProductSearchPool(ProductList products, const ProductSearchPool* previous)
{
    ProductSearchPool pool;
    const auto sameTexts = [](const BillingProduct& a, const BillingProduct& b) {
        return a.name == b.name && a.category == b.category && productSearchTerms(a) == productSearchTerms(b);
    };
    if (previous && previous->prepared && sameAtEachPlace(previous->products, products, sameTexts)) {
        pool.prepared = previous->prepared;
        pool.products = std::move(products);
        return pool;
    }
    auto prepared = std::make_shared<ProductSearchPool::Prepared>();
    prepared->index = fuzzy_search::SearchIndex(
        products.size(), [&products](std::size_t i) -> std::string_view { return products[i]->name; },
        [&products](std::size_t i) { return productSearchTerms(*products[i]); });
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> labels;
    prepared->categoryOf.reserve(products.size());
    for (const auto& product : products) {
        const auto [found, added] =
            labels.try_emplace(billing_dashboard_screen::productCategoryLabel(*product), std::uint32_t(labels.size()));
        if (added)
            prepared->categoryLabels.push_back(found->first);
        prepared->categoryOf.push_back(found->second);
    }
    pool.prepared = std::move(prepared);
    pool.products = std::move(products);
    return pool;
}

ProductMatches::ProductMatches(ProductList products)
    : products_(std::make_shared<const ProductList>(std::move(products)))
{
}

ProductMatches::ProductMatches(std::shared_ptr<const ProductList> products, std::vector<std::size_t> ranked)
    : products_(std::move(products)), ranked_(std::make_shared<const std::vector<std::size_t>>(std::move(ranked)))
{
}

std::optional<std::size_t> ProductMatches::find(std::string_view productId) const
{
    for (std::size_t at = 0; at < size(); ++at)
        if ((*this)[at]->id == productId)
            return at;
    return std::nullopt;
}

ProductList ProductMatches::list() const
{
    ProductList products;
    products.reserve(size());
    for (std::size_t at = 0; at < size(); ++at)
        products.push_back((*this)[at]);
    return products;
}

bool ProductMatches::operator==(const ProductMatches& other) const
{
    if (products_ == other.products_ && ranked_ == other.ranked_)
        return true;
    if (size() != other.size())
        return false;
    // Two searches of one pool compare by their places alone.
    if (products_ == other.products_ && ranked_ && other.ranked_)
        return *ranked_ == *other.ranked_;
    for (std::size_t at = 0; at < size(); ++at)
        if ((*this)[at] != other[at])
            return false;
    return true;
}

namespace {

// The places in the pool of the products matchingProducts gives.
std::vector<std::size_t> rankedPlaces(const ProductSearchPool& pool, std::string_view category,
                                      std::string_view commandName)
{
    if (trim(commandName).empty() || fuzzy_search::readsAsNothing(commandName) || !pool.prepared)
        return {};
    const ProductSearchPool::Prepared& prepared = *pool.prepared;
    std::vector<bool> included;
    if (category != billing_dashboard_screen::kAllCategoriesLabel) {
        std::vector<bool> labelMatches;
        labelMatches.reserve(prepared.categoryLabels.size());
        for (const std::string& label : prepared.categoryLabels)
            labelMatches.push_back(billing_dashboard_screen::productCategoryLabelMatches(label, category));
        included.reserve(prepared.categoryOf.size());
        for (const std::uint32_t label : prepared.categoryOf)
            included.push_back(labelMatches[label]);
        // An empty list of flags would take every product.
        if (std::find(included.begin(), included.end(), true) == included.end())
            return {};
    }
    return prepared.index.search(commandName, included);
}

} // namespace

ProductList matchingProducts(const ProductSearchPool& pool, std::string_view category, std::string_view commandName)
{
    const std::vector<std::size_t> ranked = rankedPlaces(pool, category, commandName);
    ProductList found;
    found.reserve(ranked.size());
    for (const std::size_t i : ranked)
        found.push_back(pool.products[i]);
    return found;
}

ProductMatches rankedMatches(const std::shared_ptr<const ProductSearchPool>& pool, std::string_view category,
                             std::string_view commandName)
{
    if (!pool)
        return {};
    std::vector<std::size_t> ranked = rankedPlaces(*pool, category, commandName);
    if (ranked.empty())
        return {};
    // The matches keep the pool alive through its list of products.
    return ProductMatches(std::shared_ptr<const ProductList>(pool, &pool->products), std::move(ranked));
}

ProductList matchingProducts(const ProductList& pool, std::string_view category, std::string_view commandName)
{
    return matchingProducts(makeProductSearchPool(pool), category, commandName);
}

std::string billingProductStatus(const BillingProduct& product, bool usesKot)
{
    std::string text = "Saved";
    if (product.stockMode == "loose")
        text += " | loose";
    if (usesKot && product.kotEnabled)
        text += " | KOT";
    if (product.tokenEnabled)
        text += " | token";
    if (isStockManagedProduct(product))
        text += " | C " + formatProductStockQty(product, product.counterStock);
    return text;
}

ProductEntryStatusText productEntryStatus(const BillingProduct* matched, const BillingProduct* suggestion,
                                          int commandQuantity, bool transferMode, bool scannerMode, bool usesKot)
{
    if (!matched && suggestion) {
        const std::string count = commandQuantity >= 2 ? std::to_string(commandQuantity) + " x " : std::string();
        return {"Enter selects " + count + suggestion->name + ". Qty Enter adds.", EntryStatusTone::Matched, true};
    }
    if (!matched) {
        if (transferMode)
            return {"Select a saved stock product to transfer.", EntryStatusTone::Refused};
        if (scannerMode)
            return {"No saved product found for this barcode.", EntryStatusTone::Refused};
        return {usesKot ? "Manual item. It will bill correctly, but stock/KOT/token will not apply."
                        : "Manual item. It will bill correctly, but stock/token rules will not apply.",
                EntryStatusTone::Manual};
    }
    if (transferMode)
        return {"Stock product selected. Godown: " + formatProductStockQty(*matched, matched->godownStock),
                EntryStatusTone::Matched};
    if (scannerMode)
        return {"Barcode matched: " + matched->name, EntryStatusTone::Matched};
    return {billingProductStatus(*matched, usesKot), EntryStatusTone::Matched};
}

std::string suggestionChipLabel(const BillingProduct& product, bool transferMode)
{
    if (transferMode)
        return product.name + " - G " + formatProductStockQty(product, product.godownStock);
    return product.name + " - Rs " + wholeRupeesText(product.salePrice);
}

std::string suggestionRowCaption(const BillingProduct& product, bool transferMode)
{
    std::string caption = trim(product.category).empty() ? std::string("General") : product.category;
    if (transferMode)
        caption += " | Godown " + formatProductStockQty(product, product.godownStock);
    else if (isStockManagedProduct(product))
        caption += " | Counter " + formatProductStockQty(product, product.counterStock);
    else
        caption += " | Manual stock";
    const std::string barcode = trim(product.barcode);
    if (!barcode.empty())
        caption += " | " + barcode;
    return caption;
}

std::string suggestionRowFigure(const BillingProduct& product, bool transferMode)
{
    return transferMode ? formatStockQty(product.godownStock) : "Rs " + wholeRupeesText(product.salePrice);
}

std::string gridTileCaption(const BillingProduct& product, bool transferMode)
{
    const std::string figure = transferMode ? "G " + formatProductStockQty(product, product.godownStock)
                                            : "Rs " + wholeRupeesText(product.salePrice);
    return billing_dashboard_screen::productCategoryLabel(product) + " | " + figure;
}

int suggestionStripHeight(int matchCount)
{
    return std::min(22 * std::max(matchCount, 0) + 10, 322);
}

std::optional<double> suggestionScrollTarget(int index, double offset, double viewport, double maxOffset)
{
    const double top = 31.0 * index;
    const double bottom = top + 28;
    double target;
    if (top < offset + 18)
        target = top - 18;
    else if (bottom > offset + viewport - 18)
        target = bottom - viewport + 18;
    else
        return std::nullopt;
    target = std::clamp(target, 0.0, std::max(maxOffset, 0.0));
    if (std::abs(target - offset) < 1)
        return std::nullopt;
    return target;
}

// --- POS product grid and pack picker ---------------------------------------

ProductList posGridVisibleProducts(const ProductList& products, const ProductList& popular,
                                   std::string_view category, std::string_view searchText)
{
    const std::string search = trim(searchText);
    if (fuzzy_search::readsAsNothing(search))
        return {};
    const bool all = category == billing_dashboard_screen::kAllCategoriesLabel;
    const ProductList sorted = sortedByName(all ? products : narrowedToCategory(products, category));
    if (!search.empty()) {
        fuzzy_search::FuzzySearchOptions<BillingRecordPtr<BillingProduct>> options;
        options.extraTerms = [](const BillingRecordPtr<BillingProduct>& product) {
            return productSearchTerms(*product);
        };
        options.limit = kPosGridSearchLimit;
        return fuzzy_search::fuzzySearch(sorted, search, productName, options);
    }
    if (all) {
        ProductList shown;
        for (const auto& candidate : popular) {
            if (shown.size() >= 12)
                break;
            const bool given = std::any_of(products.begin(), products.end(),
                                           [&](const auto& product) { return product->id == candidate->id; });
            if (given)
                shown.push_back(candidate);
        }
        if (!shown.empty())
            return shown;
    }
    const std::size_t limit = all ? 12 : std::size_t(kPosGridSearchLimit);
    return ProductList(sorted.begin(), sorted.begin() + std::ptrdiff_t(std::min(limit, sorted.size())));
}

int posGridColumns(int availableWidth)
{
    return availableWidth >= 620 ? 3 : 2;
}

std::string looseSourceSubtitle(const BillingProduct& loose, const BillingProduct& pack)
{
    std::string text = "Pack " + formatStockQty(pack.packSize) + " " + pack.packUnit + " | Counter "
        + formatProductStockQty(pack, pack.counterStock);
    const auto converted = stock_quantity::convertStockQuantity(loose.unit, pack.packUnit, loose.stockDeductionQuantity);
    const bool sameUnit =
        stock_quantity::normalizeStockUnit(loose.unit) == stock_quantity::normalizeStockUnit(pack.packUnit);
    if (converted && !sameUnit)
        text += " | Deduct " + formatStockQty(*converted) + " " + pack.packUnit;
    return text;
}

std::string looseSourceHeader(const BillingProduct& loose)
{
    return loose.name + " deducts " + formatStockQty(loose.stockDeductionQuantity) + " " + loose.unit + ".";
}

ProductList looseSourceVisibleOptions(const ProductList& candidates, std::string_view category,
                                      std::string_view searchText)
{
    if (fuzzy_search::readsAsNothing(searchText))
        return {};
    const ProductList narrowed = narrowedToCategory(sortedByName(candidates), category);
    fuzzy_search::FuzzySearchOptions<BillingRecordPtr<BillingProduct>> options;
    options.extraTerms = [](const BillingRecordPtr<BillingProduct>& pack) {
        return std::vector<std::string>{pack->barcode, pack->category, pack->packUnit, formatStockQty(pack->packSize)};
    };
    return fuzzy_search::fuzzySearch(narrowed, searchText, productName, options);
}

int wrapHighlight(int index, int step, int count)
{
    if (count <= 0)
        return 0;
    const int clamped = std::clamp(index, 0, count - 1);
    return ((clamped + step) % count + count) % count;
}

} // namespace billing_home
