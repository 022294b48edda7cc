// The tree merge against the merge as it was (the oracle): random trees and random edits on both
// sides, merged by both, give the same tree and the same stored bytes. Plain items (values
// changed, items added, deleted, moved between groups and reordered, held items changed) and the
// real root.
#include "bench/support/DesignScaleRoot.h"
#include "model/ZKTreeItemDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tasks/KTTask.h"
#include "tasks/KTTasksContainer.h"
#include "tasks/KTTasksList.h"
#include "tests/model/merge/oracle/TreeMergeOracle.h"
#include "tests/model/merge/RandomTrees.h"
#include "tests/model/support/RecordingNotifier.h"
#include "tests/model/support/TestItems.h"
#include "tests/support/FakeScheduler.h"
#include "tests/support/SeededRandom.h"
#include "tests/support/TemporaryFolder.h"
#include "timer/KTPomodorosContainer.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>

namespace {

using Option = ZKTreeItemMergeOption;

// The three trees of one merge. The merge writes its result into local; version is the other
// edited side and base the tree both sides were copied from.
struct Sides {
    ZKTreeItemPtr base, version, local;
    // Copies the trees themselves. Copying the struct alone would copy the pointers, and a merge
    // into one would then show in the other.
    Sides copy() const { return {base->copy(), version->copy(), local->copy()}; }
};

// A failed encoding is recorded but does not stop the caller, which goes on to compare whatever
// bytes came back.
std::string storedBytes(const ZKTreeItem& root) {
    PropertyList::EncodeResult encoded = ZKTreeItemDictionary::toBinaryPropertyList(root);
    EXPECT_FALSE(encoded.error) << "the merged tree encodes";
    return encoded.bytes;
}

// Fresh ids (a detached chain's new link, a repeated id renewed) are random: each is replaced by
// the order of its first appearance, so two merges that made them at the same places compare equal.
std::string withFreshIdsNumbered(const std::string& bytes) {
    // Matches 36 characters in upper-case hex. An id in that form is numbered wherever it came
    // from, so ids already in the base are masked as well; short ids such as "a" or "vr0" stay
    // readable.
    static const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::map<std::string, std::size_t> numbers;
    // The search runs over bytes while the edits go into out. Each replacement is as long as the
    // id it covers, so a position found in one holds in the other.
    std::string out = bytes;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), uuid); it != std::sregex_iterator(); ++it) {
        // The size is read before the insertion, so a new id takes the next number and a known id
        // keeps its own: ids A, B, A become 0, 1, 0. Two forms therefore match only if their ids
        // repeat in the same pattern.
        const std::size_t number = numbers.try_emplace(it->str(), numbers.size()).first->second;
        std::string replacement = "fresh-" + std::to_string(number);
        // Pads with dots to the length of an id: "fresh-12" is 8 characters and gets 28 dots.
        replacement.resize(36, '.');
        out.replace(std::size_t(it->position()), 36, replacement);
    }
    return out;
}

// Where two stored forms part, rather than both forms whole.
::testing::AssertionResult sameStoredForm(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    // Given both ends, mismatch stops at the end of the shorter string. If one form is the start
    // of the other, the offset is the shorter length.
    const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const std::size_t offset = std::size_t(at - a.begin());
    auto excerpt = [&](const std::string& bytes) {
        std::string shown;
        // The window is 80 bytes and starts 40 before the offset, or at 0 when there are fewer:
        // offset 100 shows bytes 60 to 139, offset 10 shows 0 to 79. The start never passes the
        // end of either string, which substr requires. The cast is needed because isprint is
        // undefined for negative char values.
        for (char c : bytes.substr(offset > 40 ? offset - 40 : 0, 80))
            shown += std::isprint(static_cast<unsigned char>(c)) ? c : '.';
        return shown;
    };
    return ::testing::AssertionFailure() << "the stored forms part at byte " << offset << " of " << a.size()
                                         << " and " << b.size() << ":\n  " << excerpt(a) << "\n  " << excerpt(b);
}

