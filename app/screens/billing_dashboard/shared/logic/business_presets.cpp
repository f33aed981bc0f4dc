/*
 * Maps a business preset key to the words, labels and workflow switches that go with it, and
 * records a change of preset in the product log. Keys pass through one normalising step before
 * they choose anything, so the later branches deal only with known keys. For a change, the target
 * is worked out first; when there is one, the old and new keys go into a log entry that is placed
 * in a new snapshot. Writing the preference and the snapshot is left to the caller.
 */
#include "screens/billing_dashboard/shared/logic/business_presets.h"

#include "services/billing_store/billing_store_service.h"
#include "models/billing_value_sets.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace billing_dashboard_screen {

namespace {

constexpr std::string_view kRestaurant = "restaurant";
constexpr std::string_view kLiquor = "liquor";

bool isRestaurant(std::string_view key)
{
    return normalizeBusinessPreset(key) == kRestaurant;
}

} // namespace

std::string normalizeBusinessPreset(std::string_view key)
{
    const bool known = std::find(kBusinessPresetKeys.begin(), kBusinessPresetKeys.end(), key)
                       != kBusinessPresetKeys.end();
    // The result is an owned string, so it stays valid after the text behind the key is gone.
    return std::string(known ? key : kDefaultBusinessPreset);
}

std::string normalizeBusinessPreset(const std::optional<std::string>& key)
{
    // The explicit view selects the overload above. A plain string converts equally well to either
    // parameter type, so the call would be ambiguous without it.
    return key ? normalizeBusinessPreset(std::string_view(*key)) : std::string(kDefaultBusinessPreset);
}

BusinessPresetDetails businessPresetDetails(std::string_view key)
{
    const std::string preset = normalizeBusinessPreset(key);
    if (preset == "restaurant")
        return {"Restaurant", "Tables, KOT, counter stock and purchase workflow.", "restaurant_menu"};
    if (preset == "liquor")
        return {"Liquor / Bar", "Bottle, peg and loose ml stock deduction.", "local_bar"};
    if (preset == "kirana")
        return {"Kirana / Dairy", "Weight and liquid stock with kg, gram and ml.", "scale"};
    if (preset == "clothing")
        return {"Clothing / Similar Store", "Simple piece-based stock and cleaner product fields.",
                "checkroom"};
    if (preset == "hardware")
        return {"Hardware", "Retail and bulk billing with stock and supplier ledger.", "construction"};
    if (preset == "pharmacy")
        return {"Pharmacy", "Barcode billing, stock alerts and customer credit.", "medication"};
    if (preset == "wholesale")
        return {"Wholesale", "Bulk sales, credit ledger, purchases and reports.", "inventory"};
    if (preset == "services")
        return {"Services / Repair", "Simple billing, collections, expenses and reports.", "build_circle"};
    // After normalising, only "general" reaches this line. A key added to the preset list without
    // a branch here would also show as General Retail.
    return {"General Retail", "Fast billing, barcode, stock, credit and reports.", "storefront"};
}

bool businessPresetUsesRestaurantWorkflow(std::string_view key)
{
    return isRestaurant(key);
}

// This is wider than the restaurant workflow: "liquor" uses kitchen tickets too, yet its slots are
// still called hold bills.
bool businessPresetUsesKot(std::string_view key)
{
    const std::string preset = normalizeBusinessPreset(key);
    return preset == kRestaurant || preset == kLiquor;
}

std::string businessPresetSlotTerm(std::string_view key)
{
    return isRestaurant(key) ? "table" : "hold bill";
}

std::string businessPresetSlotTermPlural(std::string_view key)
{
    return isRestaurant(key) ? "tables" : "hold bills";
}

std::string businessPresetDefaultSlotLabel(std::string_view key, int slot)
{
    // The section name supplies the word, so slot 3 gives "Table 3" for a restaurant and "Bill 3"
    // for a bar, and the two labels cannot drift apart.
    return businessPresetDefaultSectionName(key) + " " + std::to_string(slot);
}

std::string businessPresetDefaultSectionName(std::string_view key)
{
    return isRestaurant(key) ? "Table" : "Bill";
}

// The short and long forms apply only to presets without kitchen tickets; for the others `compact`
// changes nothing. A preset added to the ticket rule gets this label as well.
std::string businessPresetTransferLabel(std::string_view key, bool compact)
{
    // Restaurants and bars move stock from the godown to the counter, and
    // that is what their staff call it.
    if (businessPresetUsesKot(key))
        return "GTC";
    return compact ? "Transfer" : "Stock Transfer";
}

std::string capitalizeFirst(std::string_view text)
{
    std::string result(text);
    // The explicit a to z range keeps the result independent of the locale and leaves the bytes of
    // non-ASCII letters alone. Empty text is tested first, since it has no front character.
    if (!result.empty() && result.front() >= 'a' && result.front() <= 'z')
        result.front() = static_cast<char>(result.front() - 'a' + 'A');
    return result;
}

std::optional<std::string> businessPresetChangeTarget(std::string_view currentKey,
                                                      std::string_view requestedKey)
{
    // The requested key is normalised before the comparison. With "general" current, a request for
    // "Restaurant" is not a known key, becomes "general" and so counts as no change.
    std::string target = normalizeBusinessPreset(requestedKey);
    if (target == currentKey)
        return std::nullopt;
    return target;
}

BillingProductLog businessPresetChangeLog(std::string_view oldKey, std::string_view newKey,
                                          const BillingDateTime& time)
{
    BillingProductLog log;
    log.id = BillingStoreService::newId();
    log.time = time;
    log.action = std::string(BillingProductLogAction::presetChanged);
    // The entry belongs to no product, so the id stays empty and the name field carries a fixed
    // label in its place.
    log.productId.clear();
    log.productName = "Business preset";
    // Titles are written into the text, not keys, so entries already logged keep their wording if
    // a title is changed later.
    log.details = "Preset changed: " + businessPresetDetails(oldKey).title + " -> "
                  + businessPresetDetails(newKey).title;
    return log;
}

BillingStoreSnapshot snapshotWithBusinessPresetChange(const BillingStoreSnapshot& snapshot,
                                                      std::string_view oldKey,
                                                      std::string_view newKey,
                                                      const BillingDateTime& time)
{
    // Only the product logs are named in the changes. The entry is shared as const, so a snapshot
    // holding it cannot alter it through that pointer.
    return snapshot.copyWith({.productLogs = prependRecords<BillingProductLog>(
                                  {std::make_shared<const BillingProductLog>(
                                      businessPresetChangeLog(oldKey, newKey, time))},
                                  snapshot.productLogs)});
}

} // namespace billing_dashboard_screen
