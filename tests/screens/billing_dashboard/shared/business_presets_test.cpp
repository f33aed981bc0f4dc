/*
 * Checks the rules that turn a stored preset key into titles, labels and workflow flags, and the
 * log record written when the preset changes. The table-driven tests print the key, name or text
 * of the failing row, so one run shows each broken case. The lookups share one rule: a key that is
 * not an exact preset key is treated as general. The last test works on a snapshot and expects a
 * changed copy, with the input left as it was.
 */
#include "screens/billing_dashboard/shared/logic/business_presets.h"

#include "services/billing_store/billing_store_snapshot.h"

#include <gtest/gtest.h>

#include <memory>

namespace business_presets_test {

using namespace billing_dashboard_screen;

// Matching is exact: neither case nor surrounding spaces are adjusted, so " liquor" and
// "Restaurant" both end as general, just like a missing value.
TEST(BusinessPresets, UnknownKeysReadAsGeneral)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> key;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, "general"},
        {"empty", "", "general"},
        {"capitalised key", "Restaurant", "general"},
        {"not a preset", "cafe", "general"},
        {"padded key", " liquor", "general"},
        {"restaurant", "restaurant", "restaurant"},
        {"services", "services", "services"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeBusinessPreset(c.key), c.expected) << c.name;
    // Runs over the real key list, so a key added there but not recognised by the normaliser would
    // come back as general and fail here.
    for (std::string_view key : kBusinessPresetKeys)
        EXPECT_EQ(normalizeBusinessPreset(key), key);
}

