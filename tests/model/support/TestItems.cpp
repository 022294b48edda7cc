/*
 * Defines the class descriptions of the test items and a short text notation for trees. The tree
 * function reads a shape through the recursive parse and rejects leftovers, while render writes a
 * tree back in the same notation. Two further functions hide generated ids, so that results with
 * random ids can be compared as text.
 */
#include "tests/model/support/TestItems.h"

#include "model/ZKTreeItemDictionary.h"

#include <regex>
#include <stdexcept>

namespace {

// These references have the class descriptions defined at start-up, even for a class that no test
// has used yet. Their order does not matter, because each function obtains its parent's
// description itself.
[[maybe_unused]] const ZKTreeItemClass& registeredRecord = RecordItem::treeItemClass();
[[maybe_unused]] const ZKTreeItemClass& registeredSubRecord = SubRecordItem::treeItemClass();
[[maybe_unused]] const ZKTreeItemClass& registeredHolder = HolderItem::treeItemClass();
[[maybe_unused]] const ZKTreeItemClass& registeredTitled = TitledItem::treeItemClass();

// Reads one item with its children, starting at `at`, and leaves `at` just behind it. The position
// is shared by the whole recursion: in "r(a(b),c)" the call for a stops at the comma, where the
// loop for r goes on.
ZKTreeItemPtr parse(const std::string& shape, std::size_t& at) {
    std::size_t end = shape.find_first_of("(),", at);
    // For the last name `end` is npos; the length is then far too large and substr cuts it at the
    // end of the shape.
    auto item = record(shape.substr(at, end - at));
    at = end == std::string::npos ? shape.size() : end;
    if (at < shape.size() && shape[at] == '(') {
        item->setIsGroup(true);
        // Each round steps over the opening parenthesis or a comma and then reads a child. The
        // body runs at least once, so "a()" gives a child made from an empty id.
        do {
            ++at;
            item->addChild(parse(shape, at));
        } while (at < shape.size() && shape[at] == ',');
        if (at >= shape.size() || shape[at] != ')')
            throw std::invalid_argument("unbalanced tree shape: " + shape);
        ++at;
    }
    return item;
}

} // namespace

// The static is built once, on the first call. Passing the parent's description as an argument
// makes sure that one exists first.
const ZKTreeItemClass& RecordItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<RecordItem>("RecordItem", ZKTreeItem::treeItemClass())
            .key("text", &RecordItem::text, &RecordItem::setText)
            .key("number", &RecordItem::number, &RecordItem::setNumber)
            .define();
    return c;
}

const ZKTreeItemClass& SubRecordItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<SubRecordItem>("SubRecordItem", RecordItem::treeItemClass()).define();
    return c;
}

const ZKTreeItemClass& HolderItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<HolderItem>("HolderItem", RecordItem::treeItemClass())
            .key("held", &HolderItem::held, &HolderItem::setHeld)
            .defaultId("HolderItem")
            .alwaysGroup()
            .define();
    return c;
}

const ZKTreeItemClass& TitledItem::treeItemClass() {
    static const ZKTreeItemClass& c =
        ZKTreeItemClass::Builder<TitledItem>("TitledItem", ZKTreeItem::treeItemClass())
            .key("title", &TitledItem::title, &TitledItem::setTitle)
            .define();
    return c;
}

std::shared_ptr<RecordItem> record(const std::string& id) {
    auto item = ZKTreeItem::create<RecordItem>();
    item->setID(id);
    item->setNeedsReloading(false);
    return item;
}

ZKTreeItemPtr tree(const std::string& shape) {
    std::size_t at = 0;
    ZKTreeItemPtr root = parse(shape, at);
    // A comma or parenthesis outside any group ends the parse early: "a,b" stops at 1 of 3.
    // Without this check the rest would be dropped silently.
    if (at != shape.size()) throw std::invalid_argument("trailing text in tree shape: " + shape);
    return root;
}

// A group without children is written as a bare name, so reading the text back would not make it a
// group again.
std::string render(const ZKTreeItem& item) {
    std::string text = item.ID() + (item.isHidden() ? "~" : "");
    if (item.totalChildsCount() == 0) return text;
    text += "(";
    for (std::size_t i = 0; i < item.totalChildsCount(); ++i)
        text += (i ? "," : "") + render(*item.totalChildAtIndex(i));
    return text + ")";
}

// Any id of 36 characters counts as fresh, so fixed ids in tests need another length. Hidden items
// get no mark here.
std::string maskedFreshIds(const ZKTreeItem& item) {
    std::string text = item.ID().size() == 36 ? "*" : item.ID();
    if (item.totalChildsCount() == 0) return text;
    text += "(";
    for (std::size_t i = 0; i < item.totalChildsCount(); ++i)
        text += (i ? "," : "") + maskedFreshIds(*item.totalChildAtIndex(i));
    return text + ")";
}

// Ids are found by pattern because they sit inside longer text. Only upper-case hexadecimal digits
// match.
std::string storedFormMaskingFreshIds(const ZKTreeItem& item) {
    static const std::regex fresh("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_replace(ZKTreeItemDictionary::description(item), fresh, "*");
}

std::string ids(const ZKTreeItemArray& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ",") + (item ? item->ID() : "null");
    return text;
}

std::vector<std::string> keyNames(const ZKTreeItemClass& cls) {
    std::vector<std::string> names;
    for (const auto& key : cls.keys())
        names.push_back(key.name);
    return names;
}
