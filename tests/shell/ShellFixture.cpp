/*
 * Builds the controller under test from a fake model and storage and hands it the fixture's fake
 * services. The factories keep raw pointers to what they make, and the helpers reach settings and
 * timer through them, so makeController has to come first.
 */
#include "tests/shell/ShellFixture.h"

#include "platform/foundation/Calendar.h"
#include "settings/KTAppSettings.h"
#include "timer/KTPomodoro.h"
#include "timer/KTPomodoroTimer.h"

#include <algorithm>

ShellFixture::ShellFixture() {
    Calendar::setTimeZoneOverride("UTC");
}

ShellFixture::~ShellFixture() {
    // The controller goes first, while the fakes it uses still exist.
    controller.reset();
    Calendar::setTimeZoneOverride(std::nullopt);
}

KTRootController::Factories ShellFixture::factories() {
    return {[this] {
                auto made = std::make_unique<FakeRootModel>();
                root = made.get();
                auto& s = *made->settings();
                // Set before the controller gets the model, so it sees no changes. The tests'
                // numbers rest on these values: 25 minutes give the 1500 s of work.
                s.setPomodoroLenght(25);
                s.setRestTime(5);
                s.setBigRestTime(15);
                s.setPomodorosInPeriodCount(4);
                s.setPomodorosPerDay(8);
                s.setIsAutorepeatEnabled(false);
                s.setChronometrSoundEnabled(false);
                return made;
            },
            [this] {
                auto made = std::make_unique<FakeSyncStorage>(journal);
                storage = made.get();
                return made;
            }};
}

KTRootController::Services ShellFixture::services() {
    return {audio, blocker, share, maker, application};
}

void ShellFixture::makeController(bool loaded) {
    // The new controller is built before the old one is released, so root and storage already
    // point to the new objects by then.
    controller = std::make_shared<KTRootController>(factories(), services());
    controller->firstConfigure();
    if (loaded) storage->reportUpdate();
}

KTAppSettings& ShellFixture::settings() const {
    return *root->settings();
}

KTPomodoroTimer& ShellFixture::timer() const {
    return *list().timer();
}

void ShellFixture::startInterval(bool isRest, double minutes) {
    auto& t = timer();
    t.setIsRest(isRest);
    t.setRoundIndex(isRest ? 1 : 0);
    t.setDuration(minutes * 60);
    t.start();
}

void ShellFixture::addRecord(double start, bool isRest) {
    auto record = ZKTreeItem::create<KTPomodoro>();
    record->setCompletionState(ZKTimerState::Completed);
    record->setIsRest(isRest);
    record->setStartTimeStamp(start);
    record->setCommonTimeInterval(isRest ? 300 : 1500);
    // Added last, so the container receives a finished record.
    list().container()->addChild(record);
}

int ShellFixture::count(const std::string& entry) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}
