/*
 * Turns a secret string into printable text that can be stored, and back again. Sealing runs from
 * protect through sealBytes to toBase64, and the result is prefixed with a marker and a scheme
 * name; unprotect checks both prefixes, then runs fromBase64 and openBytes. Windows seals through
 * DPAPI, while other systems use libsodium's secretbox with a random key kept in a file. That key
 * file lives in the folder given to setKeyFolder, which must be set before the first protect
 * there, or sealing fails. The folder is the only mutable shared state and is guarded by a mutex.
 */
#include "services/shell/token_protection.h"

#include "utils/atomic_file.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>
#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif
#else
#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// The scheme follows the marker, so a value written by one kind of protection
// is never fed to the other.
#ifdef _WIN32
constexpr std::string_view kScheme = "dpapi:";
#else
constexpr std::string_view kScheme = "secretbox:";
#endif

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits each, and a shorter tail is filled with '='. The
// single byte 77 gives the indexes 19 and 16, so the text is "TQ==".
std::string toBase64(const Bytes& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Adding to i, not subtracting from size(), keeps the unsigned comparison right for inputs
    // shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += kBase64Alphabet[(group >> 6) & 63];
        text += kBase64Alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

// The padding sign '=' also gives -1, so fromBase64 has to handle it before calling this.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Strict: padded groups of four, nothing else.
std::optional<Bytes> fromBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is counted in the last group only: "TQ==" gives 2. An '=' in an earlier group
        // reaches base64Value and is refused.
        const int padding = last ? int(text[i + 3] == '=') + int(text[i + 2] == '=') : 0;
        // One '=' in the third place, as in "TQ=A", is not padding.
        if (padding == 1 && text[i + 3] != '=')
            return std::nullopt;
        std::uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + std::size_t(k)];
            int value = 0;
            if (k >= 4 - padding) {
                if (c != '=')
                    return std::nullopt;
            } else {
                value = base64Value(c);
                if (value < 0)
                    return std::nullopt;
            }
            // Padding shifts in zero bits, so the real bits keep their positions: "TQ==" builds
            // 0x4D0000, and its top byte is the 77 that was encoded.
            group = (group << 6) | std::uint32_t(value);
        }
        bytes.push_back((unsigned char)((group >> 16) & 0xff));
        if (padding < 2)
            bytes.push_back((unsigned char)((group >> 8) & 0xff));
        if (padding < 1)
            bytes.push_back((unsigned char)(group & 0xff));
    }
    return bytes;
}

struct KeySettings
{
    std::mutex mutex;
    fs::path keyFolder;
};

KeySettings& keySettings()
{
    static KeySettings shared;
    return shared;
}

#ifdef _WIN32

