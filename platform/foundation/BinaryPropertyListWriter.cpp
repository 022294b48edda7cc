// Writes bplist00 the way Python's plistlib does: objects in pre-order, equal strings and numbers
// stored once, references and offsets in the fewest bytes, unsigned values above INT64_MAX as
// 16-byte integers. One pass collects the objects, a second writes them; both are linear.

#include "platform/foundation/BinaryPropertyListEncoder.h"
#include "platform/foundation/PropertyList_p.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <sys/mman.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace PropertyList {

namespace detail {

namespace {

unsigned bytesFor(std::uint64_t value) {
    if (value < (1u << 8)) return 1;
    if (value < (1u << 16)) return 2;
    if (value < (std::uint64_t(1) << 32)) return 4;
    return 8;
}

// Asks for huge pages for the whole huge pages inside [start, start + bytes), not touched yet.
void adviseHugePages(const void* start, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHugePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE); // advice only
}

std::uint64_t mix(std::uint64_t x) { // splitmix64's finaliser
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A scratch array of `count` uninitialised elements. The writer's large arrays are each written
// once, and the first touch of each 4 KiB page of fresh memory was most of its time: large ones
// ask the kernel for huge pages, where it has them.
template <class T> std::unique_ptr<T[]> scratchArray(std::size_t count) {
    static_assert(std::is_trivially_default_constructible_v<T>);
    auto array = std::make_unique_for_overwrite<T[]>(count);
    adviseHugePages(array.get(), count * sizeof(T));
    return array;
}

} // namespace

// References of objects stored once, found by hash in an open-addressing table (node-based maps
// are several times slower at the million entries of a large tree). The caller decides equality.
class UniqueObjects {
  public:
    // The reference of an equal object already present, else `ref` after adding it.
    template <class Equal> std::uint64_t findOrAdd(std::uint64_t hash, std::uint64_t ref, Equal equal) {
        if (2 * (used_ + 1) > size_) grow();
        std::size_t mask = size_ - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.ref == kEmpty) {
                slot = {hash, ref};
                ++used_;
                return ref;
            }
            if (slot.hash == hash && equal(slot.ref)) return slot.ref;
        }
    }

  private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    struct Slot {
        std::uint64_t hash, ref;
    };

    void grow() {
        const std::size_t oldSize = size_;
        size_ = std::max<std::size_t>(1024, 2 * size_);
        std::unique_ptr<Slot[]> old = std::exchange(slots_, scratchArray<Slot>(size_));
        std::fill_n(slots_.get(), size_, Slot{0, kEmpty});
        std::size_t mask = size_ - 1;
        for (const Slot& slot : std::span(old.get(), oldSize)) {
            if (slot.ref == kEmpty) continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].ref != kEmpty)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::unique_ptr<Slot[]> slots_;
    std::size_t size_ = 0, used_ = 0;
};

namespace {

constexpr std::uint64_t kSlotBytes = Budget::kSlotBytes;
// What shared objects may take of a reader's allowance: the rest is for what sharing cannot bound,
// containers in files too small for their bytes to cover them.
constexpr std::uint64_t kSharingAllowance = Budget::kAllowance - (std::uint64_t(16) << 20);

std::atomic<bool> everyRepeatOnce = false;

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::uint8_t(c) < 0x80; });
}

// Sizes are 1, 2, 4 or 8 bytes.
void putBigEndian(char* at, std::uint64_t value, unsigned size) {
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t big = __builtin_bswap64(value << (8 * (8 - size)));
    std::memcpy(at, &big, size);
}

// The references the containers of `value` hold.
std::size_t refsIn(const Value& value, int depth) {
    std::size_t refs = 0;
    if (depth > kMaxDepth) return refs; // refused while collecting
    if (value.isArray()) {
        refs += value.array().size();
        for (const Value& element : value.array())
            if (element.isArray() || element.isDictionary()) refs += refsIn(element, depth + 1);
    } else if (value.isDictionary()) {
        refs += 2 * value.dictionary().size();
        for (const auto& [key, child] : value.dictionary())
            if (child.isArray() || child.isDictionary()) refs += refsIn(child, depth + 1);
    }
    return refs;
}

// Numbers, booleans and none: equal when of one kind with the same bits.
std::uint64_t scalarBits(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Real:
        return std::bit_cast<std::uint64_t>(value.toDouble());
    case Value::Kind::UInt:
        return value.toUInt64();
    default:
        return std::uint64_t(value.toInt64());
    }
}

void checkDepth(int depth) {
    if (depth > kMaxDepth) throw Failure{Unstorable, "containers are nested too deeply"};
}

