#pragma once

#include "model/ZKTreeItemMergeOption.h"
#include "platform/foundation/Value.h"

#include <string_view>

class ZKTreeItem;
class ZKTreeItemClass;

// The three-way merge of tree items: the base (the version both sides last agreed on), the
// version (the other side's) and the local item, which receives the result in place. The item
// and subtree merges are ZKTreeItem's mergeWithTo and configureTreeItemWithVersionUsingBase,
// defined with these helpers in ZKTreeItemMerge.cpp.
//
// A key takes part only when its present values are all texts, all numbers, all data, or all
// tree items of exactly one class; dates, lists, dictionaries and mixed kinds keep the local value.

// Whether the value is none or a tree item of the class (or a subclass). The merge itself asks
// areObjectsMergable instead.
bool canMegreWithClass(const Value& value, const ZKTreeItemClass& itemClass);

// Merges one key into `local`; false, with nothing written, when its values are not mergeable.
bool mergeFieldWithKey(ZKTreeItem& base, std::string_view key, ZKTreeItem& version, ZKTreeItem& local,
                       ZKTreeItemMergeOption option);

// Decides the new local value of one key from the three values (none for missing):
//   a side that did not change the value yields to the side that did; a value deleted on one side
//   and unchanged on the other is deleted; in a true conflict KeepLocal keeps the local value,
//   TakeVersion takes the version's and any other option the base's; three different tree items
//   are merged in place as subtrees with the caller's option. Always true.
bool ResolveConflictTreeItem(const Value& base, const Value& version, Value& local,
                             ZKTreeItemMergeOption option);

// The place takes the value: a held tree item is rebuilt from a tree item in place and stays the
// same object; anything else becomes a copy of the value (none for none).
void configureObjectPtr(Value& place, const Value& value);
