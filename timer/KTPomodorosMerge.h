#pragma once

#include "model/ZKTreeItemMergeOption.h"
#include "timer/KTBranchMergeOption.h"
#include "timer/KTPomodorosBranches.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class KTPomodorosContainer;
class KTPomodoroTimer;

// The three-way merge of interval containers (sent to the base container): when both sides
// changed more than their timers' automatic progress, the records are merged chain by chain. The
// other device's deletions are applied with everything that continued them here; of two chains
// that diverged one is kept and the other detached (its records become chains of their own and
// come back where they overlap nothing); the two timers are made to agree. Then the tree item's
// own merge handles the fields (the timer too) and the child-id list.
//
// It changes the base and version containers too: it deletes the records it applies or detaches,
// and a timer that takes the other's values may be the version's.
class KTPomodorosMerge {
  public:
    using Branch = KTPomodorosBranches::Branch;

    static bool merge(KTPomodorosContainer& base, KTPomodorosContainer& version, KTPomodorosContainer& local,
                      ZKTreeItemMergeOption option);

    // Which of two chains that share a key wins (`parent`: the version's record whose id is the
    // key): at the first differing position, an earlier skip, a skip on one side only, or (after
    // the parent) another task or more than 2 s from the parent's planned end decides; Undecided
    // when nothing does.
    static KTBranchMergeOption mergeOptionForSelfBranch(const Branch& local, const Branch& version,
                                                        std::shared_ptr<KTPomodoro> parent);
    // Two timers on one chain: the one that would start later if resumed now wins, then a paused
    // one; Undecided for timers on different chains.
    static KTBranchMergeOption mergeOptionForLocalTimer(const KTPomodoroTimer& local,
                                                        const KTPomodoroTimer& version);
    // A timer against the record that the other side holds beyond the chain both share.
    static KTBranchMergeOption mergeOptionForTimer(const KTPomodoroTimer& timer, const KTPomodoro& pomodoro);
    // Nothing in the application asks it: whether the record is the later state of the timer's
    // interval, as far as a pause tells. A skipped record is; against a paused timer only a record
    // resumed (stamp of at least 10) no earlier than the pause; against any other timer, yes.
    static bool isPomodoroLastVersionWithTimer(const KTPomodoro& pomodoro, const KTPomodoroTimer& timer);
    static constexpr KTBranchMergeOption defaultBranchMergeOption() {
        return KTBranchMergeOption::TakeVersion;
    }

  private:
    class Removals;

    KTPomodorosMerge(KTPomodorosContainer& base, KTPomodorosContainer& version, KTPomodorosContainer& local);
    // Each takes chains read before the merge changed anything: the local ones are asked before the
    // deletions are applied, and nothing changes the version's records. Answers the local records
    // it took out, which leave the local chains to be read again.
    std::unordered_set<const KTPomodoro*>
    applyDeletionsOfTheOtherDevice(const KTPomodorosBranches& localBranches);
    // The local chains as they stand after the deletions.
    void mergeBranches(const KTPomodorosBranches& versionBranches, const KTPomodorosBranches& localBranches);
    KTBranchMergeOption decideBranches(const Branch& local, const Branch& version,
                                       std::shared_ptr<KTPomodoro> parent);
    void mergeTimers();
    KTBranchMergeOption decideTimers() const;
    // Takes the records out of the base and of their own container (with the removals, applied
    // once for all chains) and lists them in `detached`, to become chains of their own.
    void detach(const Branch& branch, KTPomodorosContainer& own, Removals& removals, Branch& detached);
    // The local chains as mergeBranches took them: they list the records in start order.
    void readdDetached(const KTPomodorosBranches& localChains);
    // `timer` takes the other timer's values; no other timer decision follows.
    void decideTimer(KTPomodoroTimer& timer, const KTPomodoroTimer& from);

    KTPomodorosContainer &base_, &version_, &local_;
    // Looked up by the views of the chains' keys.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::unordered_set<std::string, KeyHash, std::equal_to<>> handledKeys_;
    Branch collected_;
    bool timerDecided_ = false;
    KTBranchMergeOption lastOption_ = KTBranchMergeOption::Undecided;
};