template <class Encode> EncodeResult encodeCatching(Encode encode) {
    try {
        return {encode(), {}};
    } catch (const Failure& failure) {
        return {{},
                ZKError{kErrorDomain, failure.code, "Cannot store as a property list: " + failure.message}};
    } catch (const std::bad_alloc&) {
        // A failed save keeps the old file; it must not end the program.
        return {{}, ZKError{kErrorDomain, Unstorable, "Cannot store as a property list: not enough memory"}};
    }
}

} // namespace

} // namespace detail

using namespace detail;

// An object to write: a value, a text, or a container's entry count, told apart by the low bits.
class BinaryEncoder::Object {
  public:
    static_assert(alignof(Value) >= 4 && alignof(std::string) >= 4);
    enum Tag : std::uintptr_t { ValueTag = 0, TextTag = 1, ArrayTag = 2, DictionaryTag = 3 };

    explicit Object(const Value& value) : bits_(reinterpret_cast<std::uintptr_t>(&value)) {}
    explicit Object(const std::string& text) : bits_(reinterpret_cast<std::uintptr_t>(&text) | TextTag) {}
    Object(Tag container, std::size_t count) : bits_(std::uintptr_t(count) << 2 | container) {}

    Tag tag() const { return Tag(bits_ & 3); }
    std::size_t count() const { return bits_ >> 2; } // of a container
    const Value& value() const { return *reinterpret_cast<const Value*>(bits_); }
    const std::string& text() const {
        return tag() == TextTag ? *reinterpret_cast<const std::string*>(bits_ & ~std::uintptr_t(3))
                                : value().text();
    }

  private:
    std::uintptr_t bits_;
};

BinaryEncoder::BinaryEncoder(std::size_t expectedRefs)
    : texts_(std::make_unique<UniqueObjects>()), scalars_(std::make_unique<UniqueObjects>()) {
    reserveRefs(expectedRefs);
}

// The reference list is the largest part of the work; see scratchArray for the huge pages.
void BinaryEncoder::reserveRefs(std::size_t count) {
    refs_.reserve(count);
    adviseHugePages(refs_.data(), refs_.capacity() * sizeof(std::uint32_t));
}

BinaryEncoder::~BinaryEncoder() = default;

