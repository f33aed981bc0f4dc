/*
 * Sends JSON POSTs to an identity service, a token service and callable cloud functions, and keeps
 * the signed-in session in the preference store with both tokens protected. Public calls that need
 * the network return a QFuture; inside, the steps are chained by callbacks carrying an Outcome,
 * which is a value or an exception. A function call reads the stored session, refreshes it first
 * when it is close to expiry, and sends its ID token as a bearer header. Requests run on Qt's
 * network classes, so they move on only while the calling thread's event loop runs; blocking that
 * thread on a pending future stalls it.
 */
#include "services/shell/windows_firebase_rest_service.h"

#include "models/billing_value_readers.h"
#include "services/preferences/preference_store.h"
#include "services/shell/cloud_endpoints.h"
#include "services/shell/request_limit.h"
#include "services/shell/token_protection.h"
#include "utils/outside_json.h"
#include "utils/text_utils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using billing_store_service::textForm;
using billing_store_service::valueAt;

namespace {

constexpr std::int64_t kDefaultExpirySeconds = 3600;

const char* const kTimeoutMessage = "Request timed out. Check internet and try again.";
const char* const kNetworkMessage = "No internet connection. Please try again.";
const char* const kGenericFailure = "Request failed. Please try again.";

// ---- settings and test seams ----------------------------------------------

struct RestSettings
{
    std::optional<WindowsFirebaseRestService::Endpoints> testEndpoints;
    std::optional<std::chrono::milliseconds> testTimeLimit;
    std::function<BillingDateTime()> testClock;
};

RestSettings& restSettings()
{
    static RestSettings shared;
    return shared;
}

// readSession's refresh check and newly computed expiry times both read this clock, so a test
// clock moves them together. WindowsFirebaseSession::shouldRefresh() reads the real clock instead.
BillingDateTime currentTime()
{
    const auto& clock = restSettings().testClock;
    return clock ? clock() : BillingDateTime::now();
}

// Read once for each request, when it is posted; a later change does not touch a request already
// under way.
std::chrono::milliseconds requestTimeLimit()
{
    return restSettings().testTimeLimit.value_or(WindowsFirebaseRestService::kRequestTimeLimit);
}

// The test seam's endpoints, else the build's as the environment may override
// them, read once when the first request goes out.
const CloudEndpoints& endpoints()
{
    // Looked up on every call, so tests can set or clear the override at any time. The result
    // refers into the shared settings and must not be held across a change of the override.
    if (const auto& testEndpoints = restSettings().testEndpoints)
        return *testEndpoints;
    static const CloudEndpoints atStartup = CloudEndpoints::atStartup();
    return atStartup;
}

// Identity and token requests carry the web API key as the query "key".
QUrl keyedUrl(const std::string& base, const std::string& path)
{
    QUrl url = CloudEndpoints::join(base, path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), QString::fromStdString(endpoints().webApiKey));
    url.setQuery(query);
    return url;
}

// ---- callbacks ------------------------------------------------------------

// A value or the exception that stands in for it.
template <typename T>
struct Outcome
{
    // A failure has an error and no value, a success the reverse. A default-made Outcome has
    // neither, and get() must not be called on it; postJson fills its own on both paths before
    // passing it on.
    std::optional<T> value;
    std::exception_ptr error;

    static Outcome success(T result) { return {std::move(result), nullptr}; }
    static Outcome failure(std::exception_ptr exception) { return {std::nullopt, std::move(exception)}; }
    // Only meaningful inside a catch block: elsewhere std::current_exception() is null and the
    // result would hold neither value nor error.
    static Outcome current() { return failure(std::current_exception()); }

    // Rethrows the stored exception, so a step that needs the value can be written as if the
    // earlier step had run inside its own try block.
    const T& get() const
    {
        if (error)
            std::rethrow_exception(error);
        return *value;
    }
};

template <typename T>
using Callback = std::function<void(const Outcome<T>&)>;

// Nothing to hand back; the step's success or its exception.
struct Done
{
};

