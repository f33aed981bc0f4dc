#pragma once

// The rules of item entry on the billing home, with no widgets: reading what
// the cashier typed or scanned, finding the saved product, choosing the line
// a correction applies to, the candidates a loose product may be taken from,
// the suggestions and grid tiles, and the status texts under the field.

#include "screens/billing_dashboard/shared/logic/bill_draft.h"
#include "screens/billing_dashboard/shared/logic/billing_home_state.h"
#include "screens/billing_dashboard/shared/logic/shared_product_list.h"
#include "models/billing_catalogue_records.h"
#include "services/billing_store/billing_store_snapshot.h"
#include "utils/fuzzy_search_index.h"
#include "utils/text_hash.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace billing_home {

// The product text read as "3 x tea": up to three digits, an x or an
// asterisk, then the name. Anything else is a name with quantity 1.
struct ProductEntryCommand
{
    std::string name;
    // 1..999.
    int quantity = 1;
    bool isCommand = false;

    bool operator==(const ProductEntryCommand&) const = default;
};

ProductEntryCommand parseProductEntryCommand(std::string_view text);

// A number typed into the rate, discount or quantity field: plain decimals
// with an optional sign. None for anything else.
std::optional<double> readEntryNumber(std::string_view text);
// The entry quantity a set-quantity request leaves: 0 becomes 1, anything
// else is held within -999..999.
int clampEntryQuantity(long long quantity);

// The first product, in catalogue order, whose name equals the trimmed text
// ignoring case, or a stock product whose barcode equals it ignoring blanks
// and case. Loose and kitchen products are found by name only.
BillingRecordPtr<BillingProduct> findProductByNameOrBarcode(const ProductList& products, std::string_view text);

// The products by the name and barcode texts findProductByNameOrBarcode
// compares, gathered once per catalogue change, so the product typed on each
// keystroke is one look-up away.
class ProductLookup
{
public:
    ProductLookup() = default;
    // The keys of `previous` are kept when no product at its place changed its
    // name, barcode or stock keeping: a sale only changes stock figures.
    explicit ProductLookup(ProductList products, const ProductLookup* previous = nullptr);

    // What findProductByNameOrBarcode gives over the same products.
    BillingRecordPtr<BillingProduct> find(std::string_view text) const;

private:
    // The first product of each key, by the key's hash: open addressing over
    // the products' places, each key read back from its product, so a
    // catalogue change allocates no text per product.
    struct Keys
    {
        std::vector<std::uint64_t> byName;
        std::vector<std::uint64_t> byBarcode;
    };

    ProductList products_;
    std::shared_ptr<const Keys> keys_;
};

// The line of the selected slot's draft a correction applies to: the line
// loaded for correction while it is unchanged at its place, else the first
// line of the same name (trimmed, ignoring case) and exactly that rate; -1
// when none matches; none when the slot has no draft.
std::optional<int> matchingCorrectionItemIndex(const BillDraftMap& drafts, int selectedSlot,
                                               const std::optional<BillingHomeCorrection>& correction,
                                               std::string_view name, double rate);

// The packs a loose product may be taken from, in catalogue order: other
// stock products with a pack size whose pack unit can supply its unit.
ProductList looseSourceCandidates(const ProductList& products, const BillingProduct& loose);

// The line an entry of a saved product (or, without one, a manual item)
// makes.
BillItem buildEntryLine(const BillingProduct* product, const std::string& name, int quantity, double rate,
                        const std::string& stockSourceProductId);

// --- Entry card --------------------------------------------------------------

// The products suggestions are taken from: all, or the stock products in the
// transfer slot.
ProductList categoryProductPool(const ProductList& products, bool transferMode);
// The popular products the grid shows; the stock ones only in the transfer
// slot.
ProductList popularProductPool(const ProductList& popular, bool transferMode);
// A pool with each product's name and search terms folded, split and put in
// order once per catalogue change, so a keystroke only scores.
struct ProductSearchPool
{
    // What a search reads of the products, prepared.
    struct Prepared
    {
        fuzzy_search::SearchIndex index;
        // Each product's category label, as a position in the distinct
        // labels, so a category filter compares each label once.
        std::vector<std::string> categoryLabels;
        std::vector<std::uint32_t> categoryOf;
    };

