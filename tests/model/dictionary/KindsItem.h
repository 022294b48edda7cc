#pragma once

#include "model/ZKTreeItem.h"
#include "platform/foundation/Value.h"
#include "tests/model/support/TestItems.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class SeededRandom;

// A group item with a persisted key of every stored value kind and a held record.
class KindsItem : public ZKTreeItem {
  public:
    explicit KindsItem(Creation c) : ZKTreeItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    void setDefaultValues() override { setCount(5); }

    bool flag() const { return flag_; }
    void setFlag(bool v) { storeProperty("flag", flag_, v); }
    std::int64_t count() const { return count_; }
    void setCount(std::int64_t v) { storeProperty("count", count_, v); }
    std::uint64_t big() const { return big_; }
    void setBig(std::uint64_t v) { storeProperty("big", big_, v); }
    double ratio() const { return ratio_; }
    void setRatio(double v) { storeProperty("ratio", ratio_, v); }
    const std::string& label() const { return label_; }
    void setLabel(std::string v) { storeProperty("label", label_, std::move(v)); }
    const std::optional<std::string>& note() const { return note_; }
    void setNote(std::optional<std::string> v) { storeProperty("note", note_, std::move(v)); }
    Value::Date when() const { return when_; }
    void setWhen(Value::Date v) { storeProperty("when", when_, v); }
    // Data, arrays and dictionaries travel as plain values.
    const Value& payload() const { return payload_; }
    void setPayload(Value v) { storeProperty("payload", payload_, std::move(v)); }
    const std::shared_ptr<RecordItem>& held() const { return held_; }
    void setHeld(std::shared_ptr<RecordItem> v) { storeHeldItem("held", held_, std::move(v)); }

  private:
    bool flag_ = false;
    std::int64_t count_ = 0;
    std::uint64_t big_ = 0;
    double ratio_ = 0;
    std::string label_;
    std::optional<std::string> note_;
    Value::Date when_;
    Value payload_;
    std::shared_ptr<RecordItem> held_;
};

// A class that reads its stored form its own way, as the persisted root does: creation through
// it marks the item.
class SelfReadingItem : public RecordItem {
  public:
    explicit SelfReadingItem(Creation c) : RecordItem(c) {}
    static const ZKTreeItemClass& treeItemClass();
    const ZKTreeItemClass& zkClass() const override { return treeItemClass(); }
    static std::shared_ptr<SelfReadingItem> itemWithDictionary(const Value& dictionary);
};

// A filled KindsItem "root" with children "a" (a record with text) and "b" (a sub-record).
std::shared_ptr<KindsItem> kindsTree();

// A random tree of KindsItems and records: every value kind, held items, nested payloads,
// repeated and non-ASCII texts, repeated ids.
ZKTreeItemPtr randomKindsTree(SeededRandom& random);
