/*
 * Keeps preferences as one JSON object, loaded whole on first use and rewritten whole on a change.
 * The getters and setters take mutex_ and then call find(), ensureLoaded(), load() or writeFile(),
 * which lock nothing themselves and rely on the caller's lock. The setters and remove() all go
 * through setValues(), which writes a changed copy and adopts it in memory only after the write
 * succeeded. A file that cannot be read or parsed sets corruptPending_, and the next write first
 * copies that file aside.
 */
#include "services/preferences/preference_store.h"

#include "models/billing_date_time.h"
#include "utils/atomic_file.h"
#include "utils/outside_json.h"
#include "utils/utf8_path.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using utf8_path::pathFromUtf8;

namespace {

// JSON has no form for NaN or infinity and the dump would write null, losing the number at the
// next load. Arrays and objects are searched at every depth.
bool holdsNonFiniteNumber(const BillingJson& value)
{
    if (value.is_number_float())
        return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& item : value)
            if (holdsNonFiniteNumber(item))
                return true;
    }
    return false;
}

std::string corruptCopyStamp()
{
    std::string stamp = BillingDateTime::now().toIsoString();
    // Windows does not allow colons in file names.
    std::erase_if(stamp, [](char c) { return c == ':' || c == '.'; });
    return stamp;
}

// Tells an empty file, which loads as no preferences, from a damaged one, which has to be kept.
bool isBlankText(const std::string& text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

struct SharedInstance
{
    std::mutex mutex;
    std::shared_ptr<PreferenceStore> store;
};

SharedInstance& sharedInstance()
{
    static SharedInstance shared;
    return shared;
}

} // namespace

// Touches no file; the first read or write loads it.
PreferenceStore::PreferenceStore(std::string filePath) : filePath_(std::move(filePath)) {}

// The same path keeps the present store with its loaded values. Another path makes a new store,
// while anyone still holding the old pointer goes on using the old one.
void PreferenceStore::setInstancePath(const std::string& filePath)
{
    auto& shared = sharedInstance();
    std::lock_guard lock(shared.mutex);
    if (!shared.store || shared.store->filePath() != filePath)
        shared.store = std::make_shared<PreferenceStore>(filePath);
}

std::shared_ptr<PreferenceStore> PreferenceStore::instance()
{
    auto& shared = sharedInstance();
    std::lock_guard lock(shared.mutex);
    if (!shared.store)
        throw std::logic_error("the preference file has not been chosen yet");
    return shared.store;
}

std::optional<std::string> PreferenceStore::getString(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const BillingJson* value = find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> PreferenceStore::getBool(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const BillingJson* value = find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> PreferenceStore::getInt(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const BillingJson* value = find(key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // A number above the signed maximum would turn negative in the conversion below, so it reads
    // as absent.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return value->get<std::int64_t>();
}

std::optional<double> PreferenceStore::getDouble(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const BillingJson* value = find(key);
    // A plain 3 in the file is an integer and gives nothing here. setDouble() values come back,
    // because 3.0 is written with its decimal point.
    if (!value || !value->is_number_float())
        return std::nullopt;
    return value->get<double>();
}

std::optional<BillingJson> PreferenceStore::getValue(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const BillingJson* value = find(key);
    if (!value)
        return std::nullopt;
    // Copied under the lock, since the pointer from find() may not outlive the next change.
    return *value;
}

std::optional<std::vector<std::string>> PreferenceStore::getStringList(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const BillingJson* value = find(key);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const auto& item : *value) {
        // One item that is not a string makes the whole list read as absent, rather than
        // shortened.
        if (!item.is_string())
            return std::nullopt;
        list.push_back(item.get<std::string>());
    }
    return list;
}

bool PreferenceStore::setString(std::string_view key, const std::string& value)
{
    return setValues({{key, value}});
}

bool PreferenceStore::setBool(std::string_view key, bool value)
{
    return setValues({{key, value}});
}

bool PreferenceStore::setInt(std::string_view key, std::int64_t value)
{
    return setValues({{key, value}});
}

bool PreferenceStore::setDouble(std::string_view key, double value)
{
    return setValues({{key, value}});
}

bool PreferenceStore::setStringList(std::string_view key, const std::vector<std::string>& value)
{
    return setValues({{key, BillingJson(value)}});
}

bool PreferenceStore::setStrings(const std::vector<std::pair<std::string_view, std::string>>& entries)
{
    std::vector<std::pair<std::string_view, BillingJson>> values;
    values.reserve(entries.size());
    for (const auto& [key, value] : entries)
        values.emplace_back(key, value);
    return setValues(values);
}

bool PreferenceStore::setValues(const std::vector<std::pair<std::string_view, BillingJson>>& entries)
{
    // Checked before anything changes: one such number refuses the whole batch, its good entries
    // included.
    for (const auto& entry : entries)
        if (holdsNonFiniteNumber(entry.second))
            return false;
    std::lock_guard lock(mutex_);
    ensureLoaded();
    const auto storedKey = [](std::string_view key) { return std::string(kKeyPrefix) + std::string(key); };
    // Removing keys that are not there changes nothing, and writes nothing.
    if (std::none_of(entries.begin(), entries.end(), [&](const auto& entry) {
            // An entry with a value counts as a change even if the same value is already stored.
            return !entry.second.is_null() || values_.contains(storedKey(entry.first));
        }))
        return true;
    BillingJson changed = values_;
    // Applied in order, so for a key listed twice the later entry stands.
    for (const auto& [key, value] : entries) {
        if (value.is_null())
            changed.erase(storedKey(key));
        else
            changed[storedKey(key)] = value;
    }
    // All entries go out in one write, so values that belong together are stored together or not
    // at all.
    if (!writeFile(changed))
        return false;
    values_ = std::move(changed);
    return true;
}

bool PreferenceStore::remove(std::string_view key)
{
    // Also true when the key was not there, as that needs no write.
    return setValues({{key, nullptr}});
}

bool PreferenceStore::containsKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    // A null found in the file counts as present here, though the typed getters give nothing for
    // it.
    return find(key) != nullptr;
}

std::vector<std::string> PreferenceStore::keys()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    std::vector<std::string> result;
    // Entries without the prefix are left out of the list but stay in values_, so later writes
    // keep them in the file.
    for (const auto& [storedKey, value] : values_.items())
        if (storedKey.starts_with(kKeyPrefix))
            result.push_back(storedKey.substr(kKeyPrefix.size()));
    return result;
}