// Bridges the callback style to a QFuture. The promise is shared by every copy of the callback and
// so lives as long as a pending request holds one. The chain has to call the callback once: if all
// copies are dropped uncalled, QPromise cancels the future.
template <typename T>
QFuture<T> futureFrom(const std::function<void(Callback<T>)>& start)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    auto settle = [promise](const Outcome<T>& outcome) {
        if (outcome.error)
            promise->setException(outcome.error);
        else
            promise->addResult(*outcome.value);
        promise->finish();
    };
    // Catches what start throws before a request is on its way, such as a body that cannot be
    // serialised. Without it the exception would leave the public call itself instead of arriving
    // through the future.
    try {
        start(settle);
    } catch (...) {
        settle(Outcome<T>::current());
    }
    return future;
}

// The same bridge for operations without a result; Done only fills the type parameter, since a
// QPromise<void> has nothing to add.
QFuture<void> voidFutureFrom(const std::function<void(Callback<Done>)>& start)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    auto settle = [promise](const Outcome<Done>& outcome) {
        if (outcome.error)
            promise->setException(outcome.error);
        promise->finish();
    };
    try {
        start(settle);
    } catch (...) {
        settle(Outcome<Done>::current());
    }
    return future;
}

// Runs `step` with the successful value of `outcome`; any exception, from
// the outcome or from the step, goes to `done`.
template <typename T, typename U, typename Step>
void continueWith(const Outcome<T>& outcome, const Callback<U>& done, Step&& step)
{
    // The step must call done itself or hand it to a later request; nothing here does so on
    // success. It runs before continueWith returns, so it may capture by reference, but callbacks
    // it gives to postJson run later and must capture by value. Their failures are outside this
    // try and arrive through their own outcome.
    try {
        step(outcome.get());
    } catch (...) {
        done(Outcome<U>::current());
    }
}

// ---- errors ---------------------------------------------------------------

std::string answerText(const BillingJson& value)
{
    return textForm(value).value_or(std::string());
}

// Codes are compared whole, apart from the network check at the end, so a known code with extra
// text after it gets the generic sentence. That is why the long form of WEAK_PASSWORD is listed
// beside the short one.
std::string friendlyError(const std::string& code)
{
    if (code == "EMAIL_EXISTS")
        return "Email already in use. Please log in instead.";
    // A missing account and a wrong password share one text, so the message does not tell which of
    // the two was wrong; the exception's code still does.
    if (code == "EMAIL_NOT_FOUND" || code == "INVALID_PASSWORD" || code == "INVALID_LOGIN_CREDENTIALS")
        return "Incorrect email or password.";
    if (code == "INVALID_EMAIL")
        return "Invalid email address.";
    if (code == "WEAK_PASSWORD : Password should be at least 6 characters" || code == "WEAK_PASSWORD")
        return "Password too short (min 6 characters).";
    if (code == "USER_DISABLED")
        return "This account has been disabled.";
    if (text_utils::toLowerAscii(code).find("network") != std::string::npos)
        return "Network error. Please try again.";
    return kGenericFailure;
}

// Where a failed answer keeps its machine word: the identity service puts it
// in the error's `message`; the callable functions put the canonical code in
// `status` and text for people in `message`.
enum class ErrorShape
{
    identity,
    callable,
};

// A callable function's `message` is shown when it is a sentence; a single
// word ("Unauthenticated", "INTERNAL", "auth/argument-error") is a code
// meant for machines, and the friendly text for the code stands in for it.
std::string callableMessage(const BillingJson& error, const std::string& code)
{
    // Trimmed first, so that a single word with a stray space at its end does not pass for a
    // sentence. "Quota is used up" is shown as it is; "INTERNAL" has no inner space, so the text
    // comes from friendlyError(code).
    const std::string message = text_utils::trim(textForm(valueAt(error, "message")).value_or(""));
    return message.find(' ') != std::string::npos ? message : friendlyError(code);
}

