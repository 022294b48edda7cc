#pragma once

#include "model/ZKTreeItemMergeOption.h"

class ZKTreeItem;

// The three-way tree merge as it stood before it learnt to skip unchanged items, kept to judge the
// merge against: the same contract as ZKTreeItem::configureTreeItemWithVersionUsingBase, with
// `local` as the receiver. Items' own merges (mergeWithTo and its overrides) are the model's.
bool oracleTreeMerge(ZKTreeItem& local, ZKTreeItem& version, ZKTreeItem* base, ZKTreeItemMergeOption option);
