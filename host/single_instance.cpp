#include "single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr const char* kInstanceName = "PelmarBillingSingleInstance";
constexpr int kReachTimeoutMs = 500;

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    // The folder belongs to the signed-in user, so each user has an instance
    // of their own.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::lockFilePath()
{
    return QDir(runtimeFolder()).filePath(QString::fromLatin1(kInstanceName) + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath()
{
    return QDir(runtimeFolder()).filePath(QString::fromLatin1(kInstanceName) + QStringLiteral(".socket"));
}

#ifdef _WIN32

SingleInstance::Claim SingleInstance::claim()
{
    mutex_ = std::make_unique<pelmar_host::SingleInstanceMutex>();
    switch (mutex_->claim()) {
    case pelmar_host::SingleInstanceMutex::Claim::owner:
        return Claim::owner;
    case pelmar_host::SingleInstanceMutex::Claim::anotherRuns:
        return Claim::anotherRuns;
    case pelmar_host::SingleInstanceMutex::Claim::failed:
        break;
    }
    error_ = QStringLiteral("the single-instance mutex cannot be created");
    return Claim::failed;
}

void SingleInstance::askRunningInstanceToComeForward()
{
    pelmar_host::bringRunningWindowForward();
}

void SingleInstance::listen() {}

#else

SingleInstance::Claim SingleInstance::claim()
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        error_ = QStringLiteral("no runtime folder for the single-instance lock");
        return Claim::failed;
    }
    lock_ = std::make_unique<QLockFile>(lockFilePath());
    // A lock left by a host that died is recognised by its process id, never
    // by its age: a host runs for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        listen();
        return Claim::owner;
    }
    if (lock_->error() == QLockFile::LockFailedError)
        return Claim::anotherRuns;
    error_ = QStringLiteral("the single-instance lock %1 cannot be created").arg(lockFilePath());
    return Claim::failed;
}

void SingleInstance::listen()
{
    // Only the lock's owner gets here, so a socket file left behind is stale.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        // The window still works; later starts just cannot bring it forward.
        qWarning().noquote() << "pelmar: cannot listen on" << socketPath() << server_->errorString();
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The one message there is; anything else is ignored.
                while (socket->canReadLine())
                    if (socket->readLine() == kComeForwardMessage)
                        emit comeForwardRequested();
            });
        }
    });
}

void SingleInstance::askRunningInstanceToComeForward()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kReachTimeoutMs))
        return;
    socket.write(kComeForwardMessage);
    socket.waitForBytesWritten(kReachTimeoutMs);
    socket.disconnectFromServer();
}

#endif