// Picks the code that callers compare and the text that people see. An identity answer
// {"error":{"message":"EMAIL_NOT_FOUND"}} gives that code with "Incorrect email or password."; a
// callable answer with status "UNAUTHENTICATED" and message "Unauthenticated" gives the code
// UNAUTHENTICATED, which isExpiredTokenError looks for, with the generic text.
WindowsFirebaseRestException exceptionFromResponse(const BillingJson& body, int statusCode, ErrorShape shape)
{
    const BillingJson& error = valueAt(body, "error");
    // Without an error object the HTTP status is all there is to go by: a 503 with an empty body
    // gets the code "503".
    if (!error.is_object())
        return {std::to_string(statusCode), kGenericFailure};
    const char* const first = shape == ErrorShape::callable ? "status" : "message";
    const char* const second = shape == ErrorShape::callable ? "message" : "status";
    std::optional<std::string> code = textForm(valueAt(error, first));
    // The other field is tried before the status number, so a code may hold a whole sentence when
    // the usual field is absent.
    if (!code)
        code = textForm(valueAt(error, second));
    if (!code)
        code = std::to_string(statusCode);
    if (shape == ErrorShape::callable)
        return {*code, callableMessage(error, *code)};
    return {*code, friendlyError(*code)};
}

// ---- one request ----------------------------------------------------------

using Headers = std::vector<std::pair<std::string, std::string>>;

// Errors that mean the service or a proxy could not be reached or the connection was lost. HTTP
// error statuses and a failed TLS handshake are left to the default, because answerOf gives them
// other messages. ProxyTimeoutError is in the list, but answerOf has already reported it as a
// timeout.
bool isSocketError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

// What a finished reply means. Error texts never carry the URL, which holds
// the key.
BillingJson answerOf(QNetworkReply& reply, bool timedOut, ErrorShape shape)
{
    const QNetworkReply::NetworkError error = reply.error();
    // Must come before the cancel check below: the time limit ends a request with abort(), which
    // Qt reports as OperationCanceledError, and only the flag tells that apart from other
    // cancellations.
    if (timedOut || error == QNetworkReply::TimeoutError || error == QNetworkReply::ProxyTimeoutError)
        throw WindowsFirebaseRestException("network_timeout", kTimeoutMessage);
    if (isSocketError(error) || error == QNetworkReply::OperationCanceledError)
        throw WindowsFirebaseRestException("network_error", kNetworkMessage);
    // Qt sets an error for HTTP statuses such as 400 as well, so the error value alone does not
    // show whether an answer came. The presence of a status does.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (error == QNetworkReply::SslHandshakeFailedError)
            throw std::runtime_error("The secure connection to the cloud service failed.");
        throw std::runtime_error("The cloud service request failed before an answer arrived.");
    }

    const QByteArray bytes = reply.readAll();
    // An empty body counts as {}. With a 2xx status that is a success without fields; with any
    // other status the code comes from the status number.
    BillingJson answer = BillingJson::object();
    if (!bytes.isEmpty()) {
        // Malformed JSON, invalid UTF-8 and hostile nesting throw parse_error.
        answer = outside_json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        // Callers look fields up by name, so a list, number or null at the top level is refused
        // here. This and the parsing come before the status check: a 502 whose body is an HTML
        // page surfaces as a parse error, not as code "502".
        if (!answer.is_object())
            throw BillingJson::type_error::create(
                302, std::string("type must be object, but is ") + answer.type_name(), nullptr);
    }
    const int statusCode = status.toInt();
    // Since redirects are not followed, a 302 also lands here and, with an empty body, becomes an
    // exception with the code "302".
    if (statusCode < 200 || statusCode > 299)
        throw exceptionFromResponse(answer, statusCode, shape);
    return answer;
}

