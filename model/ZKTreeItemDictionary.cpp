#include "model/ZKTreeItemDictionary.h"

#include "model/ZKTreeItemConfigurationFailed.h"
#include "model/ZKTreeItemDictionary_p.h"
#include "platform/foundation/BinaryPropertyListDecoder.h"
#include "platform/foundation/BinaryPropertyListEncoder.h"
#include "platform/foundation/ZKLog.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZKTreeItemDictionary {

namespace {

constexpr const char* kChildren = "children";
constexpr const char* kID = "id";
constexpr const char* kClassName = "className";

using detail::classForDictionary;

void logWrongType(const ZKTreeItem& item, std::string_view key, const Value& value) {
    ZKLog::log("WARNING::Stored value of the wrong type ignored: %s of %s (%s): %s", std::string(key).c_str(),
               item.zkClassName().c_str(), item.ID().c_str(), value.debugDescription().c_str());
}

// A held item is stored as a dictionary that names its class.
bool isItemDictionary(const Value& value) {
    return value.isDictionary() && value[kClassName].isText();
}

// A new item below the root that its class refuses (a task list without its containers, stored
// where no list belongs) is left out like a value of the wrong type. The root's own items are
// configured in place, so their refusal still reaches the reader of the file.
template <class Make> ZKTreeItemPtr newItemUnlessRefused(const ZKTreeItem& parent, Make make) {
    try {
        return make();
    } catch (const ZKTreeItem_Exception_ConfigurationFailed& failure) {
        ZKLog::log("WARNING::Stored item below %s (%s) left out: %s", parent.zkClassName().c_str(),
                   parent.ID().c_str(), failure.what());
        return nullptr;
    }
}

void configureKey(ZKTreeItem& item, const ZKTreeItemClass::Key& key, const Value& stored,
                  const Options& options) {
    if (stored.isNone()) return; // a missing key keeps the current value
    if (key.holdsTreeItem()) {
        if (!isItemDictionary(stored)) return logWrongType(item, key.name, stored);
        const Value current = key.get(item);
        if (current.isObject())
            current.object()->configureWithDictionary(stored, options);
        else if (ZKTreeItemPtr held = newItemUnlessRefused(
                     item, [&] { return itemWithDictionary(stored, options, key.valueClass()); }))
            key.set(item, Value(std::move(held)));
        return;
    }
    if (!key.accepts(stored)) return logWrongType(item, key.name, stored);
    if (key.get(item) != stored) key.set(item, stored);
}

// The list entries that can configure an item; others are logged and left out.
std::vector<const Value*> configurationItems(const ZKTreeItem& item, const Value::Array& items) {
    std::vector<const Value*> usable;
    usable.reserve(items.size());
    for (const Value& entry : items) {
        if (entry.isDictionary() || entry.isObject())
            usable.push_back(&entry);
        else
            logWrongType(item, kChildren, entry);
    }
    return usable;
}

// The positions of the class's keys in name order, made once per class and thread: a load takes
// no lock for it.
const std::vector<std::size_t>& keysInNameOrder(const ZKTreeItemClass& cls) {
    thread_local std::unordered_map<const ZKTreeItemClass*, std::vector<std::size_t>> orders;
    auto [found, added] = orders.try_emplace(&cls);
    if (added) {
        const auto& keys = cls.keys();
        found->second.resize(keys.size());
        std::iota(found->second.begin(), found->second.end(), std::size_t{0});
        std::sort(found->second.begin(), found->second.end(),
                  [&](std::size_t a, std::size_t b) { return keys[a].name < keys[b].name; });
    }
    return found->second;
}

// The stored value of each of the class's keys, in the class's order (null when not stored): one
// walk of the sorted dictionary in step with the keys in name order.
std::vector<const Value*> storedValues(const ZKTreeItemClass& cls, const Value& dictionary) {
    const auto& keys = cls.keys();
    std::vector<const Value*> values(keys.size(), nullptr);
    if (!dictionary.isDictionary()) return values;
    const Value::Dictionary& stored = dictionary.dictionary();
    auto entry = stored.begin();
    for (std::size_t k : keysInNameOrder(cls)) {
        const std::string_view name = keys[k].name;
        while (entry != stored.end() && std::string_view(entry->first) < name)
            ++entry;
        if (entry == stored.end()) break;
        if (entry->first == name) values[k] = &entry->second;
    }
    return values;
}

// How deep configureBase runs on this thread: the outermost call repairs the ids of the whole tree
// it loaded, once.
thread_local int configureDepth = 0;

// One entry of an item's stored dictionary: a key of its class, one that every item has, or both
// when a key is named like one (the key's value wins when it has one, as in toDictionary).
struct StoredEntry {
    enum class Own { None, Children, ID, ClassName };
    const std::string* name;
    const ZKTreeItemClass::Key* key;
    Own own;
};

// The stored dictionary's possible entries in name order, made once per class and thread.
const std::vector<StoredEntry>& storedEntries(const ZKTreeItemClass& cls) {
    static const std::string children = kChildren, id = kID, className = kClassName;
    thread_local std::unordered_map<const ZKTreeItemClass*, std::vector<StoredEntry>> tables;
    auto [found, added] = tables.try_emplace(&cls);
    if (!added) return found->second;
    std::vector<StoredEntry>& entries = found->second;
    entries = {{&children, nullptr, StoredEntry::Own::Children},
               {&id, nullptr, StoredEntry::Own::ID},
               {&className, nullptr, StoredEntry::Own::ClassName}};
    for (const auto& key : cls.keys()) {
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const StoredEntry& e) { return *e.name == key.name; });
        if (same != entries.end())
            same->key = &key;
        else
            entries.push_back({&key.name, &key, StoredEntry::Own::None});
    }
    std::sort(entries.begin(), entries.end(),
              [](const StoredEntry& a, const StoredEntry& b) { return *a.name < *b.name; });
    return entries;
}

