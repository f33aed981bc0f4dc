/*
 * Guards the program with a four-digit PIN, kept in the preference store as a digest, and lets the
 * store owner's account reset it. Setting, changing, upgrading and resetting the PIN all write
 * through storePin(). The account methods check the form first and then chain backend calls, whose
 * failures become messages for the user. Of the two owner checks, verifyStoreAccountCredentials()
 * signs the owner in and signs out on a refusal, while verifyOwnerOfThisStore() passes the session
 * it receives on to its one backend call and never signs out.
 */
#include "services/shell/security_service.h"

#include "models/billing_json.h"
#include "models/billing_value_readers.h"
#include "services/pin_attempt_limit.h"
#include "services/pin_digest.h"
#include "services/preferences/preference_store.h"
#include "services/shell/store_service.h"
#include "services/shell/unexpected_failure.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "utils/text_utils.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kOwnerEmailMessage = "Enter the store owner email address.";
constexpr std::string_view kOwnerPasswordEmptyMessage = "Store account password cannot be empty.";
constexpr std::string_view kOwnerMismatchMessage = "This owner account does not match this store.";
constexpr std::string_view kNoOwnerStoreMessage = "No store found for this owner account.";
// Shown for failures other than a WindowsFirebaseRestException, which brings its own message.
constexpr std::string_view kVerifyFailedMessage = "Unable to verify store account.";
constexpr std::string_view kRecoveryPinFormatMessage = "PIN must be exactly 4 digits";
constexpr std::string_view kResetEmailMessage = "Enter a valid store account email.";
constexpr std::string_view kRecoveryResetFailedMessage = "Unable to send password reset email.";

PinRecoveryResult recoveryFailure(std::string_view message)
{
    return PinRecoveryResult::failed(std::string(message));
}


// Catches only slips such as an empty field or a name without "@"; "a@" passes and is left to the
// backend.
bool looksLikeEmail(const std::string& trimmedEmail)
{
    return !trimmedEmail.empty() && trimmedEmail.find('@') != std::string::npos;
}

// The owner form's own checks, made before anything goes over the network.
// Blank passwords are refused, but the password itself goes out as typed.
std::optional<PinRecoveryResult> ownerFormRefusal(const std::string& trimmedEmail, const std::string& password)
{
    // The address comes first, so with both fields blank the user reads the message about the
    // address.
    if (!looksLikeEmail(trimmedEmail))
        return recoveryFailure(kOwnerEmailMessage);
    if (text_utils::trim(password).empty())
        return recoveryFailure(kOwnerPasswordEmptyMessage);
    return std::nullopt;
}

// A failed owner check signs out; a sign-out that cannot be written does not
// change which failure the user reads.
void signOutQuietly()
{
    try {
        WindowsFirebaseRestService::signOut();
    } catch (...) {
    }
}

} // namespace

PinRecoveryResult PinRecoveryResult::succeeded()
{
    return {true, std::nullopt};
}

PinRecoveryResult PinRecoveryResult::failed(std::string message)
{
    return {false, std::move(message)};
}

bool SecurityService::isSetupComplete()
{
    // A missing mark means that setup has not been done.
    return PreferenceStore::instance()->getBool(kAppSetupCompleteKey).value_or(false);
}

bool SecurityService::setupPin(const std::string& pin)
{
    return isValidPinFormat(pin) && storePin(pin, true);
}

// More than a check: when the stored value needs an upgrade, a match rewrites it through
// storePin(), which also clears the counted misses. A match that needs no upgrade stores nothing
// here.
bool SecurityService::verifyPin(const std::string& pin)
{
    if (!isValidPinFormat(pin))
        return false;
    const std::optional<std::string> stored = getStoredPin();
    if (!stored)
        return false;
    const pin_digest::PinDigestCheck check = pin_digest::verifyPinDigest(*stored, pin);
    // A failed upgrade leaves the plain value, which the next match upgrades.
    if (check.matches && check.needsUpgrade)
        storePin(pin);
    // The answer rests on the comparison alone, whether or not the upgrade could be written.
    return check.matches;
}