TEST(BusinessPresets, TermsLabelsAndKotOfEachPreset)
{
    struct Case
    {
        const char* key;
        const char* title;
        const char* description;
        const char* icon;
        const char* term;
        const char* termPlural;
        const char* sectionName;
        const char* transfer;
        const char* compactTransfer;
        bool kot;
        bool restaurantWorkflow;
    };
    // The last row passes "Restaurant" with a capital, which shows that each lookup falls back to
    // general by itself and does not rely on the caller to normalise first. Liquor uses KOT
    // without the restaurant workflow, so the two flags cannot be merged into one.
    const Case cases[] = {
        {"general", "General Retail", "Fast billing, barcode, stock, credit and reports.", "storefront",
         "hold bill", "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
        {"restaurant", "Restaurant", "Tables, KOT, counter stock and purchase workflow.", "restaurant_menu",
         "table", "tables", "Table", "GTC", "GTC", true, true},
        {"liquor", "Liquor / Bar", "Bottle, peg and loose ml stock deduction.", "local_bar", "hold bill",
         "hold bills", "Bill", "GTC", "GTC", true, false},
        {"kirana", "Kirana / Dairy", "Weight and liquid stock with kg, gram and ml.", "scale", "hold bill",
         "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
        {"clothing", "Clothing / Similar Store", "Simple piece-based stock and cleaner product fields.",
         "checkroom", "hold bill", "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
        {"hardware", "Hardware", "Retail and bulk billing with stock and supplier ledger.", "construction",
         "hold bill", "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
        {"pharmacy", "Pharmacy", "Barcode billing, stock alerts and customer credit.", "medication", "hold bill",
         "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
        {"wholesale", "Wholesale", "Bulk sales, credit ledger, purchases and reports.", "inventory", "hold bill",
         "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
        {"services", "Services / Repair", "Simple billing, collections, expenses and reports.", "build_circle",
         "hold bill", "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
        {"Restaurant", "General Retail", "Fast billing, barcode, stock, credit and reports.", "storefront",
         "hold bill", "hold bills", "Bill", "Stock Transfer", "Transfer", false, false},
    };
    for (const Case& c : cases) {
        const BusinessPresetDetails details = businessPresetDetails(c.key);
        EXPECT_EQ(details.title, c.title) << c.key;
        EXPECT_EQ(details.description, c.description) << c.key;
        EXPECT_EQ(details.icon, c.icon) << c.key;
        EXPECT_EQ(businessPresetSlotTerm(c.key), c.term) << c.key;
        EXPECT_EQ(businessPresetSlotTermPlural(c.key), c.termPlural) << c.key;
        EXPECT_EQ(businessPresetDefaultSectionName(c.key), c.sectionName) << c.key;
        // The slot label is the section name, a space and the number, so kirana with 7 gives "Bill
        // 7".
        EXPECT_EQ(businessPresetDefaultSlotLabel(c.key, 7), std::string(c.sectionName) + " 7") << c.key;
        EXPECT_EQ(businessPresetTransferLabel(c.key), c.transfer) << c.key;
        // The second argument asks for the short label: "Stock Transfer" becomes "Transfer", while
        // "GTC" is the same in both forms.
        EXPECT_EQ(businessPresetTransferLabel(c.key, true), c.compactTransfer) << c.key;
        EXPECT_EQ(businessPresetUsesKot(c.key), c.kot) << c.key;
        EXPECT_EQ(businessPresetUsesRestaurantWorkflow(c.key), c.restaurantWorkflow) << c.key;
    }
    EXPECT_EQ(businessPresetDefaultSlotLabel("restaurant", 12), "Table 12");
}

TEST(BusinessPresets, CapitalizeFirst)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Only the first character may change, so "hold bill name" keeps its later words in lower
    // case. Empty text and a leading digit pass through as they are.
    const Case cases[] = {
        {"tables", "Tables"},
        {"hold bill name", "Hold bill name"},
        {"", ""},
        {"Table", "Table"},
        {"1 table", "1 table"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(capitalizeFirst(c.text), c.expected) << c.text;
}

TEST(BusinessPresets, ChangeTargetOnlyWhenThePresetDiffers)
{
    struct Case
    {
        const char* name;
        const char* current;
        const char* requested;
        std::optional<std::string> expected;
    };
    // The request is normalised before it is compared. From general, "cafe" becomes general and
    // nothing changes, so the result is nullopt; from liquor, "Liquor" misses the exact key,
    // becomes general and counts as a real change.
    const Case cases[] = {
        {"same preset", "general", "general", std::nullopt},
        {"unknown request is general", "general", "cafe", std::nullopt},
        {"new preset", "general", "restaurant", "restaurant"},
        {"unknown request from another preset", "liquor", "Liquor", "general"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(businessPresetChangeTarget(c.current, c.requested), c.expected) << c.name;
}

TEST(BusinessPresets, ChangeIsLoggedFirstInTheProductLog)
{
    // The time is handed in, so the record's time can be compared exactly and does not depend on
    // the clock.
    const BillingDateTime time = BillingDateTime::local(2026, 3, 12, 14, 5, 9, 250);
    BillingProductLog older;
    older.id = "older";
    older.productName = "Tea";
    BillingStoreSnapshot snapshot = BillingStoreSnapshot::empty().copyWith(
        {.productLogs = makeRecordList<BillingProductLog>({std::make_shared<const BillingProductLog>(older)})});

    const BillingStoreSnapshot changed = snapshotWithBusinessPresetChange(snapshot, "general", "restaurant", time);

    // Stops the test on a wrong size, because front() and at(1) below need both entries.
    ASSERT_EQ(changed.productLogs->size(), 2u);
    const BillingProductLog& log = *changed.productLogs->front();
    EXPECT_FALSE(log.id.empty());
    EXPECT_EQ(log.time, time);
    EXPECT_EQ(log.action, "preset_changed");
    EXPECT_EQ(log.productId, "");
    EXPECT_EQ(log.productName, "Business preset");
    EXPECT_EQ(log.details, "Preset changed: General Retail -> Restaurant");
    // Compares pointers: the older record itself must be carried over to second place, not rebuilt
    // with equal fields.
    EXPECT_EQ(changed.productLogs->at(1), snapshot.productLogs->front());
    // The input still holds one entry, so the new record must not be inserted into the list that
    // the old snapshot holds.
    EXPECT_EQ(snapshot.productLogs->size(), 1u);
    EXPECT_EQ(changed.products, snapshot.products);
    EXPECT_EQ(changed.dayCloses, snapshot.dayCloses);

    EXPECT_EQ(businessPresetChangeLog("clothing", "liquor", time).details,
              "Preset changed: Clothing / Similar Store -> Liquor / Bar");
    // Equal presets and an equal time must still give different ids, so an id built from those
    // values alone would fail.
    EXPECT_NE(businessPresetChangeLog("general", "liquor", time).id,
              businessPresetChangeLog("general", "liquor", time).id);
}

} // namespace business_presets_test