using Ref = PropertyList::BinaryEncoder::Ref;

// What the encoder reads of a live item and of a snapshot node alike.
const ZKTreeItemClass& classOf(const ZKTreeItem& item) {
    return item.zkClass();
}
const ZKTreeItemClass& classOf(const ZKTreeItemSnapshot& node) {
    return node.itemClass();
}
// The id's text outlives the encoding on a live item; a node's is unpacked, so the encoder keeps a copy.
Ref idOf(PropertyList::BinaryEncoder& encoder, const ZKTreeItem& item, int) {
    return encoder.text(item.ID());
}
Ref idOf(PropertyList::BinaryEncoder& encoder, const ZKTreeItemSnapshot& node, int depth) {
    return encoder.value(Value(node.id()), depth);
}
std::size_t childCount(const ZKTreeItem& item) {
    return item.totalChildsCount();
}
std::size_t childCount(const ZKTreeItemSnapshot& node) {
    return node.children().size();
}
const ZKObjectWithIDsCollection& childrenOf(const ZKTreeItem& item) {
    return item.fastEnumerator();
}
std::span<const ZKTreeItemSnapshot::Ptr> childrenOf(const ZKTreeItemSnapshot& node) {
    return node.children();
}

// Each stored entry's value (none when absent), held items as objects.
std::vector<Value> valuesOf(const ZKTreeItem& item, const std::vector<StoredEntry>& entries) {
    std::vector<Value> values(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].key) values[i] = entries[i].key->get(item);
    return values;
}
std::vector<Value> valuesOf(const ZKTreeItemSnapshot& node, const std::vector<StoredEntry>& entries) {
    std::vector<Value> values(entries.size());
    node.readValues(values);
    return values;
}

const ZKTreeItem* heldAt(const ZKTreeItem&, const Value& value, std::size_t) {
    return value.isObject() ? value.object().get() : nullptr;
}
const ZKTreeItemSnapshot* heldAt(const ZKTreeItemSnapshot& node, const Value&, std::size_t position) {
    return node.heldAt(position);
}

