#include "timer/KTPomodorosContainer.h"

#include "model/ZKTimeInterval.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"
#include "settings/KTAppSettings.h"
#include "timer/KTPomodorosContainerDataSource.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>

namespace {

// The child as a record, or null. Every child is one, and a cast through the tree item's several
// bases is slow: the exact type is checked first.
template <class Item> auto* asPomodoro(Item* item) {
    using Pomodoro = std::conditional_t<std::is_const_v<Item>, const KTPomodoro, KTPomodoro>;
    return item && typeid(*item) == typeid(KTPomodoro) ? static_cast<Pomodoro*>(item)
                                                       : dynamic_cast<Pomodoro*>(item);
}

// Children of another class, and records without possible times, sort first and are never counted.
double startOf(const ZKTreeItem& item) {
    const KTPomodoro* pomodoro = asPomodoro(&item);
    return pomodoro ? pomodoro->orderTimeStamp() : -std::numeric_limits<double>::infinity();
}

// The keys a record's place in the order is read from: its start, and what decides whether its times
// are possible at all.
bool isOrderKey(const std::string& key) {
    return key == "startTimeStamp" || key == "commonTimeInterval" || key == "skipTimeStamp" ||
           key == "completionState";
}

// The keys that decide whether a record is in the per-task index, and where.
bool isTaskIndexKey(const std::string& key) {
    return isOrderKey(key) || key == "parentTaskID" || key == "isRest";
}

bool isEmpty(const std::optional<std::string>& id) {
    return !id || id->empty();
}

// A catch-up records at most a day of one-minute intervals; past that the run stops.
constexpr std::size_t kMostIntervalsCaughtUp = 24 * 60;
// A round past this would take thousands of years of one-minute intervals. Stored rounds outside
// [0, this] (damaged data, another device's) read as 0, so the arithmetic on rounds stays in range.
constexpr std::int64_t kLargestRoundIndex = std::numeric_limits<std::int32_t>::max();

std::int64_t saneRoundIndex(std::int64_t roundIndex) {
    return roundIndex < 0 || roundIndex > kLargestRoundIndex ? 0 : roundIndex;
}

bool isPossibleTime(double timeStamp) {
    return std::isfinite(timeStamp) && timeStamp >= KTPomodoro::kEarliestPossibleTime;
}

// Whether an active or completed timer holds times that no run of the application can have made.
bool hasImpossibleTimes(const KTPomodoroTimer& timer) {
    const std::int64_t state = timer.completionState();
    if (state != ZKTimerState::Running && state != ZKTimerState::Paused && state != ZKTimerState::Completed)
        return false;
    const double duration = timer.duration();
    return !isPossibleTime(timer.startTimeStamp()) || !std::isfinite(duration) || duration < 0 ||
           (state == ZKTimerState::Paused && !isPossibleTime(timer.pauseTimeStamp()));
}

// Auto-repeat through a cycle of 0-minute intervals would record for ever without time moving on.
bool cycleTakesNoTime(const KTAppSettings& s) {
    return s.pomodoroLenghtSelected() == 0 && s.restTimeSelected() == 0 && s.bigRestTimeSelected() == 0;
}

} // namespace

const ZKTreeItemClass& KTPomodorosContainer::treeItemClass() {
    using T = KTPomodorosContainer;
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<T>("KTPomodorosContainer", ZKTreeItem::treeItemClass())
            .key("timerObject", &T::timerObject, &T::setTimerObject)
            .key("lastRecordedPomodoroID", &T::lastRecordedPomodoroID, &T::setLastRecordedPomodoroID)
            .defaultId("KTPomodorosContainer")
            .alwaysGroup()
            .define();
    return c;
}

KTPomodorosContainer::KTPomodorosContainer(Creation c) : ZKTreeItem(c) {
    setTimerObject(create<KTPomodoroTimer>());
    timerObject_->setDuration(1500);
    roundManager_ = create<KTRoundManager>();
    roundManager_->setDataSource(this);
}

KTPomodorosContainer::~KTPomodorosContainer() {
    if (updateTimer_) updateTimer_->cancel();
    if (timerObject_ && timerObject_->timerDelegate() == this) timerObject_->setTimerDelegate(nullptr);
    roundManager_->setDataSource(nullptr);
}

void KTPomodorosContainer::setTimerObject(std::shared_ptr<KTPomodoroTimer> timer) {
    if (timerObject_ && timerObject_->timerDelegate() == this) timerObject_->setTimerDelegate(nullptr);
    storeHeldItem("timerObject", timerObject_, std::move(timer));
    if (timerObject_) timerObject_->setTimerDelegate(this);
}

