#pragma once

#include <optional>
#include <string>
#include <string_view>

// The stored form of a PIN (the app PIN and the admin PIN alike): an Argon2id
// password-hash string, which carries its own random salt and limits and
// always holds characters that are not digits. A stored value made only of
// digits is a plain PIN left by older data.
namespace pin_digest {

struct PinDigestCheck
{
    bool matches = false;
    // The stored value was a plain PIN that matched; the caller should store
    // makePinDigest(entry) in its place.
    bool needsUpgrade = false;
};

// A new digest of `pin` with a fresh random salt; none when hashing could not
// run (libsodium failed to start or memory ran out).
std::optional<std::string> makePinDigest(std::string_view pin);

// Whether `entry` matches `stored`: a digest is checked by the hash function,
// a plain digits-only value by equality.
PinDigestCheck verifyPinDigest(std::string_view stored, std::string_view entry);

// One or more of the digits 0 to 9 and nothing else.
bool isPlainPinValue(std::string_view stored);

} // namespace pin_digest
