#include "timer/KTPomodorosMerge.h"

#include "model/ZKIdMap.h"
#include "platform/foundation/ZKFunctions.h"
#include "platform/foundation/ZKLog.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/ZKTimerProtocol.h"
#include "util/ZKDate.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Option = KTBranchMergeOption;

std::optional<std::string> linkOf(const KTPomodoroTimer& timer) {
    const auto& link = timer.parentPomodoroID();
    return link && !link->empty() ? link : std::nullopt;
}

bool isIdle(const KTPomodoroTimer& timer) {
    return timer.completionState() == ZKTimerState::Idle;
}
bool isPaused(const KTPomodoroTimer& timer) {
    return timer.completionState() == ZKTimerState::Paused;
}
bool isSkipped(const KTPomodoro& pomodoro) {
    return pomodoro.completionState() == ZKTimerState::Skipped;
}

// The same decision seen from the other side.
Option mirrored(Option option) {
    switch (option) {
    case Option::KeepLocal:
        return Option::TakeVersion;
    case Option::TakeVersion:
        return Option::KeepLocal;
    default:
        return option;
    }
}

// The ids of the local and the version's record named by id that are counted records, the one that
// starts later first. Asked before the merge moves records around.
std::vector<std::string> laterRecordsFirst(const KTPomodorosContainer& local,
                                           const std::optional<std::string>& a,
                                           const KTPomodorosContainer& version,
                                           const std::optional<std::string>& b) {
    auto counted = [](const KTPomodorosContainer& container, const std::optional<std::string>& id) {
        auto record = id ? std::dynamic_pointer_cast<KTPomodoro>(container.childWithId(*id)) : nullptr;
        return record && record->hasPossibleTimes() ? record : nullptr;
    };
    const auto first = counted(local, a), second = counted(version, b);
    if (!first || !second)
        return first ? std::vector{*a} : second ? std::vector{*b} : std::vector<std::string>();
    return second->startTimeStamp() > first->startTimeStamp() ? std::vector{*b, *a} : std::vector{*a, *b};
}

// The first of the ids that the merged child list holds: a record the merge dropped is no last record.
std::optional<std::string> firstListed(const KTPomodorosContainer& container,
                                       const std::vector<std::string>& ids) {
    const auto& listed = container.childIdsArray();
    for (const auto& id : ids)
        if (listed && std::find(listed->begin(), listed->end(), id) != listed->end()) return id;
    return std::nullopt;
}

// The records of the container with those records' ids.
ZKTreeItemArray childrenWithIDsOf(const KTPomodorosContainer& container,
                                  const KTPomodorosMerge::Branch& records) {
    ZKTreeItemArray children;
    for (const auto& pomodoro : records)
        if (ZKTreeItemPtr child = container.childWithId(pomodoro->ID())) children.push_back(std::move(child));
    return children;
}

// Which present record of a container a record overlaps, among the container's records in start
// order as its chains were read: since then records were only taken out, and those have no parent.
class Overlaps {
  public:
    Overlaps(const KTPomodorosContainer& container, const KTPomodorosMerge::Branch& inStartOrder)
        : container_(container), records_(inStartOrder) {}

    // The first present record that overlaps the record (either way), or null.
    const KTPomodoro* overlapping(const KTPomodoro& pomodoro) const {
        // Only records starting from one longest possible record before it up to its end can
        // overlap it; a second of slack covers the overlap test's tolerance.
        const double from = pomodoro.startTimeStamp() - KTPomodoro::kLongestPossibleLength - 1;
        const double to = std::max(pomodoro.endTimeStamp(), pomodoro.startTimeStamp()) + 1;
        auto at = std::lower_bound(records_.begin(), records_.end(), from,
                                   [](const auto& record, double t) { return record->orderTimeStamp() < t; });
        for (; at != records_.end() && (*at)->startTimeStamp() <= to; ++at)
            if ((*at)->parent() == &container_ &&
                ((*at)->hasCrossWithPomodoro(pomodoro) || pomodoro.hasCrossWithPomodoro(**at)))
                return at->get();
        return nullptr;
    }

  private:
    const KTPomodorosContainer& container_;
    const KTPomodorosMerge::Branch& records_;
};

} // namespace

// ---- Decisions -----------------------------------------------------------------------------------

