#pragma once

#include "model/ZKTreeItemArray.h"
#include "model/ZKTreeItemSnapshot.h"
#include "tasks/KTLocalDataTreeItem.h"

#include <functional>
#include <string>

class SeededRandom;

// What a device's user and a sync do to a tree, for the randomized sync tests.

// The tree a node stores, read as the cache's queue reads a stored copy.
ZKTreeItemPtr treeOf(const ZKTreeItemSnapshot& node);

// A few edits of a device's tree as its user makes them: tasks added, retitled, tagged, untagged,
// deleted and moved under others or to another type, records added, edited and deleted, a setting.
void editAtRandom(KTLocalDataTreeItem& root, SeededRandom& random, const std::string& side);

// A sync merging another device's edits of the tree both held at the last sync (`shared`) into
// the live tree, applied by what changed in a batch of the task list, as the engine applies a
// prepared merge. False when the merge failed.
bool applyMergedEdits(KTLocalDataTreeItem& root, const ZKTreeItem& shared,
                      const std::function<void(KTLocalDataTreeItem&)>& theirEdits);
