#include "platform/desktop/DBusDesktopNotifier.h"

#include "platform/desktop/UserNotificationCenter.h"
#include "tests/platform/desktop/FakeNotificationService.h"
#include "tests/support/FakeScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// Runs under a private session bus (dbus-run-session) with our fake notification service.
class DBusDesktopNotifierTest : public ::testing::Test {
  protected:
    // What the service received; the call queues behind the notifications sent before it.
    QStringList received() { return service.received(); }
    // What the service received once it holds `count` entries (or 30 s went by). A reply reaches
    // the notifier's handler through queued hops, more than one pass of the event loop.
    QStringList receivedOnce(qsizetype count) {
        const QDeadlineTimer deadline(30000);
        QStringList list = received();
        while (list.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            list = received();
        }
        return list;
    }

    FakeScheduler scheduler;
    FakeNotificationService service;
    const bool ready = service.ready();
};

TEST_F(DBusDesktopNotifierTest, EachPlannedNotificationReachesTheServiceOnceWhenDue) {
    ASSERT_TRUE(ready) << service.errors();
    DBusDesktopNotifier notifier;
    UserNotificationCenter center(notifier);
    const double now = scheduler.now();
    center.scheduleNotification({"Trellune", "Time to take a break!", now + 60});
    center.scheduleNotification({"Congratulations!", "Tags <b> & co.", now + 120});
    center.scheduleNotification({"Trellune", "Time to work!", now + 30});
    scheduler.advance(45);
    EXPECT_EQ(received(), QStringList{"Trellune Pro|Trellune|Time to work!|True"});

    center.removeAllScheduledNotifications();
    center.scheduleNotification({"Congratulations!", "Tags <b> & co.", now + 120});
    scheduler.advance(600);
    EXPECT_EQ(received(), (QStringList{"Trellune Pro|Trellune|Time to work!|True",
                                       "Trellune Pro|Congratulations!|Tags &lt;b&gt; &amp; co.|True"}));
}

TEST_F(DBusDesktopNotifierTest, ClosingAllTakesBackEveryShownMessageOnce) {
    ASSERT_TRUE(ready) << service.errors();
    DBusDesktopNotifier notifier;
    notifier.notify("Trellune", "one");
    notifier.notify("Trellune", "two");
    // Both ids are usually back once the service answered this; a loaded machine may hand them
    // over only after the closing, which must then close them as they come.
    received();
    QCoreApplication::processEvents();
    notifier.notify("Trellune", "three");
    notifier.closeAll(); // before the third id came back
    notifier.closeAll();
    // The shown messages arrive in the order sent; each close follows its id's reply, which a
    // loaded machine may hand over before or after the closing, so only the set of closes counts.
    QStringList list = receivedOnce(6);
    QStringList closes = list.filter(QStringLiteral("closed "));
    closes.sort();
    for (const QString& close : closes)
        list.removeOne(close);
    EXPECT_EQ(list, (QStringList{"Trellune Pro|Trellune|one|True", "Trellune Pro|Trellune|two|True",
                                 "Trellune Pro|Trellune|three|True"}));
    EXPECT_EQ(closes, (QStringList{"closed 1", "closed 2", "closed 3"}));
}

} // namespace
