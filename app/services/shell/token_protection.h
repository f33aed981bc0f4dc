#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Per-user protection for credentials kept in the preference file (the cloud
// session's tokens). A protected value is text that starts with kMarker, so a
// plain value left by older data is told apart from it and can still be read.
//
// Windows: the user account's data protection (CryptProtectData), readable
// only by the same Windows user on the same PC. Elsewhere: libsodium's
// secretbox under a random key kept in a file that only the user may read
// (0600) in the key folder, which start-up sets to the application's data
// folder.
//
// There is no plain-text fallback: protect throws when it cannot protect, and
// a protected value that cannot be opened reads as none.
class TokenProtection
{
public:
    TokenProtection() = delete;

    static constexpr std::string_view kMarker = "pelmar-protected:";
    // The key file's name inside the key folder (Linux stand-in only).
    static constexpr std::string_view kKeyFileName = "credential_key.bin";

    // The folder of the key file; the Windows protection ignores it. Until it
    // is set, protect throws and protected values read as none.
    static void setKeyFolder(const std::filesystem::path& folder);

    // The protected text for `plain`. Throws std::runtime_error when the
    // protection is not available.
    static std::string protect(const std::string& plain);
    // The plain text of a protected value; none when it cannot be opened
    // (other user or PC, other key, damaged text). Only for protected values.
    static std::optional<std::string> unprotect(const std::string& stored);
    static bool isProtected(std::string_view stored);
    // What a stored value means: a protected value opened, a plain value as it
    // is, none when protected but unreadable.
    static std::optional<std::string> readStored(const std::string& stored);
};
