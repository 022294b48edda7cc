#include "services/ui/DBusNewsNotifier.h"

#include "tests/platform/desktop/FakeNotificationService.h"
#include "tests/services/ui/NewsWindowFixture.h"
#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Records where the news window was opened from.
struct RecordingOpenings : ZKNewsWindowPort, ZKNewsCenterDelegate {
    std::vector<std::string> sources;
    void willOpenNewsWindowFrom(const std::string& source) override { sources.push_back(source); }
    void openNewsWindow(ZKNewsCenter&, std::optional<NewsAppearance>) override {}
};

// Runs under a private session bus (dbus-run-session) with our fake notification service.
class DBusNewsNotifierTest : public ::testing::Test, protected NewsWindowFixture {
  protected:
    ~DBusNewsNotifierTest() override {
        if (center) center->removeDelegate(&openings);
    }

    QDBusMessage test(const char* method, const QVariantList& arguments = {}) { return service.test(method, arguments); }
    // What the service received; the notifier handles the replies that came before its answer.
    QStringList received() {
        const QStringList list = service.received();
        QCoreApplication::processEvents();
        return list;
    }
    // Signals are handled from the event loop: polls until the count is reached or time is up.
    void waitForOpenings(std::size_t count) {
        for (int round = 0; round < 2000 && openings.sources.size() < count; ++round) {
            QCoreApplication::processEvents();
            scheduler.runPending();
            if (openings.sources.size() < count) QThread::msleep(5);
        }
    }

    FakeNotificationService service;
    const bool ready = service.ready();
    RecordingOpenings openings;
};

TEST_F(DBusNewsNotifierTest, TheBodyIsEscapedAndOnlyTheServicesActivationOpensTheWindowFromPush) {
    ASSERT_TRUE(ready) << service.errors();
    start(nlohmann::json::array(), &openings);
    center->addDelegate(&openings);
    DBusNewsNotifier notifier([this](const std::string& identifier) {
        center->tryOpenNewsCenterWithNotification(identifier);
    });
    notifier.deliverNotification("NEWS::a", "Spring <b>sale</b>", "<img src=file:///etc/passwd> & <script>x</script>");
    notifier.deliverNotification("NEWS::b", "Tips", "Plain");
    EXPECT_EQ(received(),
              (QStringList{"Trellune Pro|Spring <b>sale</b>|&lt;img src=file:///etc/passwd&gt; &amp; "
                           "&lt;script&gt;x&lt;/script&gt;|False",
                           "Trellune Pro|Tips|Plain|False"}));

    // Another connection's signal, another action and an unknown id open nothing; the service's
    // own activation of the first notification does.
    test("Impostor", {2u, QStringLiteral("default")});
    test("Invoke", {2u, QStringLiteral("other")});
    test("Invoke", {7u, QStringLiteral("default")});
    test("Invoke", {1u, QStringLiteral("default")});
    waitForOpenings(1);
    received();
    EXPECT_EQ(openings.sources, std::vector<std::string>{"Push"});
}

TEST(DBusNewsNotifierNoBusTest, WithoutABusTheNotificationIsLoggedAndDropped) {
    // Its own ctest run points the session bus at nothing.
    if (QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "a session bus is present";
    LogCapture log;
    DBusNewsNotifier notifier([](const std::string&) { FAIL(); });
    notifier.deliverNotification("NEWS::a", "T", "M");
    QCoreApplication::processEvents();
    EXPECT_EQ(log.lines, std::vector<std::string>{"WARNING::No session bus: the news notification is not shown"});
}

} // namespace
