// Reads XML property lists. A small parser of the subset property lists use: elements, character
// and the five predefined entity references, CDATA, comments, processing instructions and a
// document type (skipped; its entity declarations are not honoured).

#include "PropertyList_p.h"

#include <charconv>

namespace PropertyList::detail {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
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
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(std::int64_t y) {
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

Value integerFrom(std::string_view text) {
    text = trimmed(text);
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) base = 16, text.remove_prefix(2);
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        fail("bad or out-of-range <integer>");
    if (!negative) return Value(magnitude);
    if (magnitude > (std::uint64_t(1) << 63)) fail("an <integer> below the signed 64-bit range");
    return Value(std::int64_t(0 - magnitude));
}

Value realFrom(std::string_view text) {
    text = trimmed(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) fail("bad <real>");
    return value;
}

// [+-]YYYY-MM-DDTHH:MM:SSZ with a year of four or more digits.
Value dateFrom(std::string_view text) {
    text = trimmed(text);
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
    if (!text.empty() || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth[month - 1] + (month == 2 && isLeapYear(year)) || hour > 23 || minute > 59 ||
        second > 59)
        fail("bad <date>");
    std::int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    return Value::date(double(days * 86400 + hour * 3600 + minute * 60 + second));
}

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
        bits = (bits << 6) | std::uint32_t(v);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            data.push_back(std::uint8_t(bits >> bitCount));
        }
    }
    return data;
}

class XmlReader {
  public:
    explicit XmlReader(std::string_view text) : s_(text) {}

    Value read() {
        if (at("\xEF\xBB\xBF")) pos_ = 3;
        skipMisc(true);
        Tag tag = readStartTag();
        Value result;
        if (tag.name == "plist") {
            if (tag.empty) fail("the <plist> element is empty");
            skipMisc(false);
            result = readValue(readStartTag(), 0);
            skipMisc(false);
            readEndTag("plist");
        } else {
            result = readValue(tag, 0);
        }
        skipMisc(false);
        if (pos_ != s_.size()) fail("content after the property list");
        return result;
    }

  private:
    struct Tag {
        std::string_view name;
        bool empty; // <name/>
    };

    bool at(std::string_view token) const { return s_.substr(pos_).starts_with(token); }

    void skipSpace() {
        while (pos_ < s_.size() && isSpace(s_[pos_]))
            ++pos_;
    }

    void skipPast(std::string_view end) {
        std::size_t found = s_.find(end, pos_);
        if (found == std::string_view::npos) fail("unterminated markup");
        pos_ = found + end.size();
    }

    // Whitespace, comments, processing instructions and, before the root, a document type.
    void skipMisc(bool prolog) {
        for (;;) {
            skipSpace();
            if (at("<!--")) {
                skipPast("-->");
            } else if (at("<?")) {
                skipPast("?>");
            } else if (prolog && at("<!DOCTYPE")) {
                std::size_t stop = s_.find_first_of("[>", pos_);
                if (stop != std::string_view::npos && s_[stop] == '[') pos_ = stop, skipPast("]");
                skipPast(">");
            } else {
                return;
            }
        }
    }

