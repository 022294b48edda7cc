/*
 * Holds one dynamically typed value in the variant v_ and answers for it in whatever kind the
 * caller asks. Getters don't fail on another kind: numeric conversions give zero or false, and the
 * reference getters return shared empty constants. Arrays, dictionaries and data sit behind shared
 * pointers, and the mutable accessors detach an array or dictionary from other holders before it
 * is written. Comparison and conversion both rely on setUnsigned keeping small unsigned numbers in
 * signed form.
 */
#include "platform/foundation/Value.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace {

// Getters that return a reference need an object that outlives the call when the kind doesn't
// match; these serve every such call.
const std::string kEmptyText;
const Value::Data kEmptyData;
const Value::Array kEmptyArray;
const Value::Dictionary kEmptyDictionary;
const Value::Object kNoObject;
const Value kNone;

// Exact comparison of two numbers of any kind; unsigned values above INT64_MAX never equal a
// signed value, and a real equals an integer only when it holds exactly that integer.
bool numbersEqual(const Value& a, const Value& b) {
    using K = Value::Kind;
    // Bool counts as an integer, so true equals 1 and, through the real branch, 1.0.
    auto isInteger = [](K k) { return k == K::Bool || k == K::Int || k == K::UInt; };
    if (isInteger(a.kind()) && isInteger(b.kind())) {
        bool aBig = a.kind() == K::UInt, bBig = b.kind() == K::UInt;
        if (aBig != bBig) return false; // a UInt value is always above INT64_MAX
        return aBig ? a.toUInt64() == b.toUInt64() : a.toInt64() == b.toInt64();
    }
    const Value& real = a.kind() == K::Real ? a : b;
    const Value& other = a.kind() == K::Real ? b : a;
    double d = real.toDouble();
    if (other.kind() == K::Real) return d == other.toDouble();
    // Comparing as doubles is not enough: 2^63 + 1 rounds to 2^63 as a double, so the real 2^63
    // would seem equal. Casting back to an integer tells them apart.
    if (other.kind() == K::UInt)
        // 2^64 itself (what UINT64_MAX rounds to) is past every uint64_t and must not be cast.
        return d >= 9223372036854775808.0 && d < 18446744073709551616.0 && d == double(other.toUInt64()) &&
               std::uint64_t(d) == other.toUInt64();
    // Casting a double outside the int64_t range is undefined. -2^63 is itself representable and
    // stays in; 2^63 is not.
    if (std::isnan(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
    // Without the trunc test, 1.5 would be cast to 1 and equal the integer 1.
    return d == std::trunc(d) && std::int64_t(d) == other.toInt64();
}

} // namespace

Value::Value(Object o) {
    if (o) v_ = std::move(o);
}

// Gives each unsigned number one stored form: 5 becomes an Int, 2^63 stays a UInt. A UInt is
// therefore never zero and never equals an Int.
void Value::setUnsigned(unsigned long long u) {
    if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        v_ = std::int64_t(u);
    else
        v_ = std::uint64_t(u);
}

bool Value::isNumber() const {
    Kind k = kind();
    return k == Kind::Bool || k == Kind::Int || k == Kind::UInt || k == Kind::Real;
}

bool Value::toBool() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_);
    case Kind::Int:
        return std::get<std::int64_t>(v_) != 0;
    case Kind::UInt:
        return true;
    case Kind::Real:
        return std::get<double>(v_) != 0;
    default:
        return false;
    }
}

std::int64_t Value::toInt64() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Int:
        return std::get<std::int64_t>(v_);
    case Kind::UInt:
        // Wraps instead of clamping, unlike the real case below: UINT64_MAX becomes -1.
        return std::int64_t(std::get<std::uint64_t>(v_));
    case Kind::Real: {
        double d = std::get<double>(v_);
        if (std::isnan(d)) return 0;
        // Reals saturate at the ends of the range; between them the cast drops the fraction, so
        // -2.7 gives -2.
        if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
        if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
        return std::int64_t(d);
    }
    default:
        return 0;
    }
}

std::uint64_t Value::toUInt64() const {
    switch (kind()) {
    case Kind::UInt:
        return std::get<std::uint64_t>(v_);
    case Kind::Real: {
        double d = std::get<double>(v_);
        if (std::isnan(d)) return 0;
        // Negative reals go through int64_t so that they wrap as a negative Int does: -1.5 becomes
        // -1, then UINT64_MAX.
        if (d < 0)
            return std::uint64_t(std::int64_t(d > -9223372036854775808.0 ? d : -9223372036854775808.0));
        if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
        return std::uint64_t(d);
    }
    default:
        return std::uint64_t(toInt64());
    }
}

