/*
 * Moves the token history and closed date keys between memory and the preference store. load takes
 * the stored history if there is any text, and otherwise reads the older file and passes what it
 * finds to save. save first lets keepUnreadableHistoryAside copy a history that would not decode,
 * then replaces both keys together. The decoders skip or empty out what they cannot read instead
 * of throwing, so a failure that reaches the caller of load comes from the preference store side.
 */
#include "services/token/token_store_service.h"

#include "services/billing_store/billing_backup_service.h"
#include "models/billing_value_readers.h"
#include "services/preferences/preference_store.h"
#include "utils/atomic_file.h"
#include "models/billing_formatters.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string badCopyStamp()
{
    std::string stamp = BillingDateTime::now().toIsoString();
    // Colons are not allowed in Windows file names, so "2024-01-15T10:30:45.123" becomes
    // "2024-01-15T103045123".
    std::erase_if(stamp, [](char c) { return c == ':' || c == '.'; });
    return stamp;
}

std::optional<int> parseKeyPart(std::string_view part)
{
    const std::string text = text_utils::trim(part);
    if (text.empty())
        return std::nullopt;
    std::size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // At most nine digits, so the largest value, 999999999, fits a 32-bit int and std::stoi cannot
    // overflow. A sign with no digits is refused here too.
    if (start == text.size() || text.size() - start > 9)
        return std::nullopt;
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    return std::stoi(text);
}

} // namespace

std::string TokenStoreService::dateKeyFor(const BillingDateTime& dateTime)
{
    return billing_formatters::dateKey(dateTime);
}

std::optional<BillingDateTime> TokenStoreService::dateFromKey(std::string_view key)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        // Each dash separates, even a leading one: "2024-01-15" gives three parts, while
        // "-5-01-02" gives four and is refused below. A dash at the end adds an empty part, which
        // parseKeyPart turns down.
        const std::size_t dash = key.find('-', start);
        parts.push_back(key.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos)
            break;
        start = dash + 1;
    }
    if (parts.size() != 3)
        return std::nullopt;
    const auto year = parseKeyPart(parts[0]);
    const auto month = parseKeyPart(parts[1]);
    const auto day = parseKeyPart(parts[2]);
    if (!year || !month || !day)
        return std::nullopt;
    return BillingDateTime::local(*year, *month, *day);
}

std::vector<std::shared_ptr<TokenEntry>> TokenStoreService::decodeHistory(const BillingJson& value)
{
    std::vector<std::shared_ptr<TokenEntry>> entries;
    if (!value.is_array())
        return entries;
    for (const BillingJson& element : value) {
        if (!element.is_object())
            continue;
        // The try stands inside the loop so that one unreadable entry costs only itself, and the
        // entries after it are still read.
        try {
            auto entry = std::make_shared<TokenEntry>(TokenEntry::fromJson(element));
            // An entry without items is left out of the loaded history without a message.
            if (entry->items.empty())
                continue;
            entries.push_back(std::move(entry));
        } catch (const std::exception& error) {
            std::cerr << "Skipping unreadable token history entry: " << error.what() << '\n';
        }
    }
    return entries;
}

std::vector<std::shared_ptr<TokenEntry>> TokenStoreService::decodeHistoryJson(std::string_view text)
{
    try {
        return decodeHistory(outside_json::parse(text));
    } catch (const std::exception& error) {
        std::cerr << "Stored token history could not be decoded: " << error.what() << '\n';
        return {};
    }
}

std::set<std::string> TokenStoreService::decodeClosedDateKeys(const std::optional<BillingJson>& value)
{
    std::set<std::string> keys;
    if (!value)
        return keys;
    const auto takeList = [&keys](const BillingJson& list) {
        for (const BillingJson& element : list)
            keys.insert(billing_store_service::readText(element, "null"));
    };
    try {
        // The keys may be a JSON array or a string that holds one. Other values, and blank
        // strings, give no keys.
        if (value->is_array()) {
            takeList(*value);
        } else if (value->is_string() && !text_utils::isBlank(value->get_ref<const std::string&>())) {
            const BillingJson decoded = outside_json::parse(value->get_ref<const std::string&>());
            if (decoded.is_array())
                takeList(decoded);
        }
    } catch (const std::exception&) {
        // Keys taken before the failure are dropped as well: the result is the whole list or
        // nothing.
        keys.clear();
    }
    return keys;
}

