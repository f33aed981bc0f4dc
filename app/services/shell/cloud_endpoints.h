#pragma once

#include <QUrl>

#include <functional>
#include <optional>
#include <string>

// Where the cloud account client sends its requests: three base URLs, each
// with its scheme, host, port and path (the operation's path is appended to
// it), and the identity service's web API key.
//
// The release build's values are build settings. For development and the
// tests, environment variables of the same names override them when the
// program starts: PELMAR_IDENTITY_URL, PELMAR_TOKEN_URL, PELMAR_FUNCTIONS_URL
// and PELMAR_WEB_API_KEY (cloud/local-cloud.sh env prints the local cloud's).
struct CloudEndpoints
{
    std::string identityBaseUrl;
    std::string tokenBaseUrl;
    std::string functionsBaseUrl;
    std::string webApiKey;

    // What the build was configured with.
    static CloudEndpoints fromBuild();
    // The build's endpoints, each replaced by its variable when that is set.
    // A base URL that is not usable (below) keeps the build's value and is
    // reported with a warning.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    static CloudEndpoints fromBuildAndEnvironment(const Environment& environment);
    // The process environment's reading of fromBuildAndEnvironment.
    static CloudEndpoints atStartup();

    // False for a build configured without cloud endpoints: its base URLs
    // stand in under the reserved ".invalid" domain and can never answer.
    bool isConfigured() const;

    // An absolute http(s) URL without query or fragment. Passwords and tokens
    // travel in its requests, so plain http is accepted only for this machine
    // (a loopback address or "localhost").
    static bool isUsableBaseUrl(const std::string& url);
    // `base` with `operationPath` ("/v1/token", "/registerStore") appended to
    // its own path.
    static QUrl join(const std::string& base, const std::string& operationPath);
};