template <class Item> Ref encodeItem(PropertyList::BinaryEncoder& encoder, const Item& item, int depth) {
    const std::vector<StoredEntry>& entries = storedEntries(classOf(item));
    const std::vector<Value> values = valuesOf(item, entries);
    const auto isPresent = [&](std::size_t i) {
        return !values[i].isNone() || entries[i].own != StoredEntry::Own::None || heldAt(item, values[i], i);
    };
    std::size_t present = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        present += isPresent(i);
    const auto dictionary = encoder.dictionary(present, depth);
    std::size_t keySlot = dictionary.slot, valueSlot = dictionary.slot + present;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (isPresent(i)) encoder.setRef(keySlot++, encoder.text(*entries[i].name));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Ref ref;
        if (const Item* held = heldAt(item, values[i], i))
            ref = encodeItem(encoder, *held, depth + 1);
        else if (!values[i].isNone())
            ref = encoder.value(values[i], depth + 1);
        else if (entries[i].own == StoredEntry::Own::Children) {
            encoder.countReaderBytes(itemBytes(childCount(item))); // a reader makes an item of each
            const auto array = encoder.array(childCount(item), depth + 1);
            std::size_t childSlot = array.slot;
            for (const auto& child : childrenOf(item))
                encoder.setRef(childSlot++, encodeItem(encoder, *child, depth + 2));
            ref = array.ref;
        } else if (entries[i].own == StoredEntry::Own::ID)
            ref = idOf(encoder, item, depth);
        else if (entries[i].own == StoredEntry::Own::ClassName)
            ref = encoder.text(classOf(item).name());
        else
            continue;
        encoder.setRef(valueSlot++, ref);
    }
    return dictionary.ref;
}

thread_local std::size_t nodesBuilt = 0;
std::atomic<std::size_t> snapshotEncodings = 0;

thread_local detail::StreamedChildren* streamedChildren = nullptr;

// The item's own values and its held items' nodes (theirs reused where kept).
ZKTreeItemSnapshot::Builder ownParts(const ZKTreeItem& item) {
    ++nodesBuilt;
    ZKTreeItemSnapshot::Builder node(item.zkClass(), item.ID());
    const std::vector<StoredEntry>& entries = storedEntries(item.zkClass());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].key) continue;
        const Value value = entries[i].key->get(item);
        if (value.isObject())
            node.addHeld(i, value.object()->snapshot());
        else if (!value.isNone())
            node.addValue(i, value);
    }
    return node;
}

// The item's own node over its held items' and children's (theirs reused where kept).
ZKTreeItemSnapshot::Ptr buildSnapshot(const ZKTreeItem& item) {
    ZKTreeItemSnapshot::Builder node = ownParts(item);
    node.reserveChildren(item.totalChildsCount());
    for (const auto& child : item.fastEnumerator())
        node.addChild(child->snapshot());
    return node.build();
}

// The entry under which `holder` stores `held`; none when it holds it under no key.
std::optional<std::size_t> heldEntryOf(const ZKTreeItem& holder, const ZKTreeItem& held) {
    const std::vector<StoredEntry>& entries = storedEntries(holder.zkClass());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].key && entries[i].key->get(holder).object().get() == &held) return i;
    return std::nullopt;
}

class ConfigureNesting {
  public:
    ConfigureNesting() { ++configureDepth; }
    ~ConfigureNesting() { --configureDepth; }
    ConfigureNesting(const ConfigureNesting&) = delete;
    ConfigureNesting& operator=(const ConfigureNesting&) = delete;
    bool isOutermost() const { return configureDepth == 1; }
};

bool hasSameIdsInOrder(const ZKObjectWithIDsCollection& children, const std::vector<const Value*>& entries) {
    if (children.count() != entries.size()) return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (configurationItemID(*entries[i]) != std::string_view(children.objectAtIndex(i)->ID()))
            return false;
    return true;
}

// The root's "versionNumber" of a binary archive, read without the tree under it (a full tree is
// tens of megabytes); none when the bytes are no sound binary archive of a dictionary, which the
// full parse then answers.
std::optional<Value> rootVersionOfBinaryArchive(const Value::Data& data) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    std::optional<Value> version;
    PropertyList::decodeBinaryWith(bytes, [&](PropertyList::BinaryDecoder& decoder) {
        if (decoder.isDictionary(decoder.top()))
            version = decoder.valueForKey(decoder.top(), "versionNumber", 0);
    });
    return version;
}

} // namespace