    void expect(char c) {
        if (pos_ >= s_.size() || s_[pos_] != c) fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    std::string_view readName() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_]))
            ++pos_;
        if (pos_ == start) fail("expected a name");
        return s_.substr(start, pos_ - start);
    }

    Tag readStartTag() {
        if (!at("<") || at("</")) fail("expected an element");
        ++pos_;
        Tag tag{readName(), false};
        for (;;) {
            skipSpace();
            if (at("/>")) {
                pos_ += 2;
                tag.empty = true;
                return tag;
            }
            if (at(">")) {
                ++pos_;
                return tag;
            }
            readName();
            skipSpace();
            expect('=');
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                fail("expected a quoted attribute");
            char quote = s_[pos_++];
            skipPast(std::string_view(&quote, 1));
        }
    }

    void readEndTag(std::string_view name) {
        if (!at("</")) fail("expected </" + std::string(name) + ">");
        pos_ += 2;
        if (readName() != name) fail("expected </" + std::string(name) + ">");
        skipSpace();
        expect('>');
    }

    void readEntity(std::string& out) {
        std::size_t semicolon = s_.find(';', pos_);
        if (semicolon == std::string_view::npos || semicolon - pos_ > 12) fail("bad entity reference");
        std::string_view name = s_.substr(pos_ + 1, semicolon - pos_ - 1);
        pos_ = semicolon + 1;
        if (name == "lt")
            out.push_back('<');
        else if (name == "gt")
            out.push_back('>');
        else if (name == "amp")
            out.push_back('&');
        else if (name == "quot")
            out.push_back('"');
        else if (name == "apos")
            out.push_back('\'');
        else if (name.starts_with('#')) {
            name.remove_prefix(1);
            int base = 10;
            if (name.starts_with('x')) base = 16, name.remove_prefix(1);
            std::uint32_t code = 0;
            auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), code, base);
            if (name.empty() || error != std::errc() || end != name.data() + name.size() || code == 0 ||
                !appendCodePoint(code, out))
                fail("bad character reference");
        } else {
            fail("unknown entity &" + std::string(name) + ";");
        }
    }

    // Character data up to the element's end tag.
    std::string readText(std::string_view element) {
        std::string out;
        for (;;) {
            std::size_t stop = s_.find_first_of("<&\r", pos_);
            if (stop == std::string_view::npos) fail("unterminated <" + std::string(element) + ">");
            out.append(s_.substr(pos_, stop - pos_));
            pos_ = stop;
            if (at("&")) {
                readEntity(out);
            } else if (at("\r")) { // line ends read as "\n", as XML prescribes
                out.push_back('\n');
                pos_ += at("\r\n") ? 2 : 1;
            } else if (at("<![CDATA[")) {
                pos_ += 9;
                std::size_t end = s_.find("]]>", pos_);
                if (end == std::string_view::npos) fail("unterminated CDATA");
                out.append(s_.substr(pos_, end - pos_));
                pos_ = end + 3;
            } else if (at("<!--")) {
                skipPast("-->");
            } else {
                readEndTag(element);
                break;
            }
        }
        if (!isValidUtf8(out)) fail("text is not valid UTF-8");
        return out;
    }

    Value readValue(const Tag& tag, int depth) {
        if (depth > kMaxDepth) fail("containers are nested too deeply");
        const std::string_view name = tag.name;
        if (name == "dict") {
            Value::Dictionary dictionary;
            while (!tag.empty && !atEndTag()) {
                Tag keyTag = readStartTag();
                if (keyTag.name != "key") fail("expected <key> in <dict>");
                std::string key = keyTag.empty ? std::string() : readText("key");
                skipMisc(false);
                if (at("</")) fail("a <key> without a value");
                dictionary.insert_or_assign(std::move(key), readValue(readStartTag(), depth + 1));
            }
            if (!tag.empty) readEndTag(name);
            return dictionary;
        }
        if (name == "array") {
            Value::Array array;
            while (!tag.empty && !atEndTag())
                array.push_back(readValue(readStartTag(), depth + 1));
            if (!tag.empty) readEndTag(name);
            return array;
        }
        if (name == "true" || name == "false") {
            if (!tag.empty) readEndTag(name);
            return name == "true";
        }
        std::string text = tag.empty ? std::string() : readText(name);
        if (name == "string") return text;
        if (name == "integer") return integerFrom(text);
        if (name == "real") return realFrom(text);
        if (name == "date") return dateFrom(text);
        if (name == "data") return dataFrom(text);
        fail("unknown element <" + std::string(name) + ">");
    }

    bool atEndTag() {
        skipMisc(false);
        return at("</");
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

} // namespace

Value parseXml(std::string_view bytes) {
    return XmlReader(bytes).read();
}

} // namespace PropertyList::detail
