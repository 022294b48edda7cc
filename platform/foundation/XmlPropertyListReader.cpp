// Reads XML property lists from the element tree expat builds.

#include "platform/foundation/PropertyList_p.h"
#include "platform/foundation/Xml.h"

#include <charconv>

namespace PropertyList::detail {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its end.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives -400 / 400 = -1, where plain division would
    // give 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // March is month 0, so 1 March is day 0 and 1 January is (153 * 10 + 2) / 5 = 306.
    const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 years. For 1970-01-01 the year is 1969, era 4 and day
    // 135080 of it: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(std::int64_t y) {
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

Value integerFrom(std::string_view text) {
    text = trimmed(text);
    bool negative = !text.empty() && text.front() == '-';
    // The sign is taken off by hand because from_chars accepts no sign for an unsigned type; a
    // second sign therefore fails below. The hexadecimal prefix comes after it, so "-0x10" gives
    // -16.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) base = 16, text.remove_prefix(2);
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The check of end rejects trailing characters, as in "12a", which from_chars alone would
    // accept as 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        fail("bad or out-of-range <integer>");
    if (!negative) return Value(magnitude);
    // Exactly 2^63 passes, being the magnitude of the smallest signed value.
    if (magnitude > (std::uint64_t(1) << 63)) fail("an <integer> below the signed 64-bit range");
    // Negated while still unsigned, where wrapping is defined; as a signed number 2^63 could not
    // be represented.
    return Value(std::int64_t(0 - magnitude));
}

Value realFrom(std::string_view text) {
    text = trimmed(text);
    // from_chars reads a leading minus but not a plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) fail("bad <real>");
    return value;
}

// [+-]YYYY-MM-DDTHH:MM:SSZ with a year of four or more digits.
Value dateFrom(std::string_view text) {
    text = trimmed(text);
    // Takes one field and its terminator off the front of text, so the calls below must stay in
    // the order of the fields. The limit on digits also keeps the arithmetic on years well inside
    // 64 bits.
    auto number = [&](std::size_t minDigits, std::size_t maxDigits, char terminator) {
        std::size_t digits = 0;
        std::int64_t value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < maxDigits)
            value = value * 10 + (text[digits++] - '0');
        if (digits < minDigits || digits >= text.size() || text[digits] != terminator) fail("bad <date>");
        text.remove_prefix(digits + 1);
        return value;
    };
    bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    std::int64_t year = number(4, 9, '-');
    if (negative) year = -year;
    std::int64_t month = number(2, 2, '-'), day = number(2, 2, 'T');
    std::int64_t hour = number(2, 2, ':'), minute = number(2, 2, ':'), second = number(2, 2, 'Z');
    static const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes daysInMonth. The leap test adds 1 to February's 28,
    // and text left over after the Z is refused.
    if (!text.empty() || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth[month - 1] + (month == 2 && isLeapYear(year)) || hour > 23 || minute > 59 ||
        second > 59)
        fail("bad <date>");
    std::int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    return Value::date(double(days * 86400 + hour * 3600 + minute * 60 + second));
}

// Decodes base64: each character adds six bits, and a byte is taken off as soon as eight are
// waiting. Whitespace may stand anywhere.
Value dataFrom(std::string_view text) {
    Value::Data data;
    data.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int bitCount = 0;
    bool padding = false;
    for (char c : text) {
        int v;
        if (isSpace(c)) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            fail("bad character in <data>");
        if (padding) fail("<data> continues after its padding");
        // Bits already written out are shifted upwards and dropped by the cast below, so nothing
        // needs clearing. "TW" gives 19 * 64 + 22 = 1238 in 12 bits; shifted right by 4 that is
        // 77, the first byte, with 4 bits waiting.
        bits = (bits << 6) | std::uint32_t(v);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            data.push_back(std::uint8_t(bits >> bitCount));
        }
    }
    // Fewer than eight leftover bits are dropped: "TQ==" gives one byte and leaves four bits.
    return data;
}

