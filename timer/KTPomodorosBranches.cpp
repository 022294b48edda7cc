/*
 * Indexes the container's records by the id each one links to, follows those links forward as
 * chains, and judges from them whether a timer ran on by itself or a user stepped in. The
 * constructor sorts the records once, and the tables then refer to them by position, so positions
 * must never shift: records taken out are only flagged. The table of all chains is read on first
 * demand and kept. Single branches are walked directly from the link table. The comparison with a
 * base version at the end builds on both kinds of lookup.
 */
#include "timer/KTPomodorosBranches.h"

#include "model/ZKTimeInterval.h"
#include "settings/KTAppSettings.h"
#include "timer/KTPomodorosContainer.h"
#include "timer/ZKTimerProtocol.h"
#include "util/ZKNotFound.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace {

// A chain link; an empty one counts as none.
std::optional<std::string> linkOf(const std::optional<std::string>& link) {
    return link && !link->empty() ? link : std::nullopt;
}

// The same without a copy: the link's own text, null for none.
const std::string* linkText(const std::optional<std::string>& link) {
    // The pointer leads into the optional passed in and is valid only as long as that string is
    // neither changed nor destroyed.
    return link && !link->empty() ? &*link : nullptr;
}

// The container's records in start order (orderTimeStamp; equal starts keep the children's order).
KTPomodorosBranches::Branch inStartOrder(const KTPomodorosContainer& container) {
    KTPomodorosBranches::Branch records;
    records.reserve(container.totalChildsCount());
    // The children mostly come in start order already: the order is checked as they are taken.
    bool sorted = true;
    // Minus infinity lets the first record pass the order check whatever its start.
    double previous = -std::numeric_limits<double>::infinity();
    for (const ZKTreeItemPtr& child : container.fastEnumerator())
        if (auto record = std::dynamic_pointer_cast<KTPomodoro>(child)) {
            const double start = record->orderTimeStamp();
            // Equal starts count as sorted, which agrees with the stable sort below: both leave
            // them in the children's order.
            sorted = sorted && !(start < previous);
            previous = start;
            records.push_back(std::move(record));
        }
    if (!sorted)
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return a->orderTimeStamp() < b->orderTimeStamp();
        });
    return records;
}

bool isIdle(const KTPomodoroTimer& timer) {
    return timer.completionState() == ZKTimerState::Idle;
}

// Visits each of `count` texts (`text` answers null for none) with its hash in the table, made a few
// texts ahead while the table's slot for it is loaded: every lookup misses the cache, so the misses
// overlap.
template <class T, class Text, class Visit>
void visitHashedAhead(const ZKIdMap<T>& table, std::size_t count, Text text, Visit visit) {
    constexpr std::size_t kAhead = 8;
    std::array<std::uint32_t, kAhead> hashes{};
    auto start = [&](std::size_t i) {
        // For a null text the slot keeps an old hash. That does no harm, because the visit asks
        // for the text again and passes over null.
        if (const std::string* t = text(i)) table.prefetch(hashes[i % kAhead] = ZKIdMap<T>::hashOf(*t));
    };
    for (std::size_t i = 0; i < std::min(count, kAhead); ++i)
        start(i);
    for (std::size_t i = 0; i < count; ++i) {
        // Read before the next start(): texts i and i + 8 share a slot, so for i = 0 the hash of
        // text 8 would already have replaced it.
        const std::uint32_t hash = hashes[i % kAhead];
        if (i + kAhead < count) start(i + kAhead);
        if (const std::string* t = text(i)) visit(i, *t, hash);
    }
}

} // namespace