// ---- Writing ------------------------------------------------------------------------------------

Value::Dictionary toDictionary(const ZKTreeItem& item) {
    Value::Dictionary dictionary;
    Value::Array children;
    children.reserve(item.totalChildsCount());
    for (const auto& child : item.fastEnumerator())
        children.emplace_back(toDictionary(*child));
    dictionary.emplace(kChildren, std::move(children));
    dictionary.emplace(kID, item.ID());
    for (const auto& key : item.zkClass().keys()) {
        Value value = key.get(item);
        if (value.isObject()) value = Value(toDictionary(*value.object()));
        if (!value.isNone()) dictionary.insert_or_assign(key.name, std::move(value));
    }
    dictionary.emplace(kClassName, item.zkClassName());
    return dictionary;
}

std::string description(const ZKTreeItem& item) {
    return Value(toDictionary(item)).debugDescription();
}

PropertyList::EncodeResult toBinaryPropertyList(const ZKTreeItem& item) {
    return PropertyList::encodeBinaryWith(
        [&](PropertyList::BinaryEncoder& encoder) { return encodeItem(encoder, item, 0); });
}

PropertyList::EncodeResult toBinaryPropertyList(const ZKTreeItemSnapshot& snapshot) {
    ++snapshotEncodings;
    return PropertyList::encodeBinaryWith(
        [&](PropertyList::BinaryEncoder& encoder) { return encodeItem(encoder, snapshot, 0); });
}

std::size_t snapshotNodesBuilt() {
    return nodesBuilt;
}

std::size_t snapshotsEncoded() {
    return snapshotEncodings;
}

ZKTreeItemSnapshot::Ptr snapshotWithChildren(const ZKTreeItem& item, std::vector<ZKTreeItemSnapshot::Ptr> children) {
    ZKTreeItemSnapshot::Builder node = ownParts(item);
    node.reserveChildren(children.size());
    for (ZKTreeItemSnapshot::Ptr& child : children)
        node.addChild(std::move(child));
    return node.build();
}

const ZKTreeItemSnapshot* nodeInSnapshotOf(const ZKTreeItemSnapshot& root, const ZKTreeItem& item) {
    // The way up, each step a child's position or a held item's entry, then down the nodes.
    struct Step {
        const ZKTreeItem* item;
        bool child;
        std::size_t at;
    };
    std::vector<Step> way;
    const ZKTreeItem* at = &item;
    for (;;) {
        if (const ZKTreeItem* parent = at->parent()) {
            const std::size_t position = parent->totalPositionOf(at);
            if (position == ZKNotFound) return nullptr;
            way.push_back({at, true, position});
            at = parent;
        } else if (const ZKTreeItem* holder = at->ownerObject()) {
            const std::optional<std::size_t> entry = heldEntryOf(*holder, *at);
            if (!entry) return nullptr;
            way.push_back({at, false, *entry});
            at = holder;
        } else {
            break;
        }
    }
    const auto same = [](const ZKTreeItemSnapshot* node, const ZKTreeItem& of) {
        return node && &node->itemClass() == &of.zkClass() && node->id() == of.ID();
    };
    const ZKTreeItemSnapshot* node = &root;
    if (!same(node, *at)) return nullptr;
    for (auto step = way.rbegin(); step != way.rend(); ++step) {
        if (step->child)
            node = step->at < node->children().size() ? node->children()[step->at].get() : nullptr;
        else
            node = node->heldAt(step->at);
        if (!same(node, *step->item)) return nullptr;
    }
    return node;
}

DataResult toNSData(const PropertyList::EncodeResult& encoded, const std::string& id) {
    if (encoded.error) {
        ZKLog::log("ERROR::Archive of %s failed: %s", id.c_str(), encoded.error->message.c_str());
        return {{}, encoded.error};
    }
    return {Value::Data(encoded.bytes.begin(), encoded.bytes.end()), std::nullopt};
}

DataResult toNSData(const ZKTreeItem& item) {
    return toNSData(toBinaryPropertyList(item), item.ID());
}

