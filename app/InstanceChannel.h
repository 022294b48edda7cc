#pragma once

#include "platform/foundation/ShellPorts.h"

#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <string>
#include <vector>

class QLocalServer;

// Keeps one running instance per user. The first instance listens on a socket in the user's
// private runtime folder (Paths::runtime); a later start hands its links over and
// ends. Only connections from the same user are read, at most kMaxMessage bytes each, and only
// links of this application's schemes are passed on, one per line; a hand-over without any is a
// request to reopen. An empty line ends a hand-over, and the instance answers it with kTaken, so
// the sender knows whether its links arrived; a hand-over read after its sender stopped waiting
// (its first line's deadline) is dropped unanswered.
class InstanceChannel : public QObject, public DeepLinkEntry {
    Q_OBJECT

  public:
    static constexpr qint64 kMaxMessage = 16 * 1024;
    static constexpr int kMaxLink = 2048;
    // Connections open at once, and the seconds each may stay open unfinished: past the first, the
    // oldest is dropped unread to make room, so a new sender never waits behind idle ones.
    static constexpr int kMaxConnections = 16;
    static constexpr double kConnectionDeadline = 3;
    static constexpr char kTaken[] = "taken\n";

    enum class Listening { Listening, AnotherInstance, Failed };

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket's path for this user; empty when the user has no private runtime folder.
    static QString socketPath();
    // Sends the links to a running instance; false when none took them.
    static bool handOver(const std::vector<std::string>& links);
    // Takes the user's instance lock and starts listening. Failed leaves the path that could not be
    // used, and why, in problem().
    Listening listen();
    const QString& problem() const { return problem_; }

    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void setReopenHandler(std::function<void()> handler) override { reopen_ = std::move(handler); }

  private:
    void accept();
    void deliver(const QByteArray& message);
    Listening fail(const QString& path);

    QLocalServer* server_ = nullptr;
    int lockFd_ = -1;
    // Unfinished connections, oldest first.
    std::deque<QPointer<QLocalSocket>> open_;
    QString problem_;
    Handler handler_;
    std::function<void()> reopen_;
};