KTPomodorosBranches::KTPomodorosBranches(const KTPomodorosContainer& container)
    : container_(container), records_(inStartOrder(container)) {
    // A record has at most one link, so the number of distinct links cannot exceed this.
    byLink_.reserve(records_.size());
    linkOf_.assign(records_.size(), None);
    visitHashedAhead(
        byLink_, records_.size(), [&](std::size_t i) { return linkText(records_[i]->parentPomodoroID()); },
        [&](std::size_t i, const std::string& link, std::uint32_t hash) {
            // A new link gets the position its entry is about to take in links_, so the push must
            // follow at once. Links A, B, A on records 0, 1, 2 give links_ {0, 2}, {1, 1} and
            // linkOf_ 0, 1, 0. Since records come in start order, last ends up as the latest one.
            auto [at, added] = byLink_.tryEmplace(link, hash, Index(links_.size()));
            if (added)
                links_.push_back({Index(i), Index(i)});
            else
                links_[*at].last = Index(i);
            linkOf_[i] = *at;
        });
    // Each record's id looked up once: a read after records are taken out asks none again.
    successorLink_.assign(records_.size(), None);
    visitHashedAhead(
        byLink_, records_.size(), [&](std::size_t i) { return &records_[i]->ID(); },
        [&](std::size_t i, const std::string& id, std::uint32_t hash) {
            // Needs the complete link table, because a successor usually starts later than the
            // record it links to; in one joint pass it would be missed. An id that no record links
            // to keeps None.
            if (const Index* link = byLink_.find(id, hash)) successorLink_[i] = *link;
        });
    takenOut_.assign(records_.size(), false);
}

// Takes over the tables of `before`, which must not be used afterwards. The chains already read
// are not taken over, so they are read anew without the records taken out. Flags from an earlier
// removal stay set.
KTPomodorosBranches::KTPomodorosBranches(KTPomodorosBranches&& before,
                                         const std::unordered_set<const KTPomodoro*>& takenOut)
    : container_(before.container_), records_(std::move(before.records_)),
      takenOut_(std::move(before.takenOut_)), byLink_(std::move(before.byLink_)),
      links_(std::move(before.links_)), linkOf_(std::move(before.linkOf_)),
      successorLink_(std::move(before.successorLink_)) {
    // Only the links of records taken out can have lost their first or last record.
    std::vector<bool> touched(links_.size());
    for (Index i = 0; i < records_.size(); ++i)
        if (takenOut.contains(records_[i].get())) {
            takenOut_[i] = true;
            if (linkOf_[i] != None) touched[linkOf_[i]] = true;
        }
    // Both ends are cleared and then filled again in one ascending pass. If records 3, 5 and 9
    // share a link and 9 is taken out, the link ends as 3 and 5. A link with no record left stays
    // None, though its text remains in the table.
    for (Index link = 0; link < links_.size(); ++link)
        if (touched[link]) links_[link].first = links_[link].last = None;
    for (Index i = 0; i < records_.size(); ++i)
        if (const Index link = linkOf_[i]; link != None && touched[link] && !takenOut_[i]) {
            if (links_[link].first == None) links_[link].first = i;
            links_[link].last = i;
        }
}

const KTPomodorosBranches::Chains& KTPomodorosBranches::chains() const {
    if (chains_) return *chains_;
    Chains read;
    // Records taken out count as already chained, so no chain starts with them or passes through
    // them.
    std::vector<bool> chained = takenOut_;
    // Each chain starts with the earliest record not yet in one. A chain whose key an earlier one
    // had replaces that one: most records of a run may each replace the chain before.
    read.walked.reserve(records_.size());
    read.walks.reserve(links_.size());
    read.byLink.assign(links_.size(), None);
    for (Index first = 0; first < records_.size(); ++first) {
        if (chained[first]) continue;
        const Index link = linkOf_[first];
        const auto from = Index(read.walked.size());
        // Stopping at a chained record ends a walk that runs in a circle or meets an earlier
        // chain. The first record is not chained yet, so a walk holds at least that one.
        for (Index at = first; at != None && !chained[at]; at = nextOf(at)) {
            chained[at] = true;
            // A walk from a record without a link has no key and is not kept, yet its records are
            // marked, so none of them starts a chain of its own later.
            if (link != None) read.walked.push_back(at);
        }
        if (link == None) continue;
        Index& chain = read.byLink[link];
        if (chain == None) {
            chain = Index(read.walks.size());
            read.walks.emplace_back();
        }
        // The replaced chain keeps its number and only its range changes. If records 0 and 1 share
        // a key and have no successors, chain 0 is first {0, 1} and then {1, 2}; the older entry
        // in walked is no longer referred to.
        read.walks[chain] = {from, Index(read.walked.size())};
    }
    return chains_.emplace(std::move(read));
}