void requireBlank(const Xml::Element& element) {
    if (!trimmed(element.text).empty()) fail("text inside <" + element.name + ">");
}

void spend(Budget& budget, std::uint64_t bytes) {
    if (!budget.spend(bytes)) fail(kBeyondBudget);
}

// Counts as the binary reader does: each value's place in its container (the caller's), a
// container's own allocation, and the bytes of texts and keys.
Value valueFrom(const Xml::Element& element, int depth, Budget& budget) {
    // The outermost value has depth 0. The test comes before the element's kind is known, so it
    // holds for plain values as well as containers.
    if (depth > kMaxDepth) fail("containers are nested too deeply");
    const std::string& name = element.name;
    if (name == "dict" || name == "array") requireBlank(element);
    const auto& children = element.children;
    // Charged before the vectors below are reserved. In a dict, keys and values each count as a
    // slot; an empty container costs only its place in its parent.
    if ((name == "dict" || name == "array") && !children.empty())
        spend(budget, Budget::kContainerBytes + children.size() * Budget::kSlotBytes);
    if (name == "dict") {
        Value::Dictionary::Entries entries;
        entries.reserve(children.size() / 2);
        for (std::size_t i = 0; i < children.size(); i += 2) {
            if (children[i].name != "key") fail("expected <key> in <dict>");
            if (!children[i].children.empty()) fail("an element inside <key>");
            // Catches an odd number of children before children[i + 1] is read.
            if (i + 1 == children.size()) fail("a <key> without a value");
            spend(budget, children[i].text.size());
            entries.emplace_back(children[i].text, valueFrom(children[i + 1], depth + 1, budget));
        }
        // A repeated key keeps the last value.
        return Value::Dictionary::fromUnsorted(std::move(entries));
    }
    if (name == "array") {
        Value::Array array;
        array.reserve(children.size());
        for (const Xml::Element& child : children)
            array.push_back(valueFrom(child, depth + 1, budget));
        return array;
    }
    if (!children.empty()) fail("an element inside <" + name + ">");
    if (name == "true" || name == "false") {
        requireBlank(element);
        return name == "true";
    }
    if (name == "string") {
        spend(budget, element.text.size());
        return element.text;
    }
    if (name == "integer") return integerFrom(element.text);
    if (name == "real") return realFrom(element.text);
    if (name == "date") return dateFrom(element.text);
    if (name == "data") {
        // Charged by encoded length, which is more than dataFrom() reserves, as four characters
        // make three bytes.
        spend(budget, element.text.size());
        return dataFrom(element.text);
    }
    fail("unknown element <" + name + ">");
}

} // namespace

Value parseXml(std::string_view bytes, Budget& spare) {
    // The element tree and the values made from it, which it outlives, count against one budget.
    Budget budget(bytes.size());
    // The plist element is level 1 and the outermost value, at depth 0, level 2, so a value at
    // kMaxDepth sits at level kMaxDepth + 2. The tree limit thus admits whatever valueFrom()
    // would.
    Xml::ParseResult document = Xml::parse(bytes, kMaxDepth + 2, budget.left());
    if (!document.root) fail(document.tooLarge ? kBeyondBudget : document.error);
    // The extra slot is for the outermost value, which has no container to count its place.
    spend(budget, document.bytes + Budget::kSlotBytes);
    // The root may be <plist> around one value, or the value itself.
    const Xml::Element* root = &*document.root;
    if (root->name == "plist") {
        requireBlank(*root);
        if (root->children.size() != 1) fail("<plist> must hold exactly one value");
        root = &root->children.front();
    }
    Value value = valueFrom(*root, 0, budget);
    // Handed back only after the whole value is built, with the tree's bytes still counted as
    // spent.
    spare = budget;
    return value;
}

} // namespace PropertyList::detail
