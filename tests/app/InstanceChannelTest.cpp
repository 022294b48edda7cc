#include "app/InstanceChannel.h"

#include "platform/foundation/Paths.h"

#include "tests/support/FakeScheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process that opens `count` connections to the socket and holds them, sending nothing,
// until released.
class ConnectionFlood {
  public:
    ConnectionFlood(const QString& path, int count) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Without blocking: a full queue is tried again for a while, then given up.
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                for (int attempt = 0; attempt < 1000; ++attempt) {
                    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                        errno != EAGAIN)
                        break;
                    ::usleep(1000);
                }
            }
            char byte = 1;
            [[maybe_unused]] auto written = ::write(ready_[1], &byte, 1);
            [[maybe_unused]] auto read = ::read(release_[0], &byte, 1);
            ::_exit(0);
        }
    }
    ~ConnectionFlood() { release(); }
    // Whether every connection has been made (or refused).
    bool ready() const {
        pollfd poll{ready_[0], POLLIN, 0};
        return ::poll(&poll, 1, 0) == 1;
    }
    void release() {
        if (pid_ <= 0) return;
        char byte = 1;
        [[maybe_unused]] auto written = ::write(release_[1], &byte, 1);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// Keeps this process's limit of open files `headroom` above what it uses now, for its lifetime.
class ScopedFileLimit {
  public:
    explicit ScopedFileLimit(rlim_t headroom) {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur =
            static_cast<rlim_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                              std::filesystem::directory_iterator())) +
            headroom;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~ScopedFileLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }

  private:
    rlimit old_{};
};

// A file (holding "kept"), a FIFO or a Unix socket no one listens on, at `path`.
void makeEntry(std::filesystem::file_type kind, const std::string& path) {
    switch (kind) {
    case std::filesystem::file_type::fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case std::filesystem::file_type::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        break;
    }
    default:
        std::ofstream(path) << "kept";
    }
}

class InstanceChannelTest : public ::testing::Test {
  protected:
    InstanceChannelTest() {
        channel.setHandler([this](const std::string& link) { received.push_back(link); });
        channel.setReopenHandler([this] { ++reopened; });
    }
    // A later start's hand-over, from another thread, since the instance answers from this one.
    bool handOver(const std::vector<std::string>& links) {
        auto sent = std::async(std::launch::async, [links] { return InstanceChannel::handOver(links); });
        while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return sent.get();
    }
    // Lets the channel read what was sent.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    FakeScheduler scheduler;
    TemporaryFolder folder;
    ScopedEnvironment noHome{"TRELLUNE_HOME", std::nullopt};
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", folder.path()};
    InstanceChannel channel;
    std::vector<std::string> received;
    int reopened = 0;
};

TEST_F(InstanceChannelTest, OnlyTheFirstInstanceListens) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    InstanceChannel second;
    EXPECT_EQ(second.listen(), InstanceChannel::Listening::AnotherInstance);
}

// Regression: a folder left at the lock's or the socket's path kept every start from running (an
// empty one was removed, a full one was not).
TEST_F(InstanceChannelTest, AStrayFolderAtItsPathsIsRemovedOrMovedAsideAndTheStartListens) {
    for (const char* name : {"trellune-pro.lock", "trellune-pro.socket"}) {
        SCOPED_TRACE(name);
        TemporaryFolder runtimeFolder;
        ScopedEnvironment here{"XDG_RUNTIME_DIR", runtimeFolder.path()};
        const std::string stray = Paths::runtime() + "/" + name;
        std::filesystem::create_directory(stray);
        {
            InstanceChannel first;
            EXPECT_EQ(first.listen(), InstanceChannel::Listening::Listening);
        }
        std::filesystem::remove(stray);
        for (int start = 1; start <= 2; ++start) {
            std::filesystem::create_directories(stray + "/kept");
            InstanceChannel next;
            EXPECT_EQ(next.listen(), InstanceChannel::Listening::Listening) << next.problem().toStdString();
            EXPECT_TRUE(std::filesystem::exists(stray + ".aside-" + std::to_string(start) + "/kept"));
            std::filesystem::remove_all(stray);
        }
    }
}

// A link left at the lock's path stopped every start ("Too many levels of symbolic links"), and one
// there must never be followed: opening it would make or lock the file it names.
TEST_F(InstanceChannelTest, ALinkAtItsPathsIsNeverFollowedAndTheStartListens) {
    for (const char* name : {"trellune-pro.lock", "trellune-pro.socket"}) {
        for (const bool dangling : {true, false}) {
            SCOPED_TRACE(std::string(name) + (dangling ? ", dangling" : ", to a file"));
            TemporaryFolder runtimeFolder;
            ScopedEnvironment here{"XDG_RUNTIME_DIR", runtimeFolder.path()};
            const std::string link = Paths::runtime() + "/" + name;
            const std::string target = runtimeFolder.path() + "/elsewhere";
            if (!dangling) std::ofstream(target) << "kept";
            std::filesystem::create_symlink(target, link);
            {
                InstanceChannel start;
                EXPECT_EQ(start.listen(), InstanceChannel::Listening::Listening)
                    << start.problem().toStdString();
                InstanceChannel second;
                EXPECT_EQ(second.listen(), InstanceChannel::Listening::AnotherInstance);
            }
            EXPECT_EQ(std::filesystem::exists(target), !dangling);
            if (!dangling) {
                EXPECT_EQ(std::filesystem::file_size(target), 4u);
            }
        }
    }
}

