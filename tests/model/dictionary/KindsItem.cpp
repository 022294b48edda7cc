#include "tests/model/dictionary/KindsItem.h"

#include "model/ZKTreeItemDictionary.h"

namespace {

[[maybe_unused]] const ZKTreeItemClass& registeredKinds = KindsItem::treeItemClass();
[[maybe_unused]] const ZKTreeItemClass& registeredSelfReading = SelfReadingItem::treeItemClass();

} // namespace

const ZKTreeItemClass& KindsItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<KindsItem>("KindsItem", ZKTreeItem::treeItemClass())
            .key("flag", &KindsItem::flag, &KindsItem::setFlag)
            .key("count", &KindsItem::count, &KindsItem::setCount)
            .key("big", &KindsItem::big, &KindsItem::setBig)
            .key("ratio", &KindsItem::ratio, &KindsItem::setRatio)
            .key("label", &KindsItem::label, &KindsItem::setLabel)
            .key("note", &KindsItem::note, &KindsItem::setNote)
            .key("when", &KindsItem::when, &KindsItem::setWhen)
            .key("payload", &KindsItem::payload, &KindsItem::setPayload)
            .key("held", &KindsItem::held, &KindsItem::setHeld)
            .alwaysGroup()
            .define();
    return c;
}

const ZKTreeItemClass& SelfReadingItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<SelfReadingItem>("SelfReadingItem", RecordItem::treeItemClass()).define();
    return c;
}

std::shared_ptr<SelfReadingItem> SelfReadingItem::itemWithDictionary(const Value& dictionary) {
    auto item = ZKTreeItem::create<SelfReadingItem>();
    ZKTreeItemDictionary::configureWithDictionary(*item, dictionary);
    item->setText("read by its class");
    return item;
}

std::shared_ptr<KindsItem> kindsTree() {
    auto root = ZKTreeItem::create<KindsItem>();
    root->setID("root");
    root->setNeedsReloading(false);
    root->setFlag(true);
    root->setCount(-42);
    root->setBig(UINT64_MAX);
    root->setRatio(2.5);
    root->setLabel("Grüße ✓");
    root->setWhen({1700000000.5});
    Value::Dictionary payload{{"data", Value(Value::Data{0, 1, 254, 255})},
                              {"list", Value(Value::Array{1, "two", 3.0, false})},
                              {"empty", Value(Value::Dictionary{})}};
    root->setPayload(Value(std::move(payload)));
    auto held = record("held");
    held->setText("held text");
    root->setHeld(held);
    auto a = record("a");
    a->setText("first");
    a->setNumber(1);
    auto b = ZKTreeItem::create<SubRecordItem>();
    b->setID("b");
    b->setNeedsReloading(false);
    b->setNumber(2);
    root->addChild(a);
    root->addChild(b);
    return root;
}
