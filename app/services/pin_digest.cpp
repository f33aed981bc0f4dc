#include "services/pin_digest.h"

#include <sodium.h>

#include <algorithm>

namespace pin_digest {

namespace {

// Light enough for a PIN check on the UI thread, and the attempt counters of
// the PIN dialogs limit guessing on this PC anyway.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool sodiumReady()
{
    // sodium_init is safe to call more than once and from several threads.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool isPlainPinValue(std::string_view stored)
{
    return !stored.empty()
           && std::all_of(stored.begin(), stored.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> makePinDigest(std::string_view pin)
{
    if (!sodiumReady())
        return std::nullopt;
    char digest[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(digest, pin.data(), pin.size(), kOpsLimit, kMemLimit) != 0)
        return std::nullopt;
    return std::string(digest);
}

PinDigestCheck verifyPinDigest(std::string_view stored, std::string_view entry)
{
    if (isPlainPinValue(stored)) {
        const bool same = stored.size() == entry.size()
                          && sodium_memcmp(stored.data(), entry.data(), stored.size()) == 0;
        return {same, same};
    }
    if (stored.empty() || !sodiumReady())
        return {};
    // The hash string must be NUL-terminated for libsodium.
    const std::string digest(stored);
    const bool matches = crypto_pwhash_str_verify(digest.c_str(), entry.data(), entry.size()) == 0;
    return {matches, false};
}

} // namespace pin_digest
