#include "services/token/inventory_service.h"

#include "utils/private_export_folder.h"
#include "services/billing_store/billing_backup_service.h"
#include "models/billing_json.h"
#include "models/billing_value_readers.h"
#include "services/preferences/preference_store.h"
#include "utils/amount_text.h"
#include "utils/atomic_file.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::mutex settingsMutex;
fs::path exportFolder;
std::function<std::int64_t()> testNowMs;

std::int64_t nowMs()
{
    {
        std::lock_guard lock(settingsMutex);
        if (testNowMs)
            return testNowMs();
    }
    return BillingDateTime::now().microsecondsSinceEpoch() / 1000;
}

std::string readWholeFile(const fs::path& path)
{
    // A folder opens like a file here and reads as nothing: it would pass
    // for an empty list.
    if (fs::is_directory(path))
        throw std::runtime_error("Cannot read " + path.string() + ": a folder stands under its name");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open " + path.string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("Cannot read " + path.string());
    return buffer.str();
}

// The file must be UTF-8 text; serialising it as a JSON string checks that.
void requireUtf8(const std::string& text, const fs::path& path)
{
    try {
        (void)BillingJson(text).dump();
    } catch (const BillingJson::exception&) {
        throw std::runtime_error("Not UTF-8 text: " + path.string());
    }
}

std::optional<BillingJson> parseObject(std::string_view text)
{
    if (text_utils::trim(text).empty())
        return std::nullopt;
    try {
        BillingJson decoded = outside_json::parse(text);
        if (decoded.is_object())
            return decoded;
    } catch (const BillingJson::exception&) {
    }
    return std::nullopt;
}

double readPrice(const BillingJson& value)
{
    if (value.is_number())
        return value.get<double>();
    return amount_text::parseDecimal(billing_store_service::readText(value, "null")).value_or(0);
}

TokenPriceList fromObject(const BillingJson& object)
{
    TokenPriceList list;
    for (const auto& [key, value] : object.items()) {
        const std::string name = text_utils::trim(key);
        if (!name.empty())
            list.set(name, readPrice(value));
    }
    return list;
}

void writeList(const fs::path& path, const TokenPriceList& list)
{
    // A new user's documents folder need not exist yet (a desktop makes it
    // at its first login, a bare account never): the list is kept there all
    // the same, as the backups folder is, rather than never saved.
    if (!path.parent_path().empty())
        fs::create_directories(path.parent_path());
    atomic_file::writeFileAtomically(path, InventoryService::encode(list));
}

// Once the backup file is gone nothing is offered, whatever time stays
// stored, so a time that cannot be removed does no harm.
void forgetBackupTime()
{
    if (!PreferenceStore::instance()->remove(InventoryService::kBackupTimeKey))
        std::cerr << "Token price list backup time could not be removed\n";
}

std::string stampNow()
{
    std::string stamp = BillingDateTime::now().toIsoString();
    std::erase_if(stamp, [](char c) { return c == ':' || c == '.'; });
    return stamp;
}

} // namespace

fs::path InventoryService::filePath(std::string_view name)
{
    return BillingBackupService::documentsDirectory() / std::string(name);
}

std::string InventoryService::encode(const TokenPriceList& list)
{
    BillingJson object = BillingJson::object();
    for (const auto& [name, price] : list.entries())
        object[name] = std::isfinite(price) ? price : 0.0;
    return object.dump();
}

TokenPriceList InventoryService::decode(std::string_view text)
{
    const std::optional<BillingJson> object = parseObject(text);
    return object ? fromObject(*object) : TokenPriceList();
}

TokenPriceList InventoryService::load()
{
    const fs::path path = filePath(kFileName);
    if (fs::exists(path)) {
        const std::string text = readWholeFile(path);
        requireUtf8(text, path);
        if (parseObject(text) || text_utils::trim(text).empty())
            return decode(text);
        // Unreadable: keep what it held, then start again from an empty list
        // rather than bring back a list the user may have emptied.
        fs::path aside = path;
        aside += ".bad-" + stampNow();
        atomic_file::writeFileAtomically(aside, text);
        std::cerr << "Token price list unreadable, kept as " << aside.string() << '\n';
        writeList(path, TokenPriceList());
        return {};
    }
    TokenPriceList list;
    if (const std::optional<std::string> legacy = PreferenceStore::instance()->getString(kLegacyPricesKey);
        legacy && !legacy->empty())
        list = decode(*legacy);
    writeList(path, list);
    return list;
}