KTBranchMergeOption KTPomodorosMerge::mergeOptionForSelfBranch(const Branch& local, const Branch& version,
                                                               std::shared_ptr<KTPomodoro> parent) {
    const std::size_t common = std::min(local.size(), version.size());
    for (std::size_t i = 0; i < common; ++i) {
        const KTPomodoro &a = *local[i], &b = *version[i];
        if (a.isEqual(b)) continue;
        if (isSkipped(a) && isSkipped(b)) {
            // The earlier skip wins; equal skip times (both 0 in older files) decide nothing here.
            if (a.skipTimeStamp() != b.skipTimeStamp())
                return b.skipTimeStamp() > a.skipTimeStamp() ? Option::KeepLocal : Option::TakeVersion;
        } else if (isSkipped(a)) {
            return Option::KeepLocal;
        } else if (isSkipped(b)) {
            return Option::TakeVersion;
        }
        if (parent) {
            const double plannedEnd = parent->startTimeStamp() + parent->commonTimeInterval();
            if (a.parentTaskID() != parent->parentTaskID()) return Option::KeepLocal;
            if (b.parentTaskID() != parent->parentTaskID()) return Option::TakeVersion;
            if (std::fabs(plannedEnd - a.startTimeStamp()) > 2) return Option::KeepLocal;
            if (std::fabs(plannedEnd - b.startTimeStamp()) > 2) return Option::TakeVersion;
        }
        parent = local[i];
    }
    return Option::Undecided;
}

KTBranchMergeOption KTPomodorosMerge::mergeOptionForLocalTimer(const KTPomodoroTimer& local,
                                                               const KTPomodoroTimer& version) {
    const auto link = linkOf(local);
    if (!link || link != linkOf(version)) return Option::Undecided;
    if ((!isIdle(local) && !isIdle(version)) || local.completionState() == version.completionState()) {
        const double now = ZKDate::date();
        const double localStart = local.fakeStartTimeStampForDate(now),
                     versionStart = version.fakeStartTimeStampForDate(now);
        if (localStart > versionStart) return Option::KeepLocal;
        if (versionStart > localStart) return Option::TakeVersion;
        if (isPaused(local)) return Option::KeepLocal;
        if (isPaused(version)) return Option::TakeVersion;
        return defaultBranchMergeOption();
    }
    return Option::KeepLocal; // exactly one of them idle
}

KTBranchMergeOption KTPomodorosMerge::mergeOptionForTimer(const KTPomodoroTimer& timer,
                                                          const KTPomodoro& pomodoro) {
    if (isSkipped(pomodoro)) return Option::KeepLocal;
    if (isIdle(timer)) return Option::TakeVersion;
    if (pomodoro.startTimeStamp() == timer.startTimeStamp())
        return isPaused(timer) ? Option::TakeVersion : Option::Undecided;
    if (isPaused(timer))
        return pomodoro.resumeTimeStamp() <= timer.pauseTimeStamp() ? Option::TakeVersion : Option::KeepLocal;
    return timer.resumeTimeStamp() > pomodoro.resumeTimeStamp() ? Option::TakeVersion : Option::KeepLocal;
}

bool KTPomodorosMerge::isPomodoroLastVersionWithTimer(const KTPomodoro& pomodoro, const KTPomodoroTimer& timer) {
    if (isSkipped(pomodoro) || !isPaused(timer)) return true;
    return pomodoro.resumeTimeStamp() >= 10 && timer.pauseTimeStamp() <= pomodoro.resumeTimeStamp();
}

// Records to take out of their containers, collected so that each container is changed once: every
// removal re-checks all ids of its container, so one removal per record made the merge quadratic.
class KTPomodorosMerge::Removals {
  public:
    void add(ZKTreeItem& container, ZKTreeItemPtr record) {
        if (!records_.insert(record.get()).second) return;
        auto at = std::find_if(byContainer_.begin(), byContainer_.end(),
                               [&](const auto& entry) { return entry.first == &container; });
        if (at == byContainer_.end()) at = byContainer_.insert(byContainer_.end(), {&container, {}});
        at->second.push_back(std::move(record));
    }
    void add(ZKTreeItem& container, const ZKTreeItemArray& records) {
        for (const auto& record : records)
            add(container, record);
    }
    // Whether the record is to be taken out (it counts as gone already).
    bool contains(const ZKTreeItem* record) const { return records_.contains(record); }
    bool empty() const { return records_.empty(); }
    void apply() {
        for (auto& [container, records] : byContainer_)
            container->deleteChildsArrayOfLeaves(records);
        byContainer_.clear();
        records_.clear();
    }

