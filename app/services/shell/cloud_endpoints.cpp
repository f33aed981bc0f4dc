/*
 * Works out the three base URLs and the API key the cloud client uses, and builds request
 * addresses from them. atStartup hands the process environment to fromBuildAndEnvironment, which
 * starts from fromBuild and lets each variable replace its own value. A base URL has to pass
 * isUsableBaseUrl first, while the key is taken as it stands. The macros give placeholder hosts
 * where the build defines none, and isConfigured recognises those. join appends an operation's
 * path to a base.
 */
#include "services/shell/cloud_endpoints.h"

#include <QHostAddress>
#include <QtGlobal>

#include <cstdlib>

#ifndef PELMAR_IDENTITY_URL
#define PELMAR_IDENTITY_URL "https://identity.invalid"
#endif
#ifndef PELMAR_TOKEN_URL
#define PELMAR_TOKEN_URL "https://token.invalid"
#endif
#ifndef PELMAR_FUNCTIONS_URL
#define PELMAR_FUNCTIONS_URL "https://region-project.functions.invalid"
#endif
#ifndef PELMAR_WEB_API_KEY
#define PELMAR_WEB_API_KEY ""
#endif

namespace {

bool isThisMachine(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The variable's value when it is set to something usable; otherwise the
// build's value, with a warning when the variable was set but unusable.
std::string overridden(const CloudEndpoints::Environment& environment, const char* name, const std::string& built,
                       bool isBaseUrl)
{
    const std::optional<std::string> value = environment(name);
    // A variable set to an empty text counts as unset, so it cannot blank the build's value.
    if (!value || value->empty())
        return built;
    if (isBaseUrl && !CloudEndpoints::isUsableBaseUrl(*value)) {
        qWarning("%s is not an https URL (or an http URL of this machine) without query; the built-in setting "
                 "stays in use.",
                 name);
        return built;
    }
    return *value;
}

bool isPlaceholder(const std::string& url)
{
    const QString host = QUrl(QString::fromStdString(url)).host().toLower();
    // A text without a host can reach no server, so it counts as a placeholder too.
    return host.isEmpty() || host == QStringLiteral("invalid") || host.endsWith(QStringLiteral(".invalid"));
}

} // namespace

CloudEndpoints CloudEndpoints::fromBuild()
{
    return {PELMAR_IDENTITY_URL, PELMAR_TOKEN_URL, PELMAR_FUNCTIONS_URL, PELMAR_WEB_API_KEY};
}

CloudEndpoints CloudEndpoints::fromBuildAndEnvironment(const Environment& environment)
{
    const CloudEndpoints built = fromBuild();
    return {overridden(environment, "PELMAR_IDENTITY_URL", built.identityBaseUrl, true),
            overridden(environment, "PELMAR_TOKEN_URL", built.tokenBaseUrl, true),
            overridden(environment, "PELMAR_FUNCTIONS_URL", built.functionsBaseUrl, true),
            overridden(environment, "PELMAR_WEB_API_KEY", built.webApiKey, false)};
}

CloudEndpoints CloudEndpoints::atStartup()
{
    return fromBuildAndEnvironment([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value)
            return std::nullopt;
        return std::string(value);
    });
}

bool CloudEndpoints::isConfigured() const
{
    return !isPlaceholder(identityBaseUrl) && !isPlaceholder(tokenBaseUrl) && !isPlaceholder(functionsBaseUrl);
}

bool CloudEndpoints::isUsableBaseUrl(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || parsed.hasQuery() || parsed.hasFragment() ||
        !parsed.userInfo().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && isThisMachine(parsed.host()));
}

QUrl CloudEndpoints::join(const std::string& base, const std::string& operationPath)
{
    QUrl url(QString::fromStdString(base));
    QString path = url.path();
    // Trailing slashes go first because the operation's path brings its own: a base path of
    // "/api/" with "/v1/token" gives "/api/v1/token", not "/api//v1/token".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QString::fromStdString(operationPath));
    return url;
}
