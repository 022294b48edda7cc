#include "platform/desktop/DBusWidgetCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until the condition holds or ten seconds pass.
bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10'000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

TEST(WidgetReloadSignal, TheAppsSignalAndAnyPeersReachTheHost) {
    int heard = 0;
    DBusWidgetReloads reloads([&heard] { ++heard; });
    ASSERT_TRUE(reloads.isListening());

    DBusWidgetCenter center;
    for (int i = 0; i < 3; ++i)
        center.reloadAllTimelines();
    EXPECT_TRUE(waitFor([&heard] { return heard == 3; })) << heard;

    // The signal has no arguments and needs no peer of ours: the desktop's own tool sends it too.
    EXPECT_EQ(QProcess::execute(QStringLiteral("dbus-send"),
                                {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                                 QString::fromLatin1(DBusWidgetNames::kPath),
                                 QStringLiteral("%1.%2").arg(QLatin1String(DBusWidgetNames::kInterface),
                                                             QLatin1String(DBusWidgetNames::kMember))}),
              0);
    EXPECT_TRUE(waitFor([&heard] { return heard == 4; })) << heard;
}

} // namespace
