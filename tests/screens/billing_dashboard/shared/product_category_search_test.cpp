/*
 * Checks how products are grouped by category, which texts a search looks at, and how the products
 * page narrows and orders its lists. Categories are cleaned first: spaces are trimmed and a blank
 * one becomes "General". Matching, chip options and the missing barcode list build on that
 * cleaning. Loose products and kitchen dishes hold no stock of their own here, so their barcodes
 * are hidden from search and their absence is not reported.
 */
#include "screens/billing_dashboard/shared/logic/product_category_search.h"
#include "screens/billing_dashboard/shared/logic/products_page_filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace product_category_search_test {

using namespace billing_dashboard_screen;

namespace {

using ProductPtr = BillingRecordPtr<BillingProduct>;

// The tests fill this by position, as in {"Paneer", "Food", "456", "pack", true}, so the field
// order matters. A row with just a name is a pack product in General, without a barcode.
struct ProductFields
{
    std::string name;
    std::string category = "General";
    std::string barcode{};
    std::string stockMode = "pack";
    bool kitchenKot = false;
};

// The name doubles as the id, so names within one catalogue should differ. A loose product also
// gets a stock source id. The KOT type is set to Kitchen even when KOT is off, which is why
// "Kitchen" turns up among the search terms of an ordinary product.
BillingProduct productOf(const ProductFields& fields)
{
    BillingProduct product;
    product.id = fields.name;
    product.name = fields.name;
    product.category = fields.category;
    product.barcode = fields.barcode;
    product.stockMode = fields.stockMode;
    if (fields.stockMode == "loose")
        product.stockSourceProductId = "source";
    product.kotEnabled = fields.kitchenKot;
    product.kotType = "Kitchen";
    return product;
}

std::vector<ProductPtr> catalogue(const std::vector<ProductFields>& rows)
{
    std::vector<ProductPtr> products;
    for (const ProductFields& fields : rows)
        products.push_back(std::make_shared<const BillingProduct>(productOf(fields)));
    return products;
}

std::vector<std::string> namesOf(const std::vector<ProductPtr>& products)
{
    std::vector<std::string> names;
    for (const ProductPtr& product : products)
        names.push_back(product->name);
    return names;
}

// ---------------------------------------------------------------------------
// Categories

TEST(ProductCategorySearch, NormalisesCategories)
{
    EXPECT_EQ(normalizeProductCategory("  Snacks "), "Snacks");
    EXPECT_EQ(normalizeProductCategory("   "), "General");
    EXPECT_EQ(normalizeProductCategory(""), "General");
    EXPECT_EQ(normalizeProductCategory("snacks"), "snacks");
}

struct CategoryMatchCase
{
    const char* label;
    const char* selected;
    bool matches;
};

TEST(ProductCategorySearch, MatchesChipsIgnoringCaseAndBlanks)
{
    // "All" with a capital matches any label, while "all" is read as an ordinary category and
    // fails for Snacks. An empty selection does not stand for All either: Drinks does not match
    // it.
    const CategoryMatchCase cases[] = {
        {"   ", "general", true},       {"", "General", true},     {"Snacks", "All", true},
        {"Snacks", " snacks ", true},   {"Snacks", "Drinks", false}, {"Snacks", "all", false},
        {"All", "All", true},           {"Drinks", "", false},
    };
    for (const CategoryMatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " / " + c.selected);
        EXPECT_EQ(productCategoryLabelMatches(c.label, c.selected), c.matches);
        EXPECT_EQ(productMatchesCategory(productOf({"x", c.label}), c.selected), c.matches);
    }
}

TEST(ProductCategorySearch, CategoryOptions)
{
    const std::vector<std::string> options = categoryOptionsFromLabels({"Snacks", " Snacks", "snacks", "Drinks"});
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0], "All");
    EXPECT_EQ(options[1], "Drinks");
    // "Snacks" and " Snacks" merge once trimmed, but "snacks" stays as a separate option. The two
    // spellings tie in a sort that ignores case, so either order is accepted.
    EXPECT_TRUE((options[2] == "Snacks" && options[3] == "snacks") || (options[2] == "snacks" && options[3] == "Snacks"));

    // A category called All in any of these spellings folds into the leading option, and the two
    // blank ones become a single General.
    EXPECT_EQ(categoryOptionsFromLabels({"All", "ALL", "", "  "}), (std::vector<std::string>{"All", "General"}));
    EXPECT_EQ(productCategoryOptions({}), std::vector<std::string>{"All"});
    // Sorting ignores case: by character code, drinks would come after General.
    EXPECT_EQ(productCategoryOptions(catalogue({{"Tea", "drinks"}, {"Bun", "Bakery"}, {"Water", " "}})),
              (std::vector<std::string>{"All", "Bakery", "drinks", "General"}));
}

// ---------------------------------------------------------------------------
// Search terms and stock texts

