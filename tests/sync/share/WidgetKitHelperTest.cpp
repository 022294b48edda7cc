/*
 * Checks with virtual time that reload requests are each delayed by a second and not merged, while
 * the stored time follows the newest request.
 */
#include "sync/share/WidgetKitHelper.h"

#include "tests/sync/share/ShareFixture.h"

namespace {

TEST_F(ShareTest, EveryReloadRequestGoesOutOneSecondLaterAndTheLatestIsKept) {
    EXPECT_FALSE(WidgetKitHelper::latestReloadInit());
    const double start = scheduler.now();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) scheduler.advance(0.05);
        WidgetKitHelper::reloadAllWidgets();
    }
    EXPECT_DOUBLE_EQ(*WidgetKitHelper::latestReloadInit(), start + 0.1);
    // The clock reaches start + 0.95, just short of the first reload at start + 1.0.
    scheduler.advance(0.85);
    EXPECT_TRUE(center.reloads.empty());
    scheduler.advance(0.2);
    EXPECT_EQ(center.reloads, (std::vector<double>{start + 1.0, start + 1.05, start + 1.1}));
}

} // namespace