SecurityService::PinChange SecurityService::changePin(const std::string& currentPin, const std::string& newPin)
{
    // The new PIN's format is tested first, so a malformed one is refused before the current PIN
    // is compared. The caller cannot tell from the result which of the two was wrong.
    if (!isValidPinFormat(newPin) || !verifyPin(currentPin))
        return PinChange::refused;
    // Not saved means that the current PIN was right but the new one could not be stored.
    return storePin(newPin) ? PinChange::changed : PinChange::notSaved;
}

std::optional<std::string> SecurityService::getStoredPin()
{
    return PreferenceStore::instance()->getString(kAppPinKey);
}

bool SecurityService::isValidPinFormat(std::string_view text)
{
    // The length counts bytes, so four digits of another script, which take more than one byte
    // each in UTF-8, fail here already.
    return text.size() == 4 && isNumericOnly(text);
}

bool SecurityService::storePin(const std::string& pin, bool markSetupComplete)
{
    const std::optional<std::string> digest = pin_digest::makePinDigest(pin);
    // Without a digest nothing is written; the plain PIN is never stored in its place.
    if (!digest)
        return false;
    // The PIN and the setup mark go out in one setValues() call, so a single result answers for
    // both. Without the flag, the mark stays as it was.
    std::vector<std::pair<std::string_view, BillingJson>> values = {{kAppPinKey, *digest}};
    if (markSetupComplete)
        values.emplace_back(kAppSetupCompleteKey, true);
    // A failed write returns before the misses are cleared, so they go on counting.
    if (!PreferenceStore::instance()->setValues(values))
        return false;
    // A PIN just stored was either typed correctly or chosen anew: the
    // misses counted against the old one no longer apply.
    PinAttemptLimit::appPin().clear();
    return true;
}

bool SecurityService::isNumericOnly(std::string_view text)
{
    return pin_digest::isPlainPinValue(text);
}

QFuture<PinRecoveryResult> SecurityService::verifyStoreAccountCredentials(const std::string& email,
                                                                         const std::string& password)
{
    const std::string trimmedEmail = text_utils::trim(email);
    if (const auto refusal = ownerFormRefusal(trimmedEmail, password))
        return QtFuture::makeReadyFuture(*refusal);

    // Read before the request goes out, so the account is compared with the store known when the
    // check began.
    const std::string storeId = PreferenceStore::instance()->getString(StoreService::kStoreIdKey).value_or("");
    return WindowsFirebaseRestService::signIn(trimmedEmail, password)
        .then([storeId](const WindowsFirebaseSession& session) {
            // A store's id is compared with its owner's account id. When none is stored, the
            // comparison is skipped and the profile query below decides alone.
            if (!storeId.empty() && storeId != session.uid()) {
                signOutQuietly();
                // Both ways out of this step must return a future, so the refusal is wrapped in a
                // finished one; unwrap() then removes the nesting. A failure of the inner call
                // passes through it to the handlers below.
                return QtFuture::makeReadyFuture(recoveryFailure(kOwnerMismatchMessage));
            }
            BillingJson payload = BillingJson::object();
            payload["platform"] = "windows";
            return WindowsFirebaseRestService::callFunction("getStoreProfile", payload)
                .then([](const BillingJson& answer) {
                    if (billing_store_service::readTrueOnly(billing_store_service::valueAt(answer, "ok")))
                        return PinRecoveryResult::succeeded();
                    signOutQuietly();
                    return recoveryFailure(kNoOwnerStoreMessage);
                });
        })
        .unwrap()
        .onFailed([](const WindowsFirebaseRestException& error) { return PinRecoveryResult::failed(error.message()); })
        .onFailed([] {
            // Takes whatever the typed handler above did not. That one has to come first, because
            // a handler without an argument catches every exception and the backend's own message
            // would be lost.
            unexpected_failure::writeLine("Store account check", std::current_exception());
            return recoveryFailure(kVerifyFailedMessage);
        });
}

