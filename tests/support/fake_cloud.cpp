/*
 * Points the REST service at a local HTTP server and keeps preferences and token keys in files the
 * test chooses. Each request is matched by its path alone, without the query: first an optional
 * step runs, then the route table gives the answer. The free functions build the JSON answers that
 * tests put into that table.
 */
#include "support/fake_cloud.h"

#include "support/hang_limit.h"

#include "services/preferences/preference_store.h"
#include "services/shell/token_protection.h"
#include "services/shell/windows_firebase_rest_service.h"

#include <chrono>
#include <optional>

namespace pelmar_test {

namespace {

using Rest = WindowsFirebaseRestService;

constexpr const char* kWebApiKey = "TestWebApiKey0123456789abcdefghijklmnop";

} // namespace

FakeCloud::FakeCloud(const std::filesystem::path& folder)
    : FakeCloud(folder / "shared_preferences.json", folder / "keys")
{
}

FakeCloud::FakeCloud(const std::filesystem::path& preferenceFile, const std::filesystem::path& keyFolder)
    : preferenceFile_(preferenceFile)
{
    PreferenceStore::setInstancePath(preferenceFile_.string());
    TokenProtection::setKeyFolder(keyFolder);
    // The server member is already listening when this body runs, so its port is known; one
    // address serves all three endpoints.
    const std::string url = server_.baseUrl();
    Rest::setEndpointsForTesting(Rest::Endpoints{url, url, url, kWebApiKey});
    // Every request here is answered; only a hang may end one by the limit.
    Rest::setRequestTimeLimitForTesting(kHangLimit);
    server_.setHandler([this](const FakeHttpRequest& request) {
        // The step runs before the route is looked up, so it can still set or change the answer to
        // this very request.
        if (const auto step = steps_.find(request.path); step != steps_.end() && step->second)
            step->second();
        const auto route = routes_.find(request.path);
        return route == routes_.end() ? FakeHttpResponse::text(404, "") : route->second;
    });
}

FakeCloud::~FakeCloud()
{
    Rest::setEndpointsForTesting(std::nullopt);
    Rest::setRequestTimeLimitForTesting(std::nullopt);
    TokenProtection::setKeyFolder({});
}

// Tokens follow from the uid, so a test can predict them: "u1" gets "id-u1" and "refresh-u1".
FakeHttpResponse identityAnswer(const std::string& uid, const std::string& email)
{
    return FakeHttpResponse::json(200, {{"localId", uid},
                                        {"email", email},
                                        {"idToken", "id-" + uid},
                                        {"refreshToken", "refresh-" + uid},
                                        {"expiresIn", "3600"}});
}

FakeHttpResponse identityError(const std::string& word)
{
    return FakeHttpResponse::json(400, {{"error", {{"code", 400}, {"message", word}}}});
}

FakeHttpResponse functionResult(const BillingJson& result)
{
    return FakeHttpResponse::json(200, {{"result", result}});
}

} // namespace pelmar_test
