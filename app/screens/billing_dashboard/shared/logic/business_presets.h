#pragma once

#include "models/billing_catalogue_records.h"
#include "models/billing_date_time.h"
#include "services/billing_store/billing_store_snapshot.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The kind of business the billing side serves. It decides words (tables or
// hold bills, the name of the transfer slot), default slot labels and whether
// kitchen order tickets are part of the flow. Every function normalises the
// key it is given, so an unknown or missing key behaves as "general".
namespace billing_dashboard_screen {

inline constexpr std::string_view kBusinessPresetPreferenceKey = "billingBusinessPreset";
inline constexpr std::string_view kDefaultBusinessPreset = "general";

// In the order the business profile card shows them.
inline constexpr std::array<std::string_view, 9> kBusinessPresetKeys = {
    "general", "restaurant", "liquor", "kirana", "clothing",
    "hardware", "pharmacy", "wholesale", "services",
};

// Changing the preset is a product-setup change, so it asks for that right.
inline constexpr std::string_view kBusinessPresetPermissionKey = "addEditProducts";
inline constexpr std::string_view kBusinessPresetActionText = "change business preset";

struct BusinessPresetDetails
{
    std::string title;
    std::string description;
    // The outlined icon the card shows: "storefront", "restaurant_menu",
    // "local_bar", "scale", "checkroom", "construction", "medication",
    // "inventory" or "build_circle".
    std::string icon;
};

// The key itself when it is one of the nine (compared exactly, so
// "Restaurant" is not a key), else "general".
std::string normalizeBusinessPreset(std::string_view key);
std::string normalizeBusinessPreset(const std::optional<std::string>& key);

BusinessPresetDetails businessPresetDetails(std::string_view key);

bool businessPresetUsesRestaurantWorkflow(std::string_view key);
bool businessPresetUsesKot(std::string_view key);

// "table" / "tables" for restaurants, "hold bill" / "hold bills" otherwise.
std::string businessPresetSlotTerm(std::string_view key);
std::string businessPresetSlotTermPlural(std::string_view key);

// "Table 3" or "Bill 3".
std::string businessPresetDefaultSlotLabel(std::string_view key, int slot);
// "Table" or "Bill".
std::string businessPresetDefaultSectionName(std::string_view key);

// "GTC" for restaurants and bars, else "Stock Transfer", or "Transfer" where
// space is short.
std::string businessPresetTransferLabel(std::string_view key, bool compact = false);

// The first character upper-cased ("tables" gives "Tables"). Only ASCII
// letters change: the texts it is used on are the English slot terms.
std::string capitalizeFirst(std::string_view text);

// The normalised requested key when it differs from the current preset; none
// when there is nothing to change (and so nothing to ask or write).
std::optional<std::string> businessPresetChangeTarget(std::string_view currentKey,
                                                      std::string_view requestedKey);

// The product log entry of a preset change: "Preset changed: General Retail ->
// Restaurant", stamped with `time` (the business date with the present clock
// time) and a new id.
BillingProductLog businessPresetChangeLog(std::string_view oldKey, std::string_view newKey,
                                          const BillingDateTime& time);

// The snapshot with the change's log entry put before all others (the product
// log is kept newest first). Every other list is the same list object.
BillingStoreSnapshot snapshotWithBusinessPresetChange(const BillingStoreSnapshot& snapshot,
                                                      std::string_view oldKey,
                                                      std::string_view newKey,
                                                      const BillingDateTime& time);

} // namespace billing_dashboard_screen
