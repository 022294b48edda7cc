#include "model/ZKTreeItemSnapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The packed bytes: the id's text, then per present plain value one byte of its entry (high four
// bits; 15 and a varint for a later entry) and its tag (low four bits), and the value. Counts and
// whole numbers are varints (seven bits a byte, low first), signed ones zig-zagged; other numbers
// and dates their 8 bytes; a text its tag, length and bytes, or a UUID's 16 bytes.
enum class Tag : std::uint8_t { False, True, Int, UInt, Real, WholeReal, Date, Text, UpperUuid, LowerUuid, Other };
constexpr std::size_t kLaterEntry = 15;

constexpr std::size_t kUuidTextSize = 36;
constexpr std::size_t kUuidSize = 16;
using UuidBytes = std::array<unsigned char, kUuidSize>;

bool isUuidHyphenAt(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// The text's 16 bytes and letter case when it is a UUID in the usual form with letters of one
// case (a text of digits alone reads back alike either way); none for any other text.
std::optional<Tag> uuidOf(std::string_view text, UuidBytes& bytes) {
    if (text.size() != kUuidTextSize) return std::nullopt;
    bytes.fill(0);
    bool upper = false, lower = false;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isUuidHyphenAt(i)) {
            if (c != '-') return std::nullopt;
            continue;
        }
        unsigned value;
        if (c >= '0' && c <= '9')
            value = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = unsigned(c - 'A' + 10), upper = true;
        else if (c >= 'a' && c <= 'f')
            value = unsigned(c - 'a' + 10), lower = true;
        else
            return std::nullopt;
        bytes[nibble / 2] |= static_cast<unsigned char>(nibble % 2 ? value : value << 4);
        ++nibble;
    }
    if (upper && lower) return std::nullopt;
    return lower ? Tag::LowerUuid : Tag::UpperUuid;
}

template <class T> void pack(std::string& to, const T& value) {
    to.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

void packCount(std::string& to, std::uint64_t count) {
    for (; count >= 0x80; count >>= 7)
        to += char((count & 0x7F) | 0x80);
    to += char(count);
}

void packSigned(std::string& to, std::int64_t number) {
    packCount(to, (std::uint64_t(number) << 1) ^ std::uint64_t(number >> 63));
}

// A whole number of seconds or minutes, kept as an integer so that it takes a few bytes; not -0,
// which must read back as itself.
std::optional<std::int64_t> wholeOf(double number) {
    constexpr double kExact = 9007199254740992.0; // 2^53: every whole number below is exact
    if (std::trunc(number) != number || std::fabs(number) >= kExact || std::signbit(number)) return std::nullopt;
    return std::int64_t(number);
}

void packEntry(std::string& to, std::size_t entry, Tag tag) {
    to += char((std::min(entry, kLaterEntry) << 4) | std::size_t(tag));
    if (entry >= kLaterEntry) packCount(to, entry);
}

// The id goes first with no entry.
constexpr std::size_t kNoEntry = SIZE_MAX;

void packText(std::string& to, std::size_t entry, std::string_view text) {
    UuidBytes uuid;
    const std::optional<Tag> uuidTag = uuidOf(text, uuid);
    const Tag tag = uuidTag.value_or(Tag::Text);
    if (entry == kNoEntry)
        pack(to, tag);
    else
        packEntry(to, entry, tag);
    if (uuidTag) {
        to.append(reinterpret_cast<const char*>(uuid.data()), uuid.size());
        return;
    }
    packCount(to, text.size());
    to += text;
}

class Reader {
  public:
    Reader(const char* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}
    bool atEnd() const { return at_ == end_; }
    template <class T> T take() {
        T value;
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::uint64_t count() {
        std::uint64_t count = 0;
        for (unsigned shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*at_++);
            count |= std::uint64_t(byte & 0x7F) << shift;
            if (byte < 0x80) return count;
        }
    }
    std::int64_t signedNumber() {
        const std::uint64_t zigzag = count();
        return std::int64_t((zigzag >> 1) ^ (0 - (zigzag & 1)));
    }
    std::string text(Tag tag) {
        if (tag == Tag::Text) {
            const auto size = count();
            at_ += size;
            return std::string(at_ - size, size);
        }
        const char* digits = tag == Tag::LowerUuid ? "0123456789abcdef" : "0123456789ABCDEF";
        std::string text(kUuidTextSize, '-');
        std::size_t nibble = 0;
        for (std::size_t i = 0; i < kUuidTextSize; ++i) {
            if (isUuidHyphenAt(i)) continue;
            const auto byte = static_cast<unsigned char>(at_[nibble / 2]);
            text[i] = digits[nibble % 2 ? byte & 0xF : byte >> 4];
            ++nibble;
        }
        at_ += kUuidSize;
        return text;
    }

  private:
    const char* at_;
    const char* end_;
};

// A node and what it holds share one allocation: the control block's allocator asks for the
// node's tail beyond it (the node lies inside the control block, so its tail fits). The tail's
// size is handed over beside the allocator rather than in it, which the control block would keep.
thread_local std::size_t tailToAllocate = 0;

template <class T> struct TailAllocator {
    using value_type = T;
    TailAllocator() = default;
    template <class U> TailAllocator(const TailAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T) + std::exchange(tailToAllocate, 0))); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }
    template <class U> bool operator==(const TailAllocator<U>&) const { return true; }
};

} // namespace

