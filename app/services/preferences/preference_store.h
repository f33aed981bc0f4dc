#pragma once

#include "models/billing_json.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The user's settings and small state: one JSON object in one file, each
// key stored with kKeyPrefix in front. The file is read once, at the first
// use, and every change is written back at once, atomically (a new file
// beside it, flushed to disk, then renamed over it). Entries without the
// prefix belong to no one here but are kept as they are.
//
// A file that cannot be read as a JSON object reads as empty; before the
// first write replaces it, it is copied to "<file>.corrupt-<time stamp>" so
// nothing in it is lost.
//
// Safe to use from several threads.
class PreferenceStore
{
public:
    static constexpr std::string_view kKeyPrefix = "flutter.";

    explicit PreferenceStore(std::string filePath);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The store the whole application shares. setInstancePath chooses its
    // file (start-up does it once; a test may point it elsewhere, which
    // starts a new store). instance() before any setInstancePath is a
    // programming error (std::logic_error).
    static void setInstancePath(const std::string& filePath);
    static std::shared_ptr<PreferenceStore> instance();

    const std::string& filePath() const { return filePath_; }

    // None when the key is absent or holds a value of another type. An
    // integer is not a real and a real is not an integer.
    std::optional<std::string> getString(std::string_view key);
    std::optional<bool> getBool(std::string_view key);
    std::optional<std::int64_t> getInt(std::string_view key);
    std::optional<double> getDouble(std::string_view key);
    std::optional<std::vector<std::string>> getStringList(std::string_view key);
    // The stored value whatever its kind, for readers that accept several.
    std::optional<BillingJson> getValue(std::string_view key);

    // Each returns whether the change was written. When the file could not be
    // written, the change is not made in memory either; a caller must look at
    // the answer, so that no screen shows as kept what was not stored.
    // setDouble refuses NaN and infinities, which JSON cannot hold.
    [[nodiscard]] bool setString(std::string_view key, const std::string& value);
    [[nodiscard]] bool setBool(std::string_view key, bool value);
    [[nodiscard]] bool setInt(std::string_view key, std::int64_t value);
    [[nodiscard]] bool setDouble(std::string_view key, double value);
    [[nodiscard]] bool setStringList(std::string_view key, const std::vector<std::string>& value);
    // Several texts in one write: all of them are stored, or none.
    [[nodiscard]] bool setStrings(const std::vector<std::pair<std::string_view, std::string>>& entries);
    // Several values of any kind in one write, so a setting made of several
    // keys is never left half changed: all of them are stored, or none. A
    // null value removes its key; a change that only removes keys that are
    // not there writes nothing and succeeds. Refused, writing nothing, when
    // a value holds a NaN or an infinity. Every other change goes through it.
    [[nodiscard]] bool setValues(const std::vector<std::pair<std::string_view, BillingJson>>& entries);
    // Removing a missing key writes nothing and succeeds.
    [[nodiscard]] bool remove(std::string_view key);

    bool containsKey(std::string_view key);
    // The keys (without the prefix) in the file's order.
    std::vector<std::string> keys();

    // Forgets what is in memory and reads the file again.
    void reload();

private:
    void ensureLoaded();
    void load();
    const BillingJson* find(std::string_view key);
    bool writeFile(const BillingJson& values);
    bool keepCorruptFile();

    const std::string filePath_;
    std::mutex mutex_;
    bool loaded_ = false;
    // The file held something that was not a JSON object and has not been
    // copied aside yet.
    bool corruptPending_ = false;
    BillingJson values_ = BillingJson::object();
};
