#include "InstanceChannel.h"

#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class InstanceChannelTest : public ::testing::Test {
  protected:
    InstanceChannelTest() {
        channel.setHandler([this](const std::string& link) { received.push_back(link); });
    }
    // Lets the channel read what was sent.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    TemporaryFolder folder;
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", folder.path()};
    InstanceChannel channel;
    std::vector<std::string> received;
};

TEST_F(InstanceChannelTest, OnlyTheFirstInstanceListens) {
    ASSERT_TRUE(channel.listen());
    InstanceChannel second;
    EXPECT_FALSE(second.listen());
}

TEST_F(InstanceChannelTest, ALaterStartHandsOverOnlyLinksOfTheKnownSchemes) {
    ASSERT_TRUE(channel.listen());
    const std::string tooLong = "widget-deeplink://" + std::string(InstanceChannel::kMaxLink, 'x');
    ASSERT_TRUE(InstanceChannel::handOver({"widget-deeplink://start-work", "file:///etc/passwd", tooLong,
                                           "trellune-pro:///api?action=start&id=1", "start-work"}));
    settle();
    EXPECT_EQ(received, (std::vector<std::string>{"widget-deeplink://start-work",
                                                  "trellune-pro:///api?action=start&id=1"}));
}

TEST_F(InstanceChannelTest, AnOverlongMessageIsDroppedWhole) {
    ASSERT_TRUE(channel.listen());
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    QByteArray flood;
    while (flood.size() <= InstanceChannel::kMaxMessage)
        flood.append("widget-deeplink://start-work\n");
    socket.write(flood);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    settle();
    EXPECT_TRUE(received.empty());
}

TEST_F(InstanceChannelTest, NoInstanceMeansNoHandOver) {
    EXPECT_FALSE(InstanceChannel::handOver({"widget-deeplink://start-work"}));
}

// Regression: a runtime folder given as a relative path (or none Qt could use, which happens when
// another user owns /tmp/runtime-<user>) put the lock in the working folder and the socket in the
// shared /tmp, where another user's socket could take the links or keep this instance from starting.
TEST(InstanceChannelFolderTest, NoPrivateAbsoluteRuntimeFolderMeansNoChannel) {
    TemporaryFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", "run"};
    InstanceChannel channel;
    EXPECT_FALSE(channel.listen());
    EXPECT_FALSE(InstanceChannel::handOver({"widget-deeplink://start-work"}));
    EXPECT_TRUE(InstanceChannel::socketPath().isEmpty());
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/trellune-pro.lock"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/run/trellune-pro.lock"));
}

} // namespace