void KTPomodorosContainer::setLastRecordedPomodoroID(std::optional<std::string> id) {
    storeProperty("lastRecordedPomodoroID", lastRecordedPomodoroID_, std::move(id));
}

KTPomodorosContainerDataSource* KTPomodorosContainer::dataSource() const {
    return dynamic_cast<KTPomodorosContainerDataSource*>(parent());
}

KTAppSettings* KTPomodorosContainer::settings() const {
    KTPomodorosContainerDataSource* source = dataSource();
    return source ? source->pomodorsContainer_appSettings(*this) : nullptr;
}

std::shared_ptr<KTPomodoro> KTPomodorosContainer::lastPomodoro() const {
    return std::dynamic_pointer_cast<KTPomodoro>(totalLastObject());
}

std::shared_ptr<KTPomodoro> KTPomodorosContainer::lastRecordedPomodoro() const {
    if (lastRecordedPomodoroID_)
        if (auto recorded = std::dynamic_pointer_cast<KTPomodoro>(childWithId(*lastRecordedPomodoroID_));
            recorded && recorded->hasPossibleTimes())
            return recorded;
    auto last = lastPomodoro();
    return last && last->hasPossibleTimes() ? last : nullptr;
}

void KTPomodorosContainer::followRecordIfLater(const KTPomodoro& pomodoro) {
    const auto last = lastRecordedPomodoro();
    if (pomodoro.hasPossibleTimes() && (!last || pomodoro.startTimeStamp() > last->startTimeStamp()))
        setLastRecordedPomodoroID(pomodoro.ID());
}

// ---- Timer ---------------------------------------------------------------------------------------

void KTPomodorosContainer::tick() {
    KTPomodoroTimer& timer = *timerObject_;
    if (hasImpossibleTimes(timer)) {
        ZKLog::log("WARNING::Timer with impossible times read as idle: %s", timer.shortDescription().c_str());
        timer.resetTimer();
    }
    restartTimerAheadOfClock();
    if (timer.completionState() == ZKTimerState::Completed)
        timerCompletedAtTime(timer, timer.startTimeStamp() + timer.duration());
    timer.tick();
    updateTimerSkipRestIfWaitTooLong(true);
}

void KTPomodorosContainer::restartTimerAheadOfClock() {
    KTPomodoroTimer& timer = *timerObject_;
    const double now = ZKDate::date();
    // Left alone, the time left would exceed the interval by as much as the clock went back.
    if (timer.completionState() != ZKTimerState::Running || !(timer.startTimeStamp() > now)) return;
    ZKLog::log("WARNING::Clock behind the running timer's start, restarted now: %s",
               timer.shortDescription().c_str());
    timer.setStartTimeStamp(now);
}

void KTPomodorosContainer::updateTimerSkipRestIfWaitTooLong(bool skipRestIfWaitTooLong) {
    if (timerObject_->isTimerActive() || !settings()) return;
    timerObject_->configureWithTimerConfigurator(
        roundManager_->configurationForCurrentRoundSkipRestIfWaitTooLong(skipRestIfWaitTooLong));
}

std::shared_ptr<KTPomodoro> KTPomodorosContainer::addPomodoroAfterTimerCompletion(KTPomodoroTimer& timer) {
    auto pomodoro = KTPomodoro::pomodoroWithTimer(timer);
    if (KTPomodorosContainerDataSource* source = dataSource())
        pomodoro->setParentTaskID(source->pomodorsContainer_selectedTaskID(*this));
    if (isEmpty(timer.parentPomodoroID())) {
        ZKLog::log("%s pomodoroTimer.parentPomodoroID should not be nil", "addPomodoroAfterTimerCompletion");
        timer.setParentPomodoroID(generateUuid());
    }
    pomodoro->setParentPomodoroID(timer.parentPomodoroID());
    insertPomodoroInOrder(pomodoro);
    setLastRecordedPomodoroID(pomodoro->ID());
    timer.resetTimer();
    updateTimerSkipRestIfWaitTooLong(true);
    return pomodoro;
}

void KTPomodorosContainer::timerStarted(ZKTimerProtocol& timer) {
    roundManager_->endResetRoundIndex();
    auto* pomodoroTimer = dynamic_cast<KTPomodoroTimer*>(&timer);
    if (pomodoroTimer && isEmpty(pomodoroTimer->parentPomodoroID()))
        pomodoroTimer->setParentPomodoroID(generateUuid());
}

