/*
 * Sets up the three sides of a merge and reads the outcome back as short strings. Each side is a
 * separate list with its own container, filled from compact Rec rows and given a timer state. A
 * test fills the sides, sets their timers where needed, merges, then compares children() or
 * childIds() with the expected ids.
 */
#include "tests/timer/merge/ChainMergeFixture.h"

#include "platform/foundation/Calendar.h"
#include "timer/KTPomodorosMerge.h"

namespace {

std::shared_ptr<FakeTasksList> makeList() {
    auto list = ZKTreeItem::create<FakeTasksList>();
    list->settings = ZKTreeItem::create<KTAppSettings>();
    list->settings->setPomodoroLenght(25);
    list->settings->setPomodorosPerDay(8);
    list->settings->setIsAutorepeatEnabled(false);
    auto container = ZKTreeItem::create<KTPomodorosContainer>();
    container->timer()->setID("timer"); // one timer, synchronised earlier
    list->addChild(container);
    return list;
}

// Text without characters becomes nullopt, so the record or timer has no link instead of an empty
// one. The pointer is read unchecked and must not be null.
std::optional<std::string> link(const char* text) {
    return *text ? std::optional<std::string>(text) : std::nullopt;
}

std::string joined(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids)
        text += (text.empty() ? "" : " ") + id;
    return text;
}

} // namespace

ChainMergeFixture::ChainMergeFixture()
    : home("TRELLUNE_HOME", folder.path()), baseList(makeList()), versionList(makeList()),
      localList(makeList()), base(*baseList->container()), version(*versionList->container()),
      local(*localList->container()) {
    Calendar::setTimeZoneOverride("UTC");
}

ChainMergeFixture::~ChainMergeFixture() {
    Calendar::setTimeZoneOverride(std::nullopt);
}

// Times in a Rec are offsets from t0: start 1500, kind 'w' and skip 1600 give a skipped work
// record starting at t0 + 1500 and skipped at t0 + 1600. The round index is not set here.
std::shared_ptr<KTPomodoro> ChainMergeFixture::record(const Rec& r) {
    auto pomodoro = ZKTreeItem::create<KTPomodoro>();
    pomodoro->setID(r.id);
    pomodoro->setNeedsReloading(false);
    pomodoro->setParentPomodoroID(link(r.link));
    pomodoro->setStartTimeStamp(t0 + r.start);
    pomodoro->setCommonTimeInterval(r.length);
    const bool skipped = r.kind == 'w' || r.kind == 'b';
    pomodoro->setCompletionState(skipped ? ZKTimerState::Skipped : ZKTimerState::Completed);
    pomodoro->setIsRest(r.kind == 'B' || r.kind == 'b');
    // A completed record stores 0, whatever `skip` says.
    pomodoro->setSkipTimeStamp(skipped ? t0 + r.skip : 0);
    return pomodoro;
}

// Appends to what the container already holds, so a test can call fillAll() for the shared history
// and then fill() for one side.
void ChainMergeFixture::fill(KTPomodorosContainer& container, std::initializer_list<Rec> records) {
    for (const Rec& r : records)
        container.addChild(record(r));
}

void ChainMergeFixture::fillAll(std::initializer_list<Rec> records) {
    // Each container gets its own record objects with equal ids, so changing one side leaves the
    // others alone.
    for (auto* container : {&base, &version, &local})
        fill(*container, records);
}

void ChainMergeFixture::setTimer(KTPomodorosContainer& container, std::int64_t state, std::int64_t round,
                                 double start, const char* chain) {
    KTPomodoroTimer& timer = *container.timer();
    timer.setCompletionState(state);
    timer.setRoundIndex(round);
    // An idle timer stores 0 and ignores `start`.
    timer.setStartTimeStamp(state == ZKTimerState::Idle ? 0 : t0 + start);
    timer.setParentPomodoroID(link(chain));
}

std::string ChainMergeFixture::children(const KTPomodorosContainer& container) {
    return joined(ZKTreeItem::childIdsArrayForItemsArray(container.childItems()));
}

std::string ChainMergeFixture::childIds(const KTPomodorosContainer& container) {
    // "none" means there is no id list at all; an empty list gives empty text.
    return container.childIdsArray() ? joined(*container.childIdsArray()) : "none";
}

bool ChainMergeFixture::merge(ZKTreeItemMergeOption option) {
    // Calls the containers' merge directly, without going through the lists above them.
    return KTPomodorosMerge::merge(base, version, local, option);
}