// A socket or a FIFO left at the lock's path stopped every start, or was taken as the lock; only a
// file is one (an earlier start's), and whatever else stands there is kept aside, unfollowed.
TEST_F(InstanceChannelTest, WhatIsNoFileAtTheLockPathIsMovedAsideAndTheStartListens) {
    using Kind = std::filesystem::file_type;
    const struct {
        const char* name;
        Kind kind;
        bool dangling = false;
    } cases[] = {
        {"file", Kind::regular}, {"link", Kind::symlink},  {"dangling link", Kind::symlink, true},
        {"FIFO", Kind::fifo},    {"socket", Kind::socket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder runtimeFolder;
        ScopedEnvironment here{"XDG_RUNTIME_DIR", runtimeFolder.path()};
        const std::string lock = Paths::runtime() + "/trellune-pro.lock";
        const std::string target = runtimeFolder.path() + "/elsewhere";
        if (c.kind == Kind::symlink) {
            if (!c.dangling) std::ofstream(target) << "kept";
            std::filesystem::create_symlink(target, lock);
        } else {
            makeEntry(c.kind, lock);
        }
        {
            InstanceChannel start;
            EXPECT_EQ(start.listen(), InstanceChannel::Listening::Listening) << start.problem().toStdString();
            InstanceChannel second;
            EXPECT_EQ(second.listen(), InstanceChannel::Listening::AnotherInstance);
        }
        EXPECT_EQ(std::filesystem::symlink_status(lock).type(), Kind::regular);
        if (c.kind == Kind::regular) {
            EXPECT_EQ(std::filesystem::file_size(lock), 4u) << "the same file, kept";
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lock + ".aside-1")));
        } else {
            EXPECT_EQ(std::filesystem::symlink_status(lock + ".aside-1").type(), c.kind);
        }
        if (c.kind == Kind::symlink) {
            EXPECT_EQ(std::filesystem::exists(target), !c.dangling) << "never made by the lock";
        }
    }
}

// With every numbered aside name taken by earlier leftovers, the start stopped ("File exists").
TEST_F(InstanceChannelTest, WhenEveryNumberedAsideNameIsTakenTheStartStillListens) {
    LogCapture log;
    const std::string lock = Paths::runtime() + "/trellune-pro.lock";
    for (int n = 1; n <= Paths::kNumberedAsideNames; ++n)
        std::ofstream(lock + ".aside-" + std::to_string(n)) << n;
    makeEntry(std::filesystem::file_type::fifo, lock);
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening) << channel.problem().toStdString();
    InstanceChannel second;
    EXPECT_EQ(second.listen(), InstanceChannel::Listening::AnotherInstance);
    EXPECT_TRUE(std::filesystem::is_regular_file(lock));
    std::vector<std::string> fifos;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::runtime()))
        if (entry.symlink_status().type() == std::filesystem::file_type::fifo)
            fifos.push_back(entry.path().filename());
    ASSERT_EQ(fifos.size(), 1u);
    EXPECT_EQ(fifos[0].rfind("trellune-pro.lock.aside-", 0), 0u) << fifos[0];
    std::ifstream hundredth(lock + ".aside-100");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(hundredth), {}), "100") << "nothing replaced";
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [&](const std::string& line) { return line.find(fifos[0]) != std::string::npos; }))
        << "the log names where it went";
}

// A file where the private runtime folder belongs stopped every start ("no private runtime folder").
TEST_F(InstanceChannelTest, AFileWhereItsFolderBelongsIsMovedAsideAndTheStartListens) {
    TemporaryFolder runtimeFolder;
    ScopedEnvironment here{"XDG_RUNTIME_DIR", runtimeFolder.path()};
    const std::string folder = runtimeFolder.path() + "/trellune-pro";
    std::ofstream(folder) << "kept";
    InstanceChannel start;
    EXPECT_EQ(start.listen(), InstanceChannel::Listening::Listening) << start.problem().toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::filesystem::file_size(folder + ".aside-1"), 4u);
}

TEST_F(InstanceChannelTest, ALaterStartHandsOverOnlyLinksOfTheKnownSchemes) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    const std::string tooLong = "widget-deeplink://" + std::string(InstanceChannel::kMaxLink, 'x');
    ASSERT_TRUE(handOver({"widget-deeplink://start-work", "file:///etc/passwd", tooLong,
                          "trellune-pro:///api?action=start&id=1", "start-work",
                          "widget-deeplink://start-work\nwidget-deeplink://pause-work"}));
    settle();
    EXPECT_EQ(received, (std::vector<std::string>{"widget-deeplink://start-work",
                                                  "trellune-pro:///api?action=start&id=1"}));
}

