#pragma once

#include "models/billing_date_time.h"
#include "services/token/token_price_list.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Keeps token mode's price list in "inventory.json" in the documents folder:
// one compact JSON object of name to unit price, in the list's order.
//
// Reading is lenient: a later duplicate name replaces the earlier price in the
// earlier place, unusable prices read as 0, and text that is no JSON object
// reads as an empty list. The legacy preference "liquorPrices" is consulted
// only while "inventory.json" does not exist, so a list the user emptied
// stays empty. A file that cannot be decoded is copied to
// "inventory.json.bad-<time stamp>" before anything is written over it.
//
// Files that are not UTF-8 and files or folders that cannot be used make the
// operations throw.
class InventoryService
{
public:
    static constexpr std::string_view kFileName = "inventory.json";
    static constexpr std::string_view kBackupFileName = "inventory_backup.json";
    static constexpr std::string_view kBackupTimeKey = "inventoryBackupTime";
    static constexpr std::string_view kLegacyPricesKey = "liquorPrices";
    static constexpr std::int64_t kBackupLifetimeMs = 86'400'000;

    static TokenPriceList load();
    static void save(const TokenPriceList& list);

    // The list as it was just before "Delete All Products", for 24 hours.
    static void backup(const TokenPriceList& list);
    static bool hasRecoverableBackup();
    static std::optional<TokenPriceList> restoreBackup();
    // The backed-up list made the price list, and the backup used up, in
    // one step: when it throws, the list and the backup are as they were,
    // for another try. A recovered backup is never offered again.
    static std::optional<TokenPriceList> recoverBackup();
    // Throws only when the backup file cannot be removed.
    static void clearBackup();

    // A new file in the exports folder, named after the present time.
    static std::filesystem::path exportToFile(const TokenPriceList& list);
    // A missing file gives an empty list.
    static TokenPriceList importFromFile(const std::filesystem::path& path);

    // Exports go to a folder only this user can read: by default the private
    // exports folder of the temporary folder that product exports use.
    static void setExportDirectory(const std::filesystem::path& path);
    static std::filesystem::path exportDirectory();

    // The file form of a list, and its lenient reading.
    static std::string encode(const TokenPriceList& list);
    static TokenPriceList decode(std::string_view text);
    // "pelmar_inventory_2024-01-15T10-30-45.123.json" for that local time.
    static std::string exportFileName(const BillingDateTime& time);

    // The present time in milliseconds since the epoch; tests may move it.
    static void setClockForTesting(std::function<std::int64_t()> nowMs);

private:
    static std::filesystem::path filePath(std::string_view name);
    // The backup while it is recoverable, left in place; an expired one is
    // removed.
    static std::optional<TokenPriceList> readRecoverableBackup();
    // clearBackup for a backup nothing rests on any more (expired): a
    // failure is only logged, as the `which` backup's.
    static void clearBackupIfPossible(std::string_view which);
};
