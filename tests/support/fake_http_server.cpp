/*
 * Accepts loopback connections, reads one request from each and sends back a prepared answer. All
 * of it is driven by socket signals, so nothing moves unless the owning thread runs its event
 * loop. Bytes gather in a per-connection buffer until the headers and the counted body are
 * complete; then the request is recorded and answered. The connection record is shared by the
 * server's list, the read callback and a delayed body, any of which may outlast the socket.
 */
#include "support/fake_http_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pelmar_test {

namespace {

// Header names pass through here both when stored and when looked up, which makes the lookup
// ignore case. The unsigned char matters because tolower is undefined for negative values.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks only must leave here, as substr would throw on a start of npos.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

std::optional<std::string> FakeHttpRequest::queryItem(const std::string& name) const
{
    const QUrlQuery parsed(QString::fromStdString(query));
    const QString key = QString::fromStdString(name);
    // Asking first tells an absent item from an empty one: "a=" gives an empty string for "a" and
    // none for "b".
    if (!parsed.hasQueryItem(key))
        return std::nullopt;
    return parsed.queryItemValue(key, QUrl::FullyDecoded).toStdString();
}

std::optional<std::string> FakeHttpRequest::header(const std::string& name) const
{
    const auto found = headers.find(lowerCase(name));
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

BillingJson FakeHttpRequest::json() const
{
    // The last argument turns parse exceptions off, so a malformed body comes back as a discarded
    // value that the caller has to check for.
    return BillingJson::parse(body, nullptr, false);
}

FakeHttpResponse FakeHttpResponse::json(int status, const BillingJson& body)
{
    FakeHttpResponse response;
    response.status = status;
    response.body = body.dump();
    response.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    return response;
}

FakeHttpResponse FakeHttpResponse::text(int status, std::string body, std::string contentType)
{
    FakeHttpResponse response;
    response.status = status;
    response.body = std::move(body);
    if (!contentType.empty())
        response.headers.emplace_back("Content-Type", std::move(contentType));
    return response;
}

// The QPointer becomes null when Qt deletes the socket, so it is tested before late use. Once done
// is set, further bytes on the connection are ignored.
struct FakeHttpServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool done = false;
};

FakeHttpServer::FakeHttpServer()
{
    // Port 0 lets the system pick a free port, so servers in parallel test runs do not collide.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the fake HTTP server could not listen on 127.0.0.1");
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

FakeHttpServer::~FakeHttpServer()
{
    close();
}

quint16 FakeHttpServer::port() const
{
    return server_.serverPort();
}

std::string FakeHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

void FakeHttpServer::enqueue(FakeHttpResponse response)
{
    queue_.push_back(std::move(response));
}

void FakeHttpServer::setHandler(std::function<FakeHttpResponse(const FakeHttpRequest&)> handler)
{
    handler_ = std::move(handler);
}

void FakeHttpServer::close()
{
    server_.close();
    for (const auto& connection : connections_)
        if (connection->socket) {
            // Signals are cut before the abort, which would otherwise emit disconnected, and no
            // read callback can reach this server afterwards. With that handler gone, the socket
            // has to be scheduled for deletion here.
            connection->socket->disconnect();
            connection->socket->abort();
            connection->socket->deleteLater();
        }
    connections_.clear();
}

void FakeHttpServer::accept()
{
    // One signal can stand for several waiting connections, so the loop takes them until none is
    // left.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connections_.push_back(connection);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { readFrom(connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket] { socket->deleteLater(); });
        // Bytes that came in before readyRead was connected may not be signalled again, so they
        // are read at once.
        if (socket->bytesAvailable() > 0)
            readFrom(connection);
    }
}

void FakeHttpServer::readFrom(const std::shared_ptr<Connection>& connection)
{
    if (!connection->socket || connection->done)
        return;
    connection->buffer += connection->socket->readAll();
    // Until the blank line has arrived the bytes just stay in the buffer; each later read starts
    // parsing again from its beginning.
    const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    FakeHttpRequest request;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0).toStdString();
    const std::string target = requestLine.value(1).toStdString();
    const auto question = target.find('?');
    // "/v1/a?key=1" gives the path "/v1/a" and the query "key=1"; without a question mark substr
    // takes the whole target.
    request.path = target.substr(0, question);
    if (question != std::string::npos)
        request.query = target.substr(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const std::string line = lines[i].trimmed().toStdString();
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The split is at the first colon, so a value may contain more of them. Of repeated
        // headers the last one wins.
        request.headers[lowerCase(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    // A missing or unreadable length counts as 0, and the request is then complete without a body.
    const std::size_t length = QByteArray::fromStdString(request.header("content-length").value_or("0")).toULongLong();
    const qsizetype bodyStart = headerEnd + 4;
    // With a length of 10 and only 4 body bytes in, this returns and waits for the next read.
    if (connection->buffer.size() - bodyStart < qsizetype(length))
        return;
    request.body = connection->buffer.mid(bodyStart, qsizetype(length)).toStdString();
    connection->done = true;
    // Recorded before answering, so a handler already finds the current request in requests().
    requests_.push_back(request);
    answer(connection, request);
}

void FakeHttpServer::answer(const std::shared_ptr<Connection>& connection, const FakeHttpRequest& request)
{
    FakeHttpResponse response;
    // A queued response goes before the handler even when both are set, and is used up by one
    // request, including one left unanswered.
    if (!queue_.empty()) {
        response = std::move(queue_.front());
        queue_.pop_front();
    } else if (handler_) {
        response = handler_(request);
    } else {
        response.status = 500;
    }

    QTcpSocket* socket = connection->socket;
    if (response.neverAnswer)
        return;
    if (response.closeWithoutAnswer) {
        socket->abort();
        return;
    }

    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";

    // The body is copied into the closure because the response is gone by the time a delayed send
    // runs. disconnectFromHost closes only after the written bytes have been sent.
    auto finish = [connection, body = response.body] {
        if (!connection->socket)
            return;
        connection->socket->write(body.data(), qint64(body.size()));
        connection->socket->disconnectFromHost();
    };
    if (response.bodyDelayMs <= 0) {
        socket->write(head.data(), qint64(head.size()));
        finish();
        return;
    }
    socket->write(head.data(), qint64(head.size()));
    // Pushes the headers out now, so the client sees them before the delay begins.
    socket->flush();
    // With the socket as context, the timer's call is dropped if the socket is deleted first.
    QTimer::singleShot(response.bodyDelayMs, socket, finish);
}

void spinEventLoop(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // A time of 0 or less returns without handling any event. The minimum of 1 covers the clock
    // passing the limit between the check and the call.
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, milliseconds - elapsed.elapsed())));
}

} // namespace pelmar_test