// Drops the values in memory first, so a file that has become unreadable leaves the store empty.
void PreferenceStore::reload()
{
    std::lock_guard lock(mutex_);
    load();
}

void PreferenceStore::ensureLoaded()
{
    if (!loaded_)
        load();
}

void PreferenceStore::load()
{
    values_ = BillingJson::object();
    corruptPending_ = false;
    // Set before reading, so a failed read is not repeated by every getter; after that only
    // reload() reads the file again.
    loaded_ = true;

    const fs::path path = pathFromUtf8(filePath_);
    std::error_code error;
    if (!fs::exists(path, error)) {
        // A file we cannot even look at is treated like an unreadable one, so
        // no write replaces it unseen.
        corruptPending_ = bool(error);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        corruptPending_ = true;
        return;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    // Returns with corruptPending_ unset, so the next write replaces the blank file without a
    // copy.
    if (isBlankText(text))
        return;
    std::optional<BillingJson> parsed = outside_json::tryParse(text);
    if (!parsed || !parsed->is_object()) {
        corruptPending_ = true;
        return;
    }
    values_ = std::move(*parsed);
}

// The pointer leads into values_ and holds only while the caller keeps the lock and changes
// nothing.
const BillingJson* PreferenceStore::find(std::string_view key)
{
    ensureLoaded();
    const auto found = values_.find(std::string(kKeyPrefix) + std::string(key));
    return found == values_.end() ? nullptr : &*found;
}

bool PreferenceStore::writeFile(const BillingJson& values)
{
    const fs::path target = pathFromUtf8(filePath_);
    std::error_code error;
    // A bare file name has no parent, so there is no folder to create.
    if (target.has_parent_path()) {
        atomic_file::createPrivateDirectories(target.parent_path(), error);
        if (error)
            return false;
    }
    // If the damaged file cannot be copied, the write is given up and that file stays as it is.
    if (corruptPending_ && !keepCorruptFile())
        return false;

    // Invalid UTF-8 in a string is written as the replacement character. The default handler would
    // throw here, outside the try block, and the setter would throw instead of returning false.
    const std::string text = values.dump(-1, ' ', false, BillingJson::error_handler_t::replace);
    try {
        atomic_file::writeFileAtomically(target, text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool PreferenceStore::keepCorruptFile()
{
    const fs::path source = pathFromUtf8(filePath_);
    std::error_code error;
    // A file that has vanished since loading leaves nothing to keep, so the write may go ahead.
    const bool exists = fs::exists(source, error);
    if (error)
        return false;
    if (exists) {
        const std::string base = filePath_ + ".corrupt-" + corruptCopyStamp();
        fs::path copy = pathFromUtf8(base);
        // A taken name gets "-2", then "-3" and so on, until a free one is found or the look-up
        // fails.
        for (int attempt = 2; fs::exists(copy, error) && !error; ++attempt)
            copy = pathFromUtf8(base + "-" + std::to_string(attempt));
        // With copy_options::none an existing target is an error, so an earlier copy is not
        // overwritten even if it appears after the check above.
        if (error || !fs::copy_file(source, copy, fs::copy_options::none, error) || error)
            return false;
    }
    // Cleared only once the copy is made, so later writes do not make another.
    corruptPending_ = false;
    return true;
}
