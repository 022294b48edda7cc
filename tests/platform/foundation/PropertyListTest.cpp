/*
 * Checks the property list reader and writer from both sides: bytes go through parse or readFile,
 * values through encodeBinary or writeBinaryFile, and results are mostly compared as typed()
 * strings. sample() supplies one broad value, and the same value built for Python's plistlib gives
 * an independent reader and writer to test against, so python3 must be runnable. Object tables
 * assembled by hand reach forms and damage that sample() does not cover. Later tests measure the
 * limits on repeated references, where the writer has to stay inside what the reader accepts.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/ZKLog.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HandMadePropertyList.h"
#include "tests/support/TemporaryFolder.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace std::string_literals;

namespace {

// Renders a value with its kind, so that 1, 1.0 and true differ and a failure shows the whole shape.
std::string typed(const Value& value) {
    // The longest "%.17g" output is 24 characters, as in -2.2250738585072014e-308. With the
    // "date:" prefix and the terminator that makes 30, so 40 is enough.
    char number[40];
    switch (value.kind()) {
    case Value::Kind::None:
        return "null";
    case Value::Kind::Bool:
        return value.toBool() ? "true" : "false";
    case Value::Kind::Int:
        return "i:" + std::to_string(value.toInt64());
    case Value::Kind::UInt:
        return "u:" + std::to_string(value.toUInt64());
    case Value::Kind::Real:
        // Seventeen significant digits tell any two different doubles apart, so equal strings mean
        // equal numbers. Infinity and NaN also get a printable form, which lets a NaN be compared
        // as text.
        std::snprintf(number, sizeof number, "r:%.17g", value.toDouble());
        return number;
    case Value::Kind::Date:
        std::snprintf(number, sizeof number, "date:%.17g", value.dateValue());
        return number;
    case Value::Kind::Text:
        return '"' + value.text() + '"';
    case Value::Kind::Data: {
        std::string out = "data:";
        for (std::uint8_t byte : value.data())
            std::snprintf(number, sizeof number, "%02x", byte), out += number;
        return out;
    }
    case Value::Kind::Array: {
        // The opening bracket is the first character, so a size above 1 means an element has
        // already been written and a comma is due. This works because no element renders as an
        // empty string; even empty text gives two quotes.
        std::string out = "[";
        for (const Value& element : value.array())
            out += (out.size() > 1 ? "," : "") + typed(element);
        return out + "]";
    }
    case Value::Kind::Dictionary: {
        std::string out = "{";
        for (const auto& [key, element] : value.dictionary())
            out += (out.size() > 1 ? "," : "") + key + ":" + typed(element);
        return out + "}";
    }
    case Value::Kind::Object:
        return "object";
    }
    return "?";
}

// Every kind a property list holds, including the edges of each; kept equal to sample() in kPlistlibScript.
Value sample() {
    Value::Array many;
    for (int i = 0; i < 70000; ++i)
        many.push_back(i); // more than 65535 objects: 4-byte references
    // Twenty entries are too many for the four-bit count in a binary marker, where 15 announces
    // that the count follows as an integer object. The text "fifteen chars!!" reaches the same
    // boundary for strings.
    Value::Dictionary manyKeys;
    for (int i = 0; i < 20; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "key%02d", i);
        manyKeys[key] = i;
    }
    // The integers sit on both sides of each storage width: 255 and 256, 65535 and 65536,
    // 4294967295 and 4294967296. The unsigned ones exceed the signed 64-bit range. Dates are
    // seconds since 1970, so 978307200 is 2001-01-01, and the last two are the first day of year 1
    // and the last second of year 9999, the ends of what Python's datetime can hold.
    return Value::Dictionary{
        {"bools", Value::Array{true, false}},
        {"ints", Value::Array{0, 1, 255, 256, 65535, 65536, 4294967295LL, 4294967296LL,
                              std::numeric_limits<std::int64_t>::max(), -1, -255,
                              std::numeric_limits<std::int64_t>::min()}},
        {"unsigned", Value::Array{std::uint64_t(1) << 63, std::numeric_limits<std::uint64_t>::max()}},
        {"reals", Value::Array{0.5, -1e300, std::numeric_limits<double>::max(), 5e-324,
                               std::numeric_limits<double>::infinity(), -0.0}},
        {"texts", Value::Array{"", "ascii", "fifteen chars!!", "<tag> & \"quotes\"", "héllo wörld", "✓ check",
                               "emoji 😀 pair", std::string(300, 'x')}},
        {"dates", Value::Array{Value::date(978307200), Value::date(-2208988800), Value::date(7271209815),
                               Value::date(-62135596800), Value::date(253402300799)}},
        {"data", Value::Array{Value::Data{},
                              [] {
                                  Value::Data all;
                                  for (int i = 0; i < 256; ++i)
                                      all.push_back(std::uint8_t(i));
                                  return Value(all);
                              }()}},
        {"nested", Value::Dictionary{{"empty array", Value::Array{}},
                                     {"empty dict", Value::Dictionary{}},
                                     {"deep", Value::Array{Value::Array{Value::Array{Value::Dictionary{
                                                  {"k", Value::Array{1, "two", Value::Dictionary{}}}}}}}}}},
        {"many keys", manyKeys},
        {"many objects", many},
    };
}

// In mode "check" the script loads a file and prints "same" or the keys that differ; "xml" and any
// other mode write the sample out and print "written". Its typed() tests bool before int because
// Python's bool is a subclass of int, and it compares floats by repr so that -0.0 and 0.0 differ.
const char* const kPlistlibScript = R"PY(
import datetime, plistlib, sys

def sample():
    d = datetime.datetime
    return {
        "bools": [True, False],
        "ints": [0, 1, 255, 256, 65535, 65536, 2**32 - 1, 2**32, 2**63 - 1, -1, -255, -2**63],
        "unsigned": [2**63, 2**64 - 1],
        "reals": [0.5, -1e300, 1.7976931348623157e308, 5e-324, float("inf"), -0.0],
        "texts": ["", "ascii", "fifteen chars!!", "<tag> & \"quotes\"", "héllo wörld", "✓ check",
                  "emoji 😀 pair", "x" * 300],
        "dates": [d(2001, 1, 1), d(1900, 1, 1), d(2200, 6, 1, 12, 30, 15), d(1, 1, 1), d(9999, 12, 31, 23, 59, 59)],
        "data": [b"", bytes(range(256))],
        "nested": {"empty array": [], "empty dict": {}, "deep": [[[{"k": [1, "two", {}]}]]]},
        "many keys": {"key%02d" % i: i for i in range(20)},
        "many objects": list(range(70000)),
    }

def typed(v):
    if isinstance(v, bool): return ("bool", v)
    if isinstance(v, int): return ("int", v)
    if isinstance(v, float): return ("real", repr(v))
    if isinstance(v, datetime.datetime): return ("date", v.isoformat())
    if isinstance(v, dict): return {k: typed(x) for k, x in v.items()}
    if isinstance(v, list): return [typed(x) for x in v]
    return (type(v).__name__, v)

mode, path = sys.argv[1], sys.argv[2]
if mode == "check":
    with open(path, "rb") as f:
        loaded, expected = plistlib.load(f), sample()
    differing = [k for k in expected if typed(loaded.get(k)) != typed(expected[k])]
    print("same" if not differing and loaded.keys() == expected.keys() else "differs in %r" % differing)
else:
    with open(path, "wb") as f:
        plistlib.dump(sample(), f, fmt=plistlib.FMT_XML if mode == "xml" else plistlib.FMT_BINARY)
    print("written")
)PY";

// Runs the plistlib script in `mode` on `path`; its output.
std::string runPlistlib(const TemporaryHome& home, const std::string& mode, const std::string& path) {
    const std::string script = home.path() + "/plistlib_helper.py";
    std::ofstream(script) << kPlistlibScript;
    // Standard error is folded into the output, so a Python traceback or a missing interpreter
    // appears in the failed comparison. Callers check the returned text and not an exit status.
    FILE* pipe = popen(("python3 '" + script + "' " + mode + " '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return "cannot start python3";
    std::string output;
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop; a short but non-zero read is
    // still appended.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    pclose(pipe);
    // print() ends its line with a newline, which has to go before callers can compare with "same"
    // or "written".
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Objects 0..count-1 where each array holds the next; the last is an empty array.
std::string nestedArrays(int count) {
    std::vector<std::string> objects;
    // Each object is a one-element array (0xA1) with a two-byte reference, since the tests need
    // more than 256 objects. A count of 3 gives A1 0001, A1 0002 and A0, which reads as [[[]]].
    // The order matters: object 0 is the outermost array.
    for (int i = 0; i + 1 < count; ++i)
        objects.push_back("\xA1" + bigEndian(i + 1, 2));
    objects.push_back("\xA0");
    return handMade(objects, 2);
}

// Every element and markup form the XML reader knows.
const char* const kXmlDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment -->
<dict>
	<key>big</key><integer>18446744073709551615</integer>
	<key>min</key><integer>-9223372036854775808</integer>
	<key>hex</key><integer>0x1F</integer>
	<key>real</key><real>2.5e-3</real>
	<key>infinite</key><real>-infinity</real>
	<key>old</key><date>0100-02-28T23:59:59Z</date>
	<key>far</key><date>12345-06-01T00:00:00Z</date>
	<key>leap</key><date>2000-02-29T12:00:00Z</date>
	<key>data</key><data>
	AAEC
	/w==
	</data>
	<key>text</key><string>a &lt;b&gt; &amp; &#233;&#x1F600; <![CDATA[<raw>]]>
line</string>
	<key>empties</key><array><string/><dict/><array/><data/><true/><false></false></array>
	<key></key><string>empty key</string>
</dict>
</plist>
)";

// Nests `count` arrays, the same depth that nestedArrays gives for that count, so the two formats
// can be held to one limit. A count of 2 gives an array holding one empty array.
std::string nestedXmlArrays(int count) {
    std::string xml = "<plist>";
    for (int i = 0; i < count; ++i)
        xml += "<array>";
    for (int i = 0; i < count; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

} // namespace

TEST(PropertyList, EveryKindRoundTripsThroughAFile) {
    TemporaryHome home;
    const std::string path = home.path() + "/all.plist";
    Value value = sample();
    // These values are added here and not in sample(), which has to stay equal to the Python
    // version.
    Value::Dictionary& extra = value.mutableDictionary();
    extra["fractional date"] = Value::date(1710059415.25);
    extra["far future"] = Value::date(1e15);
    extra["nan"] = std::numeric_limits<double>::quiet_NaN();
    extra["float input"] = 0.1f;
    extra["null"] = Value();
    // An empty optional means success; otherwise it carries the error.
    ASSERT_EQ(PropertyList::writeBinaryFile(path, value), std::nullopt);

    PropertyList::ReadResult read = PropertyList::readFile(path);
    // The streamed message is evaluated only when the assertion fails, so `error` is not
    // dereferenced after a successful read.
    ASSERT_TRUE(read.value) << read.error->message;
    EXPECT_FALSE(read.missing);
    EXPECT_EQ(typed(*read.value), typed(value));
    // NaN is unequal to itself, so it is tested by its class and not by value.
    EXPECT_TRUE(std::isnan((*read.value)["nan"].toDouble()));
    // Element 5 is -0.0. It compares equal to 0.0, so the sign bit is what shows that it survived.
    EXPECT_TRUE(std::signbit((*read.value)["reals"].array()[5].toDouble()));
}

TEST(PropertyList, ScalarRootsRoundTrip) {
    // None of these roots is a container, so the single object has to be reached directly as the
    // top object of the file.
    for (const Value& root : {Value(42), Value("text"), Value(std::numeric_limits<std::uint64_t>::max()),
                              Value::date(-1e12), Value(Value::Data{1, 2, 3})}) {
        SCOPED_TRACE(typed(root));
        PropertyList::ParseResult parsed = PropertyList::parse(PropertyList::encodeBinary(root).bytes);
        ASSERT_TRUE(parsed.value);
        EXPECT_EQ(typed(*parsed.value), typed(root));
    }
}

TEST(PropertyList, ReadsWhatPlistlibWrote) {
    TemporaryHome home;
    // One expected value serves both formats, so the XML and binary readers must also agree on
    // kinds, not just on numbers.
    for (const char* mode : {"binary", "xml"}) {
        SCOPED_TRACE(mode);
        const std::string path = home.path() + "/python-" + mode + ".plist";
        ASSERT_EQ(runPlistlib(home, mode, path), "written");
        PropertyList::ReadResult read = PropertyList::readFile(path);
        ASSERT_TRUE(read.value) << read.error->message;
        EXPECT_EQ(typed(*read.value), typed(sample()));
    }
}

TEST(PropertyList, PlistlibReadsWhatWeWrote) {
    TemporaryHome home;
    const std::string path = home.path() + "/ours.plist";
    ASSERT_EQ(PropertyList::writeBinaryFile(path, sample()), std::nullopt);
    EXPECT_EQ(runPlistlib(home, "check", path), "same");
}

TEST(PropertyList, RepeatedStringsAndNumbersAreStoredOnce) {
    Value::Array records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(Value::Dictionary{{"a fairly long key name", 7}, {"state", "finished"}});
    std::size_t size = PropertyList::encodeBinary(records).bytes.size();
    // Per record: a marker, four 2-byte references, a 2-byte offset and the array's reference to it.
    EXPECT_LT(size, 1000u * 13 + 100);
}

TEST(PropertyList, ReadsHandMadeFormsOtherWritersUse) {
    // Marker 0x22 is a four-byte real, and 3FC00000 is 1.5. The `s` suffix keeps the zero bytes,
    // which would otherwise end the literal early.
    const std::string floatOnePointFive = "\x22\x3F\xC0\x00\x00"s;
    // Marker 0x14 announces 16 bytes. Fifteen of 0xFF followed by 0xFE are -2 in two's complement,
    // a value that still fits 64 bits although its storage is wider.
    const std::string minusTwoIn16Bytes = "\x14" + std::string(8, '\xFF') + std::string(7, '\xFF') + "\xFE";
    // Some literals below are split, as in "\x53" "abc", because a hex escape swallows all hex
    // digits after it and a, b and c are hex digits. In the out-of-order cases k is 1, a is 2,
    // then k is 3: the later k wins and the result lists a before k.
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"float, 16-byte negative, ASCII",
         handMade({"\xA3\x01\x02\x03", floatOnePointFive, minusTwoIn16Bytes,
                   "\x53"
                   "abc"}),
         "[r:1.5,i:-2,\"abc\"]"},
        {"UTF-16 with a surrogate pair", handMade({"\x63\x00\xE9\xD8\x3D\xDE\x00"s}), "\"é😀\""},
        // Writers that cut a pair in half leave a lone surrogate: it reads as U+FFFD.
        {"pair cut at the end", handMade({"\x62\x00\x61\xD8\x3D"s}), "\"a\uFFFD\""},
        {"lone low surrogate", handMade({"\x61\xDE\x00"s}), "\"\uFFFD\""},
        {"high surrogate before a letter", handMade({"\x62\xD8\x3D\x00\x62"s}), "\"\uFFFDb\""},
        {"count in a following integer", handMade({"\x5F\x10\x03xyz"}), "\"xyz\""},
        {"null", handMade({"\x00"s}), "null"},
        {"repeated dictionary key keeps the last",
         handMade({"\xD2\x01\x01\x02\x03", "\x51k", "\x10\x01", "\x10\x02"}), "{k:i:2}"},
        {"keys out of order, one repeated apart",
         handMade({"\xD3\x01\x02\x01\x03\x04\x05", "\x51k",
                   "\x51"
                   "a",
                   "\x10\x01", "\x10\x02", "\x10\x03"}),
         "{a:i:2,k:i:3}"},
        {"XML keys out of order, one repeated apart",
         "<plist><dict><key>k</key><integer>1</integer><key>a</key><integer>2</integer>"
         "<key>k</key><integer>3</integer></dict></plist>",
         "{a:i:2,k:i:3}"},
        {"shared container", handMade({"\xA2\x01\x01", "\xA1\x02", "\x10\x05"}), "[[i:5],[i:5]]"},
        {"nesting at the limit", nestedArrays(513), ""},
        {"XML nesting at the limit", nestedXmlArrays(513), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyList::ParseResult parsed = PropertyList::parse(c.bytes);
        ASSERT_TRUE(parsed.value) << parsed.error->message;
        // The nesting cases leave `expected` empty because it is enough that 513 levels are
        // accepted; 514 levels are among the malformed inputs.
        if (!c.expected.empty()) {
            EXPECT_EQ(typed(*parsed.value), c.expected);
        }
    }
}

TEST(PropertyList, LoneSurrogatesAreLoggedOncePerFile) {
    std::vector<std::string> logged;
    ZKLog::setSink([&](const std::string& message) { logged.push_back(message); });
    PropertyList::ParseResult parsed =
        PropertyList::parse(handMade({"\xA2\x01\x02", "\x61\xD8\x3D"s, "\x62\x00\x78\xDE\x00"s}));
    // The sink holds a reference to `logged`, so it is removed before the first ASSERT, which
    // could leave the function and destroy that vector.
    ZKLog::setSink(nullptr);
    ASSERT_TRUE(parsed.value);
    EXPECT_EQ(typed(*parsed.value), "[\"\uFFFD\",\"x\uFFFD\"]");
    // Each of the two strings has one unpaired half, a high one alone and a low one after "x".
    // They must be counted into a single message, not logged separately.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("2 unpaired UTF-16 surrogates"), std::string::npos) << logged[0];
}

TEST(PropertyList, ReadsXml) {
    PropertyList::ParseResult parsed = PropertyList::parse(kXmlDocument);
    ASSERT_TRUE(parsed.value) << parsed.error->message;
    // Keys come out sorted, with the empty key first, whatever their order in the document. The
    // base64 text is split over lines: AAEC gives 00 01 02 and /w== gives ff. 0x1F reads as 31,
    // and the CDATA section keeps its angle brackets as plain text.
    EXPECT_EQ(typed(*parsed.value),
              "{:\"empty key\",big:u:18446744073709551615,data:data:000102ff,"
              "empties:[\"\",{},[],data:,true,false],far:date:327416428800,hex:i:31,"
              "infinite:r:-inf,leap:date:951825600,min:i:-9223372036854775808,old:date:-59006361601,"
              "real:r:0.0025000000000000001,text:\"a <b> & é😀 <raw>\nline\"}");
}

TEST(PropertyList, MalformedInputIsAnError) {
    const std::string valid = handMade({"\xA2\x01\x02", "\x51k", "\x10\x01"});
    // Overwrites bytes inside the 32-byte trailer at the end without changing the length, so just
    // the chosen field is wrong. The cases use its layout: offset size at 6, object count at 8,
    // top object at 16 and offset table position at 24, each of the last three as eight big-endian
    // bytes.
    auto withTrailer = [&](std::size_t at, std::string bytes) {
        std::string out = valid;
        out.replace(out.size() - 32 + at, bytes.size(), bytes);
        return out;
    };
    // Many cases sit just past a limit: `valid` has objects 0 to 2, so top object 3 is the first
    // that does not exist, and 18446744073709551616 is one more than the largest unsigned 64-bit
    // number. The huge UTF-16 count is 2^63; at two bytes a character its size wraps to 0 in
    // 64-bit arithmetic, so a length check made by plain multiplication would pass it.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", "hello, world"},
        {"only a header", "bplist00"},
        {"other version", "bplist01" + valid.substr(8)},
        {"zero offset size", withTrailer(6, "\x00"s)},
        {"no objects", withTrailer(8, bigEndian(0, 8))},
        {"object count beyond the file", withTrailer(8, bigEndian(~0ull, 8))},
        {"top object missing", withTrailer(16, bigEndian(3, 8))},
        {"offset table beyond the file", withTrailer(24, bigEndian(1u << 20, 8))},
        {"offset table in the header", withTrailer(24, bigEndian(2, 8))},
        {"reference to no object", handMade({"\xA1\x07"})},
        {"object offset in the trailer",
         [&] {
             std::string out = valid;
             // The byte just before the trailer is the end of the offset table, so it belongs to
             // the last object. The new value points five bytes before the end of the file, inside
             // the trailer.
             out[out.size() - 32 - 1] = char(out.size() - 5);
             return out;
         }()},
        {"array contains itself", handMade({"\xA1\x00"})},
        {"dictionary contains itself", handMade({"\xD1\x01\x00", "\x51k"})},
        {"nested too deeply", nestedArrays(514)},
        {"exponential sharing",
         [] {
             std::vector<std::string> objects;
             // Each of 60 arrays refers twice to the next one. A few hundred bytes therefore
             // describe 2^60 values, far too many to expand, although no array contains itself.
             for (int i = 0; i < 60; ++i)
                 objects.push_back("\xA2" + std::string(2, char(i + 1)));
             objects.push_back("\x09");
             return handMade(objects);
         }()},
        {"huge array count", handMade({"\xAF\x13" + std::string(8, '\xFF')})},
        {"huge data count", handMade({"\x4F\x13\x7F" + std::string(7, '\xFF')})},
        {"huge UTF-16 count", handMade({"\x6F\x13\x80" + std::string(7, '\0')})},
        {"count of a bad kind", handMade({"\x4F\x23" + std::string(8, '\0')})},
        {"data runs past its end", handMade({"\x45\x01\x02"})},
        {"integer runs past its end", handMade({"\x13\x01"})},
        {"integer too wide", handMade({"\x15" + std::string(32, '\0')})},
        {"16-byte integer out of range", handMade({"\x14" + bigEndian(1, 8) + bigEndian(0, 8)})},
        {"non-string key", handMade({"\xD1\x01\x01", "\x10\x01"})},
        {"non-ASCII byte in an ASCII string", handMade({"\x51\xFF"})},
        {"unknown object type", handMade({"\x70"})},
        {"XML: not XML", "  not a plist"},
        {"XML: key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"XML: integer too big", "<plist><integer>18446744073709551616</integer></plist>"},
        {"XML: integer too small", "<plist><integer>-9223372036854775809</integer></plist>"},
        {"XML: empty integer", "<plist><integer/></plist>"},
        {"XML: bad real", "<plist><real>1.5x</real></plist>"},
        {"XML: bad month", "<plist><date>2024-13-01T00:00:00Z</date></plist>"},
        {"XML: February 29 of a common year", "<plist><date>2023-02-29T00:00:00Z</date></plist>"},
        {"XML: date without zone", "<plist><date>2024-01-01T00:00:00</date></plist>"},
        {"XML: bad base64", "<plist><data>@@@@</data></plist>"},
        {"XML: unknown element", "<plist><set/></plist>"},
        {"XML: unterminated string", "<plist><string>abc"},
        {"XML: mismatched end", "<plist><array></dict></plist>"},
        {"XML: unknown entity", "<plist><string>&nbsp;</string></plist>"},
        {"XML: surrogate reference", "<plist><string>&#xD800;</string></plist>"},
        {"XML: invalid UTF-8", "<plist><string>\xC3\x28</string></plist>"},
        {"XML: two roots", "<plist><true/></plist><plist><true/></plist>"},
        {"XML: nested too deeply", nestedXmlArrays(514)},
        {"XML: entity declaration", "<!DOCTYPE plist [<!ENTITY a \"x\"><!ENTITY b "
                                    "\"&a;&a;&a;&a;\">]><plist><string>&b;</string></plist>"},
        {"XML: external entity",
         "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><plist><string>&e;</string></plist>"},
        {"XML: text inside a container", "<plist><array>x<true/></array></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyList::ParseResult parsed = PropertyList::parse(c.bytes);
        // A refused document must yield no partial value, and all cases share one domain and code,
        // so callers can tell bad content from a failure to read the file.
        EXPECT_FALSE(parsed.value);
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(parsed.error->domain, PropertyList::kErrorDomain);
        EXPECT_EQ(parsed.error->code, PropertyList::Malformed);
    }
}

// Runs under AddressSanitizer: any read outside the buffer or runaway allocation fails the test.
TEST(PropertyList, TruncatedOrCorruptedFilesNeverCrash) {
    Value value = sample();
    // The loop below parses each prefix of the file, so its work grows with the square of the
    // size; the 70,000-element array would dominate it.
    value.mutableDictionary().erase("many objects");
    const std::string valid = PropertyList::encodeBinary(value).bytes;
    for (std::size_t length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(PropertyList::parse(valid.substr(0, length)).value) << "cut at " << length;
    const std::string_view xml = kXmlDocument;
    // Stopping before the closing plist tag means that each prefix is an incomplete document and
    // has to be refused.
    for (std::size_t length = 0; length < xml.rfind("</plist>"); ++length)
        EXPECT_FALSE(PropertyList::parse(xml.substr(0, length)).value) << "XML cut at " << length;

    // A fixed seed makes mt19937 give the same sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = valid;
        int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i) {
            // Half of the damage goes to the trailer and offset table, where it hurts most.
            std::size_t at = round % 2 ? bytes.size() - 1 - random() % 200 : random() % bytes.size();
            bytes[at] = char(random());
        }
        PropertyList::ParseResult parsed = PropertyList::parse(bytes);
        // A changed byte may land in text or happen to equal the old one, so a successful parse is
        // allowed. What must hold is that exactly one of value and error is set.
        EXPECT_NE(parsed.value.has_value(), parsed.error.has_value());
    }
}

TEST(PropertyList, UnstorableValuesAreRefused) {
    struct Case {
        const char* name;
        Value value;
    };
    // The address of this int stands for a tree item. The function passed along with it is empty,
    // so nothing tries to delete the int.
    static int pretendItem;
    const Case cases[] = {
        {"tree item",
         Value::Array{Value(Value::Object(reinterpret_cast<ZKTreeItem*>(&pretendItem), [](ZKTreeItem*) {}))}},
        {"invalid UTF-8", Value::Dictionary{{"k", std::string("\xC3\x28")}}},
        {"invalid UTF-8 key", Value::Dictionary{{std::string("\xFF"), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyList::EncodeResult encoded = PropertyList::encodeBinary(c.value);
        ASSERT_TRUE(encoded.error);
        EXPECT_EQ(encoded.error->code, PropertyList::Unstorable);
    }
    // 600 levels exceed the 513 that the reader accepts, so the writer has to refuse the value and
    // not produce a file that cannot be read back.
    Value tooDeep;
    for (int i = 0; i < 600; ++i)
        tooDeep = Value::Array{tooDeep};
    EXPECT_TRUE(PropertyList::encodeBinary(tooDeep).error);
}

// Our reader refused what our writer made: 10,000 records sharing one long note (stored once) were
// counted as 10,000 notes, past the reader's bound, and a working copy like that could not be opened
// again. The writer stores a repeat once only while the copies stay well inside that bound.
TEST(PropertyList, TextSharedByManyRecordsIsReadBackWithinTheBound) {
    // At 2,000 bytes a note, 10,000 copies would take 20 MB, so a result below 1 MB shows that the
    // note is shared. At 8,000 bytes the copies come to 80 MB, and the wider limits leave the
    // writer room to repeat the text.
    const struct {
        std::size_t noteBytes;
        const char* note; // "é" makes a note of two-byte characters
        std::size_t atMostBytes;
    } cases[] = {{2000, "n", 1'000'000}, {8000, "n", 100'000'000}, {8000, "\xC3\xA9", 200'000'000}};
    for (const auto& c : cases) {
        std::string text;
        while (text.size() < c.noteBytes)
            text += c.note;
        // Two bytes are taken so that the label holds a whole "é" and not half of one.
        SCOPED_TRACE(text.substr(0, 2) + " " + std::to_string(c.noteBytes));
        const Value note = Value::sharedText(std::make_shared<const std::string>(text));
        Value::Array records;
        for (int i = 0; i < 10000; ++i)
            records.push_back(Value::Dictionary{{"note", note}, {"number", i}});
        const PropertyList::EncodeResult encoded = PropertyList::encodeBinary(records);
        ASSERT_FALSE(encoded.error);
        EXPECT_LT(encoded.bytes.size(), c.atMostBytes);
        const PropertyList::ParseResult parsed = PropertyList::parse(encoded.bytes);
        ASSERT_FALSE(parsed.error) << parsed.error->message;
        ASSERT_EQ(parsed.value->array().size(), 10000u);
        EXPECT_EQ(parsed.value->array()[9999]["note"].text(), text);
    }
}

// A 1 MiB text or data value referenced a hundred times in a 1 MiB file read as one shared value,
// and every reader that copied it (tree items, settings, lists, a save writing data again at each
// reference) built a hundred copies, far past the bound. Each reference now counts its bytes; a
// value repeated within the bound is still held once more and then shared.
TEST(PropertyList, RepeatedReferencesToOneLongObjectStayWithinTheBound) {
    constexpr std::size_t mebibyte = 1 << 20;
    // The high half of each marker gives the kind, 5 for ASCII text and 4 for data. Both kinds go
    // through the same checks.
    const struct {
        const char* name;
        std::uint8_t marker;
    } shared[] = {{"text", 0x50}, {"data", 0x40}};
    for (const auto& c : shared) {
        SCOPED_TRACE(c.name);
        const PropertyList::ParseResult parsed =
            PropertyList::parse(keysReferringToOneObject(32, longObject(c.marker, mebibyte)));
        ASSERT_TRUE(parsed.value) << parsed.error->message;
        const Value::Dictionary& entries = parsed.value->dictionary();
        ASSERT_EQ(entries.size(), 32u);
        // Buffer addresses are collected, not contents, so entries that share storage collapse
        // into one. Thirty-two separate copies would leave 32 addresses.
        std::set<const void*> buffers;
        for (const auto& [key, element] : entries)
            buffers.insert(element.isText() ? static_cast<const void*>(element.text().data())
                                            : static_cast<const void*>(element.data().data()));
        EXPECT_EQ(buffers.size(), 2u) << "decoded once, and once more to share";
        const Value& last = (*parsed.value)["k31"];
        EXPECT_EQ(last, (*parsed.value)["k0"]);
        // The value is either text or data and the other accessor gives an empty result, so the
        // sum is its length in both rounds.
        EXPECT_EQ(last.text().size() + last.data().size(), mebibyte);

        // The file is still about 1 MiB, but 100 references count as 100 MiB, where the 32 MiB
        // above was accepted.
        const PropertyList::ParseResult tooMany =
            PropertyList::parse(keysReferringToOneObject(100, longObject(c.marker, mebibyte)));
        ASSERT_TRUE(tooMany.error);
        EXPECT_EQ(tooMany.error->code, PropertyList::Malformed);
    }
    // Keys cannot be shared at all.
    const std::string mebibyteKey = longObject(0x50, mebibyte);
    // The outer array refers 1,024 times to one dictionary whose key is 1 MiB long. Expanded, the
    // keys alone would take 1 GiB.
    const PropertyList::ParseResult keys = PropertyList::parse(handMade(
        {"\xAF\x11" + bigEndian(1024, 2) + std::string(1024, '\x01'), "\xD1\x02\x03", mebibyteKey, "\x09"}));
    ASSERT_TRUE(keys.error);
    EXPECT_EQ(keys.error->code, PropertyList::Malformed);
}

// Every reference to a short data value made a heap copy of it: a file of one-byte references to
// one 3-byte data value took about a hundred times its size in memory.
TEST(PropertyList, RepeatedShortDataIsShared) {
    const PropertyList::ParseResult parsed = PropertyList::parse(handMade({"\xA3\x01\x01\x01", "\x43" "abc"}));
    ASSERT_TRUE(parsed.value) << parsed.error->message;
    const Value::Array& elements = parsed.value->array();
    EXPECT_EQ(elements[0].data(), (Value::Data{'a', 'b', 'c'}));
    EXPECT_EQ(elements[0], elements[2]);
    // Elements 1 and 2 must point to the same buffer. Element 0 is compared by value only, since
    // the first reading may keep a buffer of its own.
    EXPECT_EQ(elements[1].data().data(), elements[2].data().data());
}

// An array of sixteen million one-byte references to one `true` (16 MiB, 20 KB of gzip) was read as
// 640 MiB of values, and 16 MiB of <true/> took 420 MiB: only text and data bytes counted against
// the bound. Every value now counts what it takes, its place in its container included.
TEST(PropertyList, ManyReferencesToOneValueAreRefusedPastTheBound) {
    const auto binaryArray = [](std::size_t count) { // `count` references to one `true`
        return handMade({"\xAF\x12" + bigEndian(count, 4) + std::string(count, '\x01'), "\x09"});
    };
    // In a binary dictionary all key references come first and all value references after them,
    // hence the run of 0x01 followed by the run of 0x02.
    const auto binaryDictionary = [](std::size_t count) { // `count` entries naming "k" and one `true`
        return handMade(
            {"\xDF\x12" + bigEndian(count, 4) + std::string(count, '\x01') + std::string(count, '\x02'),
             "\x51k", "\x09"});
    };
    const auto xmlArray = [](std::size_t count) {
        std::string xml = "<plist><array>";
        for (std::size_t i = 0; i < count; ++i)
            xml += "<true/>";
        return xml + "</array></plist>";
    };
    // The numbers in the case comments fit together: 2.8 million references at 40 - 16 = 24 bytes
    // each make about 67 million bytes beyond what the file size allows for, and 1.37 million
    // entries at 81 - 32 = 49 make about the same.
    const struct {
        const char* name;
        std::string bytes;
        std::size_t entries; // of the value read; none when refused
    } cases[] = {
        // 40 bytes a reference against 16 a file byte: the bound lies near 2.8 million.
        {"binary array", binaryArray(2'790'000), 2'790'000},
        {"binary array past the bound", binaryArray(2'800'000), 0},
        // 81 bytes an entry against 32: near 1.37 million.
        {"binary dictionary", binaryDictionary(1'360'000), 1},
        {"binary dictionary past the bound", binaryDictionary(1'380'000), 0},
        {"XML array", xmlArray(200'000), 200'000},
        {"XML array past the bound", xmlArray(2'500'000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyList::ParseResult parsed = PropertyList::parse(c.bytes);
        if (!c.entries) {
            ASSERT_TRUE(parsed.error);
            EXPECT_EQ(parsed.error->code, PropertyList::Malformed);
            continue;
        }
        ASSERT_TRUE(parsed.value) << parsed.error->message;
        // The root is either an array or a dictionary and the other accessor is empty, so one sum
        // covers both. The dictionary ends with a single entry because each of its 1,360,000
        // entries uses the key "k".
        EXPECT_EQ(parsed.value->array().size() + parsed.value->dictionary().size(), c.entries);
    }
}

// Our writer stored a number or short text once however often it was repeated: an array of 3.5
// million equal values made a file the reader refuses. Past what the reader's budget allows, a
// repeat is stored again, and most references still share.
TEST(PropertyList, ManyEqualValuesWrittenHereReadBack) {
    for (const Value& value : {Value(true), Value("x")}) {
        SCOPED_TRACE(value.debugDescription());
        // The parentheses select the count constructor; braces would make an array of two
        // elements, the number and the value.
        const Value many(Value::Array(3'500'000, value));
        const PropertyList::EncodeResult encoded = PropertyList::encodeBinary(many);
        ASSERT_FALSE(encoded.error);
        // Storing each element again would take at least 24 MB: one byte for the object, three for
        // its offset and three for a reference that can number 3.5 million objects. Staying under
        // 10 MB therefore needs most of them to share.
        EXPECT_LT(encoded.bytes.size(), 10'000'000u);
        const PropertyList::ParseResult parsed = PropertyList::parse(encoded.bytes);
        ASSERT_TRUE(parsed.value) << parsed.error->message;
        EXPECT_EQ(*parsed.value, many);
    }
}

TEST(PropertyList, SharedTextBehavesAsTextAndSurvivesCopiesThreadsAndRewriting) {
    const std::string long_(100, 'y');
    // Three references to one long text (the last two shared) beside one equal text stored apart.
    const std::string bytes =
        handMade({"\xA4\x01\x01\x01\x02", "\x5F\x10\x64" + long_, "\x5F\x10\x64" + long_});
    const PropertyList::ParseResult parsed = PropertyList::parse(bytes);
    ASSERT_TRUE(parsed.value) << parsed.error->message;
    Value tree = *parsed.value;
    const Value& shared = tree.array()[2];
    ASSERT_EQ(shared.kind(), Value::Kind::Text);
    // Equality is tested with the shared text on each side, because the comparison must not depend
    // on which operand is shared.
    EXPECT_EQ(shared, Value(long_));
    EXPECT_EQ(Value(long_), shared);
    EXPECT_NE(shared, Value(std::string(99, 'y')));
    EXPECT_EQ(shared.debugDescription(), '"' + long_ + '"');

    // Replacing one copy leaves every other reference as it was.
    Value copy = tree;
    copy.mutableArray()[1] = "changed";
    EXPECT_EQ(tree.array()[1].text(), long_);
    EXPECT_EQ(copy.array()[2].text(), long_);

    // Copies made and dropped on other threads while this one reads.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([copy] {
            for (int i = 0; i < 10000; ++i) {
                Value again = copy.array()[2 + i % 2];
                EXPECT_EQ(again.text().size(), 100u);
            }
        });
    for (int i = 0; i < 10000; ++i)
        EXPECT_EQ(Value(tree.array()[3]).text().size(), 100u);
    for (auto& thread : threads)
        thread.join();

    const PropertyList::EncodeResult encoded = PropertyList::encodeBinary(tree);
    ASSERT_FALSE(encoded.error);
    EXPECT_LT(encoded.bytes.size(), bytes.size()) << "equal texts are written once";
    const PropertyList::ParseResult reread = PropertyList::parse(encoded.bytes);
    ASSERT_TRUE(reread.value);
    EXPECT_EQ(*reread.value, tree);
}

// A FIFO in place of a file made the read wait for a writer for ever.
TEST(PropertyList, PathThatIsNoRegularFileIsAnErrorNotAWait) {
    TemporaryHome home;
    const std::string fifo = home.path() + "/strings.plist";
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. Without a check of the file type the test would hang and not fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PropertyList::ReadResult read = PropertyList::readFile(fifo);
    EXPECT_FALSE(read.missing);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->domain, "File");
    EXPECT_NE(read.error->message.find("not a regular file"), std::string::npos);
}

TEST(PropertyList, MissingFileIsToldApartFromDamagedOrUnreadableOne) {
    TemporaryHome home;
    // A missing file is a normal outcome with its own flag and no error, so a caller can start
    // from defaults. A missing parent folder counts the same way.
    PropertyList::ReadResult missing = PropertyList::readFile(home.path() + "/none.plist");
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(missing.error);
    EXPECT_TRUE(PropertyList::readFile(home.path() + "/no-folder/none.plist").missing);

    // The header is correct, so the failure comes from parsing. The error must still name the
    // file, which parse() alone is not told.
    writeBytes(home.path() + "/damaged.plist", "bplist00 and then nothing of use");
    PropertyList::ReadResult damaged = PropertyList::readFile(home.path() + "/damaged.plist");
    EXPECT_FALSE(damaged.missing);
    ASSERT_TRUE(damaged.error);
    EXPECT_EQ(damaged.error->domain, PropertyList::kErrorDomain);
    EXPECT_NE(damaged.error->message.find("damaged.plist"), std::string::npos);

    PropertyList::ReadResult folder = PropertyList::readFile(home.path());
    EXPECT_FALSE(folder.missing);
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->domain, "File");
    // A folder exists, so `missing` stays false; the code is the system's errno value, and the
    // "File" domain sets it apart from damaged content.
    EXPECT_EQ(folder.error->code, EISDIR);
}
