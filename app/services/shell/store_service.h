#pragma once

#include <QFuture>

#include <optional>
#include <string>
#include <string_view>

// The outcome of binding this PC to a store.
struct StoreAuthResult
{
    bool success = false;
    // On success.
    std::optional<std::string> storeId;
    std::optional<std::string> storeName;
    // On failure: a sentence fit to show the user.
    std::optional<std::string> error;

    static StoreAuthResult succeeded(std::string storeId, std::string storeName);
    static StoreAuthResult failed(std::string error);
};

// Binds this PC to one store, which belongs to an owner account at the cloud
// identity service. Locally the binding is two preference keys; the backend
// keeps the store profile. Static and stateless.
//
// The network operations return futures fulfilled on the calling (UI) thread
// and never fail: every expected outcome is a value. Attach continuations
// with `future.then(screen, ...)` so a closed screen drops the result.
class StoreService
{
public:
    StoreService() = delete;

    // Preference keys (text). The PC has a local store only when both are
    // present and non-empty.
    static constexpr std::string_view kStoreIdKey = "storeId";
    static constexpr std::string_view kStoreNameKey = "storeName";

    // Whether the PC is bound to a store. With a signed-in owner whose uid is
    // not the stored id, the backend's store profile decides (and is stored);
    // without a session or on any failure the local keys answer.
    static QFuture<bool> hasStore();

    // False when this program has no cloud endpoints to reach (a build
    // configured without them, started without the endpoint variables):
    // every account operation would fail, whatever the network.
    static bool hasCloudEndpoints();

    // Signs the owner in (e-mail trimmed, password as typed) and binds the PC
    // to the owner's store, storing the owner's uid as the store id.
    static QFuture<StoreAuthResult> loginStore(const std::string& email, const std::string& password);

    // Creates an owner account and registers a new store under `storeName`.
    // When the backend refuses the store, the new account is deleted again.
    static QFuture<StoreAuthResult> createStore(const std::string& email, const std::string& password,
                                                const std::string& storeName);

    // After trimming: at least 3 characters, each an ASCII letter, a digit or
    // a space.
    static bool isValidStoreName(std::string_view name);

    // None when the reset mail was sent, else a user message.
    static QFuture<std::optional<std::string>> sendPasswordReset(const std::string& email);

    // Signs out of the owner account and removes the local store, in one
    // write. False when the preference file could not be written: the PC then
    // stays signed in and bound to its store, and the caller must not restart
    // to the store setup as if it had signed out.
    [[nodiscard]] static bool logout();

    // The stored store name, as stored.
    static std::optional<std::string> getStoreName();
};