// One POST of a JSON body on a client of its own. Opening the connection,
// and then waiting for the answer's headers, each get the request limit; the
// body is read without one. The client and its connection are closed as soon
// as the request ends, whatever the outcome.
void postJson(const QUrl& url, const BillingJson& body, const Headers& headers, ErrorShape shape,
              Callback<BillingJson> done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    // dump() throws on text that is not valid UTF-8. Serialising before the manager is created
    // means such a throw leaves nothing to free.
    const QByteArray payload = QByteArray::fromStdString(body.dump());

    // Owns the reply and the timer, so deleting it in the finished handler releases everything the
    // request used.
    auto* manager = new QNetworkAccessManager();
    // A redirected POST is an answer like any other, not something to follow.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager->post(request, payload);
    auto* timer = new QTimer(manager);
    auto limit = std::make_shared<RequestLimit>(timer);
    // Shared between the timer's handler, which sets it, and the finished handler, which reads it;
    // both run after this function has returned.
    auto timedOut = std::make_shared<bool>(false);
    const std::chrono::milliseconds duration = requestTimeLimit();

    // Once the request is out, the wait for the headers starts.
    QObject::connect(reply, &QNetworkReply::requestSent, timer, [limit, duration] { limit->start(duration); });
    // The headers have arrived, so the limit ends here and a long body is not cut off.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, [limit] { limit->stop(); });
    QObject::connect(timer, &QTimer::timeout, reply, [reply, limit, timedOut] {
        // The timer's signal alone does not end the request; RequestLimit decides whether the time
        // is really up.
        if (!limit->passed())
            return;
        *timedOut = true;
        // abort() makes the reply emit finished, whose handler reads the flag, so the flag has to
        // be set first.
        reply->abort();
    });
    // The single exit of a request: an answer, a network error and an abort all end here, so done
    // is called from one place.
    QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, limit, timedOut, shape, done] {
        limit->stop();
        Outcome<BillingJson> outcome;
        // answerOf reports failures by throwing. They are caught and turned into an outcome, since
        // an exception must not travel through Qt's signal delivery.
        try {
            outcome = Outcome<BillingJson>::success(answerOf(*reply, *timedOut, shape));
        } catch (...) {
            outcome = Outcome<BillingJson>::current();
        }
        // Deferred, because the reply is still emitting its signal and a direct delete would
        // destroy it under Qt's feet. done may start another request, which gets a manager of its
        // own.
        manager->deleteLater();
        done(outcome);
    });
    // Opens the window for connecting. requestSent starts a second one, so the headers may take up
    // to about twice the limit to arrive.
    limit->start(duration);
}

// ---- the session ----------------------------------------------------------

void requireSessionWritten(bool written)
{
    // Turns the store's false into an exception, so that a failed write travels the same path as a
    // failed request.
    if (!written)
        throw std::runtime_error("The preference file could not be written.");
}

// C++ division rounds towards zero, which would move times before 1970 forward. -1500 / 1000 gives
// -1 with a remainder, so the result is -2; 1500 gives 1. A stored expiry is therefore never later
// than the real one. The divisor must be positive.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

BillingDateTime fromMilliseconds(std::int64_t millis)
{
    // The number comes from the preference file and may be anything. Clamping it to max / 1000
    // keeps the multiplication below from overflowing, which is undefined for signed integers.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    const std::int64_t bounded = std::clamp(millis, -kLimit, kLimit);
    return BillingDateTime::fromMicrosecondsSinceEpoch(bounded * 1000, false);
}