void KTPomodorosContainer::timerStartedSkipRest(KTPomodoroTimer& timer, bool skipRest) {
    timerStarted(timer);
    if (!skipRest || !timer.isRest() || !settings()) return;
    const std::int64_t round = roundManager_->roundIndex();
    timer.setStartTimeStamp(ZKDate::date());
    KTTimerConfigurationObject configuration = roundManager_->configurationForRoundAtIndex(round);
    if (configuration.isRest) configuration = roundManager_->configurationForRoundAtIndex(round + 1);
    timer.configureWithTimerConfigurator(configuration);
}

void KTPomodorosContainer::timerSkiped(ZKTimerProtocol& timer) {
    auto* pomodoroTimer = dynamic_cast<KTPomodoroTimer*>(&timer);
    if (!pomodoroTimer) return;
    const bool wasBreak = pomodoroTimer->isRest();
    auto pomodoro = addPomodoroAfterTimerCompletion(*pomodoroTimer);
    pomodoroTimer->setParentPomodoroID(generateUuid());
    const KTAppSettings* s = settings();
    if (!wasBreak || !s || !s->isAutorepeatEnabled()) return;
    pomodoroTimer->start();
    pomodoroTimer->setStartTimeStamp(ZKDate::date());
    pomodoroTimer->setParentPomodoroID(pomodoro->ID());
    pomodoroTimer->tick();
}

void KTPomodorosContainer::timerCompletedAtTime(ZKTimerProtocol& timer, double end) {
    auto* pomodoroTimer = dynamic_cast<KTPomodoroTimer*>(&timer);
    // A completion reported by the tick inside the loop below is picked up by the loop itself.
    if (!pomodoroTimer || isCatchingUp_) return;
    isCatchingUp_ = true;

    const KTAppSettings* s = settings();
    const std::uint64_t longest =
        s ? std::max({s->restTimeSelected(), s->bigRestTimeSelected(), s->pomodoroLenghtSelected()}) : 0;
    const bool silent = ZKDate::date() - end >= KTRoundManager::timeCoof * static_cast<double>(longest);
    if (silent) beginLoading();
    // Each pass records one interval and starts the next at its end, so the loop ends at the
    // present; the count bound ends it where 0-minute intervals keep the end from moving on.
    for (std::size_t recorded = 1; recordCompletionAndStartNext(*pomodoroTimer); ++recorded) {
        if (recorded == kMostIntervalsCaughtUp) {
            ZKLog::log("WARNING::Auto-repeat stopped after catching up %zu intervals", recorded);
            stopRun(*pomodoroTimer);
            break;
        }
        pomodoroTimer->tick();
        if (pomodoroTimer->completionState() != ZKTimerState::Completed) break;
    }
    if (silent) endLoading();
    if (!isLoading()) ZKLog::log("TODO::SAVE");

    isCatchingUp_ = false;
}

bool KTPomodorosContainer::recordCompletionAndStartNext(KTPomodoroTimer& timer) {
    auto pomodoro = addPomodoroAfterTimerCompletion(timer);
    timer.setParentPomodoroID(generateUuid());
    const KTAppSettings* s = settings();
    const bool startsNext =
        s && s->isAutorepeatEnabled() && !isDailyGoalReachedBy(*pomodoro) && !cycleTakesNoTime(*s);
    if (!startsNext) {
        stopRun(timer);
        return false;
    }
    updateTimerSkipRestIfWaitTooLong(false);
    timer.start();
    timer.setStartTimeStamp(pomodoro->startTimeStamp() + pomodoro->commonTimeInterval());
    timer.setParentPomodoroID(pomodoro->ID());
    return true;
}

void KTPomodorosContainer::stopRun(KTPomodoroTimer& timer) {
    timer.setParentPomodoroID(generateUuid());
    timer.resetTimer();
}

bool KTPomodorosContainer::isDailyGoalReachedBy(const KTPomodoro& pomodoro) const {
    const KTAppSettings* s = settings();
    const std::uint64_t goal = s ? s->pomodorosPerDay() : 0;
    // A goal of 0 is no goal.
    if (goal == 0 || pomodoro.isRest()) return false;
    const auto day = ZKTimeInterval::dayForTimeStamp(pomodoro.startTimeStamp());
    return day && completedPomodorosCountInTimeInterval(*day) % goal == 0;
}

// ---- Order ---------------------------------------------------------------------------------------

