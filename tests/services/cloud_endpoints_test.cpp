#include "services/shell/cloud_endpoints.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace cloud_endpoints_test {

namespace {

TEST(CloudEndpointsTest, OnlyHttpsOrThisMachinesHttpIsUsable)
{
    const struct
    {
        const char* url;
        bool usable;
    } cases[] = {
        {"https://identity.example.com", true},
        {"https://identity.example.com:8443/base/path", true},
        {"http://127.0.0.1:9099/identitytoolkit.example", true},
        {"http://127.8.0.1:9099", true},
        {"http://localhost:5001/demo-pelmar/us-central1", true},
        {"http://[::1]:9099", true},
        {"http://identity.example.com", false},
        {"http://192.168.1.20:9099", false},
        {"ftp://127.0.0.1/", false},
        {"https://identity.example.com/?key=x", false},
        {"https://identity.example.com/#part", false},
        {"https://user:secret@identity.example.com", false},
        {"127.0.0.1:9099", false},
        {"/relative/path", false},
        {"", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CloudEndpoints::isUsableBaseUrl(row.url), row.usable) << row.url;
}

TEST(CloudEndpointsTest, TheOperationPathIsAppendedToTheBasePath)
{
    const struct
    {
        const char* base;
        const char* operation;
        const char* url;
    } cases[] = {
        {"https://identity.example.com", "/v1/accounts:signUp", "https://identity.example.com/v1/accounts:signUp"},
        {"http://127.0.0.1:9099/identitytoolkit.example", "/v1/accounts:signUp",
         "http://127.0.0.1:9099/identitytoolkit.example/v1/accounts:signUp"},
        {"http://127.0.0.1:9099/securetoken.example/", "/v1/token", "http://127.0.0.1:9099/securetoken.example/v1/token"},
        {"http://127.0.0.1:5001/demo-pelmar/us-central1", "/registerStore",
         "http://127.0.0.1:5001/demo-pelmar/us-central1/registerStore"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CloudEndpoints::join(row.base, row.operation).toString().toStdString(), row.url) << row.base;
}

TEST(CloudEndpointsTest, EnvironmentVariablesOverrideTheBuildWhenUsable)
{
    const CloudEndpoints built = CloudEndpoints::fromBuild();
    const auto with = [](std::map<std::string, std::string> values) {
        return [values](const char* name) -> std::optional<std::string> {
            const auto found = values.find(name);
            return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
    };

    const CloudEndpoints none = CloudEndpoints::fromBuildAndEnvironment(with({}));
    EXPECT_EQ(none.identityBaseUrl, built.identityBaseUrl);
    EXPECT_EQ(none.tokenBaseUrl, built.tokenBaseUrl);
    EXPECT_EQ(none.functionsBaseUrl, built.functionsBaseUrl);
    EXPECT_EQ(none.webApiKey, built.webApiKey);

    const CloudEndpoints local = CloudEndpoints::fromBuildAndEnvironment(
        with({{"PELMAR_IDENTITY_URL", "http://127.0.0.1:9099/identitytoolkit.example"},
              {"PELMAR_TOKEN_URL", "http://127.0.0.1:9099/securetoken.example"},
              {"PELMAR_FUNCTIONS_URL", "http://127.0.0.1:5001/demo-pelmar/us-central1"},
              {"PELMAR_WEB_API_KEY", "local-key"}}));
    EXPECT_EQ(local.identityBaseUrl, "http://127.0.0.1:9099/identitytoolkit.example");
    EXPECT_EQ(local.tokenBaseUrl, "http://127.0.0.1:9099/securetoken.example");
    EXPECT_EQ(local.functionsBaseUrl, "http://127.0.0.1:5001/demo-pelmar/us-central1");
    EXPECT_EQ(local.webApiKey, "local-key");

    // Passwords never go out in plain text to another machine, and an empty
    // variable counts as unset.
    const CloudEndpoints refused = CloudEndpoints::fromBuildAndEnvironment(
        with({{"PELMAR_IDENTITY_URL", "http://identity.example.com"}, {"PELMAR_WEB_API_KEY", ""}}));
    EXPECT_EQ(refused.identityBaseUrl, built.identityBaseUrl);
    EXPECT_EQ(refused.webApiKey, built.webApiKey);
}

TEST(CloudEndpointsTest, TheBuildsDefaultsKeepTheirHostForms)
{
    const CloudEndpoints built = CloudEndpoints::fromBuild();
    for (const std::string& url : {built.identityBaseUrl, built.tokenBaseUrl, built.functionsBaseUrl})
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
}

TEST(CloudEndpointsTest, OnlyTheBuildsStandInHostsCountAsNoEndpoints)
{
    const CloudEndpoints local{"http://127.0.0.1:9099/identitytoolkit.googleapis.com",
                               "http://127.0.0.1:9099/securetoken.googleapis.com",
                               "http://127.0.0.1:5001/demo-pelmar/us-central1", "local-cloud-key"};
    EXPECT_TRUE(local.isConfigured());
    EXPECT_FALSE((CloudEndpoints{"https://identity.invalid", "https://token.invalid",
                                 "https://region-project.functions.invalid", ""}
                      .isConfigured()));
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        CloudEndpoints partly = local;
        std::string* urls[] = {&partly.identityBaseUrl, &partly.tokenBaseUrl, &partly.functionsBaseUrl};
        *urls[which] = "https://identity.INVALID/v1";
        EXPECT_FALSE(partly.isConfigured());
    }
}

} // namespace

} // namespace cloud_endpoints_test