double Value::toDouble() const {
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Kind::Int:
        // Rounds above 2^53, where a double no longer holds every integer.
        return double(std::get<std::int64_t>(v_));
    case Kind::UInt:
        return double(std::get<std::uint64_t>(v_));
    case Kind::Real:
        return std::get<double>(v_);
    default:
        return 0;
    }
}

// A null pointer yields none, which lets text() dereference the shared form unchecked.
Value Value::sharedText(std::shared_ptr<const std::string> text) {
    Value value;
    if (text) value.v_ = std::move(text);
    return value;
}

const std::string& Value::text() const {
    // Text has two stored forms. The shared one must be tested first, as std::get<std::string>
    // would throw on it.
    if (const auto* shared = std::get_if<kSharedTextIndex>(&v_)) return **shared;
    return isText() ? std::get<std::string>(v_) : kEmptyText;
}

double Value::dateValue() const {
    return isDate() ? std::get<Date>(v_).secondsSince1970 : 0;
}

const Value::Data& Value::data() const {
    return isData() ? *std::get<std::shared_ptr<Data>>(v_) : kEmptyData;
}

const Value::Array& Value::array() const {
    return isArray() ? *std::get<std::shared_ptr<Array>>(v_) : kEmptyArray;
}

const Value::Dictionary& Value::dictionary() const {
    return isDictionary() ? *std::get<std::shared_ptr<Dictionary>>(v_) : kEmptyDictionary;
}

const Value::Object& Value::object() const {
    return isObject() ? std::get<Object>(v_) : kNoObject;
}

// A value of another kind is discarded and becomes an empty array.
Value::Array& Value::mutableArray() {
    if (!isArray()) v_ = std::make_shared<Array>();
    auto& p = std::get<std::shared_ptr<Array>>(v_);
    if (p.use_count() > 1) p = std::make_shared<Array>(*p);
    return *p;
}

// Copies the dictionary only while another value shares it. UserDefaults::save depends on this: it
// may merge into a copy of values_, which must stay unchanged if the write fails.
Value::Dictionary& Value::mutableDictionary() {
    if (!isDictionary()) v_ = std::make_shared<Dictionary>();
    auto& p = std::get<std::shared_ptr<Dictionary>>(v_);
    if (p.use_count() > 1) p = std::make_shared<Dictionary>(*p);
    return *p;
}

// A missing key and a non-dictionary both answer none. The reference points into the dictionary,
// so it lasts only while that entry does.
const Value& Value::operator[](std::string_view key) const {
    if (!isDictionary()) return kNone;
    const auto& d = dictionary();
    auto it = d.find(key);
    return it == d.end() ? kNone : it->second;
}

bool Value::operator==(const Value& other) const {
    // Numbers come before the kind check because equal ones may differ in kind, such as 1 and 1.0.
    if (isNumber() && other.isNumber()) return numbersEqual(*this, other);
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::None:
        return true;
    case Kind::Text:
        return text() == other.text();
    case Kind::Date:
        return dateValue() == other.dateValue();
    case Kind::Data:
        return data() == other.data();
    case Kind::Array:
        return array() == other.array();
    case Kind::Dictionary:
        return dictionary() == other.dictionary();
    case Kind::Object:
        return object() == other.object();
    default:
        return false;
    }
}

std::string Value::debugDescription() const {
    std::ostringstream out;
    switch (kind()) {
    case Kind::None:
        out << "none";
        break;
    case Kind::Bool:
        out << (toBool() ? "true" : "false");
        break;
    case Kind::Int:
        out << toInt64();
        break;
    case Kind::UInt:
        out << toUInt64();
        break;
    case Kind::Real:
        out << toDouble();
        break;
    case Kind::Text:
        out << '"' << text() << '"';
        break;
    case Kind::Date:
        out << "date(" << dateValue() << ")";
        break;
    case Kind::Data:
        out << "data(" << data().size() << ")";
        break;
    case Kind::Array: {
        out << '[';
        // The separator is empty for the first element and set after it, giving "[1, 2]".
        const char* sep = "";
        for (const auto& v : array())
            out << sep << v.debugDescription(), sep = ", ";
        out << ']';
        break;
    }
    case Kind::Dictionary: {
        out << '{';
        const char* sep = "";
        for (const auto& [k, v] : dictionary())
            out << sep << k << ": " << v.debugDescription(), sep = ", ";
        out << '}';
        break;
    }
    case Kind::Object:
        out << "object";
        break;
    }
    return out.str();
}