DataResult toNSData(const ZKTreeItemSnapshot& snapshot) {
    return toNSData(toBinaryPropertyList(snapshot), snapshot.id());
}

// ---- Rebuilding in place ------------------------------------------------------------------------

Options defaultConfigurationWithDictionaryOptions() {
    return Options::standard();
}

void configureWithDictionary(ZKTreeItem& item, const Value& dictionary) {
    item.configureWithDictionary(dictionary, defaultConfigurationWithDictionaryOptions());
}

void configureBase(ZKTreeItem& item, const Value& stored, const Options& options) {
    if (!stored.isNone() && !stored.isDictionary()) logWrongType(item, "dictionary", stored);
    static const Value kNone;
    const Value& dictionary = stored.isDictionary() ? stored : kNone;

    const ConfigureNesting nesting;
    item.beginLoading();
    if (dictionary.isNone() && options.shouldUseDefaultValues()) item.setDefaultValues();
    item.treeItemWillConfigure();
    if (options.shouldUseStandardPropertiesConfiguration()) {
        const ZKTreeItemClass& cls = item.zkClass();
        const std::vector<const Value*> values = storedValues(cls, dictionary);
        for (std::size_t k = 0; k < values.size(); ++k)
            if (values[k]) configureKey(item, cls.keys()[k], *values[k], options);
    }
    if (options.shouldUpdateID()) {
        const Value& id = dictionary[kID];
        if (id.isText())
            item.setID(id.text());
        else if (!id.isNone())
            logWrongType(item, kID, id);
    }
    item.setNeedsReloading(false);
    if (!detail::configureStreamedChildren(item, stored, options)) {
        const Value& children = dictionary[kChildren];
        if (!children.isNone() && !children.isArray()) logWrongType(item, kChildren, children);
        configureChildItemsArrayWithArrayOfConfigurationItems(item, children.array(), options);
    }
    item.endLoading();
    // Stored data can repeat ids, and a merge numbers items by id: the whole loaded tree is repaired
    // here, once, so that adding a child only checks the subtree it adds.
    if (nesting.isOutermost()) item.validate(true);
    item.treeItemDidConfigure();
}

void configureChildItemsArrayWithArrayOfConfigurationItems(ZKTreeItem& item, const Value::Array& items,
                                                           const Options& options) {
    // Read without making a group part: most items (every record) have no children.
    const ZKObjectWithIDsCollection& children = std::as_const(item).childsCollection();
    if (children.count() == 0) {
        auto entry = items.begin();
        detail::addNewChildren(
            item, items.size(), [&]() -> const Value* { return entry == items.end() ? nullptr : &*entry++; },
            options);
        return;
    }
    const std::vector<const Value*> entries = configurationItems(item, items);
    if (entries.empty()) {
        // Children left out must not keep a link to their former parent.
        for (const auto& child : children)
            item.configureItemBeforeRemoving(*child);
        if (children.count() > 0) item.childsCollection().removeAllObjects();
        return;
    }
    if (hasSameIdsInOrder(children, entries)) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            configureWithConfiguratorItem(*children.objectAtIndex(i), *entries[i], options);
        return;
    }
    // Each existing child is reused at most once: a list that repeats an id gets a new item for the
    // repetition (and validation gives that one a fresh id) rather than one object twice.
    std::unordered_set<const ZKTreeItem*> reused;
    ZKTreeItemArray result;
    result.reserve(entries.size());
    for (const Value* entry : entries) {
        ZKTreeItemPtr child;
        if (auto id = configurationItemID(*entry)) child = children.objectByID(*id);
        if (child && reused.insert(child.get()).second)
            configureWithConfiguratorItem(*child, *entry, options);
        else
            child = newItemUnlessRefused(item, [&] { return itemWithConfigurationItem(*entry, options); });
        if (child) result.push_back(std::move(child));
    }
    for (const auto& child : children)
        if (!reused.contains(child.get())) item.configureItemBeforeRemoving(*child);
    for (const auto& child : result)
        item.configureItemBeforeAdding(*child);
    item.childsCollection().setItemsArrayStorage(std::move(result));
}

