#pragma once

#include "model/ZKIdMap.h"
#include "timer/KTPomodoro.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class KTPomodorosContainer;

// The chains (branches) of one interval container, read when made (the chains themselves when
// first asked for); make a new one after the records change. A chain is records r1, r2, … rn in
// which each record's chain link (parentPomodoroID) is the id of the one before; its key is the
// first record's link. Records are taken in start order whatever the children's order. Corrupt
// links that loop end a chain where it would meet itself again.
class KTPomodorosBranches {
  public:
    using Branch = std::vector<std::shared_ptr<KTPomodoro>>;

    explicit KTPomodorosBranches(const KTPomodorosContainer& container);
    // The chains of the same container once `takenOut` were taken out of it and nothing else
    // changed (no record's id, link or start): the read's tables are taken over, no record is read.
    KTPomodorosBranches(KTPomodorosBranches&& before, const std::unordered_set<const KTPomodoro*>& takenOut);

    const KTPomodorosContainer& container() const { return container_; }
    // The records read, in start order; records taken out since are still listed.
    const Branch& recordsInStartOrder() const { return records_; }
    // The keyed chains, numbered in the order of their first records (a later chain with the same
    // key replaces an earlier one). Chains are compared by number; a list of records is made only
    // of a chain the caller keeps.
    std::size_t chainsCount() const { return chains().walks.size(); }
    std::string_view keyOf(std::size_t chain) const; // viewed in its first record
    std::optional<std::size_t> chainWithKey(std::string_view key) const;
    Branch branchAt(std::size_t chain) const;
    // Same length, and pairwise equal records (ids included).
    static bool areChainsEqual(const KTPomodorosBranches& a, std::size_t chainOfA,
                               const KTPomodorosBranches& b, std::size_t chainOfB);
    // The chain with the key; empty when none.
    Branch branchWithKey(const std::optional<std::string>& key) const;

    // The first record whose link is the key, followed by its successors; empty when none.
    Branch pomodorosBranchForParentID(const std::optional<std::string>& key) const;
    // The record followed by its successors.
    Branch pomodorosBranchForPomodoro(const std::shared_ptr<KTPomodoro>& pomodoro) const;
    // The same for the record with that id; empty when there is none.
    Branch pomodorosBranchForPomodoroWithID(const std::string& id) const;
    // The first record of the list whose chain link is `parentId`; none for none, or for no link.
    static std::shared_ptr<KTPomodoro>
    pomodoroInArrayWithParentId(const Branch& pomodoros, const std::optional<std::string>& parentId);
    // A walk over the records (the merge finds them through the container's index).
    std::shared_ptr<KTPomodoro> pomodoroWithID(const std::string& id) const;
    // The key of the record's chain: while its link names a present child of the container that
    // has a link itself, step back to that record; the link of the record reached.
    std::optional<std::string> branchParentIDForPomodoro(const KTPomodoro& pomodoro) const {
        return branchParentIDForPomodoro(container_, pomodoro);
    }
    // The same in a container whose chains are not read otherwise.
    static std::optional<std::string> branchParentIDForPomodoro(const KTPomodorosContainer& container,
                                                                const KTPomodoro& pomodoro);
    // Whether the record is not the container's last child.
    bool hasPomodoroAfterPomodoro(const KTPomodoro& pomodoro) const;
    // Whether the chain shows more than an uninterrupted automatic run of the container's timer:
    // a skip, a gap, or a timer that is not where such a run would leave it.
    bool hasPomodorosBranchUserAction(const Branch& branch) const;
    // Whether the container changed since the base by more than automatic progress.
    bool hasUserActionAfterBaseVersion(const KTPomodorosContainer& base) const;

    // Whether the timer's link names the chain's last record.
    static bool doesTimerContinueBranch(const KTPomodoroTimer& timer, const Branch& branch);

  private:
    using Index = std::uint32_t;
    static constexpr Index None = std::numeric_limits<Index>::max();
    // One link text: the first and the last record (in start order) with it that were not taken
    // out.
    struct Link {
        Index first, last;
    };
    struct Chains {
        std::vector<Index> walked;                  // record numbers, walk after walk (replaced walks too)
        std::vector<std::pair<Index, Index>> walks; // each chain's part of walked
        std::vector<Index> byLink;                  // each link's chain, None for none
    };

    // The successor of a record: the last record (in start order) whose link is its id.
    Index nextOf(const KTPomodoro& pomodoro) const;
    Index nextOf(Index record) const;
    // The chains over the records not taken out, read once: a merge that takes records out asks
    // the first read's for no more than one key, mostly one that no record carries.
    const Chains& chains() const;
    std::span<const Index> walkOf(std::size_t chain) const;

    const KTPomodorosContainer& container_;
    // In start order; records taken out stay listed (and marked), as the link texts view them.
    Branch records_;
    std::vector<bool> takenOut_;
    // Keys view the records' own links: asked before the records change, as the whole object.
    ZKIdMap<Index> byLink_; // into links_
    std::vector<Link> links_;
    std::vector<Index> linkOf_;        // each record's link
    std::vector<Index> successorLink_; // the link that is each record's id
    mutable std::optional<Chains> chains_;
};