BinaryEncoder::Ref BinaryEncoder::add(Object object) {
    // References are held in 32 bits; no file we could write holds more objects.
    if (objects_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw Failure{Unstorable, "too many objects"};
    objects_.push_back(object);
    return objects_.size() - 1;
}

// Room for a container's references, taken in the order in which containers are added, so that
// writing the objects in order reads the list from start to end.
std::size_t BinaryEncoder::takeRefs(std::size_t count) {
    const std::size_t first = refs_.size();
    if (first + count > refs_.capacity()) reserveRefs(std::max(2 * refs_.capacity(), first + count));
    refs_.resize(first + count);
    return first;
}

BinaryEncoder::Container BinaryEncoder::array(std::size_t count, int depth) {
    checkDepth(depth);
    const std::size_t slot = takeRefs(count);
    estimatedSize_ += 10;
    leastBytes_ += 1;
    readerCost_ += kSlotBytes + (count ? Budget::kContainerBytes : 0);
    return {add(Object(Object::ArrayTag, count)), slot};
}

BinaryEncoder::Container BinaryEncoder::dictionary(std::size_t entries, int depth) {
    checkDepth(depth);
    const std::size_t slot = takeRefs(2 * entries);
    estimatedSize_ += 10;
    leastBytes_ += 1;
    readerCost_ += kSlotBytes + (entries ? Budget::kContainerBytes : 0);
    return {add(Object(Object::DictionaryTag, entries)), slot};
}

bool BinaryEncoder::mayShare(std::uint64_t cost) {
    if (everyRepeatOnce || readerCost_ + cost <= shareLimit_) return true;
    // The limit only grows with the file; references and offsets only grow wider with the objects
    // still to come.
    const std::uint64_t leastFileBytes = 8 + leastBytes_ + objects_.size() * bytesFor(leastBytes_) +
                                         refs_.size() * bytesFor(objects_.size()) + 32;
    shareLimit_ = Budget::kPerInputByte * leastFileBytes + kSharingAllowance;
    return readerCost_ + cost <= shareLimit_;
}

void storeEveryRepeatOnceForTesting(bool on) {
    everyRepeatOnce = on;
}

BinaryEncoder::Ref BinaryEncoder::text(const std::string& text) {
    return collectText(text, nullptr, false);
}

const Value& BinaryEncoder::keep(const Value& value, bool copy) {
    return copy ? kept_.emplace_back(value) : value;
}

BinaryEncoder::Ref BinaryEncoder::collectText(const std::string& text, const Value* value, bool copy) {
    std::uint64_t ref = objects_.size();
    std::uint64_t found =
        texts_->findOrAdd(std::hash<std::string_view>()(text), ref,
                          [&](std::uint64_t other) { return objects_[other].text() == text; });
    // Readers copy a text at each reference and count every one: ASCII a byte a byte, other text as
    // UTF-16, at most two bytes a UTF-8 byte (as a new text is counted, unscanned).
    std::uint64_t cost = kSlotBytes + 2 * text.size();
    if (found != ref) {
        if (isAscii(text)) cost -= text.size();
        const bool shared = mayShare(cost);
        readerCost_ += cost;
        if (shared) return found;
    } else {
        if (!isValidUtf8(text)) throw Failure{Unstorable, "a string is not valid UTF-8"};
        readerCost_ += cost;
    }
    estimatedSize_ += text.size() + 10;
    leastBytes_ += 1 + 2 * text.size() / 3; // a UTF-16 unit for at most three bytes
    return value ? add(Object(keep(*value, copy))) : add(Object(text));
}

BinaryEncoder::Ref BinaryEncoder::collectScalar(const Value& value, bool copy) {
    std::uint64_t ref = objects_.size(), bits = scalarBits(value);
    Value::Kind kind = value.kind();
    std::uint64_t found =
        scalars_->findOrAdd(mix(bits ^ std::uint64_t(kind) << 59), ref, [&](std::uint64_t other) {
            const Value& candidate = objects_[other].value();
            return candidate.kind() == kind && scalarBits(candidate) == bits;
        });
    const bool shared = found != ref && mayShare(kSlotBytes);
    readerCost_ += kSlotBytes;
    if (shared) return found;
    estimatedSize_ += 17;
    leastBytes_ += 1;
    return add(Object(keep(value, copy)));
}

BinaryEncoder::Ref BinaryEncoder::collect(const Value& value, int depth, bool copy) {
    checkDepth(depth);
    switch (value.kind()) {
    case Value::Kind::None:
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::UInt:
    case Value::Kind::Real:
        return collectScalar(value, copy);
    case Value::Kind::Date: // rarely repeated: stored each time
        estimatedSize_ += 9;
        leastBytes_ += 9;
        readerCost_ += kSlotBytes;
        return add(Object(keep(value, copy)));
    case Value::Kind::Text:
        return collectText(value.text(), &value, copy);
    case Value::Kind::Data:
        estimatedSize_ += value.data().size() + 10;
        leastBytes_ += 1 + value.data().size();
        readerCost_ += kSlotBytes + value.data().size();
        return add(Object(keep(value, copy)));
    case Value::Kind::Array: {
        // A kept copy shares the elements, which then live as long as the encoder.
        const Value::Array& elements = keep(value, copy).array();
        const Container array = this->array(elements.size(), depth);
        std::size_t slot = array.slot;
        for (const Value& element : elements)
            setRef(slot++, collect(element, depth + 1, false));
        return array.ref;
    }
    case Value::Kind::Dictionary: {
        const Value::Dictionary& entries = keep(value, copy).dictionary();
        const Container dictionary = this->dictionary(entries.size(), depth);
        std::size_t slot = dictionary.slot;
        for (const auto& [key, child] : entries)
            setRef(slot++, collectText(key, nullptr, false));
        for (const auto& [key, child] : entries)
            setRef(slot++, collect(child, depth + 1, false));
        return dictionary.ref;
    }
    case Value::Kind::Object:
        break;
    }
    throw Failure{Unstorable, "a tree item cannot be stored in a property list"};
}

std::string BinaryEncoder::write(Ref top) {
    refSize_ = bytesFor(objects_.size());
    const std::size_t objectBytes = estimatedSize_ + refs_.size() * refSize_;
    out_.reserve(8 + objectBytes + objects_.size() * bytesFor(objectBytes) + 32);
    adviseHugePages(out_.data(), out_.capacity());
    out_.append("bplist00");
    auto offsets = scratchArray<std::uint64_t>(objects_.size());
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        offsets[i] = out_.size();
        writeObject(objects_[i]);
    }
    std::uint64_t tableOffset = out_.size();
    unsigned offsetSize = bytesFor(tableOffset);
    appendBigEndian(offsets.get(), objects_.size(), offsetSize);
    out_.append(6, '\0');
    out_.push_back(char(offsetSize));
    out_.push_back(char(refSize_));
    appendBigEndian(objects_.size(), 8);
    appendBigEndian(top, 8);
    appendBigEndian(tableOffset, 8);
    return std::move(out_);
}

void BinaryEncoder::appendBigEndian(std::uint64_t value, unsigned size) {
    char bytes[8];
    putBigEndian(bytes, value, size);
    out_.append(bytes, size);
}