KTPomodoro* KTPomodorosContainer::pomodoroAt(std::size_t index) const {
    return asPomodoro(totalChildAtIndex(index).get());
}

KTPomodoro* KTPomodorosContainer::countedPomodoroAt(std::size_t index) const {
    KTPomodoro* pomodoro = pomodoroAt(index);
    return pomodoro && pomodoro->hasPossibleTimes() ? pomodoro : nullptr;
}

std::size_t KTPomodorosContainer::indexOfFirstPomodoroStartingAt(double timeStamp) const {
    auto positions = std::views::iota(std::size_t{0}, totalChildsCount());
    return *std::ranges::partition_point(
        positions, [&](std::size_t i) { return startOf(*totalChildAtIndex(i)) < timeStamp; });
}

std::size_t KTPomodorosContainer::indexAfterPomodorosStartingBy(double timeStamp) const {
    auto positions = std::views::iota(std::size_t{0}, totalChildsCount());
    return *std::ranges::partition_point(
        positions, [&](std::size_t i) { return startOf(*totalChildAtIndex(i)) <= timeStamp; });
}

void KTPomodorosContainer::insertPomodoroInOrder(const std::shared_ptr<KTPomodoro>& pomodoro) {
    // After the records that start at the same moment, as an append followed by a stable sort would.
    const std::size_t index = indexAfterPomodorosStartingBy(startOf(*pomodoro));
    insertedRecord_ = pomodoro;
    addChild(pomodoro, index);
    insertedRecord_.reset(); // a refused add
}

void KTPomodorosContainer::insertPomodorosInOrder(const PomodorosArray& ascending) {
    // Added one by one, each record would move every later one along the list.
    std::vector<std::pair<std::size_t, ZKTreeItemPtr>> added;
    added.reserve(ascending.size());
    for (const auto& pomodoro : ascending)
        added.emplace_back(indexAfterPomodorosStartingBy(startOf(*pomodoro)) + added.size(), pomodoro);
    spliceChildItems({}, std::move(added));
}

void KTPomodorosContainer::sortPomodoros() {
    sortChildsUsingComparator(
        [](const ZKTreeItem& a, const ZKTreeItem& b) { return startOf(a) < startOf(b); });
}

void KTPomodorosContainer::sortPomodorosAndCutCrosses() {
    sortPomodoros();
    // Of two overlapping neighbours the earlier one stays and meets the next one in turn.
    ZKTreeItemArray crossed;
    const KTPomodoro* kept = nullptr;
    for (std::size_t i = 0; i < totalChildsCount(); ++i) {
        const KTPomodoro* pomodoro = pomodoroAt(i);
        // A record without possible times has no place in the order to overlap another in.
        if (pomodoro && !pomodoro->hasPossibleTimes()) continue;
        if (kept && pomodoro && kept->hasCrossWithPomodoro(*pomodoro)) {
            ZKLog::log("WARNING::Pomodoro %s removed: it overlaps pomodoro %s", pomodoro->ID().c_str(),
                       kept->ID().c_str());
            crossed.push_back(totalChildAtIndex(i));
            // The kept record stands for the time of the one it replaces.
            if (lastRecordedPomodoroID_ == pomodoro->ID()) setLastRecordedPomodoroID(kept->ID());
            continue;
        }
        kept = pomodoro;
    }
    if (!crossed.empty()) deleteChildsArrayOfLeaves(crossed);
}

bool KTPomodorosContainer::hasCrosses() const {
    for (std::size_t i = 0; i + 1 < totalChildsCount(); ++i) {
        const KTPomodoro* pomodoro = pomodoroAt(i);
        const KTPomodoro* next = pomodoroAt(i + 1);
        if (pomodoro && next && pomodoro->hasCrossWithPomodoro(*next)) return true;
    }
    return false;
}

void KTPomodorosContainer::restoreOrderAfterLoading() {
    // Each start read once: the lists are every record.
    double previous = -std::numeric_limits<double>::infinity();
    for (const auto& child : fastEnumerator()) {
        const double start = startOf(*child);
        if (start < previous) return sortPomodoros();
        previous = start;
    }
}

void KTPomodorosContainer::restoreOrderAt(const std::vector<std::size_t>& positions) {
    // The rest kept its values and its order, so the list is in order when each of these is.
    const std::size_t count = totalChildsCount();
    for (std::size_t at : positions) {
        if (at >= count) continue;
        const double start = startOf(*totalChildAtIndex(at));
        if ((at > 0 && start < startOf(*totalChildAtIndex(at - 1))) ||
            (at + 1 < count && startOf(*totalChildAtIndex(at + 1)) < start))
            return sortPomodoros();
    }
}