// A whole number of seconds from a JSON number or a decimal text; 3600 when
// absent or unreadable.
BillingDateTime expiresAtFromSeconds(const BillingJson& value)
{
    // Stays in force unless the text passes every check below. "+90" gives 90, "-5" gives an
    // expiry already past, and "12.5" or an empty text keeps the default.
    std::int64_t seconds = kDefaultExpirySeconds;
    if (const std::optional<std::string> text = textForm(value)) {
        const std::string trimmed = text_utils::trim(*text);
        std::size_t start = (!trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+')) ? 1 : 0;
        // Far beyond any real lifetime, and small enough to stay in range.
        constexpr std::int64_t kMaxSeconds = 100'000'000'000;
        // At most 12 digits after the sign keep parsed below 10^12, so the loop cannot overflow. A
        // lone sign is refused, as it leaves no digits.
        bool readable = trimmed.size() > start && trimmed.size() - start <= 12;
        std::int64_t parsed = 0;
        for (std::size_t i = start; readable && i < trimmed.size(); ++i) {
            readable = trimmed[i] >= '0' && trimmed[i] <= '9';
            parsed = parsed * 10 + (trimmed[i] - '0');
        }
        // Twelve digits can still exceed the maximum: 100000000001 is a readable number but keeps
        // the default. The largest accepted value, 10^11 seconds, is 10^17 microseconds and fits
        // in 64 bits. trimmed[0] exists because readable implies at least one digit.
        if (readable && parsed <= kMaxSeconds)
            seconds = trimmed[0] == '-' ? -parsed : parsed;
    }
    return currentTime().toLocal().addMicroseconds(seconds * 1'000'000);
}

void saveSession(const WindowsFirebaseSession& session,
                 const std::vector<std::pair<std::string_view, BillingJson>>& alongside = {})
{
    // Both tokens are protected before anything is written, so a protection
    // failure leaves the stored session as it was.
    const std::string idToken = TokenProtection::protect(session.idToken());
    const std::string refreshToken = TokenProtection::protect(session.refreshToken());
    // One write: a session is never stored half, with one owner's uid and
    // another's tokens.
    std::vector<std::pair<std::string_view, BillingJson>> values = {
        {WindowsFirebaseRestService::kUidKey, session.uid()},
        {WindowsFirebaseRestService::kEmailKey, session.email()},
        {WindowsFirebaseRestService::kIdTokenKey, idToken},
        {WindowsFirebaseRestService::kRefreshTokenKey, refreshToken},
        {WindowsFirebaseRestService::kExpiresAtKey, floorDiv(session.expiresAt().microsecondsSinceEpoch(), 1000)},
    };
    // The caller's extra values go into the same setValues call, so they share one result with the
    // session.
    values.insert(values.end(), alongside.begin(), alongside.end());
    requireSessionWritten(PreferenceStore::instance()->setValues(values));
}

std::optional<WindowsFirebaseSession> storedSession()
{
    const auto store = PreferenceStore::instance();
    const std::optional<std::string> uid = store->getString(WindowsFirebaseRestService::kUidKey);
    const std::optional<std::string> storedIdToken = store->getString(WindowsFirebaseRestService::kIdTokenKey);
    const std::optional<std::string> storedRefreshToken =
        store->getString(WindowsFirebaseRestService::kRefreshTokenKey);
    const std::optional<std::int64_t> expiresAt = store->getInt(WindowsFirebaseRestService::kExpiresAtKey);
    // The e-mail is not required: a session without one is still usable and gets an empty address.
    // Any other missing part reads as not signed in.
    if (!uid || uid->empty() || !storedIdToken || !storedRefreshToken || !expiresAt)
        return std::nullopt;
    const std::optional<std::string> idToken = TokenProtection::readStored(*storedIdToken);
    const std::optional<std::string> refreshToken = TokenProtection::readStored(*storedRefreshToken);
    // A token that cannot be opened, for instance after a change of Windows user, makes the PC
    // look signed out. The stored values are left as they are.
    if (!idToken || idToken->empty() || !refreshToken || refreshToken->empty())
        return std::nullopt;
    return WindowsFirebaseSession(*uid, store->getString(WindowsFirebaseRestService::kEmailKey).value_or(""),
                                  *idToken, *refreshToken, fromMilliseconds(*expiresAt));
}

// Whether an account's answer becomes the PC's session, or only proves the
// password and is dropped afterwards.
enum class SessionUse
{
    save,
    proveOnly,
};

WindowsFirebaseSession sessionFromIdentityResponse(const BillingJson& answer, SessionUse use)
{
    WindowsFirebaseSession session(answerText(valueAt(answer, "localId")), answerText(valueAt(answer, "email")),
                                   answerText(valueAt(answer, "idToken")), answerText(valueAt(answer, "refreshToken")),
                                   expiresAtFromSeconds(valueAt(answer, "expiresIn")));
    // Checked before saving, so an incomplete answer cannot replace a working stored session. An
    // empty e-mail is let through.
    if (session.uid().empty() || session.idToken().empty() || session.refreshToken().empty())
        throw WindowsFirebaseRestException("invalid_auth_response", "Unable to sign in.");
    if (use == SessionUse::save)
        saveSession(session);
    return session;
}

void refreshSession(const WindowsFirebaseSession& stored, Callback<WindowsFirebaseSession> done)
{
    BillingJson body = BillingJson::object();
    body["grant_type"] = "refresh_token";
    body["refresh_token"] = stored.refreshToken();
    // Copied because the answer arrives after this function has returned, when the caller's
    // session may be gone.
    const std::string previousEmail = stored.email();
    postJson(keyedUrl(endpoints().tokenBaseUrl, "/v1/token"), body, {}, ErrorShape::identity,
             [previousEmail, done](const Outcome<BillingJson>& outcome) {
        continueWith(outcome, done, [&](const BillingJson& answer) {
            std::string email = answerText(valueAt(answer, "email"));
            // The token service does not send the e-mail back.
            if (email.empty())
                email = previousEmail;
            WindowsFirebaseSession session(answerText(valueAt(answer, "user_id")), email,
                                           answerText(valueAt(answer, "id_token")),
                                           answerText(valueAt(answer, "refresh_token")),
                                           expiresAtFromSeconds(valueAt(answer, "expires_in")));
            // Saved before it is handed on, so if protecting or writing fails, done receives that
            // error and not a session that was never stored.
            saveSession(session);
            done(Outcome<WindowsFirebaseSession>::success(session));
        });
    });
}

// Having no session is a success with an empty value, not an error, and sends nothing even with
// forceRefresh. Callers decide what it means: callFunction throws auth_required,
// deleteCurrentAccount treats it as finished.
void readSession(bool forceRefresh, Callback<std::optional<WindowsFirebaseSession>> done)
{
    using Result = Outcome<std::optional<WindowsFirebaseSession>>;
    std::optional<WindowsFirebaseSession> session;
    try {
        session = storedSession();
    } catch (...) {
        done(Result::current());
        return;
    }
    if (!session || (!forceRefresh && !session->shouldRefreshAt(currentTime()))) {
        done(Result::success(session));
        return;
    }
    // A failed refresh is passed on as an error; the old session is neither returned in its place
    // nor removed from the store.
    refreshSession(*session, [done](const Outcome<WindowsFirebaseSession>& outcome) {
        continueWith(outcome, done, [&](const WindowsFirebaseSession& fresh) { done(Result::success(fresh)); });
    });
}

// ---- identity operations --------------------------------------------------

void authenticate(const std::string& path, const std::string& email, const std::string& password, SessionUse use,
                  Callback<WindowsFirebaseSession> done)
{
    // The e-mail is trimmed, but the password is sent exactly as typed, because spaces may belong
    // to it.
    BillingJson body = BillingJson::object();
    body["email"] = text_utils::trim(email);
    body["password"] = password;
    // Asks the service for the ID and refresh tokens, without which sessionFromIdentityResponse
    // refuses the answer.
    body["returnSecureToken"] = true;
    postJson(keyedUrl(endpoints().identityBaseUrl, path), body, {}, ErrorShape::identity,
             [use, done](const Outcome<BillingJson>& outcome) {
        continueWith(outcome, done, [&](const BillingJson& answer) {
            done(Outcome<WindowsFirebaseSession>::success(sessionFromIdentityResponse(answer, use)));
        });
    });
}

// ---- callable functions ---------------------------------------------------

void callFunctionWithToken(const std::string& name, const BillingJson& payload, const std::string& idToken,
                           Callback<BillingJson> done)
{
    BillingJson body = BillingJson::object();
    // The callable protocol wraps the arguments in "data" and the function's return value in
    // "result".
    body["data"] = payload;
    const Headers headers{{"Authorization", "Bearer " + idToken}};
    postJson(CloudEndpoints::join(endpoints().functionsBaseUrl, "/" + name), body, headers, ErrorShape::callable,
             [done](const Outcome<BillingJson>& outcome) {
        continueWith(outcome, done, [&](const BillingJson& answer) {
            // A 2xx answer can still carry an error object. Its message is used unchanged here,
            // without the single-word check of callableMessage.
            const BillingJson& error = valueAt(answer, "error");
            if (error.is_object())
                throw WindowsFirebaseRestException(textForm(valueAt(error, "status")).value_or("function_error"),
                                                   textForm(valueAt(error, "message")).value_or("Request failed."));
            // A null, number or list as result becomes {}, so callers receive an object in every
            // successful case.
            const BillingJson& result = valueAt(answer, "result");
            done(Outcome<BillingJson>::success(result.is_object() ? result : BillingJson::object()));
        });
    });
}

// The pointer must not be null; callFunction tests that first. Timeouts and network errors answer
// false, so a call that may already have run on the server is not sent again.
bool isExpiredTokenError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const WindowsFirebaseRestException& exception) {
        return exception.code() == "UNAUTHENTICATED" || exception.code() == "auth/id-token-expired";
    } catch (...) {
        return false;
    }
}

} // namespace

