/*
 * Checks the logic behind typing or scanning an item into a bill: reading the entry text, finding
 * and ranking products, picking the stock source of a loose product, building the bill line and
 * wording the hints. The functions are called with plain records and no widgets. Products are held
 * by shared pointers, and many expectations compare those pointers, so a result must return the
 * very records it was given. Small helpers set only the fields a test needs and leave the rest at
 * the defaults of the record, which several expected texts rely on.
 */
#include "screens/billing_dashboard/shared/logic/item_entry.h"

#include <gtest/gtest.h>

namespace item_entry_test {

using namespace billing_home;

namespace {

// Category, unit and stock figures keep their defaults, which is why later texts show "General",
// "Counter 0" and "G 0" for these products.
BillingRecordPtr<BillingProduct> product(std::string id, std::string name, std::string barcode = {},
                                         double price = 10, std::string mode = "pack")
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.barcode = std::move(barcode);
    p.salePrice = price;
    p.stockMode = std::move(mode);
    return std::make_shared<const BillingProduct>(p);
}

// Sets the pack unit, not the selling unit, because source matching for loose products looks at
// what a pack contains.
BillingRecordPtr<BillingProduct> pack(std::string id, std::string name, std::string unit, double size,
                                      double counter = 4, std::string category = "General")
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.packUnit = std::move(unit);
    p.packSize = size;
    p.counterStock = counter;
    p.category = std::move(category);
    return std::make_shared<const BillingProduct>(p);
}

// One sale takes 250 gram from another product's stock. It is returned by value, so a test can
// pass it directly and also wrap it for a list.
BillingProduct sugarLoose()
{
    BillingProduct p;
    p.id = "sugar-loose";
    p.name = "Sugar loose";
    p.unit = "gram";
    p.stockMode = "loose";
    p.stockDeductionQuantity = 250;
    return p;
}

} // namespace

