#pragma once

#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "services/token/token_store_snapshot.h"

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The token history and the closed date cycles of this PC, kept in the
// preference store under "tokenHistory" (a compact JSON array) and
// "closedDateKeys" (a sorted list). Older installations kept them in
// "pelmar_token_store.json" in the documents folder; the first load that
// finds no history moves that file's content over once (the file itself is
// never changed).
//
// History text that cannot be decoded loads as no tokens; before the next
// save replaces it, it is copied beside the preference file as
// "tokenHistory.bad-<time stamp>.json", so no token is lost to a bad byte.
class TokenStoreService
{
public:
    static constexpr std::string_view kHistoryKey = "tokenHistory";
    static constexpr std::string_view kClosedDateKeysKey = "closedDateKeys";
    static constexpr std::string_view kLegacyFileName = "pelmar_token_store.json";

    // Thrown when the preference store did not take a write.
    class SaveError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Fails only when moving the legacy file over fails to save.
    static TokenStoreSnapshot load();
    // Writes both keys in one write: both are stored, or neither.
    static void save(const TokenStoreSnapshot& snapshot);

    static std::string dateKeyFor(const BillingDateTime& dateTime);
    // Midnight of that local date; out-of-range months and days roll over.
    static std::optional<BillingDateTime> dateFromKey(std::string_view key);

    // The stored forms, open for their tests.
    static std::vector<std::shared_ptr<TokenEntry>> decodeHistoryJson(std::string_view text);
    static std::vector<std::shared_ptr<TokenEntry>> decodeHistory(const BillingJson& value);
    static std::set<std::string> decodeClosedDateKeys(const std::optional<BillingJson>& value);
    static std::string encodeHistory(const std::vector<std::shared_ptr<TokenEntry>>& entries);

private:
    static TokenStoreSnapshot loadFileFallback();
    static std::filesystem::path legacyFilePath();
    static void keepUnreadableHistoryAside();
};