// ---- records ----------------------------------------------------------------

WindowsFirebaseSession::WindowsFirebaseSession(std::string uid, std::string email, std::string idToken,
                                               std::string refreshToken, BillingDateTime expiresAt)
    : uid_(std::move(uid)), email_(std::move(email)), idToken_(std::move(idToken)),
      refreshToken_(std::move(refreshToken)), expiresAt_(expiresAt)
{
}

bool WindowsFirebaseSession::shouldRefreshAt(const BillingDateTime& now) const
{
    const auto margin = std::chrono::duration_cast<std::chrono::microseconds>(WindowsFirebaseRestService::kRefreshMargin);
    // The comparison is strict: with a margin m and an expiry T, a refresh is due just after T -
    // m, not at that exact moment. An expiry in the past is due as well.
    return now.addMicroseconds(margin.count()) > expiresAt_;
}

bool WindowsFirebaseSession::shouldRefresh() const
{
    return shouldRefreshAt(BillingDateTime::now());
}

WindowsFirebaseRestException::WindowsFirebaseRestException(std::string code, std::string message)
    : code_(std::move(code)), message_(std::move(message))
{
}

// ---- the service --------------------------------------------------------------

QFuture<WindowsFirebaseSession> WindowsFirebaseRestService::signIn(const std::string& email, const std::string& password)
{
    return futureFrom<WindowsFirebaseSession>([email, password](Callback<WindowsFirebaseSession> done) {
        authenticate("/v1/accounts:signInWithPassword", email, password, SessionUse::save, std::move(done));
    });
}

