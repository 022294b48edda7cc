#pragma once

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemDictionary.h"

// The tree a snapshot (ZKTreeItem::snapshot) froze, made anew from its nodes on any thread: the
// tree ZKTreeItemBinaryRead reads from the snapshot's encoding, without writing or parsing the
// bytes. Each node's own values become the dictionary that configures its item, and its children
// are made from the node as the configuration asks for them, so every class reads its stored form
// as it does from a file. Values the codec writes but reads back otherwise stay as the live tree
// held them (a date's fraction finer than the file keeps).
namespace ZKTreeItemSnapshotRead {

// What configuring throws (ZKTreeItem_Exception_ConfigurationFailed) passes to the caller.
ZKTreeItemPtr itemWithSnapshot(const ZKTreeItemSnapshot& snapshot,
                               const ZKTreeItemDictionary::Options& options, const ZKTreeItemClass& receiver);

} // namespace ZKTreeItemSnapshotRead
