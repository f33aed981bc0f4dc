#pragma once

// A scheduler that takes connections and never answers: a printer that
// hangs. CUPS_SERVER points this process at it while it lives; the
// connections it took are closed when it goes, which ends every wait on
// them.

#ifndef _WIN32

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pelmar_test {

class SilentScheduler
{
public:
    SilentScheduler()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 16);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
    }
    ~SilentScheduler()
    {
        unsetenv("CUPS_SERVER");
        for (int client : clients_)
            ::close(client);
        ::close(socket_);
    }
    SilentScheduler(const SilentScheduler&) = delete;
    SilentScheduler& operator=(const SilentScheduler&) = delete;

    // Connections made so far.
    int connections()
    {
        ::fcntl(socket_, F_SETFL, O_NONBLOCK);
        for (int client; (client = ::accept(socket_, nullptr, nullptr)) >= 0;)
            clients_.push_back(client);
        return static_cast<int>(clients_.size());
    }

private:
    int socket_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

} // namespace pelmar_test

#endif
