#pragma once

#include <QFuture>

#include <optional>
#include <string>
#include <string_view>

// The outcome of an owner-account check or a PIN reset by the owner.
struct PinRecoveryResult
{
    bool success = false;
    // On failure: a sentence fit to show the user.
    std::optional<std::string> message;

    static PinRecoveryResult succeeded();
    static PinRecoveryResult failed(std::string message);
};

// The app PIN that guards token mode: set once after the store is bound,
// verified, changed, and replaced through the store owner's account when
// forgotten. The PIN is stored as a salted password-hash digest
// (services/pin_digest.h), never in plain text. Static and stateless.
//
// The PIN operations touch only the preference file and are synchronous. The
// owner-account operations return futures fulfilled on the calling (UI)
// thread that never fail: every expected outcome is a value.
class SecurityService
{
public:
    SecurityService() = delete;

    // Preference keys.
    static constexpr std::string_view kAppPinKey = "appPin";
    static constexpr std::string_view kAppSetupCompleteKey = "appSetupComplete";

    // Whether a PIN has been set on this PC; false when the key is absent.
    static bool isSetupComplete();

    // Stores a first PIN and marks the set-up complete, in one write. False,
    // with nothing written, for a PIN that breaks the format; false too when
    // it could not be stored.
    static bool setupPin(const std::string& pin);

    // Whether `pin` matches the stored PIN. A plain PIN left by older data
    // that matches is replaced by its digest.
    static bool verifyPin(const std::string& pin);

    enum class PinChange
    {
        changed,
        // The current PIN does not match, or the new one breaks the format:
        // nothing was written.
        refused,
        // The current PIN matched but the new one could not be stored: the
        // old PIN stays valid.
        notSaved,
    };
    // What the user reads when a new PIN could not be stored, whether it
    // replaced the PIN or a forgotten one.
    static constexpr std::string_view kPinNotSavedMessage = "PIN not saved. Please try again.";
    // Replaces the PIN when `currentPin` matches and `newPin` keeps the
    // format.
    static PinChange changePin(const std::string& currentPin, const std::string& newPin);

    // The stored form (a digest, or a plain PIN from older data), or none.
    static std::optional<std::string> getStoredPin();

    // Exactly 4 characters, each a digit 0 to 9. Nothing is trimmed here:
    // callers trim what the user typed.
    static bool isValidPinFormat(std::string_view text);

    // Proves the store owner: signs in with the e-mail (trimmed) and the
    // password as typed, and checks that the account is this store's owner
    // and has a store profile. The store binding is never changed; a failed
    // match or profile signs out again.
    static QFuture<PinRecoveryResult> verifyStoreAccountCredentials(const std::string& email,
                                                                    const std::string& password);

    // The stricter owner check of an admin PIN reset, which unlocks every
    // protected action: the e-mail and password are proved without signing
    // in, so the PC's saved session is never replaced or ended, and the
    // account must own the store this PC is bound to. With no store id
    // stored the store cannot be identified and the check fails with
    // kStoreUnknownMessage. The input checks and their messages are those of
    // verifyStoreAccountCredentials.
    static QFuture<PinRecoveryResult> verifyOwnerOfThisStore(const std::string& email, const std::string& password);

    static constexpr std::string_view kStoreUnknownMessage =
        "This PC's store could not be identified. Log in to the store account first.";

    // Replaces a forgotten PIN after the owner check.
    static QFuture<PinRecoveryResult> resetPinWithStoreCredentials(const std::string& email,
                                                                   const std::string& password,
                                                                   const std::string& newPin);

    // The signed-in owner's e-mail, trimmed; none without a session, with an
    // empty e-mail or when the session cannot be read.
    static QFuture<std::optional<std::string>> getSignedInEmailAsync();

    // None when the reset mail was sent, else a user message.
    static QFuture<std::optional<std::string>> sendPasswordResetForStoreEmail(const std::string& email);

private:
    // Writes the digest of `pin` to appPin, with appSetupComplete in the
    // same write when `markSetupComplete`; false when it could not.
    static bool storePin(const std::string& pin, bool markSetupComplete = false);
    // One or more of the digits 0 to 9 and nothing else.
    static bool isNumericOnly(std::string_view text);
};