// A second start without links handed over an empty message, which the first ignored.
TEST_F(InstanceChannelTest, AHandOverWithoutKnownLinksAsksToReopen) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    ASSERT_TRUE(handOver({}));
    ASSERT_TRUE(handOver({"file:///etc/passwd"}));
    ASSERT_TRUE(handOver({"widget-deeplink://start-work"}));
    settle();
    EXPECT_EQ(reopened, 2);
    EXPECT_EQ(received, std::vector<std::string>{"widget-deeplink://start-work"});
}

TEST_F(InstanceChannelTest, AnOverlongMessageIsDroppedWhole) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    QByteArray flood;
    while (flood.size() <= InstanceChannel::kMaxMessage)
        flood.append("widget-deeplink://start-work\n");
    socket.write(flood + "\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    settle();
    EXPECT_TRUE(received.empty());
}

// Regression: every connection was kept open until its client ended it, so clients that hold many
// (here more than the process may open files) made the listening socket fail; later, sixteen idle
// ones made every start's links fail for ten seconds while that start still reported success.
TEST_F(InstanceChannelTest, IdleConnectionsNeverKeepAHandOverOut) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    ConnectionFlood flood(InstanceChannel::socketPath(), 200);
    {
        ScopedFileLimit limit(64); // the flood's own process keeps the old limit
        QElapsedTimer clock;
        clock.start();
        while (!flood.ready() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(flood.ready());
    settle();
    // The flood still holds its connections.
    ASSERT_TRUE(handOver({"widget-deeplink://start-work"}));
    EXPECT_EQ(received, std::vector<std::string>{"widget-deeplink://start-work"});
}

// Regression: links past one message's size were left out while the start reported success.
TEST_F(InstanceChannelTest, LinksBeyondOneMessageAreAllHandedOver) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    std::vector<std::string> links;
    for (int i = 0; i < 12; ++i)
        links.push_back("trellune-pro:///api?action=start&id=" + std::to_string(i) + "&pad=" + std::string(1900, 'x'));
    ASSERT_TRUE(handOver(links));
    EXPECT_EQ(received, links);
}

// Regression: an instance that read a hand-over only after its sender had given up (stopped, or
// busy) still acted on it, so a user who tried again had the link acted on twice.
TEST_F(InstanceChannelTest, AHandOverReadAfterItsDeadlineIsDroppedUnanswered) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("deadline 1\nwidget-deeplink://start-work\n\n");
    socket.waitForBytesWritten(1000);
    settle();
    EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
    EXPECT_TRUE(socket.readAll().isEmpty());
    EXPECT_TRUE(received.empty());
}

// Regression: a start reported its links handed over whenever it could write them, even when the
// instance never read them.
TEST_F(InstanceChannelTest, AHandOverNobodyTakesFails) {
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(InstanceChannel::socketPath()));
    QObject::connect(&silent, &QLocalServer::newConnection, [&silent] {
        while (QLocalSocket* socket = silent.nextPendingConnection())
            socket->disconnectFromServer();
    });
    EXPECT_FALSE(handOver({"widget-deeplink://start-work"}));
}

// Regression: a connection that never ended was kept for good, and a slow client's link was acted
// on whenever it finally closed.
TEST_F(InstanceChannelTest, AConnectionThatDoesNotEndInTimeIsDroppedUnread) {
    ASSERT_EQ(channel.listen(), InstanceChannel::Listening::Listening);
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("widget-deeplink://start-work\n");
    socket.waitForBytesWritten(1000);
    settle();
    scheduler.advance(InstanceChannel::kConnectionDeadline);
    settle();
    EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
    EXPECT_TRUE(received.empty());
}

TEST_F(InstanceChannelTest, NoInstanceMeansNoHandOver) {
    EXPECT_FALSE(InstanceChannel::handOver({"widget-deeplink://start-work"}));
}

// Regression: a runtime folder given as a relative path, another user's (one who made
// /tmp/runtime-<user> first) or one open to others kept the app from starting, or would have put the
// lock in the working folder and the socket where others could take the links. The private folder
// among the caches takes their place.
TEST(InstanceChannelFolderTest, WithoutAPrivateRuntimeFolderTheChannelUsesItsOwn) {
    TemporaryFolder home;
    ScopedEnvironment noHome{"TRELLUNE_HOME", std::nullopt};
    ScopedEnvironment userHome{"HOME", home.path()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", std::nullopt};
    const std::string own = home.path() + "/.cache/trellune-pro/runtime";
    const std::string squatted = home.path() + "/squatted", open = home.path() + "/open";
    std::filesystem::create_directory(squatted);
    ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0) << "the tests run as root";
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms(0777));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(home.path());
    for (const char* runtime : {"run", "/nonexistent/run", squatted.c_str(), open.c_str()}) {
        SCOPED_TRACE(runtime);
        ScopedEnvironment variable{"XDG_RUNTIME_DIR", runtime};
        EXPECT_EQ(InstanceChannel::socketPath().toStdString(), own + "/trellune-pro.socket");
        InstanceChannel channel;
        EXPECT_EQ(channel.listen(), InstanceChannel::Listening::Listening) << channel.problem().toStdString();
    }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(squatted));
    EXPECT_TRUE(std::filesystem::is_empty(open));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/run"));
}

} // namespace
