#include "services/shell/store_service.h"

#include "models/billing_json.h"
#include "models/billing_value_readers.h"
#include "services/preferences/preference_store.h"
#include "services/shell/device_service.h"
#include "services/shell/unexpected_failure.h"
#include "services/shell/windows_firebase_rest_service.h"
#include "utils/text_utils.h"

#include <utility>
#include <vector>

namespace {

using billing_store_service::readTrueOnly;
using billing_store_service::textForm;
using billing_store_service::valueAt;

constexpr std::string_view kNameRuleMessage = "Use English letters/numbers only (min 3 chars).";
constexpr std::string_view kNoStoreMessage = "No store found for this account.";
constexpr std::string_view kMissingNameMessage = "Store name is missing for this account.";
constexpr std::string_view kSignInFailedMessage = "Unable to sign in.";
constexpr std::string_view kCreateFailedMessage = "Unable to create account.";
constexpr std::string_view kInvalidStoreIdMessage = "Invalid store ID returned from server";
constexpr std::string_view kNameNotAvailableMessage = "Store name not available";
constexpr std::string_view kRegisterFailedMessage = "Unable to register store";
constexpr std::string_view kRegisteredNotBoundMessage =
    "The store is registered to this account, but this PC could not be set up to use it. "
    "Log in with this account to use the store on this PC.";
constexpr std::string_view kResetFailedMessage = "Unable to send reset email.";

StoreAuthResult failure(std::string_view message)
{
    return StoreAuthResult::failed(std::string(message));
}

std::shared_ptr<PreferenceStore> preferences()
{
    return PreferenceStore::instance();
}

BillingJson profilePayload()
{
    BillingJson payload = BillingJson::object();
    payload["platform"] = "windows";
    return payload;
}

// Only the JSON value true counts.
bool answerIsOk(const BillingJson& answer)
{
    return readTrueOnly(valueAt(answer, "ok"));
}

// The member's text form; none when it is absent, null or empty.
std::optional<std::string> nonEmptyText(const BillingJson& answer, std::string_view key)
{
    std::optional<std::string> text = textForm(valueAt(answer, key));
    if (text && text->empty())
        return std::nullopt;
    return text;
}

struct LocalStore
{
    std::string storeId;
    std::string storeName;

    bool present() const { return !storeId.empty() && !storeName.empty(); }
};

LocalStore readLocalStore()
{
    const auto store = preferences();
    return {store->getString(StoreService::kStoreIdKey).value_or(""),
            store->getString(StoreService::kStoreNameKey).value_or("")};
}

bool saveStoreLocally(const std::string& storeId, const std::string& storeName)
{
    return preferences()->setStrings({{StoreService::kStoreIdKey, storeId}, {StoreService::kStoreNameKey, storeName}});
}

bool clearLocalStore()
{
    return preferences()->setValues({{StoreService::kStoreIdKey, nullptr}, {StoreService::kStoreNameKey, nullptr}});
}

// A registration's outcome, and whether the backend had already taken the
// store when it failed (then the new account must not be deleted, or the
// registered name would be lost with it).
struct Registration
{
    StoreAuthResult result;
    bool registeredAtBackend = false;
};

QFuture<Registration> registerStoreName(const std::string& storeName)
{
    const std::optional<std::string> deviceId = DeviceService::getDeviceId();
    if (!deviceId)
        return QtFuture::makeReadyFuture(Registration{failure(kRegisterFailedMessage), false});

    BillingJson payload = BillingJson::object();
    payload["storeName"] = storeName;
    payload["deviceId"] = *deviceId;
    payload["platform"] = "windows";
    return WindowsFirebaseRestService::callFunction("registerStore", payload)
        .then([storeName](const BillingJson& answer) {
            if (!answerIsOk(answer))
                return Registration{failure(nonEmptyText(answer, "error").value_or(std::string(kNameNotAvailableMessage))),
                                    false};
            const std::optional<std::string> storeId = nonEmptyText(answer, "storeId");
            if (!storeId)
                return Registration{failure(kInvalidStoreIdMessage), false};
            // The backend holds the name now, for this account: a sign-in
            // with it binds the PC.
            if (!saveStoreLocally(*storeId, storeName))
                return Registration{failure(kRegisteredNotBoundMessage), true};
            return Registration{StoreAuthResult::succeeded(*storeId, storeName), true};
        })
        .onFailed([](const WindowsFirebaseRestException& error) {
            return Registration{StoreAuthResult::failed(error.message()), false};
        })
        .onFailed([] {
            unexpected_failure::writeLine("Store registration", std::current_exception());
            return Registration{failure(kRegisterFailedMessage), false};
        });
}

// Removes the account that a failed creation made. Its own failure changes
// nothing: the sign-out happens and the registration's failure is returned.
QFuture<StoreAuthResult> undoAccountCreation(const StoreAuthResult& registrationFailure)
{
    return WindowsFirebaseRestService::deleteCurrentAccount().then([registrationFailure](QFuture<void> deletion) {
        try {
            deletion.waitForFinished();
        } catch (...) {
        }
        try {
            WindowsFirebaseRestService::signOut();
        } catch (...) {
        }
        return registrationFailure;
    });
}

} // namespace

StoreAuthResult StoreAuthResult::succeeded(std::string storeId, std::string storeName)
{
    return {true, std::move(storeId), std::move(storeName), std::nullopt};
}

StoreAuthResult StoreAuthResult::failed(std::string error)
{
    return {false, std::nullopt, std::nullopt, std::move(error)};
}