// ---- Round-manager data source ------------------------------------------------------------------

double KTPomodorosContainer::roundManager_timeIntervalFromLastPomodoro(const KTRoundManager&) {
    const auto last = lastRecordedPomodoro();
    if (last && last->completionState() == ZKTimerState::Completed)
        return ZKDate::date() - (last->startTimeStamp() + last->commonTimeInterval());
    if (last && last->completionState() == ZKTimerState::Skipped)
        return ZKDate::date() - last->skipTimeStamp();
    return std::numeric_limits<double>::max();
}

std::int64_t KTPomodorosContainer::roundManager_lastPomodoroRoundIndex(const KTRoundManager&) {
    const auto last = lastRecordedPomodoro();
    if (!last) return 0;
    const std::int64_t round = saneRoundIndex(last->roundIndex());
    if (last->completionState() == ZKTimerState::Completed) return round;
    // A skipped work interval is run again.
    if (last->completionState() == ZKTimerState::Skipped) return round - (last->isRest() ? 0 : 1);
    return 0;
}

double KTPomodorosContainer::roundManager_timeIntervalToEndCurrentPomodoro(const KTRoundManager&) {
    return timerObject_->timeIntervalToEnd();
}

std::int64_t KTPomodorosContainer::roundManager_currentPomodoroRoundIndex(const KTRoundManager&) {
    return saneRoundIndex(timerObject_->roundIndex());
}

bool KTPomodorosContainer::roundManager_isThereSomeActivePomodoro(const KTRoundManager&) {
    return timerObject_->isTimerActive();
}

std::int64_t KTPomodorosContainer::roundManager_numberOfPomodorosCompletedInThisDay(const KTRoundManager&) {
    return static_cast<std::int64_t>(completedPomodorosCountToday());
}

// ---- Tree-item hooks -----------------------------------------------------------------------------

void KTPomodorosContainer::endLoading() {
    ZKTreeItem::endLoading();
    if (!isLoading()) {
        // Values written while loading are not announced: without a splice that names every record
        // it changed, any record may be out of place.
        if (const auto positions = std::exchange(unorderedOnlyAt_, std::nullopt))
            restoreOrderAt(*positions);
        else
            restoreOrderAfterLoading();
        listChangedWhileLoading_ = false;
    }
    // Values written while loading are not announced: the index is kept only through a splice that
    // named every record it changed.
    resetPomodorosArrayByTaskIdDictionary();
    if (!isLoading()) indexKeptByLastLoading_ = keepTaskIndexThroughSplice();
}

bool KTPomodorosContainer::keepTaskIndexThroughSplice() {
    std::optional<KTPomodorosTaskIndex> index = std::exchange(indexWhileLoading_, std::nullopt);
    const auto spliced = std::exchange(splicedWhileLoading_, std::nullopt);
    if (!index || !spliced) return false;
    const auto& [gone, touched] = *spliced;
    std::unordered_set<const KTPomodoro*> out;
    for (const ZKTreeItemArray* items : {&gone, &touched})
        for (const auto& item : *items)
            if (const KTPomodoro* pomodoro = asPomodoro(item.get())) out.insert(pomodoro);
    index->remove(out);
    for (const auto& item : touched)
        if (item->parent() == this)
            if (auto pomodoro = std::dynamic_pointer_cast<KTPomodoro>(item))
                index->add(*this, std::move(pomodoro));
    taskIndex_ = std::move(index);
    return true;
}

void KTPomodorosContainer::treeItemDidConfigure() {
    if (!std::exchange(indexKeptByLastLoading_, false)) update();
    // Records without possible times sort first: the scan stops at the first record in the order.
    for (const auto& child : fastEnumerator()) {
        const auto* pomodoro = dynamic_cast<const KTPomodoro*>(child.get());
        if (pomodoro && pomodoro->hasPossibleTimes()) break;
        if (pomodoro)
            ZKLog::log("WARNING::Pomodoro without possible times left out of order and statistics: %s",
                       pomodoro->shortDescription().c_str());
    }
    ZKTreeItem::treeItemDidConfigure();
}

void KTPomodorosContainer::configureWithItemsCollection(const ZKObjectWithIDsCollection& allItems) {
    ZKTreeItem::configureWithItemsCollection(allItems);
    sortPomodorosAndCutCrosses();
}

