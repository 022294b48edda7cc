#include "app/InstanceChannel.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "shell/ShellUrl.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kConnectAttempts = 3; // the first instance may still be starting
constexpr int kAnswerTimeoutMs = 5000;
// What a message's deadline leaves the instance's answer to arrive in.
constexpr int kAnswerMarginMs = 1000;
constexpr char kDeadline[] = "deadline ";
// The deadline's line, kept free in every message.
constexpr qsizetype kHeaderRoom = 64;

qint64 monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// False for a message whose sender has stopped waiting for the answer.
bool inTime(const QByteArray& message) {
    if (!message.startsWith(kDeadline)) return true;
    bool number = false;
    const qint64 deadline = message.mid(qsizetype(sizeof kDeadline - 1), message.indexOf('\n') - qsizetype(sizeof kDeadline - 1)).toLongLong(&number);
    return number && monotonicMs() <= deadline;
}

// Empty when there is no private folder to use.
QString runtimePath(const char* name) {
    const std::string folder = Paths::runtime();
    if (folder.empty()) return {};
    return QString::fromStdString(folder + "/" + name);
}

// What an earlier start left at one of our paths: a file stays (an earlier lock), an empty folder
// goes; anything else (a full folder, a link, never followed, a socket, a FIFO) is moved aside beside
// it and kept. False, with errno, when it stays.
bool clearLeftover(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || S_ISREG(info.st_mode)) return true;
    if (S_ISDIR(info.st_mode) && (::rmdir(path.constData()) == 0 || (errno != ENOTEMPTY && errno != EEXIST)))
        return true;
    return Paths::moveAside(path.toStdString());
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

namespace {

// Sends one message of links, and answers whether the instance took it.
bool handOverMessage(const QByteArray& links) {
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(InstanceChannel::socketPath());
        if (socket.waitForConnected(kConnectTimeoutMs)) break;
        QThread::msleep(kConnectTimeoutMs / 2);
    }
    if (socket.state() != QLocalSocket::ConnectedState) return false;
    // An instance that reads the message only after this sender gave up (stopped, or busy for longer)
    // drops it, so a sender that reports failure never has its links acted on later.
    const qint64 deadline = monotonicMs() + kAnswerTimeoutMs - kAnswerMarginMs;
    socket.write(kDeadline + QByteArray::number(deadline) + '\n' + links + '\n');
    QByteArray answer;
    while (answer.size() < qsizetype(sizeof InstanceChannel::kTaken - 1) && socket.waitForReadyRead(kAnswerTimeoutMs))
        answer.append(socket.readAll());
    socket.abort();
    return answer == InstanceChannel::kTaken;
}

} // namespace

bool InstanceChannel::handOver(const std::vector<std::string>& links) {
    if (socketPath().isEmpty()) return false;
    // As many messages as the links need, each within the size an instance reads.
    std::vector<QByteArray> messages(1);
    for (const auto& link : links) {
        const bool oneLine = std::none_of(link.begin(), link.end(), [](char c) { return c == '\n' || c == '\r'; });
        if (!ShellUrl::isKnownLink(link) || link.size() > kMaxLink || !oneLine) continue;
        if (messages.back().size() + qsizetype(link.size()) + 1 > kMaxMessage - kHeaderRoom) messages.emplace_back();
        messages.back().append(link.data(), static_cast<qsizetype>(link.size()));
        messages.back().append('\n');
    }
    for (const QByteArray& message : messages)
        if (!handOverMessage(message)) return false;
    return true;
}

InstanceChannel::Listening InstanceChannel::fail(const QString& path) {
    problem_ = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return Listening::Failed;
}

InstanceChannel::Listening InstanceChannel::listen() {
    // The lock decides which instance is the first; it ends with the process, so none is ever stale.
    const QString lockPath = runtimePath("trellune-pro.lock");
    const QString path = socketPath();
    if (lockPath.isEmpty()) {
        problem_ = QStringLiteral("no private runtime folder");
        return Listening::Failed;
    }
    const QByteArray lockFile = lockPath.toLocal8Bit();
    if (!clearLeftover(lockFile)) return fail(lockPath);
    // A link there is not ours to follow: opening it would make or lock its target.
    lockFd_ = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return fail(lockPath);
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Listening::AnotherInstance : fail(lockPath);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, whatever is at the socket's path was left by an instance that ended.
    QLocalServer::removeServer(path);
    if (!clearLeftover(path.toLocal8Bit())) return fail(path);
    if (!server_->listen(path)) {
        problem_ = path + QStringLiteral(": ") + server_->errorString();
        return Listening::Failed;
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return Listening::Listening;
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Every open connection holds a file: the oldest unfinished one makes room.
        std::erase_if(open_, [](const QPointer<QLocalSocket>& open) { return open.isNull(); });
        if (open_.size() >= size_t(kMaxConnections)) {
            if (open_.front()) open_.front()->abort();
            open_.pop_front();
        }
        open_.emplace_back(socket);
        auto message = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, message] {
            message->append(socket->read(kMaxMessage + 1 - message->size()));
            if (message->size() > kMaxMessage) {
                socket->abort();
                return;
            }
            if (*message != "\n" && !message->endsWith("\n\n")) return;
            std::erase(open_, QPointer<QLocalSocket>(socket));
            if (!inTime(*message)) {
                socket->abort();
                return;
            }
            socket->write(kTaken);
            socket->disconnectFromServer();
            deliver(*message);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Scheduler::main().postDelayed(kConnectionDeadline, [alive = QPointer<QLocalSocket>(socket)] {
            if (alive && alive->state() != QLocalSocket::UnconnectedState) alive->abort();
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
