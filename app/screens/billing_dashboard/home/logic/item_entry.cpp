#include "screens/billing_dashboard/home/logic/item_entry.h"

#include "screens/billing_dashboard/core/logic/slot_operations_logic.h"
#include "screens/billing_dashboard/home/logic/product_category_search.h"
#include "utils/amount_text.h"
#include "utils/fuzzy_search.h"
#include "utils/stock_quantity.h"
#include "utils/text_utils.h"

#include <algorithm>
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

// The form of a barcode equalsIgnoringBlanksAndCase compares.
std::string barcodeKey(std::string_view barcode)
{
    std::string key;
    key.reserve(barcode.size());
    for (const char c : barcode)
        if (!isBlank(c))
            key.push_back(lowerAscii(c));
    return key;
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
    keys->byName.reserve(products_.size());
    for (std::size_t i = 0; i < products_.size(); ++i) {
        const BillingProduct& product = *products_[i];
        std::string storage;
        std::string name = toLowerAscii(trimmedName(product.name, storage));
        // A typed text is never empty, so an empty name is never found.
        if (!name.empty())
            keys->byName.try_emplace(std::move(name), i);
        // The barcode test depends on the typed code only through the key
        // it must equal, so it is settled here once for that key.
        std::string code = barcodeKey(product.barcode);
        if (!code.empty() && stock_quantity::barcodeMatches(product, code))
            keys->byBarcode.try_emplace(std::move(code), i);
    }
    keys_ = std::move(keys);
}

BillingRecordPtr<BillingProduct> ProductLookup::find(std::string_view text) const
{
    const WantedProduct wanted = wantedProduct(text);
    if (wanted.name.empty() || !keys_)
        return nullptr;
    std::size_t first = products_.size();
    if (const auto found = keys_->byName.find(wanted.name); found != keys_->byName.end())
        first = found->second;
    if (!wanted.code.empty())
        if (const auto found = keys_->byBarcode.find(wanted.code); found != keys_->byBarcode.end())
            first = std::min(first, found->second);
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

ProductList matchingProducts(const ProductSearchPool& pool, std::string_view category, std::string_view commandName)
{
    if (trim(commandName).empty() || !pool.prepared)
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
    const std::vector<std::size_t> ranked = prepared.index.search(commandName, included);
    ProductList found;
    found.reserve(ranked.size());
    for (const std::size_t i : ranked)
        found.push_back(pool.products[i]);
    return found;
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
    const bool all = category == billing_dashboard_screen::kAllCategoriesLabel;
    const ProductList sorted = sortedByName(all ? products : narrowedToCategory(products, category));
    const std::string search = trim(searchText);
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