QFuture<bool> StoreService::hasStore()
{
    const LocalStore local = readLocalStore();
    const bool localAnswer = local.present();

    return WindowsFirebaseRestService::currentSession()
        .then([local, localAnswer](const std::optional<WindowsFirebaseSession>& session) -> QFuture<bool> {
            if (!session)
                return QtFuture::makeReadyFuture(localAnswer);
            if (localAnswer && local.storeId == session->uid())
                return QtFuture::makeReadyFuture(true);

            const std::string uid = session->uid();
            return WindowsFirebaseRestService::callFunction("getStoreProfile", profilePayload())
                .then([uid, localAnswer](const BillingJson& answer) {
                    if (!answerIsOk(answer)) {
                        // The backend knows this owner has no store: the PC
                        // goes back to store setup, still signed in.
                        clearLocalStore();
                        return false;
                    }
                    const std::string storeId = nonEmptyText(answer, "storeId").value_or(uid);
                    const std::string storeName = textForm(valueAt(answer, "storeName")).value_or("");
                    if (storeName.empty())
                        return localAnswer;
                    return saveStoreLocally(storeId, storeName) ? true : localAnswer;
                })
                .onFailed([localAnswer] { return localAnswer; });
        })
        .unwrap()
        .onFailed([localAnswer] { return localAnswer; });
}

QFuture<StoreAuthResult> StoreService::loginStore(const std::string& email, const std::string& password)
{
    // The session and the binding go in one write once the store is known,
    // so a sign-in whose write the preference file refuses leaves the PC as
    // it was, and the next start does not open a store the user was told is
    // not signed in. An owner without a store is not kept signed in.
    return WindowsFirebaseRestService::verifyPassword(text_utils::trim(email), password)
        .then([](const WindowsFirebaseSession& session) {
            return WindowsFirebaseRestService::callFunctionAs(session, "getStoreProfile", profilePayload())
                .onFailed([session]() -> BillingJson {
                    // The password was right and only the store could not be
                    // asked for (a time-out, say): the owner stays signed in,
                    // and a start with the backend reachable again finds the
                    // store. Nothing is bound, so the failure is still said.
                    const std::exception_ptr failure = std::current_exception();
                    try {
                        WindowsFirebaseRestService::storeSession(session);
                    } catch (...) {
                        unexpected_failure::writeLine("Sign-in session", std::current_exception());
                    }
                    std::rethrow_exception(failure);
                })
                .then([session](const BillingJson& answer) {
                    if (!answerIsOk(answer))
                        return failure(kNoStoreMessage);
                    const std::string storeName = textForm(valueAt(answer, "storeName")).value_or("");
                    if (storeName.empty())
                        return failure(kMissingNameMessage);
                    // The owner's uid is the store's identifier on this PC,
                    // whatever identifier the profile carries.
                    WindowsFirebaseRestService::storeSession(
                        session, {{kStoreIdKey, session.uid()}, {kStoreNameKey, storeName}});
                    return StoreAuthResult::succeeded(session.uid(), storeName);
                });
        })
        .unwrap()
        .onFailed([](const WindowsFirebaseRestException& error) { return StoreAuthResult::failed(error.message()); })
        .onFailed([] {
            unexpected_failure::writeLine("Sign-in", std::current_exception());
            return failure(kSignInFailedMessage);
        });
}

QFuture<StoreAuthResult> StoreService::createStore(const std::string& email, const std::string& password,
                                                   const std::string& storeName)
{
    if (!isValidStoreName(storeName))
        return QtFuture::makeReadyFuture(failure(kNameRuleMessage));

    return WindowsFirebaseRestService::signUp(text_utils::trim(email), password)
        .then([storeName](const WindowsFirebaseSession&) {
            return registerStoreName(storeName)
                .then([](const Registration& registration) {
                    if (registration.result.success || registration.registeredAtBackend)
                        return QtFuture::makeReadyFuture(registration.result);
                    return undoAccountCreation(registration.result);
                })
                .unwrap();
        })
        .unwrap()
        .onFailed([](const WindowsFirebaseRestException& error) { return StoreAuthResult::failed(error.message()); })
        .onFailed([] {
            unexpected_failure::writeLine("Store creation", std::current_exception());
            return failure(kCreateFailedMessage);
        });
}

bool StoreService::hasCloudEndpoints()
{
    return WindowsFirebaseRestService::hasCloudEndpoints();
}

bool StoreService::isValidStoreName(std::string_view name)
{
    const std::string trimmed = text_utils::trim(name);
    if (trimmed.size() < 3)
        return false;
    for (const char c : trimmed) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
        if (!allowed)
            return false;
    }
    return true;
}

QFuture<std::optional<std::string>> StoreService::sendPasswordReset(const std::string& email)
{
    return WindowsFirebaseRestService::sendPasswordReset(email)
        .then([] { return std::optional<std::string>(); })
        .onFailed([](const WindowsFirebaseRestException& error) { return std::optional<std::string>(error.message()); })
        .onFailed([] {
            unexpected_failure::writeLine("Password reset mail", std::current_exception());
            return std::optional<std::string>(std::string(kResetFailedMessage));
        });
}

bool StoreService::logout()
{
    // The session and the store binding go in one write: a logout that
    // cannot be stored leaves the PC signed in and bound as it was, never
    // signed out of the account yet still bound.
    std::vector<std::pair<std::string_view, BillingJson>> removals;
    for (const std::string_view key : WindowsFirebaseRestService::kSessionKeys)
        removals.emplace_back(key, nullptr);
    removals.emplace_back(kStoreIdKey, nullptr);
    removals.emplace_back(kStoreNameKey, nullptr);
    return preferences()->setValues(removals);
}

std::optional<std::string> StoreService::getStoreName()
{
    return preferences()->getString(kStoreNameKey);
}