  private:
    std::vector<std::pair<ZKTreeItem*, ZKTreeItemArray>> byContainer_;
    std::unordered_set<const ZKTreeItem*> records_;
};

// ---- The merge -----------------------------------------------------------------------------------

KTPomodorosMerge::KTPomodorosMerge(KTPomodorosContainer& base, KTPomodorosContainer& version,
                                   KTPomodorosContainer& local)
    : base_(base), version_(version), local_(local) {}

bool KTPomodorosMerge::merge(KTPomodorosContainer& base, KTPomodorosContainer& version,
                             KTPomodorosContainer& local, ZKTreeItemMergeOption option) {
    const KTPomodorosBranches versionBranches(version);
    if (!versionBranches.hasUserActionAfterBaseVersion(base)) return true;
    KTPomodorosBranches localBranches(local);
    if (!localBranches.hasUserActionAfterBaseVersion(base)) {
        local.configureWithItem(version);
        local.configureChildsIdsArray();
        return true;
    }
    // When both devices recorded since the base, the record made last on either is the later one.
    const std::optional<std::string>& baseLast = base.lastRecordedPomodoroID();
    const bool bothRecorded = version.lastRecordedPomodoroID() != baseLast &&
                              local.lastRecordedPomodoroID() != baseLast &&
                              version.lastRecordedPomodoroID() != local.lastRecordedPomodoroID();
    const auto lastRecorded = bothRecorded ? laterRecordsFirst(local, local.lastRecordedPomodoroID(), version,
                                                               version.lastRecordedPomodoroID())
                                           : std::vector<std::string>();
    KTPomodorosMerge merge(base, version, local);
    std::optional<KTPomodorosBranches> afterDeletions;
    if (const auto takenOut = merge.applyDeletionsOfTheOtherDevice(localBranches); !takenOut.empty()) {
        // Outside a loading bracket the removal checks the tree's ids, which may rename records.
        if (local.isLoading())
            afterDeletions.emplace(std::move(localBranches), takenOut);
        else
            afterDeletions.emplace(local);
    }
    const KTPomodorosBranches& localChains = afterDeletions ? *afterDeletions : localBranches;
    merge.mergeBranches(versionBranches, localChains);
    if (!merge.timerDecided_) merge.mergeTimers();
    base.configureChildsIdsArray();
    version.configureChildsIdsArray();
    local.configureChildsIdsArray();
    const bool merged = base.ZKTreeItem::mergeWithTo(&version, &local, option);
    merge.readdDetached(localChains);
    if (auto kept = firstListed(local, lastRecorded)) local.setLastRecordedPomodoroID(std::move(kept));
    const KTPomodoroTimer& timer = *local.timer();
    if (isPaused(timer) && timer.startTimeStamp() > timer.pauseTimeStamp())
        ZKLog::log("ERROR::branchMergeOption %zd", static_cast<ssize_t>(merge.lastOption_));
    return merged;
}

std::unordered_set<const KTPomodoro*>
KTPomodorosMerge::applyDeletionsOfTheOtherDevice(const KTPomodorosBranches& localBranches) {
    Removals removals;
    std::unordered_set<const KTPomodoro*> takenOut;
    // Both containers keep their records in start order: the version's records just after the last
    // one met mostly hold the base's next one, found there without a lookup.
    std::size_t nextInVersion = 0;
    auto inVersion = [&](const std::string& id) {
        const std::size_t end = std::min(nextInVersion + 4, version_.totalChildsCount());
        for (std::size_t at = nextInVersion; at < end; ++at)
            if (version_.totalChildAtIndex(at)->ID() == id) {
                nextInVersion = at + 1;
                return true;
            }
        return version_.childWithId(id) != nullptr;
    };
    // Nothing is taken out before the walk ends: the children are walked in place, not copied.
    for (const auto& deleted : base_.fastEnumerator()) {
        if (inVersion(deleted->ID())) continue;
        auto pomodoro = std::dynamic_pointer_cast<KTPomodoro>(local_.childWithId(deleted->ID()));
        if (!pomodoro || removals.contains(pomodoro.get())) continue;
        if (auto key = KTPomodorosBranches::branchParentIDForPomodoro(base_, *pomodoro))
            handledKeys_.insert(*key);
        // The record and everything that continued it here.
        Branch continued = localBranches.pomodorosBranchForPomodoro(pomodoro);
        std::erase_if(continued, [&](const auto& record) {
            return record->parent() != &local_ || removals.contains(record.get());
        });
        if (KTPomodorosBranches::doesTimerContinueBranch(*local_.timer(), continued))
            decideTimer(*local_.timer(), *version_.timer());
        removals.add(base_, childrenWithIDsOf(base_, continued));
        removals.add(local_, ZKTreeItemArray(continued.begin(), continued.end()));
        for (const auto& record : continued)
            takenOut.insert(record.get());
    }
    removals.apply();
    return takenOut;
}

