/*
 * Builds a small timer tree for tests and turns what happens in it into text. makeList() creates a
 * list with settings and one container beneath it; the constructor then binds references into that
 * tree and gives the settings known values. Callbacks reaching the list append lines to `events`,
 * while records() reads the container's children directly, so a test can check both the events and
 * the state they led to.
 */
#include "tests/timer/TimerFixture.h"

#include "platform/foundation/Calendar.h"

#include <cstdio>

namespace {

// Runs the class definition during static initialisation instead of at the first call of
// treeItemClass().
[[maybe_unused]] const ZKTreeItemClass& registered = FakeTasksList::treeItemClass();

const char* kindOf(const ZKTreeItem* item) {
    return item ? item->zkClassName().c_str() : "none";
}

std::shared_ptr<FakeTasksList> makeList() {
    Calendar::setTimeZoneOverride("UTC");
    auto list = ZKTreeItem::create<FakeTasksList>();
    list->settings = ZKTreeItem::create<KTAppSettings>();
    // Must be child 0: container() looks only there, and the fixture dereferences its result.
    list->addChild(ZKTreeItem::create<KTPomodorosContainer>());
    return list;
}

} // namespace

FakeTasksList::FakeTasksList(Creation c) : ZKTreeItem(c) {
    setNeedsReloading(false);
}

const ZKTreeItemClass& FakeTasksList::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<FakeTasksList>("FakeTasksList", ZKTreeItem::treeItemClass())
            .alwaysGroup()
            .define();
    return c;
}

std::shared_ptr<KTPomodorosContainer> FakeTasksList::container() const {
    return std::dynamic_pointer_cast<KTPomodorosContainer>(totalChildAtIndex(0));
}

void FakeTasksList::treeItemDidEvent(ZKTreeItem* item, ZKTreeItemEventType type) {
    events.push_back("event " + std::to_string(static_cast<unsigned>(type)) + " " + kindOf(item));
}

void FakeTasksList::treeItemWithParentDidEvent(ZKTreeItem* item, ZKTreeItem*, ZKTreeItemEventType type) {
    const bool added = type == ZKTreeItemEventType::ChildAdded;
    events.push_back(added ? std::string("added ") + kindOf(item)
                           : "event " + std::to_string(static_cast<unsigned>(type)) + " " + kindOf(item));
}

void FakeTasksList::treeItemDidEventForItemsArray(ZKTreeItem* item, ZKTreeItemEventType type,
                                                  const ZKTreeItemArray&) {
    events.push_back("array " + std::to_string(static_cast<unsigned>(type)) + " " + kindOf(item));
}

void FakeTasksList::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem*, const std::string& key,
                                                                         const Value&, const Value&) {
    // Only the key is kept; the item and both values are dropped.
    events.push_back("prop " + key);
}

// Members initialise in the header's order: the folder before `home`, which needs its path, and
// the scheduler before the list, so virtual time exists when the tree is built. The references
// point into what `list` holds, so replacing `list` could leave them dangling.
TimerFixture::TimerFixture()
    : home("TRELLUNE_HOME", folder.path()), list(makeList()), container(*list->container()),
      timer(*container.timer()), settings(*list->settings) {
    settings.setPomodoroLenght(25);
    settings.setRestTime(5);
    settings.setBigRestTime(15);
    settings.setPomodorosInPeriodCount(4);
    settings.setPomodorosPerDay(8);
    settings.setIsAutorepeatEnabled(false);
    settings.setResetRoundIfRestIsMoreThatBigRest(true);
    list->beginObservation();
}

TimerFixture::~TimerFixture() {
    Calendar::setTimeZoneOverride(std::nullopt);
}

std::shared_ptr<KTPomodoro> TimerFixture::addRecord(std::int64_t state, bool isRest, std::int64_t round,
                                                    double start, double length, double skipTime) {
    auto record = ZKTreeItem::create<KTPomodoro>();
    record->setCompletionState(state);
    record->setIsRest(isRest);
    record->setRoundIndex(round);
    record->setStartTimeStamp(start);
    record->setCommonTimeInterval(length);
    record->setSkipTimeStamp(skipTime);
    // Added once its fields are set, so the setters run while the record has no parent.
    container.addChild(record);
    return record;
}

std::string TimerFixture::records(double origin) const {
    std::string text;
    const KTPomodoro* previous = nullptr;
    for (const auto& child : container.childItems()) {
        const auto* record = dynamic_cast<const KTPomodoro*>(child.get());
        // Children of other kinds are passed over without resetting `previous`.
        if (!record) continue;
        if (!text.empty()) text += ' ';
        if (previous && record->parentPomodoroID() == previous->ID()) text += '~';
        // Any state other than Skipped prints as a capital, not just a completed one.
        const bool skipped = record->completionState() == ZKTimerState::Skipped;
        text += record->isRest() ? (skipped ? 'b' : 'B') : (skipped ? 'w' : 'W');
        char buffer[64];
        // %g keeps six significant digits: an offset of 1500 prints as 1500, but 1234567 as
        // 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%lld@%g", static_cast<long long>(record->roundIndex()),
                      record->startTimeStamp() - origin);
        text += buffer;
        previous = record;
    }
    return text;
}
