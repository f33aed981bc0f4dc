#pragma once

#include "models/billing_json.h"
#include "support/wait_until.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTcpSocket;

namespace pelmar_test {

// One request as the fake server read it.
struct FakeHttpRequest
{
    std::string method;
    // Without the query, as sent (not decoded): "/v1/accounts:signUp".
    std::string path;
    // The raw query after "?", empty when there is none.
    std::string query;
    // Names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;

    // The query item's decoded value, none when absent.
    std::optional<std::string> queryItem(const std::string& name) const;
    // The header's value (any case of name), none when absent.
    std::optional<std::string> header(const std::string& name) const;
    // The body read as JSON; a discarded value when it is not JSON.
    BillingJson json() const;
};

// What the fake server answers to one request.
struct FakeHttpResponse
{
    int status = 200;
    std::string body;
    // Extra headers; Content-Length and Connection: close are always sent.
    std::vector<std::pair<std::string, std::string>> headers;
    // Read the request, then answer nothing and keep the connection open
    // (a server that hangs).
    bool neverAnswer = false;
    // Read the request, then close the connection without an answer.
    bool closeWithoutAnswer = false;
    // Send the status line and headers at once and the body this much later.
    int bodyDelayMs = 0;

    // A JSON body with Content-Type application/json.
    static FakeHttpResponse json(int status, const BillingJson& body);
    static FakeHttpResponse text(int status, std::string body, std::string contentType = "text/plain");
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of its own, running on the
// thread that made it (drive it by running that thread's event loop). It
// answers requests in arrival order from the queued responses, else from the
// handler, else with 500 and an empty body, and records every request.
// Request bodies are read by Content-Length; every answer closes its
// connection.
class FakeHttpServer
{
public:
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

    void enqueue(FakeHttpResponse response);
    void setHandler(std::function<FakeHttpResponse(const FakeHttpRequest&)> handler);
    const std::vector<FakeHttpRequest>& requests() const { return requests_; }
    std::size_t pendingResponses() const { return queue_.size(); }

    // Stops listening and drops open connections; later connections are refused.
    void close();

private:
    struct Connection;
    void accept();
    void readFrom(const std::shared_ptr<Connection>& connection);
    void answer(const std::shared_ptr<Connection>& connection, const FakeHttpRequest& request);

    QTcpServer server_;
    std::deque<FakeHttpResponse> queue_;
    std::function<FakeHttpResponse(const FakeHttpRequest&)> handler_;
    std::vector<FakeHttpRequest> requests_;
    std::vector<std::shared_ptr<Connection>> connections_;
};

// Runs the event loop until the future finishes (at most until a hang);
// returns whether it did. result() / waitForFinished() then rethrow any
// failure without blocking.
template <typename T>
bool waitForFuture(const QFuture<T>& future)
{
    return waitUntil([&] { return future.isFinished(); });
}

// Runs the event loop for a while (lets late requests or answers happen).
void spinEventLoop(int milliseconds);

} // namespace pelmar_test
