/*
 * Runs the stock quantity functions over tables of cases, each row giving an input, the result
 * expected and mostly a name that a failed check prints. The tests start with how a quantity is
 * written out, go on to unit names and conversion between units, and then to which products carry
 * stock. These rules meet in the test for a sold product, where the product's source, its amount
 * per unit and the source's pack size together decide what is deducted and from which product.
 * Barcode matching and the business presets are checked last.
 */
#include "models/stock_quantity.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stock_quantity_test {

using namespace stock_quantity;

namespace {

// The id doubles as the name, and the fields not set here keep the defaults of BillingProduct. The
// tests lean on those defaults: plain tea, with no stock mode given, must still be deducted from
// its own stock.
BillingProduct product(std::string id, std::string unit = "pcs")
{
    BillingProduct p;
    p.id = std::move(id);
    p.name = p.id;
    p.unit = std::move(unit);
    return p;
}

} // namespace

TEST(StockQuantity, FormatStockQty)
{
    struct Case
    {
        const char* name;
        double quantity;
        const char* text;
    };
    // The quantity is rounded to hundredths first, and the decimals are dropped when that leaves a
    // whole number: 2.004 becomes 2.00 and reads "2", while 2.5 reads "2.50". 0.125 is exact in
    // binary and so a true tie, which a formatter rounding ties to even would write as 0.12. The
    // row for -0.001 guards against "-0", which a plain rounding of a small negative gives.
    const Case cases[] = {
        {"whole number without decimals", 2, "2"},
        {"fraction with two decimals", 2.5, "2.50"},
        {"rounds down to a whole number", 2.004, "2"},
        {"rounds up to the next hundredth", 2.006, "2.01"},
        {"negative fraction keeps its sign", -1.5, "-1.50"},
        {"negative whole number", -3, "-3"},
        {"tiny negative never reads minus zero", -0.001, "0"},
        {"zero", 0, "0"},
        {"half a hundredth rounds away from zero", 0.125, "0.13"},
        {"large whole number", 1234567, "1234567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatStockQty(c.quantity), c.text) << c.name;
}

TEST(StockQuantity, FormatMeasuredStockQty)
{
    struct Case
    {
        const char* name;
        const char* unit;
        double packSize;
        double quantity;
        const char* text;
    };
    // The quantity counts packs, and the text is whole packs, a dot, then the loose rest in ml or
    // grams, so it is no decimal number. 2.5 packs of 500 ml are 2 packs and 250 ml, "2.250"; 1.5
    // packs of 5 kg are 1 pack and 2500 g, "1.2500". The rest may have decimals of its own: 1.025
    // packs of 500 ml leave 12.5 ml, "1.12.5". Without a pack size or a measured unit the text is
    // the plain one, so "1.50" is 1 pack and 50 g for grams but one and a half for litres.
    const Case cases[] = {
        {"packs and millilitres", "ml", 500, 2.5, "2.250"},
        {"a remainder near a whole pack rolls into a pack", "kg", 1, 0.999, "1"},
        {"negative stock keeps its sign", "ml", 500, -2.5, "-2.250"},
        {"kg remainder is shown in grams", "kg", 5, 1.5, "1.2500"},
        {"loose part with one decimal", "ml", 500, 1.025, "1.12.5"},
        {"kg pack of 1 shows grams", "kg", 1, 2.25, "2.250"},
        {"gram packs", "gram", 500, 1.1, "1.50"},
        {"whole packs only", "ml", 500, 3, "3"},
        {"whole negative packs", "ml", 500, -2, "-2"},
        {"unit alias is measured", " Grams ", 500, 1.5, "1.250"},
        {"loose part with two decimals", "ml", 100, 1.1225, "1.12.25"},
        {"no pack size falls back", "ml", 0, 2.5, "2.50"},
        {"unit without measure falls back", "pcs", 1, 3, "3"},
        {"litre is not a measured unit", "litre", 1, 1.5, "1.50"},
        {"tiny negative stock never reads minus zero", "ml", 500, -0.000001, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatMeasuredStockQty(c.unit, c.packSize, c.quantity), c.text) << c.name;
}

TEST(StockQuantity, UnitNormalisationAndClasses)
{
    struct Case
    {
        const char* unit;
        const char* normalized;
        bool weight;
        bool measured;
        std::optional<double> gramFactor;
    };
    // An empty gramFactor means the unit has no weight. The ml rows keep weight and measured
    // apart: ml needs a pack size but has no gram factor. Litre is normalised to its own name and
    // not to ml, so it is neither.
    const Case cases[] = {
        {"Grams", "gram", true, true, 1.0},      {" GM ", "gram", true, true, 1.0},
        {"g", "gram", true, true, 1.0},          {"Kgs", "kg", true, true, 1000.0},
        {"Kilograms", "kg", true, true, 1000.0}, {"kilogram", "kg", true, true, 1000.0},
        {"Milliliter", "ml", false, true, {}},   {"mls", "ml", false, true, {}},
        {"millilitre", "ml", false, true, {}},   {"Litre", "litre", false, false, {}},
        {" PCS ", "pcs", false, false, {}},      {"", "", false, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizeStockUnit(c.unit), c.normalized) << c.unit;
        EXPECT_EQ(isWeightUnit(c.unit), c.weight) << c.unit;
        EXPECT_EQ(unitRequiresMeasuredSize(c.unit), c.measured) << c.unit;
        // Two empty optionals are equal and an empty one differs from any number, so a factor of 0
        // for ml would fail here.
        EXPECT_EQ(stockUnitGramFactor(c.unit), c.gramFactor) << c.unit;
    }
}

TEST(StockQuantity, ConvertAndDeductBetweenUnits)
{
    struct Case
    {
        const char* name;
        const char* from;
        const char* to;
        double quantity;
        std::optional<double> converted;
        bool deductible;
    };
    // Weights convert through their gram factors: 100 gram is 100 * 1 / 1000 = 0.1 kg, and 0.25 kg
    // is 250 gram. Units that normalise to the same name pass the quantity through, even without a
    // factor, as "ml" to "mls" does. Other pairs give no value, which is different from 0.
    const Case cases[] = {
        {"gram to kg divides", "gram", "kg", 100, 0.1, true},
        {"kg to gram multiplies", "Kgs", "g", 0.25, 250.0, true},
        {"same unit unchanged", "ml", "mls", 40, 40.0, true},
        {"same other unit unchanged", "pcs", " PCS", 3, 3.0, true},
        {"ml and gram do not convert", "ml", "gram", 5, std::nullopt, false},
        {"ml from a kg pack is not deductible", "ml", "kg", 5, std::nullopt, false},
        {"pcs and kg do not convert", "pcs", "kg", 5, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<double> converted = convertStockQuantity(c.from, c.to, c.quantity);
        // This must be an ASSERT: it leaves the test when only one side has a value, so the line
        // below cannot read an empty optional.
        ASSERT_EQ(converted.has_value(), c.converted.has_value()) << c.name;
        if (converted) {
            EXPECT_DOUBLE_EQ(*converted, *c.converted) << c.name;
        }
        EXPECT_EQ(canDeductUnitFromPack(c.from, c.to), c.deductible) << c.name;
    }
}

TEST(StockQuantity, StockManagedAndKitchenProducts)
{
    struct Case
    {
        const char* name;
        std::string stockMode;
        bool kotEnabled;
        std::string kotType;
        bool kitchen;
        bool managed;
    };
    // A product carries stock unless its mode is exactly "loose" or it is a kitchen KOT product.
    // The two texts are compared differently: "Loose" with a capital still carries stock, while "
    // Kitchen " with blanks around it still counts as the kitchen. The type alone is not enough,
    // as kotEnabled must be set too.
    const Case cases[] = {
        {"pack product carries stock", "pack", false, "Kitchen", false, true},
        {"loose product carries none", "loose", false, "Kitchen", false, false},
        {"loose is compared exactly", "Loose", false, "Kitchen", false, true},
        {"kitchen KOT product carries none", "pack", true, " Kitchen ", true, false},
        {"KOT off is no kitchen item", "pack", false, "Kitchen", false, true},
        {"bar KOT product carries stock", "pack", true, "Bar", false, true},
    };
    for (const Case& c : cases) {
        BillingProduct p = product("p");
        p.stockMode = c.stockMode;
        p.kotEnabled = c.kotEnabled;
        p.kotType = c.kotType;
        EXPECT_EQ(isKitchenKotProduct(p), c.kitchen) << c.name;
        EXPECT_EQ(isStockManagedProduct(p), c.managed) << c.name;
    }
}

TEST(StockQuantity, StockDeductionForSoldProduct)
{
    auto packSource = std::make_shared<BillingProduct>(product("sugar-pack", "kg"));
    packSource->packUnit = "kg";
    packSource->packSize = 1;
    auto looseSugar = std::make_shared<BillingProduct>(product("sugar-loose", "gram"));
    looseSugar->stockSourceProductId = "sugar-pack";
    looseSugar->stockDeductionQuantity = 100;
    auto tea = std::make_shared<BillingProduct>(product("tea"));
    auto looseTea = std::make_shared<BillingProduct>(product("loose-tea"));
    looseTea->stockMode = "loose";
    auto kitchenDish = std::make_shared<BillingProduct>(product("dish"));
    kitchenDish->kotEnabled = true;
    kitchenDish->kotType = " Kitchen ";
    auto perUnitNoPack = std::make_shared<BillingProduct>(product("cup", "ml"));
    perUnitNoPack->stockDeductionQuantity = 2;
    auto unconvertible = std::make_shared<BillingProduct>(product("juice", "ml"));
    unconvertible->stockSourceProductId = "sugar-pack";
    unconvertible->stockDeductionQuantity = 200;

    // The list shares ownership of the same objects as the variables above, which stay non-const
    // so that a product can still be changed further down.
    const std::vector<std::shared_ptr<const BillingProduct>> products = {
        packSource, looseSugar, tea, looseTea, kitchenDish, perUnitNoPack, unconvertible};
    const StockProductsById byId = stockProductsById(products);

    struct Case
    {
        const char* name;
        std::string lineSource;
        // Borrowed from the shared pointers above, which outlive the table.
        const BillingProduct* sold;
        double soldQuantity;
        std::string targetId;
        double quantity;
    };
    // Three sold at 100 gram each make 300 gram, which is 0.3 kg and so 0.3 of the 1 kg pack. With
    // tea as the source the unit is pcs, grams do not convert, and the 300 stands. An id that is
    // not in the map falls back to the sold product. An empty target with quantity 0 means there
    // is nothing to deduct.
    const Case cases[] = {
        {"loose grams from a kg pack", "", looseSugar.get(), 3, "sugar-pack", 0.3},
        {"the line's source wins, and grams do not convert to its ml", "tea", looseSugar.get(), 3, "tea", 300},
        {"blank line source falls back to the product's", "  ", looseSugar.get(), 2, "sugar-pack", 0.2},
        {"plain product takes one unit per unit", "", tea.get(), 4, "tea", 4},
        {"missing source deducts from the sold product", "gone", tea.get(), 2, "tea", 2},
        {"loose product deducts nothing", "", looseTea.get(), 2, "", 0},
        {"kitchen product deducts nothing", "", kitchenDish.get(), 2, "", 0},
        {"per-unit amount without a pack size multiplies", "", perUnitNoPack.get(), 3, "cup", 6},
        {"amount that cannot convert is used as it is", "", unconvertible.get(), 2, "sugar-pack", 400},
    };
    for (const Case& c : cases) {
        const StockDeduction deduction = stockDeductionForSoldProduct(c.lineSource, byId, *c.sold, c.soldQuantity);
        EXPECT_EQ(deduction.targetProductId, c.targetId) << c.name;
        // Compared with a tolerance, as the amounts pass through multiplication and division in
        // floating point.
        EXPECT_NEAR(deduction.quantity, c.quantity, 1e-9) << c.name;
    }

    // With no amount per unit the source still receives the deduction, but the units sold are
    // taken as they are: 3 sold take 3 packs. This comes after the loop because the first three
    // cases need the 100 gram set on the same object.
    looseSugar->stockDeductionQuantity = 0;
    const StockDeduction wholeUnits = stockDeductionForSoldProduct("", byId, *looseSugar, 3);
    EXPECT_EQ(wholeUnits.targetProductId, "sugar-pack");
    EXPECT_DOUBLE_EQ(wholeUnits.quantity, 3);
}

TEST(StockQuantity, Barcodes)
{
    // White space goes from the middle of the code as well as from its ends.
    EXPECT_EQ(normalizeBarcode("  ab 12\t 3 "), "ab123");

    struct Case
    {
        const char* name;
        std::string barcode;
        std::string stockMode;
        std::string code;
        bool matches;
    };
    // Two blank codes are equal once normalised, so the empty case needs a rule of its own;
    // without it an empty code would match each product that has no barcode.
    const Case cases[] = {
        {"white space and case are ignored", "AB12", "pack", " ab 12 ", true},
        {"different code", "AB12", "pack", "AB13", false},
        {"empty barcode never matches an empty code", "", "pack", "", false},
        {"blank barcode never matches", "   ", "pack", "  ", false},
        {"products without stock never match", "AB12", "loose", "AB12", false},
    };
    for (const Case& c : cases) {
        BillingProduct p = product("p");
        p.barcode = c.barcode;
        p.stockMode = c.stockMode;
        EXPECT_EQ(barcodeMatches(p, c.code), c.matches) << c.name;
    }
}

TEST(StockQuantity, BusinessPresetAllowsMeasuredStock)
{
    // A preset that is not recognised, or is empty, allows measured stock; the refusal has to be
    // tied to a name such as "clothing".
    EXPECT_FALSE(businessPresetAllowsMeasuredStock("clothing"));
    EXPECT_FALSE(businessPresetAllowsMeasuredStock("services"));
    EXPECT_TRUE(businessPresetAllowsMeasuredStock("restaurant"));
    EXPECT_TRUE(businessPresetAllowsMeasuredStock("general"));
    EXPECT_TRUE(businessPresetAllowsMeasuredStock("unknown preset"));
    EXPECT_TRUE(businessPresetAllowsMeasuredStock(""));
}

} // namespace stock_quantity_test