void InventoryService::save(const TokenPriceList& list)
{
    writeList(filePath(kFileName), list);
}

void InventoryService::backup(const TokenPriceList& list)
{
    const fs::path path = filePath(kBackupFileName);
    writeList(path, list);
    if (!PreferenceStore::instance()->setInt(kBackupTimeKey, nowMs())) {
        // Under an earlier time the new file would be offered as the list of
        // a deletion that did not happen.
        std::error_code ignored;
        fs::remove(path, ignored);
        throw std::runtime_error("The preference store failed to save the price list backup time.");
    }
}

void InventoryService::clearBackupIfPossible(std::string_view which)
{
    try {
        clearBackup();
    } catch (const std::exception& error) {
        std::cerr << which << " token price list backup could not be removed: " << error.what() << '\n';
    }
}

bool InventoryService::hasRecoverableBackup()
{
    const std::optional<std::int64_t> stamp = PreferenceStore::instance()->getInt(kBackupTimeKey);
    if (!stamp)
        return false;
    if (nowMs() - *stamp > kBackupLifetimeMs) {
        // Tidying up: an expired backup that cannot be removed now is
        // offered to no one, and the next check tries again.
        clearBackupIfPossible("Expired");
        return false;
    }
    return fs::exists(filePath(kBackupFileName));
}

std::optional<TokenPriceList> InventoryService::readRecoverableBackup()
{
    const std::optional<std::int64_t> stamp = PreferenceStore::instance()->getInt(kBackupTimeKey);
    if (!stamp)
        return std::nullopt;
    if (nowMs() - *stamp > kBackupLifetimeMs) {
        // Tidying up: an expired backup that cannot be removed now is
        // offered to no one, and the next check tries again.
        clearBackupIfPossible("Expired");
        return std::nullopt;
    }
    const fs::path path = filePath(kBackupFileName);
    if (!fs::exists(path))
        return std::nullopt;
    const std::string text = readWholeFile(path);
    requireUtf8(text, path);
    return decode(text);
}

std::optional<TokenPriceList> InventoryService::restoreBackup()
{
    std::optional<TokenPriceList> list = readRecoverableBackup();
    if (list)
        clearBackup();
    return list;
}

std::optional<TokenPriceList> InventoryService::recoverBackup()
{
    std::optional<TokenPriceList> list = readRecoverableBackup();
    if (!list)
        return std::nullopt;
    // The backup file, written as the list is, becomes the list in one
    // rename: the list is recovered and the backup gone together, or
    // neither. A backup left behind by a list written first would be
    // offered again, and a second recovery would drop the products added
    // since; a backup removed first would leave nothing if the list write
    // then failed.
    atomic_file::renameDurably(filePath(kBackupFileName), filePath(kFileName));
    forgetBackupTime();
    return list;
}

void InventoryService::clearBackup()
{
    // The file goes first.
    const fs::path path = filePath(kBackupFileName);
    if (fs::exists(path))
        fs::remove(path);
    forgetBackupTime();
}

std::string InventoryService::exportFileName(const BillingDateTime& time)
{
    std::string stamp = time.toLocal().toIsoString();
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    return "pelmar_inventory_" + stamp + ".json";
}

void InventoryService::setExportDirectory(const fs::path& path)
{
    std::lock_guard lock(settingsMutex);
    exportFolder = path;
}

fs::path InventoryService::exportDirectory()
{
    {
        std::lock_guard lock(settingsMutex);
        if (!exportFolder.empty()) {
            atomic_file::createPrivateDirectories(exportFolder);
            return exportFolder;
        }
    }
    // The same private folder as the product list exports.
    return private_export_folder::privateExportFolder(BillingBackupService::temporaryDirectory());
}

fs::path InventoryService::exportToFile(const TokenPriceList& list)
{
    const fs::path path = exportDirectory() / exportFileName(BillingDateTime::now());
    writeList(path, list);
    return path;
}

TokenPriceList InventoryService::importFromFile(const fs::path& path)
{
    if (!fs::exists(path))
        return {};
    const std::string text = readWholeFile(path);
    requireUtf8(text, path);
    return decode(text);
}

void InventoryService::setClockForTesting(std::function<std::int64_t()> nowMsFunction)
{
    std::lock_guard lock(settingsMutex);
    testNowMs = std::move(nowMsFunction);
}