QFuture<PinRecoveryResult> SecurityService::verifyOwnerOfThisStore(const std::string& email,
                                                                  const std::string& password)
{
    const std::string trimmedEmail = text_utils::trim(email);
    if (const auto refusal = ownerFormRefusal(trimmedEmail, password))
        return QtFuture::makeReadyFuture(*refusal);
    // Without the store's id any owner account of any store would pass.
    const std::string storeId = text_utils::trim(PreferenceStore::instance()->getString(StoreService::kStoreIdKey).value_or(""));
    if (storeId.empty())
        return QtFuture::makeReadyFuture(recoveryFailure(kStoreUnknownMessage));

    return WindowsFirebaseRestService::verifyPassword(trimmedEmail, password)
        .then([storeId](const WindowsFirebaseSession& owner) {
            BillingJson payload = BillingJson::object();
            payload["platform"] = "windows";
            // The request names the session just received instead of relying on a current one.
            return WindowsFirebaseRestService::callFunctionAs(owner, "getStoreProfile", payload)
                .then([storeId, uid = owner.uid()](const BillingJson& answer) {
                    // Tested before the ids, so an account without a store reads that message and
                    // not the one about a mismatch.
                    if (!billing_store_service::readTrueOnly(billing_store_service::valueAt(answer, "ok")))
                        return recoveryFailure(kNoOwnerStoreMessage);
                    // The store is the owner's account, whatever id its
                    // profile carries; a profile may name the store's id too.
                    const std::string profileStoreId =
                        billing_store_service::textForm(billing_store_service::valueAt(answer, "storeId"))
                            .value_or("");
                    // One match is enough: with the stored id "S1", the account "U7" passes if its
                    // profile names "S1" and is refused if it names "S2". A profile without an id
                    // reads as empty, which cannot match because storeId is not empty here.
                    if (uid != storeId && profileStoreId != storeId)
                        return recoveryFailure(kOwnerMismatchMessage);
                    return PinRecoveryResult::succeeded();
                });
        })
        .unwrap()
        .onFailed([](const WindowsFirebaseRestException& error) { return PinRecoveryResult::failed(error.message()); })
        .onFailed([] {
            unexpected_failure::writeLine("Store account check", std::current_exception());
            return recoveryFailure(kVerifyFailedMessage);
        });
}

QFuture<PinRecoveryResult> SecurityService::resetPinWithStoreCredentials(const std::string& email,
                                                                        const std::string& password,
                                                                        const std::string& newPin)
{
    // A malformed PIN is refused before the account is asked about, so no sign-in happens for a
    // reset that could not finish.
    if (!isValidPinFormat(newPin))
        return QtFuture::makeReadyFuture(recoveryFailure(kRecoveryPinFormatMessage));

    // The PIN is copied into the step, which runs after this method has returned.
    return verifyStoreAccountCredentials(email, password).then([newPin](const PinRecoveryResult& check) {
        // A refusal goes on unchanged, with the message that the account check chose.
        if (!check.success)
            return check;
        // Marks setup as complete too, so a reset also serves where the mark was missing.
        if (!storePin(newPin, true))
            return recoveryFailure(SecurityService::kPinNotSavedMessage);
        return PinRecoveryResult::succeeded();
    }).onFailed([] {
        // The account check has already turned its own failures into results, so this is for an
        // exception thrown while the PIN is stored.
        unexpected_failure::writeLine("PIN reset", std::current_exception());
        return recoveryFailure(SecurityService::kPinNotSavedMessage);
    });
}

// No session, a blank address and a failed lookup all give none; the caller cannot tell them
// apart.
QFuture<std::optional<std::string>> SecurityService::getSignedInEmailAsync()
{
    return WindowsFirebaseRestService::currentSession()
        .then([](const std::optional<WindowsFirebaseSession>& session) -> std::optional<std::string> {
            if (!session)
                return std::nullopt;
            std::string email = text_utils::trim(session->email());
            if (email.empty())
                return std::nullopt;
            return email;
        })
        .onFailed([] { return std::optional<std::string>(); });
}

// The result is the error message: none means that the request succeeded, and a text says why it
// did not.
QFuture<std::optional<std::string>> SecurityService::sendPasswordResetForStoreEmail(const std::string& email)
{
    const std::string trimmedEmail = text_utils::trim(email);
    if (!looksLikeEmail(trimmedEmail))
        return QtFuture::makeReadyFuture(std::optional<std::string>(std::string(kResetEmailMessage)));

    return WindowsFirebaseRestService::sendPasswordReset(trimmedEmail)
        .then([] { return std::optional<std::string>(); })
        .onFailed([](const WindowsFirebaseRestException& error) { return std::optional<std::string>(error.message()); })
        .onFailed([] {
            unexpected_failure::writeLine("Password reset mail", std::current_exception());
            return std::optional<std::string>(std::string(kRecoveryResetFailedMessage));
        });
}
