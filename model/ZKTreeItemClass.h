#pragma once

#include "model/StoredEnumRange.h"
#include "model/ZKTreeItemArray.h"
#include "platform/foundation/NumberRange.h"
#include "platform/foundation/Value.h"

#include <cmath>
#include <cstdint>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Bundle;

// The registry of one tree-item class, built once per process and shared by all its instances:
// its name, its persisted keys (the superclass's first, then its own, in a fixed order), which of
// them hold tree items, its fixed id, whether it is always a group, and a factory.
//
// A class declares its registry in a static function, which registers it by name on first use; a
// class the data tree may store is also named in registerStoredClasses() (tasks/StoredClasses.h):
//
//   const ZKTreeItemClass& KTTask::treeItemClass() {
//       static const ZKTreeItemClass& c = ZKTreeItemClass::Builder<KTTask>("KTTask",
//       ZKTreeItemWithTitle::treeItemClass())
//           .key("isCompleted", &KTTask::isCompleted, &KTTask::setIsCompleted)
//           .key("tagsContainer", &KTTask::tagsContainer, &KTTask::setTagsContainer)
//           .alwaysGroup()
//           .define();
//       return c;
//   }
//
// A key is its getter and its typed setter; the setter must store through
// ZKTreeItem::storeProperty / storeHeldItem so that observers see the change. A getter that
// answers std::shared_ptr<T> of a tree-item class T declares a tree-item key of class T.
// Each class's source also calls its treeItemClass() once at load time, so that creation by
// name finds classes that nothing has made yet.
class ZKTreeItemClass {
  public:
    struct Key {
        std::string name;
        std::function<Value(const ZKTreeItem&)> get;
        std::function<void(ZKTreeItem&, const Value&)> set;
        // set(to, get(from)) without the Value in between, as ZKTreeItem::copy wants it: a held
        // item is copied, and a value that is none leaves `to` as it is.
        std::function<void(const ZKTreeItem& from, ZKTreeItem& to)> copy;
        // Whether two items of the class store exactly the same value under the key, compared
        // without boxing; a held item only ever counts as its own same.
        std::function<bool(const ZKTreeItem&, const ZKTreeItem&)> same;
        // The declared class of a tree-item key; null for every other key.
        const ZKTreeItemClass& (*valueClass)() = nullptr;
        // Whether a stored value has this key's type; a stored value that has not is ignored.
        bool (*accepts)(const Value&) = nullptr;

        bool holdsTreeItem() const { return valueClass != nullptr; }
    };

    template <class T> class Builder;

    ZKTreeItemClass(const ZKTreeItemClass&) = delete;
    ZKTreeItemClass& operator=(const ZKTreeItemClass&) = delete;

    const std::string& name() const { return name_; }
    const ZKTreeItemClass* superclass() const { return superclass_; }
    // propertyKeysToSyncArray: every persisted key, in stored order.
    const std::vector<Key>& keys() const { return keys_; }
    std::size_t propertyKeysCount() const { return keys_.size(); }
    // The keys, in the same order, whose declared value is a tree item.
    const std::vector<const Key*>& treeItemKeys() const { return treeItemKeys_; }
    const Key* key(std::string_view name) const;
    // The declared tree-item class of a key; null for other keys and for keys the class lacks.
    const ZKTreeItemClass* valueClassForKey(std::string_view name) const;
    const std::optional<std::string>& defaultId() const { return defaultId_; }
    bool isAlwaysGroup() const { return alwaysGroup_; }
    // Whether the class runs code of its own at the end of a loading bracket (declares or inherits
    // an override of ZKTreeItem::endLoading).
    bool hasLoadingHook() const { return loadingHook_; }
    // Whether a stored item of this class must be read from its whole dictionary, given its own
    // values (the dictionary without "children"): a class that reads the stored children of some
    // older layouts itself says when. Asked of the class a file's read starts with.
    bool readsStoredChildren(const Value& ownValues) const {
        return readsStoredChildren_ && readsStoredChildren_(ownValues);
    }
    // Whether this is `other` or one of its subclasses.
    bool isKindOf(const ZKTreeItemClass& other) const;
    const std::type_index& type() const { return type_; }