std::optional<Bytes> sealBytes(const std::string& plain)
{
    DATA_BLOB input{DWORD(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB output{};
    // With UI forbidden, the call fails where it would otherwise have to show a prompt.
    if (!CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    // DPAPI allocates the output buffer, so the bytes are copied out before LocalFree releases it.
    Bytes sealed(output.pbData, output.pbData + output.cbData);
    LocalFree(output.pbData);
    return sealed;
}

std::optional<std::string> openBytes(const Bytes& sealed)
{
    DATA_BLOB input{DWORD(sealed.size()), const_cast<BYTE*>(sealed.data())};
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    std::string plain(reinterpret_cast<const char*>(output.pbData), output.cbData);
    // This buffer holds the plain text, so it is wiped before going back to the heap.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return plain;
}

#else

// Only the stand-in keeps a key file; the Windows protection is bound to the
// user's account.
fs::path keyFolder()
{
    // The path is copied under the lock, so the file work that follows runs without holding it.
    auto& shared = keySettings();
    std::lock_guard lock(shared.mutex);
    return shared.keyFolder;
}

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key when it leaves scope.
struct KeyHolder
{
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

bool sodiumReady()
{
    // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure. The
    // answer is kept for the life of the process, a failure included.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// One read may deliver fewer bytes than asked, so it loops until size is reached. An interrupted
// call is repeated; end of file before that counts as failure.
bool readExactly(int file, unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t result = ::read(file, data + done, size - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        done += std::size_t(result);
    }
    return true;
}

bool writeExactly(int file, const unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t result = ::write(file, data + done, size - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        done += std::size_t(result);
    }
    return true;
}

// Reads the key: a regular file of this user holding exactly the key. A
// file that others may read is narrowed to the user first; one that is not
// ours is not trusted.
bool readKeyFile(const fs::path& path, Key& key)
{
    // The checks below use the open descriptor, not the path, so they describe the very file that
    // is read. O_NOFOLLOW refuses a symbolic link in the file's place.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return false;
    struct stat status{};
    bool ok = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
              status.st_size == off_t(key.size());
    // 077 covers the group and other permission bits: mode 0644 leaves 044, so the file is
    // narrowed to 0600. If that fails, the key is not used.
    if (ok && (status.st_mode & 077) != 0)
        ok = ::fchmod(file, 0600) == 0;
    ok = ok && readExactly(file, key.data(), key.size());
    ::close(file);
    return ok;
}

// A new random key, written beside the target and renamed over it, so a
// reader never sees half a key. An unreadable key file is replaced: whatever
// it protected cannot be opened anyway.
bool createKeyFile(const fs::path& folder, const fs::path& path, Key& key)
{
    std::error_code error;
    atomic_file::createPrivateDirectories(folder, error);
    if (error)
        return false;
    randombytes_buf(key.data(), key.size());
    fs::path temporary = path;
    // The temporary file stays in the same folder because a rename is atomic only within one file
    // system.
    temporary += ".tmp";
    ::unlink(temporary.c_str());
    // O_EXCL fails if the name exists, which is why a leftover from an interrupted run is unlinked
    // first.
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return false;
    // The contents are flushed before the rename, so the final name does not come to point at a
    // key that is not yet on disk.
    bool ok = ::fchmod(file, 0600) == 0 && writeExactly(file, key.data(), key.size()) && ::fsync(file) == 0;
    // close comes first in the expression so that it runs even when ok is already false.
    ok = ::close(file) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// The key, created at the first protect. Reading never creates one.
bool loadKey(bool createWhenMissing, Key& key)
{
    const fs::path folder = keyFolder();
    if (folder.empty() || !sodiumReady())
        return false;
    const fs::path path = folder / std::string(TokenProtection::kKeyFileName);
    if (readKeyFile(path, key))
        return true;
    // Only sealBytes asks for creation. For openBytes a new key would be useless, since it could
    // not open a value sealed with another one.
    return createWhenMissing && createKeyFile(folder, path, key);
}

std::optional<Bytes> sealBytes(const std::string& plain)
{
    KeyHolder holder;
    if (!loadKey(true, holder.key))
        return std::nullopt;
    // The layout is nonce, authentication tag, ciphertext: 24 + 16 + 5 = 45 bytes for a
    // five-character secret. openBytes relies on this order.
    Bytes sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = sealed.data();
    // Each sealing needs a fresh nonce, because reusing one under the same key breaks the cipher's
    // secrecy. It is not secret and travels with the value.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                              holder.key.data()) != 0)
        return std::nullopt;
    return sealed;
}

std::optional<std::string> openBytes(const Bytes& sealed)
{
    // Without this check the unsigned subtractions below would wrap around. Exactly 40 bytes is
    // valid and opens to an empty string.
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    KeyHolder holder;
    if (!loadKey(false, holder.key))
        return std::nullopt;
    const std::size_t cipherSize = sealed.size() - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified before decryption, so altered bytes or a different key give none, not
    // garbage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   sealed.data() + crypto_secretbox_NONCEBYTES, cipherSize, sealed.data(),
                                   holder.key.data()) != 0)
        return std::nullopt;
    return plain;
}

#endif

} // namespace

void TokenProtection::setKeyFolder(const fs::path& folder)
{
    auto& shared = keySettings();
    std::lock_guard lock(shared.mutex);
    shared.keyFolder = folder;
}

// A failure throws, so the plain text is never returned in place of a protected value.
std::string TokenProtection::protect(const std::string& plain)
{
    const std::optional<Bytes> sealed = sealBytes(plain);
    if (!sealed)
        throw std::runtime_error("The credentials could not be protected for this user.");
    return std::string(kMarker) + std::string(kScheme) + toBase64(*sealed);
}

std::optional<std::string> TokenProtection::unprotect(const std::string& stored)
{
    if (!isProtected(stored))
        return std::nullopt;
    // isProtected has already matched the marker, so the offset lies within the text.
    const std::string_view rest = std::string_view(stored).substr(kMarker.size());
    if (!rest.starts_with(kScheme))
        return std::nullopt;
    const std::optional<Bytes> sealed = fromBase64(rest.substr(kScheme.size()));
    if (!sealed)
        return std::nullopt;
    return openBytes(*sealed);
}

// Looks at the prefix only; a true answer does not mean the value can be opened.
bool TokenProtection::isProtected(std::string_view stored)
{
    return stored.starts_with(kMarker);
}

// Text without the marker is returned unchanged, which keeps values stored unprotected readable. A
// marked value that cannot be opened gives none, never its raw text.
std::optional<std::string> TokenProtection::readStored(const std::string& stored)
{
    if (!isProtected(stored))
        return stored;
    return unprotect(stored);
}
