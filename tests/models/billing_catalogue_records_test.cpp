/*
 * Checks how billing catalogue records are read from JSON, written back and copied: products,
 * parties, product logs, stock movements, goods transfers and tax categories. Most tests are
 * tables of small JSON inputs. Each input goes through a record's fromJson and toJson, and one
 * written field is compared as dumped text, so both directions are exercised at once. Separate
 * round-trip tests compare a whole record's dump with its input, which also fixes key order and
 * number form. The tests share no state and can run in any order. The expected texts double as the
 * storage contract: readers fall back to defaults on odd input, and writers emit fixed keys.
 */
#include "models/billing_catalogue_records.h"

#include <gtest/gtest.h>

#include <string>

namespace billing_catalogue_records_test {

namespace {

// Takes raw JSON text so that a table row can hold its input as a plain literal and be parsed only
// when its row runs.
BillingJson parse(const char* text)
{
    return BillingJson::parse(text);
}

// One field of a record as written back, compared through dump() so a real
// that came back as an integer (or the reverse) shows up as a difference.
struct FieldCase
{
    // Appended to each failure message, since all rows of a table share the same assertion lines
    // and would otherwise look alike.
    const char* name;
    const char* input;
    const char* key;
    // Dumped JSON, not the bare value: a text needs its own quotes, as in R"("loose")", a real
    // needs its decimal part, as in "12.0", and a missing cost is the word null.
    const char* expected;
};

// Record cannot be deduced from the arguments, so callers must name it. Any type with a static
// fromJson and a toJson returning BillingJson fits. The range is half-open, with end one past the
// last row.
template <class Record>
void expectFields(const FieldCase* begin, const FieldCase* end)
{
    for (const FieldCase* c = begin; c != end; ++c) {
        const BillingJson written = Record::fromJson(parse(c->input)).toJson();
        // A missing key ends this helper before at() asks for it, so the remaining rows are not
        // run. The calling test carries on after the call, because ASSERT returns only from the
        // function it stands in.
        ASSERT_TRUE(written.contains(c->key)) << c->name;
        EXPECT_EQ(written.at(c->key).dump(), c->expected) << c->name;
    }
}

} // namespace

TEST(BillingProduct, ReadsFieldsLeniently)
{
    // Rows differ in whether a key is absent, null or of the wrong type, because the reader treats
    // these cases differently. The stock mode is inferred from the source product or deduction
    // only when its key is absent; a null or unknown mode gives pack even with a source present.
    // An absent or null purchase price means no cost, yet unreadable text such as "abc" means a
    // cost of 0.0. Flags keep their default unless given a real JSON boolean, so the text "false"
    // leaves taxIncluded true.
    const FieldCase cases[] = {
        // Stock mode, with and without the key.
        {"source product without stockMode is loose", R"({"stockSourceProductId":" p1 "})", "stockMode",
         R"("loose")"},
        {"deduction quantity without stockMode is loose",
         R"({"stockSourceProductId":"","stockDeductionQuantity":0.25})", "stockMode", R"("loose")"},
        {"deduction quantity as text without stockMode is loose", R"({"stockDeductionQuantity":"0.5"})",
         "stockMode", R"("loose")"},
        {"blank source and no deduction is pack", R"({"stockSourceProductId":"   ","stockDeductionQuantity":0})",
         "stockMode", R"("pack")"},
        {"neither source nor deduction is pack", R"({})", "stockMode", R"("pack")"},
        {"stockMode null is pack despite a source", R"({"stockMode":null,"stockSourceProductId":"p1"})",
         "stockMode", R"("pack")"},
        {"stockMode pack wins over deduction", R"({"stockMode":"pack","stockDeductionQuantity":1})", "stockMode",
         R"("pack")"},
        {"stockMode loose is loose", R"({"stockMode":"loose"})", "stockMode", R"("loose")"},
        {"stockMode Loose is pack", R"({"stockMode":"Loose","stockSourceProductId":"p1"})", "stockMode",
         R"("pack")"},
        {"source product id stays untrimmed", R"({"stockSourceProductId":" p1 "})", "stockSourceProductId",
         R"(" p1 ")"},
        // Purchase price.
        {"purchasePrice absent is no cost", R"({})", "purchasePrice", "null"},
        {"purchasePrice null is no cost", R"({"purchasePrice":null})", "purchasePrice", "null"},
        {"purchasePrice unreadable text is cost 0", R"({"purchasePrice":"abc"})", "purchasePrice", "0.0"},
        {"purchasePrice numeric text", R"({"purchasePrice":"12.5"})", "purchasePrice", "12.5"},
        {"purchasePrice integer becomes a real", R"({"purchasePrice":12})", "purchasePrice", "12.0"},
        // Rates clamp, stock does not.
        {"taxRate above 100 clamps", R"({"taxRate":150})", "taxRate", "100.0"},
        {"taxRate below 0 clamps", R"({"taxRate":-5})", "taxRate", "0.0"},
        {"cessRate above 100 clamps", R"({"cessRate":"250"})", "cessRate", "100.0"},
        {"negative counter stock is kept", R"({"counterStock":-3})", "counterStock", "-3.0"},
        {"negative godown stock is kept", R"({"godownStock":-1.5})", "godownStock", "-1.5"},
        // Texts.
        {"blank category is General", R"({"category":"   "})", "category", R"("General")"},
        {"absent category is General", R"({})", "category", R"("General")"},
        {"category is trimmed", R"({"category":" Snacks "})", "category", R"("Snacks")"},
        {"empty unit stays empty", R"({"unit":""})", "unit", R"("")"},
        {"absent unit is pcs", R"({})", "unit", R"("pcs")"},
        {"null unit is pcs", R"({"unit":null})", "unit", R"("pcs")"},
        {"unit is not trimmed", R"({"unit":" kg "})", "unit", R"(" kg ")"},
        {"absent packUnit is ml", R"({})", "packUnit", R"("ml")"},
        {"blank packUnit is ml", R"({"packUnit":" "})", "packUnit", R"("ml")"},
        {"kotType is trimmed", R"({"kotType":" Bar "})", "kotType", R"("Bar")"},
        {"empty kotType is Kitchen", R"({"kotType":""})", "kotType", R"("Kitchen")"},
        {"barcode is trimmed", R"({"barcode":" 8901 "})", "barcode", R"("8901")"},
        {"numeric barcode as text", R"({"barcode":8901})", "barcode", R"("8901")"},
        {"hsnCode is trimmed", R"({"hsnCode":" 2202 "})", "hsnCode", R"("2202")"},
        {"name is not trimmed", R"({"name":" Tea "})", "name", R"(" Tea ")"},
        {"id of 17 is text", R"({"id":17})", "id", R"("17")"},
        {"empty id is kept", R"({"id":""})", "id", R"("")"},
        // Flags.
        {"taxIncluded absent is true", R"({})", "taxIncluded", "true"},
        {"taxIncluded null is true", R"({"taxIncluded":null})", "taxIncluded", "true"},
        {"taxIncluded text false is true", R"({"taxIncluded":"false"})", "taxIncluded", "true"},
        {"taxIncluded 0 is true", R"({"taxIncluded":0})", "taxIncluded", "true"},
        {"taxIncluded JSON false is false", R"({"taxIncluded":false})", "taxIncluded", "false"},
        {"kotEnabled text true is false", R"({"kotEnabled":"true"})", "kotEnabled", "false"},
        {"kotEnabled JSON true is true", R"({"kotEnabled":true})", "kotEnabled", "true"},
        {"tokenEnabled 1 is false", R"({"tokenEnabled":1})", "tokenEnabled", "false"},
        // Tax category.
        {"taxCategory gst", R"({"taxCategory":"gst"})", "taxCategory", R"("gst")"},
        {"taxCategory GST is none", R"({"taxCategory":"GST"})", "taxCategory", R"("none")"},
        {"taxCategory absent is none", R"({})", "taxCategory", R"("none")"},
    };
    expectFields<BillingProduct>(std::begin(cases), std::end(cases));
}

// The generated id cannot be predicted, so the test asks only that it is non-empty and that two
// reads of the same JSON differ. A caller that needs a stable id must therefore keep the record it
// read, not read the source again.
TEST(BillingProduct, AbsentIdGetsAFreshIdEachRead)
{
    const BillingJson json = parse(R"({"name":"Tea"})");
    const BillingProduct first = BillingProduct::fromJson(json);
    const BillingProduct second = BillingProduct::fromJson(json);
    EXPECT_FALSE(first.id.empty());
    EXPECT_FALSE(second.id.empty());
    EXPECT_NE(first.id, second.id);

    // Null counts as absent here, whereas an empty id text is kept as it is, as the field table
    // shows.
    const BillingProduct fromNull = BillingProduct::fromJson(parse(R"({"id":null})"));
    EXPECT_FALSE(fromNull.id.empty());
}

// Defaults exist in two places, the member initialisers and the reader's fallbacks, and must be
// changed together. Comparing the full dumps catches a difference in any written field.
TEST(BillingProduct, MemberDefaultsMatchReaderDefaults)
{
    // An id is supplied because a generated one would differ on each read; it is then copied to
    // the default-made product, leaving only defaults to compare.
    const BillingProduct read = BillingProduct::fromJson(parse(R"({"id":"p"})"));
    BillingProduct made;
    made.id = read.id;
    EXPECT_EQ(made.toJson().dump(), read.toJson().dump());
}

TEST(BillingProduct, RoundTripKeepsKeyOrderAndNumberKinds)
{
    // Inputs must list every written key, in the writer's order, with amounts as reals such as
    // 12.0, or the dumps differ. A new product field therefore has to be added to both. The second
    // input covers the quiet values: a null purchase price, and empty name and unit texts that
    // must not turn into defaults.
    const char* const inputs[] = {
        R"({"id":"1714550000000001","name":"Masala Chai","category":"Drinks","unit":"cup","barcode":"8901234",)"
        R"("salePrice":12.0,"purchasePrice":7.5,"counterStock":-2.0,"godownStock":40.0,)"
        R"("counterMinimumStock":5.0,"godownMinimumStock":10.0,"stockMode":"loose","packSize":750.0,)"
        R"("packUnit":"ml","stockSourceProductId":"p9","stockDeductionQuantity":0.25,"kotEnabled":true,)"
        R"("kotType":"Bar","tokenEnabled":true,"hsnCode":"0902","taxCategory":"gst","taxRate":5.0,)"
        R"("cessRate":1.0,"taxIncluded":false})",
        R"({"id":"p2","name":"","category":"General","unit":"","barcode":"","salePrice":0.0,"purchasePrice":null,)"
        R"("counterStock":0.0,"godownStock":0.0,"counterMinimumStock":0.0,"godownMinimumStock":0.0,)"
        R"("stockMode":"pack","packSize":0.0,"packUnit":"ml","stockSourceProductId":"","stockDeductionQuantity":0.0,)"
        R"("kotEnabled":false,"kotType":"Kitchen","tokenEnabled":false,"hsnCode":"","taxCategory":"vat",)"
        R"("taxRate":0.0,"cessRate":0.0,"taxIncluded":true})",
    };
    for (const char* input : inputs) {
        const BillingJson json = parse(input);
        // Comparing with the parsed input's dump, not the literal itself, keeps spacing in the
        // literal from mattering.
        EXPECT_EQ(BillingProduct::fromJson(json).toJson().dump(), json.dump());
    }
}

TEST(BillingProduct, UnknownKeysAreDroppedAndMissingKeysWritten)
{
    const BillingJson written = BillingProduct::fromJson(parse(R"({"id":"p","legacyColour":"red"})")).toJson();
    EXPECT_FALSE(written.contains("legacyColour"));
    // The full set of product keys, counted even though the input had just one of them. An unknown
    // cost still counts, since purchasePrice is written as null. This number changes whenever a
    // product field is added or removed.
    EXPECT_EQ(written.size(), 24u);
}

// Separates a field that was given from one that was not: an empty barcode that is given replaces
// "111", while a barcode that is left out keeps it.
TEST(BillingProduct, CopyWithReplacesOnlyTheGivenFields)
{
    BillingProduct original;
    original.id = "p1";
    original.name = "Soda";
    original.barcode = "111";
    original.purchasePrice = 8.0;
    original.counterStock = 3;
    original.godownStock = 20;
    original.taxRate = 12;

    struct Case
    {
        const char* name;
        // Rows fill this with designated initialisers, which C++ requires in declaration order, so
        // counterStock has to come before godownStock. Fields not named stay unset and keep the
        // original's value.
        BillingProduct::CopyWith changes;
        const char* id;
        const char* barcode;
        // Optional like the product's own field, so that the comparison covers both whether a cost
        // exists and how much it is.
        std::optional<double> purchasePrice;
        double counterStock;
        double godownStock;
    };
    // After the changes come the values expected in the copy: id, barcode, purchase price, counter
    // stock and godown stock. In "stock moves", 3 and 20 become 5 and 18, while the other three
    // columns repeat the original.
    const Case cases[] = {
        {"nothing given keeps everything", {}, "p1", "111", 8.0, 3, 20},
        {"id", {.id = "p2"}, "p2", "111", 8.0, 3, 20},
        {"barcode, even to empty", {.barcode = ""}, "p1", "", 8.0, 3, 20},
        {"purchase price", {.purchasePrice = 9.5}, "p1", "111", 9.5, 3, 20},
        {"stock moves", {.counterStock = 5.0, .godownStock = 18.0}, "p1", "111", 8.0, 5, 18},
        {"negative counter stock", {.counterStock = -1.0}, "p1", "111", 8.0, -1, 20},
    };
    for (const Case& c : cases) {
        const BillingProduct copy = original.copyWith(c.changes);
        EXPECT_EQ(copy.id, c.id) << c.name;
        EXPECT_EQ(copy.barcode, c.barcode) << c.name;
        EXPECT_EQ(copy.purchasePrice, c.purchasePrice) << c.name;
        EXPECT_EQ(copy.counterStock, c.counterStock) << c.name;
        EXPECT_EQ(copy.godownStock, c.godownStock) << c.name;
        // No row changes the name or the tax rate, so both must come through each copy as set on
        // the original.
        EXPECT_EQ(copy.name, "Soda") << c.name;
        EXPECT_EQ(copy.taxRate, 12) << c.name;
    }

    // A product without a known cost gets one, and the original is untouched.
    BillingProduct noCost = original;
    // With no cost to begin with, an empty change set must leave it missing rather than turn it
    // into 0. Giving 4.0 sets it on the copy alone, which the last check confirms by looking at
    // the source again.
    noCost.purchasePrice.reset();
    EXPECT_FALSE(noCost.copyWith({}).purchasePrice.has_value());
    EXPECT_EQ(noCost.copyWith({.purchasePrice = 4.0}).purchasePrice, 4.0);
    EXPECT_FALSE(noCost.purchasePrice.has_value());
}

TEST(BillingParty, ReadsFieldsLeniently)
{
    // The type is matched exactly, case included, and anything other than a known value falls back
    // to borrower. The phone number 9876543210 is larger than a 32-bit integer holds, so the row
    // also shows that no digits are lost on the way to text.
    const FieldCase cases[] = {
        {"supplier", R"({"type":"supplier"})", "type", R"("supplier")"},
        {"Supplier is borrower", R"({"type":"Supplier"})", "type", R"("borrower")"},
        {"absent type is borrower", R"({})", "type", R"("borrower")"},
        {"numeric phone as text", R"({"phone":9876543210})", "phone", R"("9876543210")"},
        {"name not trimmed", R"({"name":" Ravi "})", "name", R"(" Ravi ")"},
    };
    expectFields<BillingParty>(std::begin(cases), std::end(cases));

    const char* input = R"({"id":"s1","name":"Ravi Traders","phone":"98450","type":"supplier"})";
    EXPECT_EQ(BillingParty::fromJson(parse(input)).toJson().dump(), parse(input).dump());
}

TEST(BillingProductLog, ReadsFieldsLeniently)
{
    // An unknown, null or differently cased action becomes added, so a new action has to be made
    // known to the reader or it will be stored as added. Times are written with three fraction
    // digits when there are no microseconds, and the Z appears only for UTC.
    const FieldCase cases[] = {
        {"Edited is added", R"({"action":"Edited"})", "action", R"("added")"},
        {"unknown action is added", R"({"action":"moved"})", "action", R"("added")"},
        {"null action is added", R"({"action":null})", "action", R"("added")"},
        {"edited", R"({"action":"edited"})", "action", R"("edited")"},
        {"deleted", R"({"action":"deleted"})", "action", R"("deleted")"},
        {"price_changed", R"({"action":"price_changed"})", "action", R"("price_changed")"},
        {"preset_changed", R"({"action":"preset_changed"})", "action", R"("preset_changed")"},
        {"imported", R"({"action":"imported"})", "action", R"("imported")"},
        {"security_changed", R"({"action":"security_changed"})", "action", R"("security_changed")"},
        {"date-only time is local midnight", R"({"time":"2024-05-01"})", "time", R"("2024-05-01T00:00:00.000")"},
        {"UTC time keeps its Z", R"({"time":"2024-05-01T10:00:00Z"})", "time", R"("2024-05-01T10:00:00.000Z")"},
    };
    expectFields<BillingProductLog>(std::begin(cases), std::end(cases));

    // The time carries microseconds, and all six digits must survive, unlike the three-digit form
    // written for whole seconds in the table above.
    const char* input = R"({"id":"l1","time":"2024-05-01T13:45:12.123456","action":"price_changed",)"
                        R"("productId":"p1","productName":"Tea","details":"Rs 10.00 -> Rs 12.00"})";
    EXPECT_EQ(BillingProductLog::fromJson(parse(input)).toJson().dump(), parse(input).dump());
}

TEST(BillingProductLog, UnreadableTimeIsThePresent)
{
    // The fallback time cannot be known in advance, so it is bracketed by one clock reading before
    // the parse and one after. Both bounds are inclusive because the readings may be equal.
    const BillingDateTime before = BillingDateTime::now();
    const BillingProductLog log = BillingProductLog::fromJson(parse(R"({"time":"01/05/2024"})"));
    const BillingDateTime after = BillingDateTime::now();
    EXPECT_LE(before, log.time);
    EXPECT_LE(log.time, after);
    // The fallback is local time, so it is written without the Z that marks UTC.
    EXPECT_FALSE(log.time.isUtc());
}

TEST(BillingStockMovement, ReadsFieldsLeniently)
{
    // Locations are neither trimmed nor case-folded, so "Counter" and " purchase" both end up as
    // godown. Quantities keep their sign and may arrive as text.
    const FieldCase cases[] = {
        {"Counter is godown", R"({"toLocation":"Counter"})", "toLocation", R"("godown")"},
        {"counter", R"({"toLocation":"counter"})", "toLocation", R"("counter")"},
        {"purchase", R"({"fromLocation":"purchase"})", "fromLocation", R"("purchase")"},
        {"padded purchase is godown", R"({"fromLocation":" purchase"})", "fromLocation", R"("godown")"},
        {"absent location is godown", R"({})", "fromLocation", R"("godown")"},
        {"absent unit is pcs", R"({})", "unit", R"("pcs")"},
        {"null unit is pcs", R"({"unit":null})", "unit", R"("pcs")"},
        {"negative quantity is kept", R"({"quantity":-2})", "quantity", "-2.0"},
        {"quantity as text", R"({"quantity":"3.5"})", "quantity", "3.5"},
        {"absent reason is empty", R"({})", "reason", R"("")"},
    };
    expectFields<BillingStockMovement>(std::begin(cases), std::end(cases));

    const char* input = R"({"id":"m1","date":"2024-05-01T09:00:00.000","productId":"p1","productName":"Tea",)"
                        R"("unit":"pcs","quantity":6.0,"fromLocation":"godown","toLocation":"counter",)"
                        R"("reason":"GTC #t1"})";
    EXPECT_EQ(BillingStockMovement::fromJson(parse(input)).toJson().dump(), parse(input).dump());
}

TEST(BillingGtcTransfer, ReadsLinesAndTotals)
{
    struct Case
    {
        const char* name;
        const char* input;
        // Counts only the entries that are objects; the others are skipped without failing the
        // whole transfer.
        std::size_t lines;
        double totalQuantity;
    };
    // In the first row the 7 is dropped and 1.5 + 2 gives 3.5. In the second, null, "x" and [] are
    // dropped and the text "4" is read as 4. An object in place of the items array gives no lines
    // at all, rather than being taken as a single line.
    const Case cases[] = {
        {"number and two objects give two lines",
         R"({"items":[7,{"productId":"a","quantity":1.5},{"productId":"b","quantity":2}]})", 2, 3.5},
        {"null, text and array entries are skipped", R"({"items":[null,"x",[],{"quantity":"4"}]})", 1, 4},
        {"no items", R"({})", 0, 0},
        {"items not an array", R"({"items":{"productId":"a"}})", 0, 0},
        {"negative quantities count as they are", R"({"items":[{"quantity":5},{"quantity":-2}]})", 2, 3},
        {"total is not rounded", R"({"items":[{"quantity":0.1},{"quantity":0.2}]})", 2, 0.1 + 0.2},
    };
    for (const Case& c : cases) {
        const BillingGtcTransfer transfer = BillingGtcTransfer::fromJson(parse(c.input));
        EXPECT_EQ(transfer.items.size(), c.lines) << c.name;
        // An exact comparison on purpose: 0.1 + 0.2 in doubles is slightly more than 0.3, so a
        // total rounded to 0.3 would fail its row.
        EXPECT_EQ(transfer.totalQuantity(), c.totalQuantity) << c.name;
    }
}

TEST(BillingGtcTransfer, LineDefaults)
{
    // Each input is a single line object, read by the line's own reader and not wrapped in a
    // transfer. An empty unit is kept, and only an absent one becomes pcs.
    const FieldCase cases[] = {
        {"absent unit is pcs", R"({})", "unit", R"("pcs")"},
        {"empty unit stays empty", R"({"unit":""})", "unit", R"("")"},
        {"quantity integer becomes a real", R"({"quantity":2})", "quantity", "2.0"},
        {"unreadable quantity is 0", R"({"quantity":"two"})", "quantity", "0.0"},
        {"numeric product id as text", R"({"productId":42})", "productId", R"("42")"},
    };
    expectFields<BillingGtcItem>(std::begin(cases), std::end(cases));
}

TEST(BillingGtcTransfer, RoundTripKeepsKeyOrderAndNumberKinds)
{
    // The second transfer has no lines and must still write an empty items array instead of
    // leaving the key out.
    const char* const inputs[] = {
        R"({"id":"t1","date":"2024-05-01T13:45:12.123456","items":[)"
        R"({"productId":"p1","productName":"Tea","unit":"pcs","quantity":12.0},)"
        R"({"productId":"p2","productName":"Milk","unit":"ml","quantity":0.5}]})",
        R"({"id":"t2","date":"2024-05-01T09:00:00.000Z","items":[]})",
    };
    for (const char* input : inputs) {
        const BillingJson json = parse(input);
        EXPECT_EQ(BillingGtcTransfer::fromJson(json).toJson().dump(), json.dump());
    }

    // Lines written in a different key order come back in the record's order.
    const BillingJson shuffled =
        parse(R"({"items":[{"quantity":3,"unit":"kg","productName":"Rice","productId":"r"}],"date":"2024-05-01","id":"t3"})");
    // Both the transfer's keys and those inside the line are reordered. The values are normalised
    // as well: quantity 3 becomes 3.0, and the bare date gains a midnight time.
    EXPECT_EQ(BillingGtcTransfer::fromJson(shuffled).toJson().dump(),
              R"({"id":"t3","date":"2024-05-01T00:00:00.000","items":[)"
              R"({"productId":"r","productName":"Rice","unit":"kg","quantity":3.0}]})");
}

TEST(BillingTaxCategory, NormalizeAndLabel)
{
    // Both functions receive the same raw text, so label must cope with input that was never
    // normalised. The text "GST" is labelled "No Tax", even though "GST" is itself the label of
    // gst, because only the exact lower-case code is recognised.
    struct Case
    {
        const char* text;
        const char* normalized;
        const char* label;
    };
    const Case cases[] = {
        {"gst", "gst", "GST"},
        {"vat", "vat", "VAT / State Tax"},
        {"none", "none", "No Tax"},
        {"GST", "none", "No Tax"},
        {" gst", "none", "No Tax"},
        {"", "none", "No Tax"},
        {"sales tax", "none", "No Tax"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BillingTaxCategory::normalize(c.text), c.normalized) << c.text;
        EXPECT_EQ(BillingTaxCategory::label(c.text), c.label) << c.text;
    }
}

} // namespace billing_catalogue_records_test