TEST(ProductCategorySearch, SearchTermsInOrder)
{
    BillingProduct product = productOf({"Biscuit", "Snacks", "8901"});
    product.unit = "packet";
    product.hsnCode = "1905";
    product.salePrice = 45;
    // The order is part of the contract, with the barcode third; the next test reads that
    // position. The sale price is searchable with two decimals, so 45 becomes "45.00".
    EXPECT_EQ(productSearchTerms(product),
              (std::vector<std::string>{"Snacks", "packet", "8901", "Kitchen", "1905", "45.00"}));
}

TEST(ProductCategorySearch, ProductsWithoutStockHideTheirBarcode)
{
    const BillingProduct loose = productOf({"Rice loose", "Grains", "123", "loose"});
    const BillingProduct dish = productOf({"Paneer", "Food", "456", "pack", true});
    // The barcode is blanked rather than dropped, so the terms after it keep their positions.
    EXPECT_EQ(productSearchTerms(loose)[2], "");
    EXPECT_EQ(productSearchTerms(dish)[2], "");
}

TEST(ProductCategorySearch, StockQuantityInThePackUnit)
{
    BillingProduct oil = productOf({"Oil"});
    oil.packUnit = "ml";
    oil.packSize = 500;
    // The result is whole packs, a dot, then the rest in the pack unit: 2.5 packs of 500 ml are 2
    // packs and 0.5 × 500 = 250 ml. It is not a decimal number of packs. Without a pack unit the
    // quantity is shown as it is.
    EXPECT_EQ(formatProductStockQty(oil, 2.5), "2.250");
    EXPECT_EQ(formatProductStockQty(productOf({"Soap"}), 3), "3");
}

// ---------------------------------------------------------------------------
// Products page lists

TEST(ProductsPageFilters, MissingBarcode)
{
    EXPECT_TRUE(productMissingBarcode(productOf({"Soap", "General", "   "})));
    EXPECT_TRUE(productMissingBarcode(productOf({"Soap", "General", ""})));
    // Spaces inside or around the digits do not matter here; any text that is not blank counts as
    // a barcode.
    EXPECT_FALSE(productMissingBarcode(productOf({"Soap", "General", " 89 01 "})));
    EXPECT_FALSE(productMissingBarcode(productOf({"Rice loose", "Grains", "", "loose"})));
    EXPECT_FALSE(productMissingBarcode(productOf({"Paneer", "Food", "", "pack", true})));
}

TEST(ProductsPageFilters, VisibleProducts)
{
    // Stored order: the last added or edited first.
    const std::vector<ProductPtr> products = catalogue({
        {"Tea", "Drinks", "111"},
        {"Coffee", "drinks", ""},
        {"Cola", "Drinks", " "},
        {"Bun", "Bakery", ""},
        {"Toffee", "Drinks", "", "loose"},
    });

    struct Case
    {
        const char* name;
        ProductsPageFilters filters;
        std::vector<std::string> expected;
    };
    // The filters are given as search text, the missing barcode toggle, then the category. With
    // the toggle on, Tea drops out because it has a barcode and Toffee because it is loose. "co"
    // in Drinks then leaves Coffee and Cola, still in stored order.
    const Case cases[] = {
        {"no filters keeps the stored order", {}, {"Tea", "Coffee", "Cola", "Bun", "Toffee"}},
        {"category ignores case and blanks", {"", false, " DRINKS "}, {"Tea", "Coffee", "Cola", "Toffee"}},
        {"missing barcodes only", {"", true, "All"}, {"Coffee", "Cola", "Bun"}},
        {"toggle, category and search narrow together", {"co", true, "Drinks"}, {"Coffee", "Cola"}},
        {"search text is trimmed", {"  tea  ", false, "All"}, {"Tea"}},
        {"blank search keeps the order", {"   ", true, "Drinks"}, {"Coffee", "Cola"}},
        {"a barcode is found", {"111", false, "All"}, {"Tea"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesOf(visibleProducts(products, c.filters)), c.expected);
    }
}

TEST(ProductsPageFilters, MissingBarcodeListIsSortedByLabelThenName)
{
    const std::vector<ProductPtr> products = catalogue({
        {"water", ""},
        {"Lemonade", " drinks "},
        {"Apple juice", "drinks"},
        {"rusk", "Bakery"},
        {"Tagged", "Bakery", "12"},
        {"Loose sugar", "Bakery", "", "loose"},
    });
    // The labels sort as Bakery, drinks, General. " drinks " and "drinks" form one group, ordered
    // by name, and water comes last because its blank category counts as General. Tagged has a
    // barcode and Loose sugar is loose, so neither is listed.
    EXPECT_EQ(namesOf(missingBarcodeProducts(products)),
              (std::vector<std::string>{"rusk", "Apple juice", "Lemonade", "water"}));
}

} // namespace

} // namespace product_category_search_test
