#pragma once

#include "models/billing_json.h"
#include "support/fake_http_server.h"
#include "support/future_results.h"

#include <QFuture>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pelmar_test {

// The identity service and the backend functions on one local server that
// answers each path from a table (an unknown path gets 404), with the
// preference store and the token key folder in a test folder. Every seam it
// sets is undone when it goes, so a test cannot leak its cloud into the next.
class FakeCloud
{
public:
    // Preferences in "shared_preferences.json" and the token key in "keys",
    // both inside `folder`.
    explicit FakeCloud(const std::filesystem::path& folder);
    // For tests whose start-up code decides where the files live.
    FakeCloud(const std::filesystem::path& preferenceFile, const std::filesystem::path& keyFolder);
    ~FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    const std::filesystem::path& preferenceFile() const { return preferenceFile_; }

    // The answer the server gives on `path`; assign to it to set the route.
    FakeHttpResponse& route(const std::string& path) { return routes_[path]; }
    // Runs `step` when a request for `path` has arrived, before it is
    // answered (an empty function removes it): a test changes the machine
    // between two steps of an operation.
    void beforeAnswering(const std::string& path, std::function<void()> step) { steps_[path] = std::move(step); }

    FakeHttpServer& server() { return server_; }
    const FakeHttpServer& server() const { return server_; }
    const std::vector<FakeHttpRequest>& requests() const { return server_.requests(); }

private:
    std::filesystem::path preferenceFile_;
    // Before the server: its handler reads the table until the server goes.
    std::map<std::string, FakeHttpResponse> routes_;
    std::map<std::string, std::function<void()>> steps_;
    FakeHttpServer server_;
};

// What the identity service answers to a sign-in or sign-up of `uid`.
FakeHttpResponse identityAnswer(const std::string& uid, const std::string& email = "owner@shop.in");
// The identity service's refusal with the error word (EMAIL_EXISTS, ...).
FakeHttpResponse identityError(const std::string& word);
// A backend function's success with `result` as its value.
FakeHttpResponse functionResult(const BillingJson& result);

} // namespace pelmar_test