QFuture<WindowsFirebaseSession> WindowsFirebaseRestService::verifyPassword(const std::string& email,
                                                                         const std::string& password)
{
    // The service sees an ordinary sign-in; the difference is that the stored session stays
    // untouched, so checking a password cannot switch the PC to another account.
    return futureFrom<WindowsFirebaseSession>([email, password](Callback<WindowsFirebaseSession> done) {
        authenticate("/v1/accounts:signInWithPassword", email, password, SessionUse::proveOnly, std::move(done));
    });
}

QFuture<WindowsFirebaseSession> WindowsFirebaseRestService::signUp(const std::string& email, const std::string& password)
{
    // A new account is signed in at once: its answer goes through the same checks and is saved
    // like that of signIn.
    return futureFrom<WindowsFirebaseSession>([email, password](Callback<WindowsFirebaseSession> done) {
        authenticate("/v1/accounts:signUp", email, password, SessionUse::save, std::move(done));
    });
}

QFuture<void> WindowsFirebaseRestService::sendPasswordReset(const std::string& email)
{
    // Needs no stored session and changes none; the body of a successful answer is ignored.
    return voidFutureFrom([email](Callback<Done> done) {
        BillingJson body = BillingJson::object();
        body["requestType"] = "PASSWORD_RESET";
        body["email"] = text_utils::trim(email);
        postJson(keyedUrl(endpoints().identityBaseUrl, "/v1/accounts:sendOobCode"), body, {}, ErrorShape::identity,
                 [done](const Outcome<BillingJson>& outcome) {
                     continueWith(outcome, done, [&](const BillingJson&) { done(Outcome<Done>::success({})); });
                 });
    });
}

QFuture<void> WindowsFirebaseRestService::deleteCurrentAccount()
{
    return voidFutureFrom([](Callback<Done> done) {
        // Goes through readSession so that a token close to expiry is refreshed before the service
        // is asked to delete the account.
        readSession(false, [done](const Outcome<std::optional<WindowsFirebaseSession>>& read) {
            continueWith(read, done, [&](const std::optional<WindowsFirebaseSession>& session) {
                if (!session) {
                    done(Outcome<Done>::success({}));
                    return;
                }
                BillingJson body = BillingJson::object();
                body["idToken"] = session->idToken();
                postJson(keyedUrl(endpoints().identityBaseUrl, "/v1/accounts:delete"), body, {}, ErrorShape::identity,
                         [done](const Outcome<BillingJson>& outcome) {
                             continueWith(outcome, done, [&](const BillingJson&) {
                                 // Runs only after the service has accepted the deletion; if the
                                 // request fails, the session stays and the user can try again. If
                                 // the local write throws, the future reports a failure although
                                 // the account is already gone.
                                 signOut();
                                 done(Outcome<Done>::success({}));
                             });
                         });
            });
        });
    });
}