void KTPomodorosMerge::mergeBranches(const KTPomodorosBranches& versionBranches,
                                     const KTPomodorosBranches& localBranches) {
    Removals removals;
    Branch detached;
    auto collect = [this](const Branch& kept) {
        collected_.insert(collected_.end(), kept.begin(), kept.end());
    };
    // Chains both hold are compared in the version's order; those only one holds are kept (the
    // version's, then the local ones).
    std::vector<bool> paired(localBranches.chainsCount());
    for (std::size_t v = 0; v < versionBranches.chainsCount(); ++v) {
        const std::string_view key = versionBranches.keyOf(v);
        const auto l = localBranches.chainWithKey(key);
        if (!l) {
            collect(versionBranches.branchAt(v));
            continue;
        }
        paired[*l] = true;
        if (handledKeys_.contains(key) ||
            KTPomodorosBranches::areChainsEqual(localBranches, *l, versionBranches, v))
            continue;
        const Branch local = localBranches.branchAt(*l), version = versionBranches.branchAt(v);
        auto parent = std::dynamic_pointer_cast<KTPomodoro>(version_.childWithId(key));
        if (removals.contains(parent.get())) parent.reset(); // detached from the version already
        const Option option = decideBranches(local, version, std::move(parent));
        KTPomodoroTimer &localTimer = *local_.timer(), &versionTimer = *version_.timer();
        if (option == Option::TakeVersion) {
            if (KTPomodorosBranches::doesTimerContinueBranch(localTimer, local))
                decideTimer(localTimer, versionTimer);
            detach(local, local_, removals, detached);
        } else if (option == Option::KeepLocal) {
            if (KTPomodorosBranches::doesTimerContinueBranch(versionTimer, version))
                decideTimer(versionTimer, localTimer);
            detach(version, version_, removals, detached);
        }
    }
    for (std::size_t l = 0; l < localBranches.chainsCount(); ++l)
        if (!paired[l]) collect(localBranches.branchAt(l));
    removals.apply();
    // Each detached record becomes the head of a chain of its own.
    for (const auto& pomodoro : detached) {
        pomodoro->setParentPomodoroID(generateUuid());
        collected_.push_back(pomodoro);
    }
}

KTBranchMergeOption KTPomodorosMerge::decideBranches(const Branch& local, const Branch& version,
                                                     std::shared_ptr<KTPomodoro> parent) {
    Option option = mergeOptionForSelfBranch(local, version, std::move(parent));
    if (option == Option::Undecided) {
        // The chains agree as far as both go: the timers tell which side went on.
        const KTPomodoroTimer &localTimer = *local_.timer(), &versionTimer = *version_.timer();
        const bool localContinues = KTPomodorosBranches::doesTimerContinueBranch(localTimer, local);
        const bool versionContinues = KTPomodorosBranches::doesTimerContinueBranch(versionTimer, version);
        if (local.size() == version.size() && !local.empty()) {
            if (localContinues == versionContinues)
                option = mergeOptionForLocalTimer(localTimer, versionTimer);
            else
                option = localContinues ? Option::TakeVersion : Option::KeepLocal;
        } else if (version.size() < local.size()) {
            option = versionContinues ? mergeOptionForTimer(versionTimer, *local[version.size()])
                                      : Option::TakeVersion;
        } else if (local.size() < version.size()) {
            option = localContinues ? mirrored(mergeOptionForTimer(localTimer, *version[local.size()]))
                                    : Option::KeepLocal;
        }
        if (option == Option::Undecided) option = defaultBranchMergeOption();
    }
    lastOption_ = option;
    return option;
}

