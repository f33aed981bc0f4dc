#pragma once

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpServer>

#include <fstream>
#include <random>

namespace pelmar_test {

// A port on 127.0.0.1 that nothing listens on now. A port the kernel hands
// out for binding to port 0 comes from the range it also takes the local end
// of every outgoing connection from, so between this probe and the server's
// own start any connection on the machine may take it. Ports below that
// range are never taken that way; only a test beside this one choosing the
// same port can, which the callers' retry on a fresh port covers.
inline int freePort()
{
    int below = 32768;
    if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range)
        range >> below;
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(10000, below - 1);
    for (int attempt = 0; below > 10000 && attempt < 200; ++attempt) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(pick(random))))
            return probe.serverPort();
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The ports of one local cloud (cloud/local-cloud.sh): the two it serves on,
// and the four its emulators start beside them, all chosen afresh.
struct LocalCloudPorts
{
    int auth = 0;
    int functions = 0;
};

inline LocalCloudPorts chooseLocalCloudPorts(QProcessEnvironment& environment)
{
    const LocalCloudPorts ports{freePort(), freePort()};
    environment.insert("PELMAR_CLOUD_AUTH_PORT", QString::number(ports.auth));
    environment.insert("PELMAR_CLOUD_FUNCTIONS_PORT", QString::number(ports.functions));
    for (const char* name : {"PELMAR_CLOUD_HUB_PORT", "PELMAR_CLOUD_LOGGING_PORT", "PELMAR_CLOUD_EVENTARC_PORT",
                             "PELMAR_CLOUD_TASKS_PORT"})
        environment.insert(name, QString::number(freePort()));
    return ports;
}

} // namespace pelmar_test
