#include "app/InstanceChannel.h"

#include "platform/foundation/Scheduler.h"
#include "shell/ShellUrl.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kConnectAttempts = 3; // the first instance may still be starting

// Empty when there is no private folder to use.
QString runtimePath(const char* name) {
    // Qt's runtime location is $XDG_RUNTIME_DIR, or a private folder it makes when that is unset. It
    // is empty when that folder belongs to someone else, and $XDG_RUNTIME_DIR may be relative: either
    // would put the lock in the working folder and the socket in the shared /tmp.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!QDir::isAbsolutePath(folder)) return {};
    return QDir(folder).filePath(QLatin1String(name));
}

bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                        &length) == 0 &&
           credentials.uid == ::getuid();
}

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString InstanceChannel::socketPath() {
    return runtimePath("trellune-pro.socket");
}

bool InstanceChannel::handOver(const std::vector<std::string>& links) {
    if (socketPath().isEmpty()) return false;
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(kConnectTimeoutMs)) break;
        QThread::msleep(kConnectTimeoutMs / 2);
    }
    if (socket.state() != QLocalSocket::ConnectedState) return false;
    QByteArray message;
    for (const auto& link : links) {
        if (!ShellUrl::isKnownLink(link) || link.size() > kMaxLink) continue;
        message.append(link.data(), static_cast<qsizetype>(link.size()));
        message.append('\n');
    }
    socket.write(message.left(kMaxMessage));
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool InstanceChannel::listen() {
    // The lock decides which instance is the first; it ends with the process, so none is ever stale.
    const QString lockPath = runtimePath("trellune-pro.lock");
    if (lockPath.isEmpty()) return false;
    lockFd_ = ::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = socketPath();
    // A socket left by an instance that ended is replaced.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) return false;
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        // Every open connection holds a file; the server closes for good once none is left.
        if (openConnections_ >= kMaxConnections || !peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++openConnections_;
        struct Received {
            QByteArray message;
            bool dropped = false;
        };
        auto received = std::make_shared<Received>();
        auto drop = [socket, received] {
            received->dropped = true;
            socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, received, drop] {
            received->message.append(socket->read(kMaxMessage + 1 - received->message.size()));
            if (received->message.size() > kMaxMessage) drop();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
            --openConnections_;
            received->message.append(socket->readAll().left(kMaxMessage + 1 - received->message.size()));
            if (!received->dropped && received->message.size() <= kMaxMessage) deliver(received->message);
            socket->deleteLater();
        });
        Scheduler::main().postDelayed(kConnectionDeadline, [alive = QPointer<QLocalSocket>(socket), drop] {
            if (alive && alive->state() != QLocalSocket::UnconnectedState) drop();
        });
    }
}

void InstanceChannel::deliver(const QByteArray& message) {
    std::vector<std::string> links;
    for (const QByteArray& line : message.split('\n')) {
        const std::string link = line.trimmed().toStdString();
        if (!link.empty() && link.size() <= kMaxLink && ShellUrl::isKnownLink(link)) links.push_back(link);
    }
    if (links.empty() && reopen_) reopen_();
    for (const auto& link : links)
        if (handler_) handler_(link);
}