// Merges a copy of the sides with the model's merge and another with the oracle; both must agree.
void expectSameAsOracle(const Sides& sides, Option option) {
    const Sides ours = sides.copy(), theirs = sides.copy();
    // A failed ASSERT leaves this helper only, not the test that called it, so the callers look at
    // HasFailure after each round.
    ASSERT_TRUE(ours.local->configureTreeItemWithVersionUsingBase(*ours.version, ours.base.get(), option));
    ASSERT_TRUE(oracleTreeMerge(*theirs.local, *theirs.version, theirs.base.get(), option));
    const std::string a = storedBytes(*ours.local), b = storedBytes(*theirs.local);
    // Equal bytes must also mean equal trees by isEqual. Unequal bytes are still accepted if they
    // differ in nothing but the values of the masked ids.
    if (a == b)
        EXPECT_TRUE(ours.local->isEqual(*theirs.local)) << "equal bytes, unequal trees";
    else
        EXPECT_TRUE(sameStoredForm(withFreshIdsNumbered(a), withFreshIdsNumbered(b))) << "option " << int(option);
}

class MergeAgainstOracle : public ::testing::Test {
  protected:
    SeededRandom random{"MergeAgainstOracle"};
    TemporaryFolder home;
    // Must stay below home: members are built in declaration order, and this one reads
    // home.path().
    ScopedEnvironment homeVariable{"TRELLUNE_HOME", home.path()};
    FakeScheduler scheduler;
};

TEST_F(MergeAgainstOracle, PlainTreesMergeAsBefore) {
    RandomTrees trees(random);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Sides s;
        s.base = trees.tree();
        // Both sides start as copies of the base with the same ids, so edits on the two sides can
        // hit the same item. The labels "v" and "l" tell whose edit it was.
        s.version = s.base->copy(), s.local = s.base->copy();
        trees.edit(*s.version, "v");
        trees.edit(*s.local, "l");
        // Draws one of the four option values 0 to 3, so the rounds mix the merge options.
        expectSameAsOracle(s, Option(random.below(4)));
        // Stops at the first round that differs, which keeps the round number in the trace next to
        // the one failure that matters.
        if (HasFailure()) return;
    }
}

