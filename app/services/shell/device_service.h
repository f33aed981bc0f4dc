#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the slot settings learn about this machine. Nothing is measured: every
// PC gets the standard profile.
struct DeviceCapabilityProfile
{
    bool capabilityFlag = false;
    int recommendedSlotCount = 20;
    int alternateSlotCount = 20;
    std::string label = "Standard device profile";
};

class DeviceCapabilityService
{
public:
    static DeviceCapabilityProfile loadProfile() { return {}; }
};

// A stable identifier of this installation, sent when a store is registered.
class DeviceService
{
public:
    static constexpr const char* kDeviceIdKey = "deviceId";

    // The stored identifier; on first use (or when the stored text is empty)
    // a new one, stored before it is returned: the present time in
    // microseconds since the Unix epoch followed directly by a random number
    // below 2^32. None when a new identifier could not be stored, so no
    // caller ever sends an identifier that the next start would not repeat.
    static std::optional<std::string> getDeviceId();

    // The form of a new identifier, for the given time and random number.
    static std::string composeDeviceId(std::int64_t microsecondsSinceEpoch, std::uint32_t randomValue);
};
