#pragma once

// Internals shared by the dictionary form's readers (ZKTreeItemDictionary, ZKTreeItemBinaryRead,
// ZKTreeItemSnapshotRead).

#include "model/ZKTreeItem.h"
#include "model/ZKTreeItemClass.h"
#include "model/ZKTreeItemDictionary.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace ZKTreeItemDictionary::detail {

// The children of an item that has none yet, one new item for each configuration item that `next`
// hands out (valid until the next call; null at the end), as configureChildItemsArrayWith-
// ArrayOfConfigurationItems makes them; `expected` is how many there may be.
void addNewChildren(ZKTreeItem& item, std::size_t expected, const std::function<const Value*()>& next,
                    const ZKTreeItemConvertationToNSDictionaryOption& options);

// The class a new item from this dictionary gets (itemWithDictionary).
const ZKTreeItemClass& classForDictionary(const Value& dictionary, const ZKTreeItemClass& receiver);

// A reader that configures items from their own values (their dictionaries without "children")
// and reads each one's children from its source (a file, a snapshot) as its configuration asks
// for them, so that a long list never stands in memory as dictionaries.
class StreamedChildren {
  public:
    // configureBase's children when `stored` is the own values of an item this reader handed
    // out: they come from the source. False for every other dictionary.
    virtual bool configureChildren(ZKTreeItem& item, const Value& stored,
                                   const ZKTreeItemConvertationToNSDictionaryOption& options) = 0;

  protected:
    ~StreamedChildren() = default;
};

// Makes the reader this thread's while it lives; configureBase asks it (configureStreamedChildren).
class ReadingFrom {
  public:
    explicit ReadingFrom(StreamedChildren& reader);
    ~ReadingFrom();
    ReadingFrom(const ReadingFrom&) = delete;
    ReadingFrom& operator=(const ReadingFrom&) = delete;

  private:
    StreamedChildren* outer_;
};

// The thread's reader's answer; false when none reads.
bool configureStreamedChildren(ZKTreeItem& item, const Value& stored,
                               const ZKTreeItemConvertationToNSDictionaryOption& options);

// Points `at` to `value` while it lives, then back: a reader's current level, for a nested list.
template <class T> class PointingAt {
  public:
    PointingAt(T*& at, T* value) : at_(at), outer_(at) { at = value; }
    ~PointingAt() { at_ = outer_; }
    PointingAt(const PointingAt&) = delete;
    PointingAt& operator=(const PointingAt&) = delete;

  private:
    T*& at_;
    T* outer_;
};

// Where `stored` lies in `values`, when it is one of them.
std::optional<std::size_t> positionIn(const Value::Array& values, const Value& stored);

// The stored dictionary of a snapshot's node, as toBinaryPropertyList writes it (held items whole);
// its list of children only `withChildren`.
Value::Dictionary dictionaryOfNode(const ZKTreeItemSnapshot& node, bool withChildren);

} // namespace ZKTreeItemDictionary::detail