// Trees that repeat an id, built in memory (loading checks nothing) or sent by a server: the merge
// renews the local repeats only where its numbering meets one, the oracle always and first. Both
// must give the same tree and announce the same renewals, in the same order.
TEST_F(MergeAgainstOracle, TreesThatRepeatAnIdMergeAndAnnounceAsBefore) {
    // Puts the given items below the item with this id, as its whole child list. The list goes in
    // between beginLoading and endLoading, so a repeated id stays as it is for the merge to meet.
    const auto holding = [](const ZKTreeItemPtr& root, const std::string& id, const ZKTreeItemArray& items) {
        const ZKTreeItemPtr parent = root->itemByID(id);
        parent->setIsGroup(true);
        parent->beginLoading();
        parent->setChildItems(items);
        parent->endLoading();
    };
    // Sets the id after the item is made, which is how an empty id gets in. Two calls give two
    // separate items with the same id.
    const auto withId = [](std::string id) {
        ZKTreeItemPtr item = record("any");
        item->setID(std::move(id));
        return item;
    };
    // One way to bring a repeated id into the trees. The edit runs twice, once for each merge, so
    // it must build its items inside the function; items kept outside would be shared by both
    // runs.
    struct Case {
        const char* name;
        std::function<void(Sides&)> edit;
    };
    const std::vector<Case> cases = {
        {"an id at two places of the local tree",
         [&](Sides& s) {
             // Two calls of record make two items that share an id, unlike the later case that
             // puts one item under two parents.
             holding(s.local, "a", {record("x")});
             holding(s.local, "b", {record("x")});
             s.version->addChild(record("v"));
         }},
        {"the version deletes the holder of the first of them",
         [&](Sides& s) {
             // Local keeps both x items while the version removes a, the parent of the first, so
             // the deletion and the repeat meet in one merge.
             holding(s.local, "a", {record("x")});
             holding(s.local, "b", {record("x")});
             s.version->deleteItemWithID("a");
         }},
        {"the version adds that id too",
         [&](Sides& s) {
             // The id x now stands twice in local and once in the version, under c, where neither
             // of the local ones is.
             holding(s.local, "a", {record("x")});
             holding(s.local, "b", {record("x")});
             s.version->childWithId("c")->setIsGroup(true);
             s.version->childWithId("c")->addChild(record("x"));
         }},
        {"the local root's id below it", [&](Sides& s) { holding(s.local, "a", {record("root")}); }},
        {"an item under two parents",
         [&](Sides& s) {
             // One item, held by two lists. The merge meets the same object twice, not two objects
             // with equal ids.
             const ZKTreeItemPtr x = record("x");
             holding(s.local, "a", {x});
             holding(s.local, "b", {x});
         }},
        {"an item twice in one list",
         [&](Sides& s) {
             // The same item stands at positions 0 and 2, with y between them.
             const ZKTreeItemPtr x = record("x");
             holding(s.local, "a", {x, record("y"), x});
         }},
        {"two items with an empty id",
         [&](Sides& s) {
             holding(s.local, "a", {withId("")});
             holding(s.local, "b", {withId(""), record("y")});
         }},
        {"the version repeats an id",
         [&](Sides& s) {
             // Here the repeat is on the version's side alone; local is still an untouched copy of
             // the base.
             holding(s.version, "a", {record("x")});
             holding(s.version, "b", {record("x")});
         }},
        {"a repeat only once the version's root takes the local root's id",
         [&](Sides& s) {
             // Within the version, "root" below a repeats nothing while its root is called
             // "other". It becomes a repeat when that root is matched with the local root, whose
             // id is "root". Local has a repeat of its own below b.
             s.version->setID("other");
             holding(s.version, "a", {record("root")});
             holding(s.local, "b", {record("root")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string merged[2], heard[2];
        // Pass 0 runs the model's merge and pass 1 the oracle, and the number is also the index
        // into merged and heard. Each pass builds its sides anew, because a merge changes local.
        for (int oracle = 0; oracle < 2; ++oracle) {
            Sides s;
            s.base = tree("root(a,b,c)");
            s.version = s.base->copy(), s.local = s.base->copy();
            c.edit(s);
            RecordingNotifier notifier;
            // Attached after the edit, so that the calls heard are those of the merge and not of
            // the preparation.
            s.local->setEventsNotifier(&notifier);
            ASSERT_TRUE(oracle ? oracleTreeMerge(*s.local, *s.version, s.base.get(), Option::KeepLocal)
                               : s.local->configureTreeItemWithVersionUsingBase(*s.version, s.base.get(),
                                                                                Option::KeepLocal));
            // Detached before the notifier goes out of scope: it is declared after s and so is
            // destroyed first, while the root would still hold its address.
            s.local->setEventsNotifier(nullptr);
            merged[oracle] = withFreshIdsNumbered(ZKTreeItemDictionary::description(*s.local));
            for (const std::string& call : notifier.calls)
                heard[oracle] += call + "\n";
            // Masked after joining, not call by call, so an id renewed in one call and named in a
            // later one has the same number in both.
            heard[oracle] = withFreshIdsNumbered(heard[oracle]);
        }
        EXPECT_EQ(merged[0], merged[1]);
        EXPECT_EQ(heard[0], heard[1]);
    }
}

// The real root: tasks renamed (some on both sides), deleted, moved into another task, tags moved
// between tasks, records deleted, added to existing chains and as chains of their own, and the
// timer's link changed.
class RootEdits {
  public:
    explicit RootEdits(SeededRandom& random) : random_(random) {}

    // Both sides are edited with the same shared number, so step i aims at the same place in
    // either tree and the edits collide often. With shared 98 and 5 tasks the first steps take
    // tasks 3, 4 and 0, as long as the count stays 5.
    void edit(KTLocalDataTreeItem& root, const std::string& side, std::size_t shared) {
        KTTasksContainer& tasks = *root.tasksList()->tasksContainer();
        KTPomodorosContainer& records = *root.tasksList()->pomodorosContainer();
        for (std::size_t i = 0, edits = 1 + random_.below(10); i < edits; ++i) {
            // Counted again at each step, since the step before may have added or deleted items.
            const std::size_t taskCount = tasks.totalChildsCount(), recordCount = records.totalChildsCount();
            // Stops when too little is left to edit, which also keeps the remainders below from
            // dividing by zero.
            if (taskCount < 2 || recordCount < 2) break;
            auto task = std::static_pointer_cast<KTTask>(tasks.totalChildAtIndex((shared + i) % taskCount));
            auto other = std::static_pointer_cast<KTTask>(tasks.totalChildAtIndex(random_.below(taskCount)));
            // Both sides land within five neighbouring records: with shared 12 and 50 records, 84
            // to 88 become 34 to 38.
            const ZKTreeItemPtr near = records.totalChildAtIndex((shared * 7 + random_.below(5)) % recordCount);
            const auto& next = static_cast<const KTPomodoro&>(*near);
            switch (random_.below(7)) {
            case 0:
                // The side is part of the title, so a task renamed on both sides has two different
                // new titles to merge.
                task->setTitle(side + " " + std::to_string(random_.below(3)));
                break;
            case 1:
                tasks.deleteChildsArray({task});
                break;
            case 2:
                if (other != task) {
                    // The local pointer keeps the task alive between leaving its old parent and
                    // joining the new one.
                    tasks.deleteChildsArray({task});
                    other->addChild(task);
                }
                break;
            case 3:
                if (other != task && task->totalChildsCount() > 0) {
                    const ZKTreeItemPtr tag = task->totalChildAtIndex(0);
                    tag->deleteFromParent();
                    other->addChild(tag);
                }
                break;
            case 4:
                records.deleteChildsArray({near});
                break;
            case 5: {
                // The new record belongs to the task of near and starts 1 before it.
                auto added = KTPomodorosContainer::pomodoroWith(1500, next.parentTaskID(), next.startTimeStamp() - 1);
                // A fixed id in place of a random one. The counter runs on over both sides and all
                // rounds, so no two added records share an id.
                added->setID(side + "r" + std::to_string(next_++));
                // With the same parent id the record joins the chain of near; otherwise it keeps
                // the one it was made with and is a chain of its own.
                if (random_.chance(60)) added->setParentPomodoroID(next.parentPomodoroID());
                // Goes in at the position of near, ahead of it, in keeping with its earlier start.
                records.addChildsArrayAtIndexesArray({added}, {records.totalPositionOf(near.get())});
                break;
            }
            case 6:
                records.timer()->setParentPomodoroID(next.parentPomodoroID());
                break;
            }
        }
    }

  private:
    SeededRandom& random_;
    int next_ = 0;
};

TEST_F(MergeAgainstOracle, RootTreesMergeAsBefore) {
    RootEdits edits(random);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Between 3 and 22 tasks and 2 and 121 records, with a seed that changes each round.
        const DesignScale scale{int(3 + random.below(20)), int(2 + random.below(120)), random.seed() + round};
        Sides s;
        s.base = makeDesignScaleRoot(scale);
        s.version = s.base->copy(), s.local = s.base->copy();
        // Drawn once and given to both sides, which is what makes their edits meet.
        const std::size_t shared = random.below(100);
        edits.edit(static_cast<KTLocalDataTreeItem&>(*s.version), "v", shared);
        edits.edit(static_cast<KTLocalDataTreeItem&>(*s.local), "l", shared);
        expectSameAsOracle(s, Option(random.below(3)));
        if (HasFailure()) return;
    }
}

} // namespace