std::span<const KTPomodorosBranches::Index> KTPomodorosBranches::walkOf(std::size_t chain) const {
    const auto [from, to] = chains().walks[chain];
    return std::span(chains().walked).subspan(from, to - from);
}

std::string_view KTPomodorosBranches::keyOf(std::size_t chain) const {
    // Both dereferences hold because a kept walk is not empty and starts with a record that has a
    // link.
    return *records_[walkOf(chain).front()]->parentPomodoroID();
}

std::optional<std::size_t> KTPomodorosBranches::chainWithKey(std::string_view key) const {
    // A key no record carries has no chain: the chains are not read for it.
    const Index* link = key.empty() ? nullptr : byLink_.find(key);
    // A link can be known and still have no chain: when its records were all walked as part of
    // earlier chains, the entry is None.
    const Index chain = link ? chains().byLink[*link] : None;
    return chain != None ? std::optional<std::size_t>(chain) : std::nullopt;
}

KTPomodorosBranches::Branch KTPomodorosBranches::branchAt(std::size_t chain) const {
    const std::span<const Index> walk = walkOf(chain);
    Branch branch;
    branch.reserve(walk.size());
    for (const Index record : walk)
        branch.push_back(records_[record]);
    return branch;
}

bool KTPomodorosBranches::areChainsEqual(const KTPomodorosBranches& a, std::size_t chainOfA,
                                         const KTPomodorosBranches& b, std::size_t chainOfB) {
    // The two sides index different record lists, so positions are never compared, only the
    // records behind them. Chains of different length are unequal.
    return std::ranges::equal(a.walkOf(chainOfA), b.walkOf(chainOfB),
                              [&](Index x, Index y) { return a.records_[x]->isEqual(*b.records_[y]); });
}

KTPomodorosBranches::Branch KTPomodorosBranches::branchWithKey(const std::optional<std::string>& key) const {
    const auto chain = chainWithKey(key ? std::string_view(*key) : std::string_view());
    return chain ? branchAt(*chain) : Branch();
}

// For a record that need not be in the table: the successor is found by id. When several records
// link to the same one, the latest in start order is its successor, here and in the overload by
// position.
KTPomodorosBranches::Index KTPomodorosBranches::nextOf(const KTPomodoro& pomodoro) const {
    const Index* link = byLink_.find(pomodoro.ID());
    return link ? links_[*link].last : None;
}

KTPomodorosBranches::Index KTPomodorosBranches::nextOf(Index record) const {
    const Index link = successorLink_[record];
    return link != None ? links_[link].last : None;
}

std::shared_ptr<KTPomodoro>
KTPomodorosBranches::pomodoroInArrayWithParentId(const Branch& pomodoros,
                                                 const std::optional<std::string>& parentId) {
    const std::string* link = linkText(parentId);
    if (!link) return nullptr;
    // Returns the first match in the order of the given array, whatever that order is. Null
    // entries are passed over, and a record without a link never matches.
    const auto found = std::find_if(pomodoros.begin(), pomodoros.end(), [link](const auto& pomodoro) {
        return pomodoro && pomodoro->parentPomodoroID() == *link;
    });
    return found != pomodoros.end() ? *found : nullptr;
}

KTPomodorosBranches::Branch
KTPomodorosBranches::pomodorosBranchForParentID(const std::optional<std::string>& key) const {
    const Index* link = linkText(key) ? byLink_.find(*key) : nullptr;
    // Starts from the link's earliest record, even in the middle of a chain, where branchWithKey
    // finds nothing. If records 3 and 5 share the key and no other chain holds them, this walk
    // starts at 3, while branchWithKey answers the one from 5.
    const Index first = link ? links_[*link].first : None;
    return first != None ? pomodorosBranchForPomodoro(records_[first]) : Branch();
}