void KTPomodorosContainer::treeItemPropertyValueDidChangeForKeyOldValueNewValue(ZKTreeItem* item,
                                                                                const std::string& key,
                                                                                const Value& oldValue,
                                                                                const Value& newValue) {
    if (isLoading()) {
        // Announced inside the bracket, so not among the records a splice in it names.
        if (asPomodoro(item)) splicedWhileLoading_.reset();
        return;
    }
    if (const auto* pomodoro = dynamic_cast<KTPomodoro*>(item)) {
        if (isOrderKey(key)) {
            sortPomodoros();
            followRecordIfLater(*pomodoro);
        }
        ++changeCount_;
        indexKeptByLastLoading_ = false;
        if (taskIndex_ && isTaskIndexKey(key)) {
            taskIndex_->remove({pomodoro});
            if (pomodoro->parent() == this)
                taskIndex_->add(*this, std::static_pointer_cast<KTPomodoro>(item->shared_from_this()));
            else
                taskIndex_.reset();
        }
    }
    ZKTreeItem::treeItemPropertyValueDidChangeForKeyOldValueNewValue(item, key, oldValue, newValue);
}

void KTPomodorosContainer::childItemsWereSpliced(const std::vector<std::size_t>& touched,
                                                 const ZKTreeItemArray& gone) {
    if (!isLoading()) {
        restoreOrderAt(touched);
    } else if (!listChangedBeforeThisChange_) {
        unorderedOnlyAt_ = touched;
        ZKTreeItemArray records;
        records.reserve(touched.size());
        for (std::size_t at : touched)
            records.push_back(totalChildAtIndex(at));
        splicedWhileLoading_.emplace(gone, std::move(records));
    }
}

void KTPomodorosContainer::childItemsWereTakenFrom(const ZKTreeItem& from) {
    // Records stay in order outside loading, so a list taken whole from such a container is.
    const auto* records = dynamic_cast<const KTPomodorosContainer*>(&from);
    if (!records || records->isLoading()) {
        if (!isLoading()) restoreOrderAfterLoading();
    } else if (isLoading() && !listChangedBeforeThisChange_) {
        unorderedOnlyAt_.emplace();
    }
}

void KTPomodorosContainer::itemChildsArrayWillBeModificatedWithType(
    ZKObjectWithIDsCollectionModificationType type) {
    ZKTreeItem::itemChildsArrayWillBeModificatedWithType(type);
    listChangedBeforeThisChange_ = listChangedWhileLoading_;
    using Type = ZKObjectWithIDsCollectionModificationType;
    lastRecordedStartBeforeRemoval_.reset();
    if (isMerging_ || (type != Type::Removed && type != Type::ArrayRemoved) || !lastRecordedPomodoroID_)
        return;
    const auto recorded = std::dynamic_pointer_cast<KTPomodoro>(childWithId(*lastRecordedPomodoroID_));
    if (recorded && recorded->hasPossibleTimes())
        lastRecordedStartBeforeRemoval_ = recorded->startTimeStamp();
}

void KTPomodorosContainer::itemChildsArrayWasModificatedWithType(
    ZKObjectWithIDsCollectionModificationType type) {
    ZKTreeItem::itemChildsArrayWasModificatedWithType(type);
    const std::shared_ptr<KTPomodoro> inserted = std::exchange(insertedRecord_, nullptr);
    indexKeptByLastLoading_ = false;
    if (isLoading()) {
        // The first change of the list in the bracket sets the index aside for its end.
        if (!listChangedWhileLoading_) indexWhileLoading_ = std::exchange(taskIndex_, std::nullopt);
        splicedWhileLoading_.reset();
        listChangedWhileLoading_ = true;
        unorderedOnlyAt_.reset();
    }
    if (inserted && type == ZKObjectWithIDsCollectionModificationType::Added && !isLoading()) {
        ++changeCount_;
        if (taskIndex_) taskIndex_->add(*this, inserted);
    } else {
        update();
    }
    const std::optional<double> start = std::exchange(lastRecordedStartBeforeRemoval_, std::nullopt);
    if (!start || childWithId(*lastRecordedPomodoroID_)) return;
    // The record made before the deleted one is not kept: the one before it in start order stands in.
    const std::size_t index = indexOfFirstPomodoroStartingAt(*start);
    const KTPomodoro* before = index > 0 ? countedPomodoroAt(index - 1) : nullptr;
    setLastRecordedPomodoroID(before ? std::optional<std::string>(before->ID()) : std::nullopt);
}
