#pragma once

#include "platform/foundation/FlatDictionary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class ZKTreeItem;

// The dynamic value of the model and of property lists. Arrays and dictionaries are shared
// copy-on-write, so copying a large value is cheap. Numbers (bool, signed, unsigned, real) compare
// by value across kinds: 1 == 1.0 == true.
class Value {
  public:
    enum class Kind { None, Bool, Int, UInt, Real, Text, Date, Data, Array, Dictionary, Object };

    using Array = std::vector<Value>;
    using Dictionary = FlatDictionary<Value>;
    using Data = std::vector<std::uint8_t>;
    using Object = std::shared_ptr<ZKTreeItem>;

    // A point in time, seconds since 1970 (property lists count from 2001; the codec converts).
    struct Date {
        double secondsSince1970 = 0;
        bool operator==(const Date&) const = default;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(long i) : v_(std::int64_t(i)) {}
    Value(long long i) : v_(std::int64_t(i)) {}
    Value(unsigned u) : v_(std::int64_t(u)) {}
    // Unsigned values that fit a signed 64-bit integer are kept signed, as property lists do.
    Value(unsigned long u) { setUnsigned(u); }
    Value(unsigned long long u) { setUnsigned(u); }
    Value(double d) : v_(d) {}
    Value(float f) : v_(double(f)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Date d) : v_(d) {}
    Value(Data d) : v_(std::make_shared<Data>(std::move(d))) {}
    Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
    Value(Dictionary d) : v_(std::make_shared<Dictionary>(std::move(d))) {}
    Value(Object o);

    static Value date(double secondsSince1970) { return Value(Date{secondsSince1970}); }
    // Text held once for every copy of the value, for a reader that hands one long text out many
    // times; it is text like any other.
    static Value sharedText(std::shared_ptr<const std::string> text);

    Kind kind() const {
        const std::size_t index = v_.index();
        return index == kSharedTextIndex ? Kind::Text : Kind(index);
    }
    bool isNone() const { return kind() == Kind::None; }
    bool isNumber() const; // bool, signed, unsigned or real
    bool isText() const { return kind() == Kind::Text; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isData() const { return kind() == Kind::Data; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isObject() const { return kind() == Kind::Object; }

    // Conversions answer 0 / false / empty for a value of another kind.
    bool toBool() const;
    std::int64_t toInt64() const;
    std::uint64_t toUInt64() const;
    double toDouble() const;
    const std::string& text() const;
    double dateValue() const; // seconds since 1970
    const Data& data() const;
    const Array& array() const;
    const Dictionary& dictionary() const;
    const Object& object() const;

    // Writable access; a value of another kind becomes an empty one of the asked kind first.
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // Dictionary lookup: none when this is not a dictionary or has no such key.
    const Value& operator[](std::string_view key) const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    std::string debugDescription() const;

  private:
    void setUnsigned(unsigned long long u);

    // The first alternatives are in the order of Kind; shared text comes last.
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Date,
                 std::shared_ptr<Data>, std::shared_ptr<Array>, std::shared_ptr<Dictionary>, Object,
                 std::shared_ptr<const std::string>>
        v_;
    static constexpr std::size_t kSharedTextIndex = 11;
    static_assert(std::is_same_v<std::variant_alternative_t<kSharedTextIndex, decltype(v_)>,
                                 std::shared_ptr<const std::string>> &&
                  std::size_t(Kind::Object) + 1 == kSharedTextIndex);
};