KTPomodorosBranches::Branch
KTPomodorosBranches::pomodorosBranchForPomodoro(const std::shared_ptr<KTPomodoro>& pomodoro) const {
    Branch branch;
    std::unordered_set<const KTPomodoro*> met;
    // The set of records met ends a walk whose links form a circle. A null start gives an empty
    // branch.
    for (auto next = pomodoro; next && met.insert(next.get()).second;) {
        branch.push_back(next);
        const Index after = nextOf(*next);
        next = after == None ? nullptr : records_[after];
    }
    return branch;
}

KTPomodorosBranches::Branch
KTPomodorosBranches::pomodorosBranchForPomodoroWithID(const std::string& id) const {
    auto pomodoro = pomodoroWithID(id);
    return pomodoro ? pomodorosBranchForPomodoro(pomodoro) : Branch();
}

// A scan from the end, without an index, so its cost grows with the number of records.
std::shared_ptr<KTPomodoro> KTPomodorosBranches::pomodoroWithID(const std::string& id) const {
    // The last of records sharing an id, as an index filled in start order would answer.
    for (Index i = Index(records_.size()); i-- > 0;)
        if (!takenOut_[i] && records_[i]->ID() == id) return records_[i];
    return nullptr;
}

std::optional<std::string>
KTPomodorosBranches::branchParentIDForPomodoro(const KTPomodorosContainer& container,
                                               const KTPomodoro& pomodoro) {
    // Through the container's present children, so that records deleted meanwhile end the walk.
    std::optional<std::string> link = pomodoro.parentPomodoroID();
    std::unordered_set<std::string> met;
    // Goes back until the linked record is absent or has no link itself. If C links to B, B to A,
    // and A to an id X that no record has, the answer is X; if A has no link, it is A's id. A
    // circle ends at the first link met twice.
    while (link && met.insert(*link).second) {
        const auto* previous = dynamic_cast<const KTPomodoro*>(container.childWithId(*link).get());
        if (!previous || !linkText(previous->parentPomodoroID())) break;
        link = previous->parentPomodoroID();
    }
    return link;
}

bool KTPomodorosBranches::hasPomodoroAfterPomodoro(const KTPomodoro& pomodoro) const {
    // Compares objects, not starts or ids: the argument must be the container's own record, as a
    // copy would always appear to have something after it.
    return container_.totalLastObject().get() != &pomodoro;
}

bool KTPomodorosBranches::doesTimerContinueBranch(const KTPomodoroTimer& timer, const Branch& branch) {
    const std::string* link = linkText(timer.parentPomodoroID());
    return !branch.empty() && link && *link == branch.back()->ID();
}

bool KTPomodorosBranches::hasPomodorosBranchUserAction(const Branch& branch) const {
    // With no records there is no sign of an automatic run, so the answer is the cautious one.
    if (branch.empty()) return true;
    // The starts are compared exactly. After work from 1000 with a planned length of 1500 the next
    // record must start at 2500; 2501 already counts as a user action.
    for (std::size_t i = 0; i < branch.size(); ++i) {
        if (branch[i]->completionState() == ZKTimerState::Skipped) return true;
        // An automatic run starts each interval exactly at the planned end of the one before.
        if (i > 0 && branch[i]->startTimeStamp() !=
                         branch[i - 1]->startTimeStamp() + branch[i - 1]->commonTimeInterval())
            return true;
    }
    const KTPomodoro& last = *branch.back();
    // The container must have a timer here, while its settings may be absent.
    const KTPomodoroTimer& timer = *container_.timer();
    const KTAppSettings* settings = container_.settings();
    // A goal of 0 is no goal: such a run never stops at it.
    if (const std::uint64_t goal = settings ? settings->pomodorosPerDay() : 0; goal > 0) {
        const auto day = ZKTimeInterval::dayForTimeStamp(last.startTimeStamp());
        // The day is that of the last record, not today. With a goal of 8, both 8 and 16 completed
        // intervals leave no remainder. The last record must also end the list and the timer be
        // idle, otherwise something went on after the goal.
        if (day && container_.completedPomodorosCountInTimeInterval(*day) % goal == 0 &&
            !hasPomodoroAfterPomodoro(last) && isIdle(timer))
            return false; // the run stopped at the daily goal
    }
    switch (timer.completionState()) {
    case ZKTimerState::Running:
        // A running timer continues the run only if it started exactly at the planned end of the
        // last record.
        return timer.startTimeStamp() != last.startTimeStamp() + last.commonTimeInterval();
    case ZKTimerState::Idle:
        // An idle timer fits an automatic run as long as no record follows the branch.
        return hasPomodoroAfterPomodoro(last);
    default:
        return true;
    }
}

