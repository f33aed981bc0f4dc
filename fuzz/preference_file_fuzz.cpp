// A preference file as start-up and the preference store find it: the
// start-up merge reads it, the store reads every kind of value from it and
// then writes a key, which copies an unreadable file aside first.

#include "fuzz_support.h"

#include "services/app_start_up.h"
#include "services/preferences/preference_store.h"

#include <fstream>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path folder = fuzz_support::scratchFolder() / "preferences";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "shared_preferences.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }

    const BillingJson merged = app_start_up::readPreferenceFile(file.string());
    (void)app_start_up::samePreferenceMap(merged, merged);

    PreferenceStore store(file.string());
    for (const std::string& key : store.keys()) {
        (void)store.getString(key);
        (void)store.getBool(key);
        (void)store.getInt(key);
        (void)store.getDouble(key);
        (void)store.getStringList(key);
    }
    (void)store.getString("billingStoreV1");
    // Whether the writes land is not what is fuzzed, only that a store read
    // from any file survives them.
    (void)store.setString("fuzzKey", "value");
    (void)store.remove("fuzzKey");
    store.reload();
    (void)store.keys();
    return 0;
}