    ProductList products;
    std::shared_ptr<const Prepared> prepared;
};
// The preparation of `previous` is shared when no product at its place changed
// its name, category or search terms: a sale only changes stock figures.
ProductSearchPool makeProductSearchPool(ProductList products, const ProductSearchPool* previous = nullptr);

// Products found by a search, best first, held as places in the list that
// was searched: copying the matches, handing them between threads or letting
// them go touches no product, however many of the catalogue matched.
class ProductMatches
{
public:
    ProductMatches() = default;
    // Exactly these products, in this order.
    explicit ProductMatches(ProductList products);
    // The products of `products` at the places `ranked` gives, in that order.
    ProductMatches(std::shared_ptr<const ProductList> products, std::vector<std::size_t> ranked);

    std::size_t size() const { return ranked_ ? ranked_->size() : products_ ? products_->size() : 0; }
    bool empty() const { return size() == 0; }
    const BillingRecordPtr<BillingProduct>& operator[](std::size_t at) const
    {
        return (*products_)[ranked_ ? (*ranked_)[at] : at];
    }
    const BillingRecordPtr<BillingProduct>& front() const { return (*this)[0]; }
    // The place of the first match with this id, if any.
    std::optional<std::size_t> find(std::string_view productId) const;
    ProductList list() const;

    // The same products in the same order.
    bool operator==(const ProductMatches& other) const;

private:
    std::shared_ptr<const ProductList> products_;
    // None: every product of products_ in its order.
    std::shared_ptr<const std::vector<std::size_t>> ranked_;
};

// The pool narrowed to the category and ranked by the fuzzy search on the
// command's name; empty for an empty name.
ProductList matchingProducts(const ProductSearchPool& pool, std::string_view category, std::string_view commandName);
ProductList matchingProducts(const ProductList& pool, std::string_view category, std::string_view commandName);
// The same matches as places in the shared pool, for a keystroke's search.
ProductMatches rankedMatches(const std::shared_ptr<const ProductSearchPool>& pool, std::string_view category,
                             std::string_view commandName);

enum class EntryStatusTone
{
    Matched,
    Refused,
    Manual,
};

struct ProductEntryStatusText
{
    std::string text;
    EntryStatusTone tone = EntryStatusTone::Manual;
    // The Enter hint of the highlighted suggestion.
    bool hint = false;
};

// "Saved | loose | KOT | token | C 12".
std::string billingProductStatus(const BillingProduct& product, bool usesKot);
ProductEntryStatusText productEntryStatus(const BillingProduct* matched, const BillingProduct* suggestion,
                                          int commandQuantity, bool transferMode, bool scannerMode, bool usesKot);

// A chip of the suggestion row: "Tea - Rs 12", or "Tea - G 4" in the
// transfer slot.
std::string suggestionChipLabel(const BillingProduct& product, bool transferMode);
// The caption under a desktop suggestion: category, stock, barcode.
std::string suggestionRowCaption(const BillingProduct& product, bool transferMode);
// The figure at the end of a desktop suggestion row.
std::string suggestionRowFigure(const BillingProduct& product, bool transferMode);
// The caption of a grid tile: category, then price or godown stock.
std::string gridTileCaption(const BillingProduct& product, bool transferMode);

// The desktop strip's box for n matches: 22 n + 10, at most 322.
int suggestionStripHeight(int matchCount);
// Where the desktop strip scrolls to keep the row at `index` in view; none
// when it is in view already.
std::optional<double> suggestionScrollTarget(int index, double offset, double viewport, double maxOffset);

// --- POS product grid and pack picker ---------------------------------------

inline constexpr int kPosGridSearchLimit = 24;

ProductList posGridVisibleProducts(const ProductList& products, const ProductList& popular,
                                   std::string_view category, std::string_view searchText);
int posGridColumns(int availableWidth);

// "Pack 1 kg | Counter 4 | Deduct 0.25 kg".
std::string looseSourceSubtitle(const BillingProduct& loose, const BillingProduct& pack);
// "Sugar loose deducts 250 gram."
std::string looseSourceHeader(const BillingProduct& loose);
ProductList looseSourceVisibleOptions(const ProductList& candidates, std::string_view category,
                                      std::string_view searchText);

// (index + step) modulo count, never negative; the index is clamped first.
int wrapHighlight(int index, int step, int count);

} // namespace billing_home