std::string TokenStoreService::encodeHistory(const std::vector<std::shared_ptr<TokenEntry>>& entries)
{
    BillingJson list = BillingJson::array();
    for (const auto& entry : entries)
        if (entry)
            list.push_back(entry->toJson());
    // No entries give "[]", which is not blank, so load accepts an emptied history and does not
    // bring back the tokens of the older file.
    return list.dump();
}

fs::path TokenStoreService::legacyFilePath()
{
    return BillingBackupService::documentsDirectory() / std::string(kLegacyFileName);
}

TokenStoreSnapshot TokenStoreService::loadFileFallback()
{
    try {
        const fs::path path = legacyFilePath();
        if (!fs::exists(path))
            return {};
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open " + path.string());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        if (text_utils::isBlank(text))
            return {};
        const BillingJson decoded = outside_json::parse(text);
        if (!decoded.is_object())
            return {};
        TokenStoreSnapshot snapshot;
        snapshot.entries = decodeHistory(billing_store_service::valueAt(decoded, "history"));
        // Without this check a missing key would make at throw, and the catch below would discard
        // the entries already read.
        if (decoded.contains("closedDateKeys"))
            snapshot.closedDateKeys = decodeClosedDateKeys(decoded.at("closedDateKeys"));
        return snapshot;
    } catch (const std::exception& error) {
        std::cerr << "Token file fallback load failed: " << error.what() << '\n';
        return {};
    }
}

TokenStoreSnapshot TokenStoreService::load()
{
    const auto store = PreferenceStore::instance();
    // Only missing or blank text leads to the older file. Text that fails to decode stays in this
    // branch and loads as no tokens.
    if (const std::optional<std::string> text = store->getString(kHistoryKey); text && !text_utils::isBlank(*text)) {
        TokenStoreSnapshot snapshot;
        snapshot.entries = decodeHistoryJson(*text);
        snapshot.closedDateKeys = decodeClosedDateKeys(store->getValue(kClosedDateKeysKey));
        return snapshot;
    }
    TokenStoreSnapshot legacy = loadFileFallback();
    // With nothing to move over, nothing is written, so the next load looks at the file again.
    if (legacy.entries.empty() && legacy.closedDateKeys.empty())
        return legacy;
    // Writes a history that is not blank even when only closed keys were found, so later loads
    // stop at the branch above. A SaveError goes on to the caller.
    save(legacy);
    return legacy;
}

void TokenStoreService::keepUnreadableHistoryAside()
{
    const auto store = PreferenceStore::instance();
    const std::optional<BillingJson> stored = store->getValue(kHistoryKey);
    if (!stored)
        return;
    std::string text;
    if (stored->is_string()) {
        text = stored->get<std::string>();
        if (text_utils::isBlank(text))
            return;
        try {
            // An array is what decodeHistory can read, so it needs no copy. Text that fails to
            // parse, or parses to something else such as "{}", goes on to be copied.
            if (outside_json::parse(text).is_array())
                return;
        } catch (const std::exception&) {
        }
    } else {
        // A stored value of another type is kept as its JSON text.
        text = stored->dump();
    }
    const fs::path folder = fs::path(store->filePath()).parent_path();
    const fs::path aside = folder / ("tokenHistory.bad-" + badCopyStamp() + ".json");
    try {
        atomic_file::writeFileAtomically(aside, text);
    } catch (const std::exception& error) {
        // Saving over the unreadable text would lose it for good.
        throw SaveError(std::string("Unreadable token history could not be kept aside: ") + error.what());
    }
}

void TokenStoreService::save(const TokenStoreSnapshot& snapshot)
{
    // Must come before the write, which replaces the old text. If the copy fails, the SaveError
    // leaves the stored history untouched.
    keepUnreadableHistoryAside();
    // The history is stored as a string of JSON but the keys as a real array, which is why load
    // reads one with getString and the other with getValue.
    const std::vector<std::string> keys(snapshot.closedDateKeys.begin(), snapshot.closedDateKeys.end());
    // One write for both: a history stored without its closed keys would
    // keep a token the caller undid, or reopen cycles nobody touched.
    if (!PreferenceStore::instance()->setValues(
            {{kHistoryKey, BillingJson(encodeHistory(snapshot.entries))}, {kClosedDateKeysKey, BillingJson(keys)}}))
        throw SaveError("The preference store failed to save the token history.");
}