// Through a small buffer: resizing the output first would clear every byte before writing it.
template <unsigned Size, class Integer>
void BinaryEncoder::appendBigEndian(const Integer* values, std::size_t count) {
    char buffer[4096];
    constexpr std::size_t perChunk = sizeof buffer / Size;
    for (std::size_t done = 0; done < count;) {
        const std::size_t chunk = std::min(perChunk, count - done);
        for (std::size_t i = 0; i < chunk; ++i)
            putBigEndian(buffer + i * Size, values[done + i], Size);
        out_.append(buffer, chunk * Size);
        done += chunk;
    }
}

template <class Integer>
void BinaryEncoder::appendBigEndian(const Integer* values, std::size_t count, unsigned size) {
    switch (size) {
    case 1:
        return appendBigEndian<1>(values, count);
    case 2:
        return appendBigEndian<2>(values, count);
    case 4:
        return appendBigEndian<4>(values, count);
    default:
        return appendBigEndian<8>(values, count);
    }
}

// The next container's references, in the order takeRefs gave them out.
void BinaryEncoder::appendRefs(std::size_t count) {
    appendBigEndian(refs_.data() + refsWritten_, count, refSize_);
    refsWritten_ += count;
}

void BinaryEncoder::appendMarker(std::uint8_t marker, std::uint64_t count) {
    if (count < 15) {
        out_.push_back(char(marker | count));
        return;
    }
    out_.push_back(char(marker | 0x0F));
    appendInteger(count);
}

void BinaryEncoder::appendInteger(std::uint64_t nonNegative) {
    unsigned size = bytesFor(nonNegative);
    out_.push_back(char(0x10 | std::countr_zero(size)));
    appendBigEndian(nonNegative, size);
}

void BinaryEncoder::appendText(const std::string& text) {
    if (isAscii(text)) {
        appendMarker(0x50, text.size());
        out_.append(text);
        return;
    }
    utf8ToUtf16(text, utf16_); // validated when collected
    appendMarker(0x60, utf16_.size());
    for (char16_t unit : utf16_)
        appendBigEndian(unit, 2);
}

void BinaryEncoder::writeObject(const Object& object) {
    switch (object.tag()) {
    case Object::TextTag:
        return appendText(object.text());
    case Object::ArrayTag:
        appendMarker(0xA0, object.count());
        return appendRefs(object.count());
    case Object::DictionaryTag:
        appendMarker(0xD0, object.count());
        return appendRefs(2 * object.count());
    case Object::ValueTag:
        break;
    }
    const Value& value = object.value();
    switch (value.kind()) {
    case Value::Kind::None:
        out_.push_back('\x00');
        break;
    case Value::Kind::Bool:
        out_.push_back(value.toBool() ? '\x09' : '\x08');
        break;
    case Value::Kind::Int: {
        std::int64_t i = value.toInt64();
        if (i < 0) {
            out_.push_back('\x13');
            appendBigEndian(std::uint64_t(i), 8);
        } else {
            appendInteger(std::uint64_t(i));
        }
        break;
    }
    case Value::Kind::UInt:
        out_.push_back('\x14');
        appendBigEndian(0, 8);
        appendBigEndian(value.toUInt64(), 8);
        break;
    case Value::Kind::Real:
        out_.push_back('\x23');
        appendBigEndian(std::bit_cast<std::uint64_t>(value.toDouble()), 8);
        break;
    case Value::Kind::Date:
        out_.push_back('\x33');
        appendBigEndian(std::bit_cast<std::uint64_t>(value.dateValue() - kSecondsFrom1970To2001), 8);
        break;
    case Value::Kind::Text:
        appendText(value.text());
        break;
    case Value::Kind::Data: {
        const Value::Data& data = value.data();
        appendMarker(0x40, data.size());
        out_.append(reinterpret_cast<const char*>(data.data()), data.size());
        break;
    }
    case Value::Kind::Array:
    case Value::Kind::Dictionary:
    case Value::Kind::Object:
        break; // written from their counts; objects refused while collecting
    }
}

EncodeResult encodeBinaryWith(const std::function<BinaryEncoder::Ref(BinaryEncoder&)>& walk,
                              std::size_t expectedRefs) {
    return encodeCatching([&] {
        BinaryEncoder encoder(expectedRefs);
        return encoder.write(walk(encoder));
    });
}

EncodeResult encodeBinary(const Value& value) {
    // Each object but the top one is named by a reference, so no reference exceeds their count.
    return encodeCatching([&] {
        BinaryEncoder encoder(refsIn(value, 0));
        return encoder.write(encoder.collect(value, 0, false));
    });
}

} // namespace PropertyList
