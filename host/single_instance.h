#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

#ifdef _WIN32
#include "host_platform.h"
#endif

// One running host per signed-in desktop. On Windows the named mutex
// "Local\PelmarBillingSingleInstance" decides, and a second start brings the
// window titled "Pelmar Billing" forward itself. Elsewhere a lock file in the
// user's runtime folder decides, and a second start asks the running host
// through a local socket beside it to bring its window forward. Nothing of a
// second start's command line reaches the running host.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim { owner, anotherRuns, failed };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries once to become the running instance. The owner keeps the claim
    // for the life of this object.
    Claim claim();
    // Why the claim failed.
    QString error() const { return error_; }

    // For a start that found another instance running: asks it to bring its
    // window forward. Quietly does nothing when it cannot be reached (it has
    // not opened its window yet).
    void askRunningInstanceToComeForward();

    // The lock file and socket names on systems other than Windows.
    static QString runtimeFolder();
    static QString lockFilePath();
    static QString socketPath();

    static constexpr const char* kComeForwardMessage = "come-forward\n";

signals:
    // A later start asked the running instance to show its window.
    void comeForwardRequested();

private:
    void listen();

    QString error_;
#ifdef _WIN32
    std::unique_ptr<pelmar_host::SingleInstanceMutex> mutex_;
#else
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
#endif
};