static_assert(alignof(ZKTreeItemSnapshot) >= alignof(ZKTreeItemSnapshot::Ptr) &&
              sizeof(ZKTreeItemSnapshot::Ptr) % alignof(ZKTreeItemSnapshot::Held) == 0 &&
              sizeof(ZKTreeItemSnapshot::Held) % alignof(Value) == 0);

ZKTreeItemSnapshot::Builder::Builder(const ZKTreeItemClass& itemClass, std::string_view id) : itemClass_(&itemClass) {
    bytes_.reserve(128);
    packText(bytes_, kNoEntry, id);
}

void ZKTreeItemSnapshot::Builder::addValue(std::size_t entry, const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Bool: return packEntry(bytes_, entry, value.toBool() ? Tag::True : Tag::False);
    case Value::Kind::Int:
        packEntry(bytes_, entry, Tag::Int);
        return packSigned(bytes_, value.toInt64());
    case Value::Kind::UInt:
        packEntry(bytes_, entry, Tag::UInt);
        return pack(bytes_, value.toUInt64());
    case Value::Kind::Real:
        if (const std::optional<std::int64_t> whole = wholeOf(value.toDouble())) {
            packEntry(bytes_, entry, Tag::WholeReal);
            return packSigned(bytes_, *whole);
        }
        packEntry(bytes_, entry, Tag::Real);
        return pack(bytes_, value.toDouble());
    case Value::Kind::Date:
        packEntry(bytes_, entry, Tag::Date);
        return pack(bytes_, value.dateValue());
    case Value::Kind::Text: return packText(bytes_, entry, value.text());
    default:
        packEntry(bytes_, entry, Tag::Other);
        others_.push_back(value);
    }
}

void ZKTreeItemSnapshot::Builder::addHeld(std::size_t entry, Ptr node) {
    held_.push_back({entry, std::move(node)});
}

ZKTreeItemSnapshot::Ptr ZKTreeItemSnapshot::Builder::build() {
    const std::size_t tail = children_.size() * sizeof(Ptr) + held_.size() * sizeof(Held) +
                             others_.size() * sizeof(Value) + bytes_.size();
    tailToAllocate = tail;
    return std::allocate_shared<ZKTreeItemSnapshot>(TailAllocator<ZKTreeItemSnapshot>(), Key{}, *this);
}

ZKTreeItemSnapshot::ZKTreeItemSnapshot(Key, Builder& parts)
    : itemClass_(parts.itemClass_), childCount_(std::uint32_t(parts.children_.size())),
      heldCount_(std::uint32_t(parts.held_.size())), otherCount_(std::uint32_t(parts.others_.size())),
      byteCount_(std::uint32_t(parts.bytes_.size())) {
    // Moves only, so nothing here throws and leaves a part unowned.
    auto* children = reinterpret_cast<Ptr*>(this + 1);
    auto* held = reinterpret_cast<Held*>(std::uninitialized_move(parts.children_.begin(), parts.children_.end(), children));
    auto* others = reinterpret_cast<Value*>(std::uninitialized_move(parts.held_.begin(), parts.held_.end(), held));
    auto* bytes = reinterpret_cast<char*>(std::uninitialized_move(parts.others_.begin(), parts.others_.end(), others));
    std::memcpy(bytes, parts.bytes_.data(), byteCount_);
}

ZKTreeItemSnapshot::~ZKTreeItemSnapshot() {
    std::destroy_n(const_cast<Ptr*>(childrenData()), childCount_);
    std::destroy_n(const_cast<Held*>(heldData()), heldCount_);
    std::destroy_n(const_cast<Value*>(othersData()), otherCount_);
}

std::string ZKTreeItemSnapshot::id() const {
    Reader in(bytesData(), byteCount_);
    return in.text(in.take<Tag>());
}

const ZKTreeItemSnapshot* ZKTreeItemSnapshot::heldAt(std::size_t entry) const {
    for (const Held& held : std::span(heldData(), heldCount_))
        if (held.entry == entry) return held.node.get();
    return nullptr;
}

void ZKTreeItemSnapshot::readValues(std::vector<Value>& values) const {
    Reader in(bytesData(), byteCount_);
    in.text(in.take<Tag>()); // the id
    const Value* other = othersData();
    while (!in.atEnd()) {
        const auto head = in.take<std::uint8_t>();
        const std::size_t entry = head >> 4;
        Value& value = values[entry == kLaterEntry ? in.count() : entry];
        switch (const Tag tag = Tag(head & 0xF)) {
        case Tag::False: value = Value(false); break;
        case Tag::True: value = Value(true); break;
        case Tag::Int: value = Value(in.signedNumber()); break;
        case Tag::UInt: value = Value(in.take<std::uint64_t>()); break;
        case Tag::Real: value = Value(in.take<double>()); break;
        case Tag::WholeReal: value = Value(double(in.signedNumber())); break;
        case Tag::Date: value = Value(Value::Date{in.take<double>()}); break;
        case Tag::Other: value = *other++; break;
        default: value = Value(in.text(tag));
        }
    }
}