void configureWithConfiguratorItem(ZKTreeItem& item, const Value& configurationItem, const Options& options) {
    if (configurationItem.isObject())
        item.configureWithItem(*configurationItem.object());
    else if (configurationItem.isDictionary())
        item.configureWithDictionary(configurationItem, options);
}

std::optional<std::string_view> configurationItemID(const Value& configurationItem) {
    if (configurationItem.isObject()) return configurationItem.object()->ID();
    const Value& id = configurationItem[kID];
    if (id.isText()) return id.text();
    return std::nullopt;
}

std::optional<ZKError> configureWithNSData(ZKTreeItem& item, const Value::Data& data) {
    std::optional<ZKError> error;
    std::optional<Value> dictionary = dictionaryFromData(data, &error);
    if (!dictionary) return error;
    item.deleteAllChilds();
    item.beginLoading();
    configureWithDictionary(item, *dictionary);
    item.endLoading();
    item.validate(true); // the load above ran inside this bracket, which kept it from repairing ids
    return std::nullopt;
}

// ---- Creating -----------------------------------------------------------------------------------

ZKTreeItemPtr itemWithDictionary(const Value& dictionary, const Options& options,
                                 const ZKTreeItemClass& receiver) {
    if (!dictionary.isDictionary()) {
        if (!dictionary.isNone()) ZKLog::log("WARNING::No item from a stored value that is no dictionary");
        return nullptr;
    }
    ZKTreeItemPtr item = classForDictionary(dictionary, receiver).create();
    item->configureWithDictionary(dictionary, options);
    return item;
}

ZKTreeItemPtr itemWithConfigurationItem(const Value& configurationItem, const Options& options) {
    if (configurationItem.isObject()) return configurationItem.object()->copy();
    if (configurationItem.isDictionary()) return itemWithDictionary(configurationItem, options);
    return nullptr;
}

std::optional<Value> dictionaryFromData(const Value::Data& data, std::optional<ZKError>* error) {
    if (data.empty()) return std::nullopt;
    PropertyList::ParseResult parsed =
        PropertyList::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    std::optional<ZKError> failure = std::move(parsed.error);
    if (!failure && !parsed.value->isDictionary())
        failure = ZKError{PropertyList::kErrorDomain, PropertyList::Malformed,
                          "the archive does not hold a dictionary"};
    // Its items are made next: they count against its budget with its values.
    if (!failure && !parsed.spare.spend(itemBytes(listedItemCount(*parsed.value))))
        failure = PropertyList::beyondBudget();
    if (!failure) return std::move(parsed.value);
    ZKLog::log("ERROR::Unarchive failed: %s", failure->message.c_str());
    if (error) *error = std::move(failure);
    return std::nullopt;
}

std::int64_t dataVersionNumber(const Value::Data& data) {
    constexpr std::int64_t kNoVersion = std::numeric_limits<std::int64_t>::max();
    std::optional<Value> version = rootVersionOfBinaryArchive(data);
    if (!version) {
        const std::optional<Value> dictionary = dictionaryFromData(data);
        if (!dictionary) return kNoVersion;
        version = (*dictionary)["versionNumber"];
    }
    if (version->isNumber()) return version->toInt64();
    if (!version->isNone())
        ZKLog::log("WARNING::Archive's versionNumber is no number: %s", version->debugDescription().c_str());
    return kNoVersion;
}

ItemCounts itemCounts(const Value& value) {
    ItemCounts counts;
    if (value.isArray())
        for (const Value& element : value.array())
            counts += itemCounts(element);
    if (value.isDictionary()) {
        if (value[kClassName].isText()) ++counts.stored;
        if (const Value& children = value[kChildren]; children.isArray()) counts.listed += children.array().size();
        for (const auto& [key, element] : value.dictionary())
            counts += itemCounts(element);
    }
    return counts;
}

std::size_t storedItemCount(const Value& value) {
    return itemCounts(value).stored;
}

std::size_t listedItemCount(const Value& value) {
    return itemCounts(value).listed;
}

