/*
 * Keeps one identifier for the installation in the preference store, making and storing it at the
 * first call that finds none.
 */
#include "services/shell/device_service.h"

#include "services/preferences/preference_store.h"

#include <chrono>
#include <cstdint>
#include <random>

std::optional<std::string> DeviceService::getDeviceId()
{
    const auto store = PreferenceStore::instance();
    if (auto stored = store->getString(kDeviceIdKey); stored && !stored->empty())
        return stored;

    // The identifier only has to be unlikely to repeat between installations,
    // not unguessable, so a general-purpose generator is enough.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // The default range covers all 32 bits, from 0 to 4294967295 with both ends included.
    std::uniform_int_distribution<std::uint32_t> below2To32;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const std::string id = composeDeviceId(now.count(), below2To32(generator));
    if (!store->setString(kDeviceIdKey, id))
        return std::nullopt;
    return id;
}

std::string DeviceService::composeDeviceId(std::int64_t microsecondsSinceEpoch, std::uint32_t randomValue)
{
    // The decimal forms are joined without separator or padding: 1700 and 42 give "170042".
    return std::to_string(microsecondsSinceEpoch) + std::to_string(randomValue);
}