TEST(ItemEntry, EntryCommands)
{
    struct Case
    {
        const char* text;
        ProductEntryCommand expected;
    };
    // The flag is true only when a quantity prefix was read. A prefix needs a name after it, so
    // "2x" stays plain text. Zero is accepted but raised to 1, while "1000 x Tea" is above the 999
    // limit and is kept whole as a name.
    const Case cases[] = {
        {"3 x Tea", {"Tea", 3, true}},
        {"3X Tea", {"Tea", 3, true}},
        {"3*Tea", {"Tea", 3, true}},
        {"  12 x  Masala Chai ", {"Masala Chai", 12, true}},
        {"2x", {"2x", 1, false}},
        {"2 x", {"2 x", 1, false}},
        {"0 x Tea", {"Tea", 1, true}},
        {"1000 x Tea", {"1000 x Tea", 1, false}},
        {"Tea", {"Tea", 1, false}},
        {"", {"", 1, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseProductEntryCommand(c.text), c.expected) << c.text;
}

TEST(ItemEntry, FindsByNameOrStockBarcode)
{
    // The loose product stands before "ab" with the same barcode, so a search that did not check
    // the stock mode would return the wrong one. "12 3" has a space inside the stored code.
    const ProductList products = {
        product("tea1", "Tea"),
        product("tea2", "TEA"),
        product("loose", "Loose Rice", "ab12", 10, "loose"),
        product("ab", "Atta", "ab12"),
        product("spaced", "Salt", "12 3"),
        product("pasted", "\xC2\xA0Masala Chai "),
    };
    EXPECT_EQ(findProductByNameOrBarcode(products, "masala chai")->id, "pasted") << "a pasted no-break space is trimmed";
    EXPECT_EQ(findProductByNameOrBarcode(products, "  tea ")->id, "tea1") << "the earlier of two names wins";
    // Spaces inside the typed code are dropped and case is ignored, so "AB 12" becomes "ab12". The
    // next check shows the same for a stored code, where "12 3" is found by "123".
    EXPECT_EQ(findProductByNameOrBarcode(products, "  AB 12  ")->id, "ab") << "the loose product is skipped";
    EXPECT_EQ(findProductByNameOrBarcode(products, "123")->id, "spaced");
    EXPECT_EQ(findProductByNameOrBarcode(products, "Masala Tea"), nullptr);
    // Blank input must find nothing, although several products in the list have an empty barcode
    // that would equal it.
    EXPECT_EQ(findProductByNameOrBarcode(products, "   "), nullptr);
}

TEST(ItemEntry, CorrectionLine)
{
    BillDraftMap drafts;
    BillDraft draft(3);
    draft.items.push_back(BillItem({.productName = "Coffee", .quantity = 1, .rate = 30}));
    draft.items.push_back(BillItem({.productName = "Tea", .quantity = 5, .rate = 45}));
    draft.items.push_back(BillItem({.productName = "Tea", .quantity = 2, .rate = 45}));
    drafts.emplace(3, draft);
    // Refers to item 2 of slot 3. As that line still holds Tea at 45, it is chosen without looking
    // at the entered name and rate.
    const BillingHomeCorrection loaded{2, 3, "Tea", 45};
    EXPECT_EQ(matchingCorrectionItemIndex(drafts, 3, loaded, "ignored", 1), 2) << "the loaded line wins";
    EXPECT_EQ(matchingCorrectionItemIndex(drafts, 3, std::nullopt, " tea ", 45), 1) << "else the first equal line";
    // The draft exists but no line has this rate, so the answer is -1. A missing draft gives
    // nullopt instead, and callers can tell the two apart.
    EXPECT_EQ(matchingCorrectionItemIndex(drafts, 3, std::nullopt, "Tea", 45.5), -1);
    const BillingHomeCorrection moved{2, 3, "Coffee", 30};
    EXPECT_EQ(matchingCorrectionItemIndex(drafts, 3, moved, "Tea", 45), 1) << "a changed line falls back to name and rate";
    EXPECT_EQ(matchingCorrectionItemIndex(drafts, 4, std::nullopt, "Tea", 45), std::nullopt) << "no draft";
}

TEST(ItemEntry, LooseSourceCandidatesAndTexts)
{
    const BillingProduct loose = sugarLoose();
    const auto kilo = pack("kg", "Sugar 1 kg", "kg", 1, 4, "Grocery");
    const auto grams = pack("g", "Sugar 500 g", "gram", 500, 2);
    const auto millilitres = pack("ml", "Oil 500 ml", "ml", 500);
    const auto noSize = pack("none", "Sugar sack", "kg", 0);
    const ProductList all = {std::make_shared<const BillingProduct>(loose), kilo, grams, millilitres, noSize};
    // Kilogram and gram packs both suit a product deducted in gram. The millilitre pack measures
    // something else, a pack size of 0 cannot supply anything, and the loose product is not its
    // own source.
    EXPECT_EQ(looseSourceCandidates(all, loose), (ProductList{kilo, grams}));
    EXPECT_TRUE(looseSourceCandidates({millilitres}, loose).empty());

    EXPECT_EQ(looseSourceHeader(loose), "Sugar loose deducts 250 gram.");
    // 250 gram is converted to the unit of the pack, giving 0.25 kg. With a gram pack no
    // conversion is needed, so the next text leaves the deduction out.
    EXPECT_EQ(looseSourceSubtitle(loose, *kilo), "Pack 1 kg | Counter 4 | Deduct 0.25 kg");
    EXPECT_EQ(looseSourceSubtitle(loose, *grams), "Pack 500 gram | Counter 2");

    // Search by barcode, category, pack unit or pack size; category narrows.
    EXPECT_EQ(looseSourceVisibleOptions({grams, kilo}, "All", ""), (ProductList{kilo, grams})) << "by name";
    EXPECT_EQ(looseSourceVisibleOptions({kilo, grams}, "All", "grocery"), (ProductList{kilo}));
    // Only the first result is checked, so the test does not rule out further matches after it.
    EXPECT_EQ(looseSourceVisibleOptions({kilo, grams}, "All", "500").front(), grams);
    EXPECT_EQ(looseSourceVisibleOptions({kilo, grams}, "Grocery", ""), (ProductList{kilo}));
}

TEST(ItemEntry, EntryLineOfSavedAndManualItems)
{
    BillingProduct chai;
    chai.id = "chai";
    chai.name = "Chai";
    chai.category = "Drinks";
    chai.unit = "cup";
    chai.kotEnabled = true;
    chai.taxCategory = "gst";
    chai.taxRate = 5;
    chai.taxIncluded = false;
    // Name, category, KOT and tax settings come from the product, not from the typed text: "chai"
    // was entered and "Chai" is stored. Tax included is false here because manual lines have true,
    // so a setting that was not copied would show.
    const BillItem saved = buildEntryLine(&chai, "chai", 3, 12, "src");
    EXPECT_EQ(saved.productId(), "chai");
    EXPECT_EQ(saved.productName(), "Chai");
    EXPECT_EQ(saved.stockSourceProductId(), "src");
    EXPECT_EQ(saved.category(), "Drinks");
    EXPECT_EQ(saved.quantity(), 3);
    EXPECT_TRUE(saved.kotEnabled());
    EXPECT_FALSE(saved.taxIncluded());

    // A null product means a manual item: the typed name is trimmed, the product id stays empty
    // and the other fields take fixed defaults.
    const BillItem manual = buildEntryLine(nullptr, " Masala Chai ", 2, 25, "");
    EXPECT_EQ(manual.productId(), "");
    EXPECT_EQ(manual.productName(), "Masala Chai");
    EXPECT_EQ(manual.category(), "General");
    EXPECT_EQ(manual.unit(), "pcs");
    EXPECT_EQ(manual.taxCategory(), "none");
    EXPECT_TRUE(manual.taxIncluded());
}

TEST(ItemEntry, QuantityAndNumbers)
{
    // Zero becomes 1, as a line needs a quantity. Other values are limited to -999 to 999, and
    // negative ones keep their sign.
    EXPECT_EQ(clampEntryQuantity(0), 1);
    EXPECT_EQ(clampEntryQuantity(5000), 999);
    EXPECT_EQ(clampEntryQuantity(-5000), -999);
    EXPECT_EQ(clampEntryQuantity(-3), -3);
    EXPECT_EQ(readEntryNumber(" 45.5 "), 45.5);
    // Unreadable text gives no value rather than 0, so it cannot be mistaken for a typed zero.
    EXPECT_EQ(readEntryNumber("abc"), std::nullopt);
    // Moves by a step within a count and wraps at both ends: 2 + 1 of 3 goes to 0, and 0 - 1 goes
    // to 2. An index of 9 is first brought to 2, then moved to 1.
    EXPECT_EQ(wrapHighlight(2, 1, 3), 0);
    EXPECT_EQ(wrapHighlight(0, -1, 3), 2);
    EXPECT_EQ(wrapHighlight(9, -1, 3), 1) << "a kept index past the end is clamped first";
    EXPECT_EQ(wrapHighlight(0, 1, 1), 0);
}

TEST(ItemEntry, StatusTexts)
{
    auto tea = product("tea", "Tea", "", 12.4);
    // Copies the record, since the shared one is const, and adds the two flags.
    BillingProduct kotToken = *product("k", "Dosa", "", 40, "loose");
    kotToken.kotEnabled = true;
    kotToken.tokenEnabled = true;
    struct Case
    {
        const char* name;
        const BillingProduct* matched;
        const BillingProduct* hint;
        int quantity;
        bool transfer, scanner, kot;
        std::string text;
        EntryStatusTone tone;
    };
    // A match decides the text first, then the hint, and only without either do the mode flags
    // choose between refusal and manual entry. The pointers refer to tea and kotToken above, which
    // outlive the table.
    const Case cases[] = {
        {"hint with count", nullptr, tea.get(), 2, false, false, false, "Enter selects 2 x Tea. Qty Enter adds.",
         EntryStatusTone::Matched},
        {"hint without count", nullptr, tea.get(), 1, false, false, false, "Enter selects Tea. Qty Enter adds.",
         EntryStatusTone::Matched},
        {"a match hides the hint", tea.get(), tea.get(), 1, false, false, false, "Saved | C 0", EntryStatusTone::Matched},
        {"transfer, nothing", nullptr, nullptr, 1, true, false, false, "Select a saved stock product to transfer.",
         EntryStatusTone::Refused},
        {"scanner, nothing", nullptr, nullptr, 1, false, true, false, "No saved product found for this barcode.",
         EntryStatusTone::Refused},
        {"manual with KOT", nullptr, nullptr, 1, false, false, true,
         "Manual item. It will bill correctly, but stock/KOT/token will not apply.", EntryStatusTone::Manual},
        {"manual", nullptr, nullptr, 1, false, false, false,
         "Manual item. It will bill correctly, but stock/token rules will not apply.", EntryStatusTone::Manual},
        {"scanner match", tea.get(), nullptr, 1, false, true, false, "Barcode matched: Tea", EntryStatusTone::Matched},
        {"transfer match", tea.get(), nullptr, 1, true, false, false, "Stock product selected. Godown: 0",
         EntryStatusTone::Matched},
        {"loose KOT token", &kotToken, nullptr, 1, false, false, true, "Saved | loose | KOT | token",
         EntryStatusTone::Matched},
    };
    for (const Case& c : cases) {
        const auto status = productEntryStatus(c.matched, c.hint, c.quantity, c.transfer, c.scanner, c.kot);
        EXPECT_EQ(status.text, c.text) << c.name;
        EXPECT_EQ(status.tone, c.tone) << c.name;
    }
}

TEST(ItemEntry, SuggestionAndGridTexts)
{
    // The barcode is padded on purpose, as the caption must show it trimmed. The price of 12.4 is
    // shown as whole rupees, "Rs 12".
    auto tea = product("tea", "Tea", " 8901 ", 12.4);
    BillingProduct noCategory = *tea;
    noCategory.category = "";
    noCategory.barcode = "";
    EXPECT_EQ(suggestionChipLabel(*tea, false), "Tea - Rs 12");
    // For a transfer the godown stock matters, so it takes the place of the price.
    EXPECT_EQ(suggestionChipLabel(*tea, true), "Tea - G 0");
    EXPECT_EQ(suggestionRowCaption(*tea, false), "General | Counter 0 | 8901");
    EXPECT_EQ(suggestionRowCaption(noCategory, false), "General | Counter 0");
    EXPECT_EQ(suggestionRowCaption(*product("l", "Rice", "", 5, "loose"), false), "General | Manual stock");
    EXPECT_EQ(suggestionRowFigure(*tea, false), "Rs 12");
    EXPECT_EQ(gridTileCaption(noCategory, false), "General | Rs 12");

    // The figures fit 22 for each item plus 10: 1 gives 32 and 14 gives 318. For 15 the sum would
    // be 340, so the height stops at 322.
    EXPECT_EQ(suggestionStripHeight(1), 32);
    EXPECT_EQ(suggestionStripHeight(14), 318);
    EXPECT_EQ(suggestionStripHeight(15), 322);
    // A row that is already in view needs no scrolling, shown by nullopt rather than by the
    // current offset.
    EXPECT_EQ(suggestionScrollTarget(0, 0, 312, 500), std::nullopt);
    // Row 12 starts at 31 x 12 = 372 and ends 28 further down, at 400. Taking off the view height
    // of 312 and adding a margin of 18 gives 106, which is below the limit of 500.
    EXPECT_EQ(suggestionScrollTarget(12, 0, 312, 500), 31.0 * 12 + 28 - 312 + 18);
    EXPECT_EQ(suggestionScrollTarget(0, 200, 312, 500), 0.0) << "wrapping to the first row scrolls back to the top";
    EXPECT_EQ(posGridColumns(619), 2);
    EXPECT_EQ(posGridColumns(620), 3);
}

TEST(ItemEntry, GridShowsPopularThenCategoriesAndSearch)
{
    ProductList products;
    // The leading zero makes the order by name equal to the order by number. Odd numbers go to
    // Snacks, so each category holds 15 products.
    for (int i = 0; i < 30; ++i) {
        BillingProduct p;
        p.id = "p" + std::to_string(i);
        p.name = "Item " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        p.category = i % 2 ? "Snacks" : "Drinks";
        products.push_back(std::make_shared<const BillingProduct>(p));
    }
    // Item 05 comes before item 02, which proves that popular products keep their given order and
    // are not sorted by name.
    const ProductList popular = {products[5], products[2]};
    EXPECT_EQ(posGridVisibleProducts(products, popular, "All", ""), popular);
    const ProductList byName = posGridVisibleProducts(products, {}, "All", "");
    ASSERT_EQ(byName.size(), 12u) << "no popular product: the first 12 by name";
    EXPECT_EQ(byName.front()->name, "Item 00");
    // Choosing a category sets the popular list aside and shows all 15 of its products, above the
    // 12 used as the fallback.
    EXPECT_EQ(posGridVisibleProducts(products, popular, "Snacks", "").size(), 15u);
    EXPECT_EQ(posGridVisibleProducts(products, popular, "All", "item").size(), 24u) << "search limit";
    // A popular product that is not in the product list is dropped. That leaves none, so the first
    // 12 by name are shown.
    EXPECT_EQ(posGridVisibleProducts(products, {product("gone", "Gone")}, "All", "").size(), 12u);
}

TEST(ItemEntry, MatchesFollowTheCategoryAndTransferPool)
{
    auto tea = product("tea", "Tea", "111");
    BillingProduct chips = *product("chips", "Tea Chips");
    chips.category = "Snacks";
    auto snack = std::make_shared<const BillingProduct>(chips);
    auto kitchen = product("dosa", "Tea Cake", "", 10, "loose");
    const ProductList all = {tea, snack, kitchen};
    // All three names contain "tea", so the category and the transfer flag alone explain the
    // smaller results below.
    EXPECT_EQ(matchingProducts(all, "All", "tea").size(), 3u);
    EXPECT_EQ(matchingProducts(all, "Snacks", "tea"), (ProductList{snack}));
    EXPECT_TRUE(matchingProducts(all, "All", "  ").empty());
    EXPECT_EQ(categoryProductPool(all, true).size(), 2u) << "the transfer slot offers stock products only";
    EXPECT_EQ(popularProductPool({kitchen, tea}, true), (ProductList{tea}));
}

TEST(ItemEntry, RankedMatchesAreTheMatchingProductsByPlace)
{
    auto tea = product("tea", "Tea", "111");
    auto cake = product("cake", "Tea Cake");
    auto chai = product("chai", "Masala Chai");
    // Tea is put in last but must come out first, so the ranking cannot simply follow the order of
    // the pool.
    const auto pool = std::make_shared<const ProductSearchPool>(makeProductSearchPool({chai, cake, tea}));
    const ProductMatches ranked = rankedMatches(pool, "All", "tea");
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked.list(), matchingProducts(*pool, "All", "tea"));
    EXPECT_EQ(ranked.front(), tea);
    // The position is the place in the ranked list, not in the pool. Masala Chai is in the pool
    // but did not match, so it has none.
    EXPECT_EQ(ranked.find("cake"), std::optional<std::size_t>(1));
    EXPECT_EQ(ranked.find("chai"), std::nullopt);
    EXPECT_TRUE(rankedMatches(pool, "All", " ").empty());
    // A null pool is allowed and gives an empty result.
    EXPECT_TRUE(rankedMatches(nullptr, "All", "tea").empty());

    // Equal when the same products stand in the same order, however held.
    EXPECT_EQ(ranked, rankedMatches(pool, "All", "tea"));
    EXPECT_EQ(ranked, ProductMatches(ProductList{tea, cake}));
    EXPECT_FALSE(ranked == ProductMatches(ProductList{cake, tea}));
    EXPECT_FALSE(ranked == rankedMatches(pool, "All", "chai"));
    // A sale gives the product a new record at the same place.
    BillingProduct sold = *tea;
    sold.counterStock -= 1;
    // The earlier pool is passed along when the new one is built, and the changed record must
    // still be picked up rather than the old one kept.
    auto after = std::make_shared<const ProductSearchPool>(
        makeProductSearchPool({chai, cake, std::make_shared<const BillingProduct>(sold)}, pool.get()));
    EXPECT_FALSE(ranked == rankedMatches(after, "All", "tea"));
    // A default result equals one made from an empty list, so callers need not tell "no search"
    // from "no match".
    EXPECT_EQ(ProductMatches(), ProductMatches(ProductList{}));
}

} // namespace item_entry_test