void KTPomodorosMerge::mergeTimers() {
    const Option option = decideTimers();
    lastOption_ = option;
    KTPomodoroTimer &local = *local_.timer(), &version = *version_.timer();
    if (option == Option::TakeVersion)
        local.configureWithItem(version);
    else if (option == Option::KeepLocal)
        version.configureWithItem(local);
}

KTBranchMergeOption KTPomodorosMerge::decideTimers() const {
    const KTPomodoroTimer &b = *base_.timer(), &l = *local_.timer(), &v = *version_.timer();
    if (isIdle(l) && isIdle(v)) {
        // Both wait for their next round: the round that moved on, else the length that changed.
        const bool baseRoundIsLocal = b.roundIndex() == l.roundIndex(),
                   baseRoundIsVersion = b.roundIndex() == v.roundIndex();
        if (baseRoundIsLocal && baseRoundIsVersion)
            return b.duration() == l.duration() || b.duration() != v.duration() ? Option::TakeVersion
                                                                                : Option::KeepLocal;
        if (baseRoundIsVersion) return Option::KeepLocal;
        return Option::TakeVersion;
    }
    if (l.isEqual(v) || b.isEqual(l)) return Option::TakeVersion;
    if (b.isEqual(v)) return Option::KeepLocal;
    if (linkOf(l) == linkOf(v)) return mergeOptionForLocalTimer(l, v);
    if (l.startTimeStamp() == v.startTimeStamp() && l.completionState() == v.completionState()) {
        ZKLog::log(
            "WARNING::%s It shouldn't be. You should merge it like pomodoros form different branches of the "
            "same pomodoros \"tree\".",
            "decideTimers");
        return Option::KeepLocal;
    }
    if (b.completionState() == l.completionState()) return Option::TakeVersion;
    return Option::KeepLocal; // the base's state is the version's, or neither's
}

void KTPomodorosMerge::decideTimer(KTPomodoroTimer& timer, const KTPomodoroTimer& from) {
    timer.configureWithItem(from);
    timerDecided_ = true;
}

void KTPomodorosMerge::detach(const Branch& branch, KTPomodorosContainer& own, Removals& removals,
                              Branch& detached) {
    removals.add(base_, childrenWithIDsOf(base_, branch));
    for (const auto& pomodoro : branch) {
        removals.add(own, pomodoro);
        detached.push_back(pomodoro);
    }
}

void KTPomodorosMerge::readdDetached(const KTPomodorosBranches& localChains) {
    const Overlaps present(local_, localChains.recordsInStartOrder());
    Removals fromParents;
    Branch readded;
    for (const auto& pomodoro : collected_) {
        if (const KTPomodoro* other = present.overlapping(*pomodoro)) {
            // A record still here (or its copy from the other side) meets itself and stays.
            if (other->ID() != pomodoro->ID())
                ZKLog::log("WARNING::Pomodoro %s is not added back after the merge: it overlaps pomodoro %s",
                           pomodoro->ID().c_str(), other->ID().c_str());
            continue;
        }
        if (ZKTreeItem* parent = pomodoro->parent()) fromParents.add(*parent, pomodoro);
        readded.push_back(pomodoro);
    }
    fromParents.apply();
    if (readded.empty()) return;
    // The few records that come back are indexed, not the list of every record: one pass over the
    // list, taken out and put back, marks those it holds already.
    ZKIdMap<bool> listed(readded.size());
    for (const auto& pomodoro : readded)
        listed.tryEmplace(pomodoro->ID(), false);
    std::vector<std::string> childIds =
        local_.exchangeChildIdsArray(std::nullopt).value_or(std::vector<std::string>());
    for (const auto& id : childIds)
        if (bool* found = listed.find(id)) *found = true;
    for (const auto& pomodoro : readded)
        if (bool& found = *listed.find(pomodoro->ID()); !found) {
            found = true;
            childIds.push_back(pomodoro->ID());
        }
    local_.setChildIdsArray(std::move(childIds));
}
