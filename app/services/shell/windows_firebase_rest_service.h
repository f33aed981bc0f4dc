#pragma once

#include "models/billing_date_time.h"
#include "models/billing_json.h"
#include "services/shell/cloud_endpoints.h"

#include <QFuture>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The signed-in store owner at the cloud identity service. Only the client
// below builds one from an answer or from the stored keys; it never changes.
class WindowsFirebaseSession
{
public:
    WindowsFirebaseSession(std::string uid, std::string email, std::string idToken,
                           std::string refreshToken, BillingDateTime expiresAt);

    const std::string& uid() const { return uid_; }
    // May be empty.
    const std::string& email() const { return email_; }
    // Short-lived bearer token for the callable functions and account deletion.
    const std::string& idToken() const { return idToken_; }
    // Long-lived token that obtains a new id token.
    const std::string& refreshToken() const { return refreshToken_; }
    // Local time at which idToken stops being valid.
    const BillingDateTime& expiresAt() const { return expiresAt_; }

    // True when fewer than 300 seconds of validity remain at `now` (or the
    // token has expired). Exactly 300 seconds left is still fresh.
    bool shouldRefreshAt(const BillingDateTime& now) const;
    // shouldRefreshAt the present time.
    bool shouldRefresh() const;

private:
    std::string uid_;
    std::string email_;
    std::string idToken_;
    std::string refreshToken_;
    BillingDateTime expiresAt_;
};

// The one failure type of the cloud client: a machine word and a sentence fit
// to show the user. `code` is the identity service's error word, a callable
// function's status, an HTTP status number in decimal, or one of the client's
// own codes ("network_timeout", "network_error", "invalid_auth_response",
// "auth_required", "function_error"). what() is the message.
class WindowsFirebaseRestException : public std::exception
{
public:
    WindowsFirebaseRestException(std::string code, std::string message);

    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string code_;
    std::string message_;
};

// The application's one client of the cloud identity service (e-mail and
// password accounts, token refresh) and of the product backend's callable
// functions. Static: the session lives only in the five preference keys below
// (in PreferenceStore::instance()) and every operation reads it anew.
//
// Asynchronous API: every network operation returns a QFuture that is
// fulfilled on the thread that called it, which must run an event loop (the
// UI thread). Nothing blocks: each request is a QNetworkAccessManager of its
// own, driven by that event loop and closed when the request ends. Attach the
// continuation with `future.then(screen, ...)` (and `.onFailed(screen, ...)`)
// so a screen that has closed drops the result. Failures are carried by the
// future as exceptions, so `future.result()` (or `waitForFinished()` for the
// void ones) rethrows them:
// - WindowsFirebaseRestException for every failure the user should read;
// - an answer that is not a JSON object (a proxy's HTML page) fails with
//   nlohmann's parse_error or type_error, and an HTTP stack failure that is
//   not a socket error (a TLS handshake, say) with std::runtime_error: callers
//   treat both as unexpected;
// - a preference write that fails with std::runtime_error.
// Tokens, passwords and the key never reach a debug line or an exception text.
//
// Call from the UI thread only; nothing guards the session keys. Two
// operations that refresh at once each send their own refresh; the session
// saved last wins.
class WindowsFirebaseRestService
{
public:
    WindowsFirebaseRestService() = delete;

    // The stored session, written and removed together in one write. The two
    // tokens are stored protected (TokenProtection); the expiry as whole
    // milliseconds since the Unix epoch.
    static constexpr std::string_view kUidKey = "pcFirebaseUid";
    static constexpr std::string_view kEmailKey = "pcFirebaseEmail";
    static constexpr std::string_view kIdTokenKey = "pcFirebaseIdToken";
    static constexpr std::string_view kRefreshTokenKey = "pcFirebaseRefreshToken";
    static constexpr std::string_view kExpiresAtKey = "pcFirebaseExpiresAt";
    static constexpr std::array<std::string_view, 5> kSessionKeys = {kUidKey, kEmailKey, kIdTokenKey,
                                                                     kRefreshTokenKey, kExpiresAtKey};

    // Opening the connection, and then waiting for the answer's headers, may
    // each take this long; reading the body has no limit.
    static constexpr std::chrono::milliseconds kRequestTimeLimit{12000};
    // A session with less validity left than this is refreshed before use.
    static constexpr std::chrono::seconds kRefreshMargin{300};

    // Whether the endpoints in use can answer at all; a build configured
    // without cloud endpoints, and not given any when it started, cannot.
    static bool hasCloudEndpoints();

    // Signs in with the e-mail (trimmed) and the password as typed; the new
    // session is saved before the future finishes.
    static QFuture<WindowsFirebaseSession> signIn(const std::string& email, const std::string& password);
    // Proves an e-mail (trimmed) and password as signIn does, but the
    // account's session is only handed back: the PC's stored session is
    // neither replaced nor removed, whatever the outcome.
    static QFuture<WindowsFirebaseSession> verifyPassword(const std::string& email, const std::string& password);
    // Creates the account and signs it in; saved like signIn.
    static QFuture<WindowsFirebaseSession> signUp(const std::string& email, const std::string& password);
    // The identity service mails a password-reset link to the e-mail (trimmed).
    static QFuture<void> sendPasswordReset(const std::string& email);
    // Deletes the signed-in account, then signs out. With no session nothing
    // is sent and nothing removed. A failing delete leaves the session stored.
    static QFuture<void> deleteCurrentAccount();
    // The stored session, refreshed (and saved) first when fewer than 300
    // seconds are left or when forced. None when no complete session is
    // stored (nothing is removed then). A failing refresh fails the future and
    // leaves the stored keys as they were.
    static QFuture<std::optional<WindowsFirebaseSession>> currentSession(bool forceRefresh = false);
    // Stores `session` (one verifyPassword gave) as the PC's session, with
    // the other preference values `alongside` in the same write: all of them
    // are stored, or none. Local and quick, so synchronous; throws
    // std::runtime_error when the preference file cannot be written or the
    // tokens cannot be protected.
    static void storeSession(const WindowsFirebaseSession& session,
                             const std::vector<std::pair<std::string_view, BillingJson>>& alongside = {});
    // Removes the five keys, all or none. Local and quick, so synchronous;
    // throws std::runtime_error when the preference file cannot be written.
    static void signOut();
    // Calls the backend function `name` with `payload` (a JSON object) as the
    // signed-in owner and gives the function's `result` object (an empty
    // object when the result is anything else). No session: "auth_required".
    // An answer refusing the id token as expired is retried once after a
    // forced refresh.
    static QFuture<BillingJson> callFunction(const std::string& name, const BillingJson& payload);
    // Calls the function as `session` (one verifyPassword gave), with its id
    // token as it is; nothing is read from or written to the stored session.
    static QFuture<BillingJson> callFunctionAs(const WindowsFirebaseSession& session, const std::string& name,
                                               const BillingJson& payload);

    // Test seams. The program talks to the endpoints of CloudEndpoints::atStartup;
    // tests point all three services at a local server instead, e.g.
    // "http://127.0.0.1:4711", shorten the request limit and fix the clock.
    // Pass none / an empty function to return to the program's settings.
    using Endpoints = CloudEndpoints;
    static void setEndpointsForTesting(std::optional<Endpoints> endpoints);
    static void setRequestTimeLimitForTesting(std::optional<std::chrono::milliseconds> limit);
    static void setClockForTesting(std::function<BillingDateTime()> clock);
};
