#pragma once

#include "platform/foundation/ShellPorts.h"

#include <QObject>
#include <QString>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user. The first instance listens on a socket in the user's
// runtime folder ($XDG_RUNTIME_DIR, private to the user); a later start hands its links over and
// ends. Only connections from the same user are read, at most kMaxMessage bytes each, and only
// links of this application's schemes are passed on, one per line; a hand-over without any is a
// request to reopen.
class InstanceChannel : public QObject, public DeepLinkEntry {
    Q_OBJECT

  public:
    static constexpr qint64 kMaxMessage = 16 * 1024;
    static constexpr int kMaxLink = 2048;
    // Connections open at once, and the seconds each may stay open: a later one, or one still open
    // then, is dropped unread.
    static constexpr int kMaxConnections = 16;
    static constexpr double kConnectionDeadline = 10;

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket's path for this user; empty when the user has no private runtime folder.
    static QString socketPath();
    // Sends the links to a running instance; false when none answers.
    static bool handOver(const std::vector<std::string>& links);
    // Takes the user's instance lock and starts listening; false when another instance holds the
    // lock (or the socket cannot be made).
    bool listen();

    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void setReopenHandler(std::function<void()> handler) override { reopen_ = std::move(handler); }

  private:
    void accept();
    void deliver(const QByteArray& message);

    QLocalServer* server_ = nullptr;
    int lockFd_ = -1;
    int openConnections_ = 0;
    Handler handler_;
    std::function<void()> reopen_;
};
