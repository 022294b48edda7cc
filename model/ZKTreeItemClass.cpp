/*
 * Builds the description of each tree-item class and keeps a process-wide table of them by name. A
 * description starts from its superclass's keys, takes its own through addKey, and is handed to
 * define, which makes it findable by named. Entries are not removed or replaced, so references
 * handed out stay good after the lock is released.
 */
#include "model/ZKTreeItemClass.h"

#include "platform/foundation/Bundle.h"

#include <mutex>
#include <stdexcept>

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<ZKTreeItemClass>> classes;
};

Registry& registry() {
    // Made on the first call, so classes that register at load time do not depend on the
    // initialization order of source files.
    static Registry r;
    return r;
}

} // namespace

ZKTreeItemClass::ZKTreeItemClass(std::string name, const ZKTreeItemClass* superclass, std::type_index type)
    : name_(std::move(name)), superclass_(superclass), type_(type) {
    if (!superclass) return;
    // Inherited keys go through addKey too, so a subclass that redeclares one throws.
    for (const Key& key : superclass->keys_)
        addKey(key);
    defaultId_ = superclass->defaultId_;
    alwaysGroup_ = superclass->alwaysGroup_;
}

void ZKTreeItemClass::addKey(Key key) {
    if (keyIndex_.contains(key.name))
        throw std::logic_error("tree-item class " + name_ + ": key declared twice");
    // The size before the push is the new key's position: 0 for the first.
    keyIndex_.emplace(key.name, keys_.size());
    keys_.push_back(std::move(key));
    // Pointers into keys_ are taken once every key is in place.
    treeItemKeys_.clear();
    for (const Key& k : keys_)
        if (k.holdsTreeItem()) treeItemKeys_.push_back(&k);
}

const ZKTreeItemClass::Key* ZKTreeItemClass::key(std::string_view name) const {
    auto found = keyIndex_.find(name);
    return found == keyIndex_.end() ? nullptr : &keys_[found->second];
}

const ZKTreeItemClass* ZKTreeItemClass::valueClassForKey(std::string_view name) const {
    const Key* k = key(name);
    // Asked for here rather than in addKey, so classes can hold each other's items without their
    // static initializers recursing.
    return k && k->valueClass ? &k->valueClass() : nullptr;
}

bool ZKTreeItemClass::isKindOf(const ZKTreeItemClass& other) const {
    for (const ZKTreeItemClass* c = this; c; c = c->superclass_)
        if (c == &other) return true;
    return false;
}

const ZKTreeItemClass* ZKTreeItemClass::named(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.classes.find(std::string(name));
    return found == r.classes.end() ? nullptr : found->second.get();
}

const ZKTreeItemClass* ZKTreeItemClass::currentAppOptionsClass(const Bundle& bundle) {
    const std::optional<std::string> name = bundle.infoStringForKey("currentAppOptionsClass");
    return named(name && !name->empty() ? *name : "ZKAppOptions");
}

const ZKTreeItemClass& ZKTreeItemClass::define(std::unique_ptr<ZKTreeItemClass> cls) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Moving the pointer leaves the object in place, so name_ stays readable while it is copied as
    // the map's key.
    auto [entry, inserted] = r.classes.try_emplace(cls->name_, std::move(cls));
    if (!inserted) throw std::logic_error("tree-item class " + entry->first + " defined twice");
    return *entry->second;
}