    // A new default instance (ZKTreeItem::create).
    ZKTreeItemPtr create() const { return factory_(); }

    // The registered class of that name, or null.
    static const ZKTreeItemClass* named(std::string_view name);
    // The class the bundle's "currentAppOptionsClass" names, or "ZKAppOptions" when that is absent
    // or empty; null when no class of that name is registered (the application has none).
    static const ZKTreeItemClass* currentAppOptionsClass(const Bundle& bundle);

  private:
    ZKTreeItemClass(std::string name, const ZKTreeItemClass* superclass, std::type_index type);
    static const ZKTreeItemClass& define(std::unique_ptr<ZKTreeItemClass> cls);
    void addKey(Key key);

    std::string name_;
    const ZKTreeItemClass* superclass_;
    std::type_index type_;
    std::vector<Key> keys_;
    std::vector<const Key*> treeItemKeys_;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> keyIndex_;
    std::optional<std::string> defaultId_;
    bool alwaysGroup_ = false;
    bool loadingHook_ = false;
    bool (*readsStoredChildren_)(const Value&) = nullptr;
    ZKTreeItemPtr (*factory_)() = nullptr;
};

// How typed property values travel as Values. A value of another kind, or a number outside the
// type's range (numberFits; for an enum, its StoredEnumRange), reads as the type's empty value
// (false, 0, "", none).
namespace zkproperty {

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { using Element = T; };

template <class T> Value toValue(const T& v) {
    if constexpr (std::is_same_v<T, Value>)
        return v;
    else if constexpr (std::is_enum_v<T>)
        return Value(static_cast<long long>(v));
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return v ? Value(*v) : Value();
    else if constexpr (IsSharedPtr<T>::value)
        return Value(Value::Object(v));
    else
        return Value(v);
}

template <class E> bool isStoredEnumValue(std::underlying_type_t<E> raw) {
    using Raw = std::underlying_type_t<E>;
    return raw >= static_cast<Raw>(StoredEnumRange<E>::first) &&
           raw <= static_cast<Raw>(StoredEnumRange<E>::last);
}

template <class T> bool accepts(const Value& v);

template <class T> bool isNone(const T& v) {
    if constexpr (std::is_same_v<T, Value>)
        return v.isNone();
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return !v.has_value();
    else
        return false;
}

template <class T> T fromValue(const Value& v) {
    if constexpr (std::is_same_v<T, Value>)
        return v;
    else if constexpr (std::is_same_v<T, bool>)
        return v.toBool();
    else if constexpr (std::is_enum_v<T>)
        return accepts<T>(v) ? static_cast<T>(fromValue<std::underlying_type_t<T>>(v)) : T{};
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return numberFits<T>(v) ? static_cast<T>(v.toInt64()) : T{};
    else if constexpr (std::is_integral_v<T>)
        return numberFits<T>(v) ? static_cast<T>(v.toUInt64()) : T{};
    else if constexpr (std::is_floating_point_v<T>)
        return numberFits<T>(v) ? static_cast<T>(v.toDouble()) : T{};
    else if constexpr (std::is_same_v<T, std::string>)
        return v.text();
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return v.isText() ? std::optional<std::string>(v.text()) : std::nullopt;
    else if constexpr (std::is_same_v<T, Value::Date>)
        return Value::Date{v.dateValue()};
    else if constexpr (IsSharedPtr<T>::value)
        return std::dynamic_pointer_cast<typename IsSharedPtr<T>::Element>(v.object());
    else
        static_assert(sizeof(T) == 0, "no Value conversion for this property type");
}

// Whether a stored value can stand for a property of type T.
template <class T> bool accepts(const Value& v) {
    if constexpr (std::is_same_v<T, Value>)
        return true;
    else if constexpr (std::is_enum_v<T>)
        return numberFits<std::underlying_type_t<T>>(v) &&
               isStoredEnumValue<T>(fromValue<std::underlying_type_t<T>>(v));
    else if constexpr (std::is_arithmetic_v<T>)
        return numberFits<T>(v);
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>)
        return v.isText();
    else if constexpr (std::is_same_v<T, Value::Date>)
        return v.isDate();
    else if constexpr (IsSharedPtr<T>::value)
        return v.isObject();
    else
        static_assert(sizeof(T) == 0, "no stored form for this property type");
}