QFuture<std::optional<WindowsFirebaseSession>> WindowsFirebaseRestService::currentSession(bool forceRefresh)
{
    return futureFrom<std::optional<WindowsFirebaseSession>>(
        [forceRefresh](Callback<std::optional<WindowsFirebaseSession>> done) { readSession(forceRefresh, done); });
}

bool WindowsFirebaseRestService::hasCloudEndpoints()
{
    // The first call outside tests also loads the endpoints, which then stay fixed for the life of
    // the process.
    return endpoints().isConfigured();
}

void WindowsFirebaseRestService::storeSession(const WindowsFirebaseSession& session,
                                              const std::vector<std::pair<std::string_view, BillingJson>>& alongside)
{
    saveSession(session, alongside);
}

// Works on the preference store alone: nothing is sent, so this call does not withdraw tokens
// already issued. Throws when the store cannot be written.
void WindowsFirebaseRestService::signOut()
{
    std::vector<std::pair<std::string_view, BillingJson>> removals;
    for (const std::string_view key : kSessionKeys)
        removals.emplace_back(key, nullptr);
    requireSessionWritten(PreferenceStore::instance()->setValues(removals));
}

QFuture<BillingJson> WindowsFirebaseRestService::callFunction(const std::string& name, const BillingJson& payload)
{
    return futureFrom<BillingJson>([name, payload](Callback<BillingJson> done) {
        readSession(false, [name, payload, done](const Outcome<std::optional<WindowsFirebaseSession>>& read) {
            continueWith(read, done, [&](const std::optional<WindowsFirebaseSession>& session) {
                if (!session)
                    throw WindowsFirebaseRestException("auth_required", "Please log in again.");
                // The callback copies name and payload, because the retry needs them after this
                // call has returned.
                callFunctionWithToken(name, payload, session->idToken(),
                                      [name, payload, done](const Outcome<BillingJson>& first) {
                    // A success and any error other than a refused token are final.
                    // isExpiredTokenError is reached only with a non-null error, as it requires.
                    if (!first.error || !isExpiredTokenError(first.error)) {
                        done(first);
                        return;
                    }
                    // One retry with a forced refresh; its outcome is final.
                    readSession(true, [name, payload, done, firstError = first.error](
                                          const Outcome<std::optional<WindowsFirebaseSession>>& again) {
                        // If the refresh itself fails, its own error goes to done in place of the
                        // first one.
                        continueWith(again, done, [&](const std::optional<WindowsFirebaseSession>& fresh) {
                            if (!fresh) {
                                // The session was there for the first attempt but is gone now, for
                                // example after a signOut in the meantime. The first error is
                                // reported, as there is no token to retry with.
                                done(Outcome<BillingJson>::failure(firstError));
                                return;
                            }
                            callFunctionWithToken(name, payload, fresh->idToken(), done);
                        });
                    });
                });
            });
        });
    });
}

QFuture<BillingJson> WindowsFirebaseRestService::callFunctionAs(const WindowsFirebaseSession& session,
                                                                const std::string& name, const BillingJson& payload)
{
    // Uses only the given session's ID token: the store is not read, and nothing is refreshed or
    // retried, so an expired token comes back as an error. This suits a session that is not
    // stored, such as one from verifyPassword.
    return futureFrom<BillingJson>([idToken = session.idToken(), name, payload](Callback<BillingJson> done) {
        callFunctionWithToken(name, payload, idToken, std::move(done));
    });
}

void WindowsFirebaseRestService::setEndpointsForTesting(std::optional<Endpoints> endpoints)
{
    // nullopt brings back the endpoints of the build and the environment.
    restSettings().testEndpoints = std::move(endpoints);
}

void WindowsFirebaseRestService::setRequestTimeLimitForTesting(std::optional<std::chrono::milliseconds> limit)
{
    restSettings().testTimeLimit = limit;
}

void WindowsFirebaseRestService::setClockForTesting(std::function<BillingDateTime()> clock)
{
    // An empty function restores the real clock, as currentTime tests it before calling.
    restSettings().testClock = std::move(clock);
}