bool KTPomodorosBranches::hasUserActionAfterBaseVersion(const KTPomodorosContainer& base) const {
    const KTPomodorosContainer& x = container_;
    if (x.isEqual(base)) return false;
    const std::size_t count = x.totalChildsCount(), baseCount = base.totalChildsCount();
    if (count < baseCount) return true; // records were deleted

    // The records both hold at the same leading positions (ids not compared).
    std::size_t k = 0;
    // The bound by baseCount is enough for both lists, since a smaller count has already returned.
    while (k < baseCount && base.totalChildAtIndex(k)->isEqual(*x.totalChildAtIndex(k), true, false))
        ++k;

    const KTPomodoroTimer &timer = *x.timer(), &baseTimer = *base.timer();
    const auto baseTimerLink = linkOf(baseTimer.parentPomodoroID());
    const bool bothIdle = isIdle(timer) && isIdle(baseTimer);
    // No common leading record: the base is empty, or the first records already differ. The only
    // automatic explanation left is that the first record belongs to the chain the base's timer
    // was in.
    if (k == 0) {
        if (count == 0 && baseCount == 0 && bothIdle) return false;
        if (count == 0) return true;
        const auto* first = dynamic_cast<const KTPomodoro*>(x.totalChildAtIndex(0).get());
        if (first && baseTimerLink && linkOf(first->parentPomodoroID()) == baseTimerLink)
            return hasPomodorosBranchUserAction(branchWithKey(baseTimerLink));
        return true;
    }

    // What follows the last common record must be the continuation of the base's state.
    const ZKTreeItem& lastCommon = *base.totalChildAtIndex(k - 1);
    // Looked up by the base's id among this container's records, since the common records were
    // matched without comparing ids.
    const Branch continuation = pomodorosBranchForParentID(lastCommon.ID());
    const ZKTreeItemPtr lastCommonInX = x.childWithId(lastCommon.ID());
    const std::size_t position = lastCommonInX && lastCommonInX->isEqual(lastCommon)
                                     ? x.totalIndexOfChild(lastCommonInX.get())
                                     : ZKNotFound;
    // The common record and its continuation must account for everything after it: at position 4
    // with 3 following records, the count has to be 8. ZKNotFound is tested first because it is
    // not a position to add to.
    if (position == ZKNotFound || position + 1 + continuation.size() != count) {
        // Second explanation: the chain of the base's timer supplies all the records beyond the
        // common ones, such as 5 common and a chain of 2 for a count of 7.
        if (branchWithKey(baseTimerLink).size() + k != count) return true;
        if (continuation.empty() && bothIdle && count != baseCount) return true;
    }
    if (continuation.empty()) {
        if (bothIdle) return false;
        const Branch& fromTimer = branchWithKey(baseTimerLink);
        // A timer running in the base may have recorded its interval under its own chain id, so
        // that chain is judged. In the other cases any difference between the two timers counts as
        // an action.
        if (baseTimer.completionState() == ZKTimerState::Running && !fromTimer.empty())
            return hasPomodorosBranchUserAction(fromTimer);
        return !timer.isEqual(baseTimer);
    }
    // The same start shows that the first new record is the interval the base's timer was running,
    // so only what came after it is left to judge. Any other start means a different interval was
    // begun.
    if (baseTimer.completionState() == ZKTimerState::Running &&
        continuation.front()->startTimeStamp() == baseTimer.startTimeStamp())
        return hasPomodorosBranchUserAction(continuation);
    return true;
}