std::uint64_t itemBytes(std::size_t items) {
    // About what an item of the classes a tree lists by the thousand takes before its values: a
    // record 384 bytes, a base item 259, a task 688 (the containers a tree holds one of, more).
    constexpr std::uint64_t kItemBytes = 512;
    return std::uint64_t(items) * kItemBytes;
}

namespace detail {

void addNewChildren(ZKTreeItem& item, std::size_t expected, const std::function<const Value*()>& next,
                    const Options& options) {
    ZKTreeItemArray added;
    added.reserve(expected);
    bool usable = false;
    while (const Value* entry = next()) {
        if (!entry->isDictionary() && !entry->isObject()) {
            logWrongType(item, kChildren, *entry);
            continue;
        }
        usable = true;
        if (ZKTreeItemPtr child = newItemUnlessRefused(item, [&] { return itemWithConfigurationItem(*entry, options); }))
            added.push_back(std::move(child));
    }
    if (!usable) return;
    for (const auto& child : added)
        item.configureItemBeforeAdding(*child);
    item.childsCollection().setItemsArrayStorage(std::move(added));
}

const ZKTreeItemClass& classForDictionary(const Value& dictionary, const ZKTreeItemClass& receiver) {
    const Value& name = dictionary[kClassName];
    const ZKTreeItemClass* named = name.isText() ? ZKTreeItemClass::named(name.text()) : nullptr;
    return named && named->isKindOf(receiver) ? *named : receiver;
}

ReadingFrom::ReadingFrom(StreamedChildren& reader) : outer_(streamedChildren) {
    streamedChildren = &reader;
}

ReadingFrom::~ReadingFrom() {
    streamedChildren = outer_;
}

bool configureStreamedChildren(ZKTreeItem& item, const Value& stored, const Options& options) {
    return streamedChildren && streamedChildren->configureChildren(item, stored, options);
}

std::optional<std::size_t> positionIn(const Value::Array& values, const Value& stored) {
    const std::less<const Value*> before;
    const Value* first = values.data();
    if (values.empty() || before(&stored, first) || !before(&stored, first + values.size()))
        return std::nullopt;
    return std::size_t(&stored - first);
}

Value::Dictionary dictionaryOfNode(const ZKTreeItemSnapshot& node, bool withChildren) {
    // The entries encodeItem writes, in the same order and with the same precedence.
    const std::vector<StoredEntry>& entries = storedEntries(node.itemClass());
    std::vector<Value> values = valuesOf(node, entries);
    Value::Dictionary::Entries stored;
    stored.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Value value;
        if (const ZKTreeItemSnapshot* held = node.heldAt(i))
            value = Value(dictionaryOfNode(*held, true));
        else if (!values[i].isNone())
            value = std::move(values[i]);
        else if (entries[i].own == StoredEntry::Own::Children) {
            if (!withChildren) continue;
            Value::Array children;
            children.reserve(node.children().size());
            for (const ZKTreeItemSnapshot::Ptr& child : node.children())
                children.emplace_back(dictionaryOfNode(*child, true));
            value = Value(std::move(children));
        } else if (entries[i].own == StoredEntry::Own::ID)
            value = Value(node.id());
        else if (entries[i].own == StoredEntry::Own::ClassName)
            value = Value(node.itemClass().name());
        else
            continue;
        stored.emplace_back(*entries[i].name, std::move(value));
    }
    return Value::Dictionary::fromUnsorted(std::move(stored));
}

} // namespace detail

} // namespace ZKTreeItemDictionary

ZKTreeItemSnapshot::Ptr ZKTreeItem::snapshot() const {
    if (!snapshot_) snapshot_ = ZKTreeItemDictionary::buildSnapshot(*this);
    return snapshot_;
}

void ZKTreeItem::adoptSnapshot(ZKTreeItemSnapshot::Ptr node) const {
    for (const ZKTreeItemClass::Key* key : zkClass().treeItemKeys())
        if (const Value held = key->get(*this); held.isObject() && !held.object()->snapshot_) return;
    snapshot_ = std::move(node);
}

void ZKTreeItem::configureWithDictionary(const Value& dictionary,
                                         const ZKTreeItemConvertationToNSDictionaryOption& options) {
    ZKTreeItemDictionary::configureBase(*this, dictionary, options);
}