template <class Setter> struct SetterArgument;
template <class C, class A> struct SetterArgument<void (C::*)(A)> { using Type = std::decay_t<A>; };

} // namespace zkproperty

template <class T> class ZKTreeItemClass::Builder {
  public:
    explicit Builder(std::string name) : Builder(std::move(name), nullptr) {}
    Builder(std::string name, const ZKTreeItemClass& superclass) : Builder(std::move(name), &superclass) {}

    template <class Getter, class Setter> Builder& key(std::string name, Getter getter, Setter setter) {
        using Result = std::decay_t<std::invoke_result_t<Getter, const T&>>;
        using Argument = typename zkproperty::SetterArgument<Setter>::Type;
        Key key;
        key.name = std::move(name);
        key.get = [getter](const ZKTreeItem& item) {
            return zkproperty::toValue<Result>(std::invoke(getter, static_cast<const T&>(item)));
        };
        key.set = [setter](ZKTreeItem& item, const Value& value) {
            std::invoke(setter, static_cast<T&>(item), zkproperty::fromValue<Argument>(value));
        };
        key.copy = [getter, setter](const ZKTreeItem& from, ZKTreeItem& to) {
            decltype(auto) value = std::invoke(getter, static_cast<const T&>(from));
            T& target = static_cast<T&>(to);
            if constexpr (zkproperty::IsSharedPtr<Result>::value) {
                if (value) std::invoke(setter, target, zkproperty::fromValue<Argument>(Value(value->copy())));
            } else if constexpr (std::is_same_v<Result, Argument>) {
                if (!zkproperty::isNone(value)) std::invoke(setter, target, Argument(value));
            } else {
                const Value boxed = zkproperty::toValue<Result>(value);
                if (!boxed.isNone()) std::invoke(setter, target, zkproperty::fromValue<Argument>(boxed));
            }
        };
        key.same = [getter](const ZKTreeItem& a, const ZKTreeItem& b) {
            if constexpr (std::equality_comparable<Result>)
                return std::invoke(getter, static_cast<const T&>(a)) == std::invoke(getter, static_cast<const T&>(b));
            else
                return false;
        };
        key.accepts = &zkproperty::accepts<Argument>;
        if constexpr (zkproperty::IsSharedPtr<Result>::value)
            key.valueClass = &zkproperty::IsSharedPtr<Result>::Element::treeItemClass;
        cls_->addKey(std::move(key));
        return *this;
    }
    Builder& defaultId(std::string id) {
        cls_->defaultId_ = std::move(id);
        return *this;
    }
    Builder& alwaysGroup() {
        cls_->alwaysGroup_ = true;
        return *this;
    }
    Builder& readsStoredChildrenWhen(bool (*test)(const Value& ownValues)) {
        cls_->readsStoredChildren_ = test;
        return *this;
    }
    // Registers the class under its name; the result lives for the rest of the process.
    const ZKTreeItemClass& define() {
        cls_->factory_ = [] { return ZKTreeItemPtr(T::template create<T>()); };
        cls_->loadingHook_ = !std::is_same_v<decltype(&T::endLoading), void (ZKTreeItem::*)()>;
        return ZKTreeItemClass::define(std::move(cls_));
    }

  private:
    Builder(std::string name, const ZKTreeItemClass* superclass)
        : cls_(new ZKTreeItemClass(std::move(name), superclass, typeid(T))) {}

    std::unique_ptr<ZKTreeItemClass> cls_;
};
