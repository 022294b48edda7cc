// Writes bplist00 the way Python's plistlib does: objects in pre-order, equal strings and numbers
// stored once, references and offsets in the fewest bytes, unsigned values above INT64_MAX as
// 16-byte integers. One pass collects the objects, a second writes them; both are linear.

#include "PropertyList_p.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace PropertyList::detail {

namespace {

unsigned bytesFor(std::uint64_t value) {
    if (value < (1u << 8)) return 1;
    if (value < (1u << 16)) return 2;
    if (value < (std::uint64_t(1) << 32)) return 4;
    return 8;
}

std::uint64_t mix(std::uint64_t x) { // splitmix64's finaliser
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// References of objects stored once, found by hash in an open-addressing table (node-based maps
// are several times slower at the million entries of a large tree). The caller decides equality.
class UniqueObjects {
  public:
    // The reference of an equal object already present, else `ref` after adding it.
    template <class Equal> std::uint64_t findOrAdd(std::uint64_t hash, std::uint64_t ref, Equal equal) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        std::size_t mask = slots_.size() - 1;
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
        std::uint64_t hash;
        std::uint64_t ref = kEmpty;
    };

    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(1024, slots_.size() * 2));
        old.swap(slots_);
        std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.ref == kEmpty) continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].ref != kEmpty)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

class BinaryWriter {
  public:
    std::string write(const Value& root) {
        refs_.reserve(refsIn(root, 0));
        std::uint64_t top = collect(root, 0);
        refSize_ = bytesFor(objects_.size());
        const std::size_t objectBytes = estimatedSize_ + refs_.size() * refSize_;
        out_.reserve(8 + objectBytes + objects_.size() * bytesFor(objectBytes) + 32);
        out_.append("bplist00");
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const Object& object : objects_) {
            offsets.push_back(out_.size());
            writeObject(object);
        }
        std::uint64_t tableOffset = out_.size();
        unsigned offsetSize = bytesFor(tableOffset);
        appendBigEndian(offsets.data(), offsets.size(), offsetSize);
        out_.append(6, '\0');
        out_.push_back(char(offsetSize));
        out_.push_back(char(refSize_));
        appendBigEndian(objects_.size(), 8);
        appendBigEndian(top, 8);
        appendBigEndian(tableOffset, 8);
        return std::move(out_);
    }

  private:
    // A value, or a dictionary key (value is null then). Containers list their children's
    // references in refs_ from `firstRef` on: an array's elements; a dictionary's keys, then values.
    struct Object {
        const Value* value;
        const std::string* key;
        std::size_t firstRef;
    };

    std::uint64_t add(const Value* value, const std::string* key, std::size_t firstRef = 0) {
        objects_.push_back({value, key, firstRef});
        return objects_.size() - 1;
    }

    const std::string& textOf(std::uint64_t ref) const {
        const Object& object = objects_[ref];
        return object.key ? *object.key : object.value->text();
    }

    std::uint64_t collectText(const std::string& text, const Value* value) {
        std::uint64_t ref = objects_.size();
        std::uint64_t found = texts_.findOrAdd(std::hash<std::string_view>()(text), ref,
                                               [&](std::uint64_t other) { return textOf(other) == text; });
        if (found != ref) return found;
        if (!isValidUtf8(text)) throw Failure{Unstorable, "a string is not valid UTF-8"};
        estimatedSize_ += text.size() + 10;
        return add(value, &text);
    }

    // Numbers, booleans and none: equal when of one kind with the same bits.
    static std::uint64_t scalarBits(const Value& value) {
        switch (value.kind()) {
        case Value::Kind::Real:
            return std::bit_cast<std::uint64_t>(value.toDouble());
        case Value::Kind::UInt:
            return value.toUInt64();
        default:
            return std::uint64_t(value.toInt64());
        }
    }

    std::uint64_t collectScalar(const Value& value) {
        std::uint64_t ref = objects_.size(), bits = scalarBits(value);
        Value::Kind kind = value.kind();
        std::uint64_t found =
            scalars_.findOrAdd(mix(bits ^ std::uint64_t(kind) << 59), ref, [&](std::uint64_t other) {
                const Value& candidate = *objects_[other].value;
                return candidate.kind() == kind && scalarBits(candidate) == bits;
            });
        if (found != ref) return found;
        estimatedSize_ += 17;
        return add(&value, nullptr);
    }

    // The references the containers of `value` hold, so that collecting never grows refs_.
    static std::size_t refsIn(const Value& value, int depth) {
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

    std::uint64_t collect(const Value& value, int depth) {
        if (depth > kMaxDepth) throw Failure{Unstorable, "containers are nested too deeply"};
        switch (value.kind()) {
        case Value::Kind::None:
        case Value::Kind::Bool:
        case Value::Kind::Int:
        case Value::Kind::UInt:
        case Value::Kind::Real:
            return collectScalar(value);
        case Value::Kind::Date: // rarely repeated: stored each time
            estimatedSize_ += 9;
            return add(&value, nullptr);
        case Value::Kind::Text:
            return collectText(value.text(), &value);
        case Value::Kind::Data:
            estimatedSize_ += value.data().size() + 10;
            return add(&value, nullptr);
        case Value::Kind::Array: {
            const Value::Array& array = value.array();
            std::size_t first = refs_.size();
            refs_.resize(first + array.size());
            estimatedSize_ += 10;
            std::uint64_t ref = add(&value, nullptr, first);
            for (std::size_t i = 0; i < array.size(); ++i)
                refs_[first + i] = collect(array[i], depth + 1);
            return ref;
        }
        case Value::Kind::Dictionary: {
            const Value::Dictionary& dictionary = value.dictionary();
            std::size_t first = refs_.size(), count = dictionary.size();
            refs_.resize(first + 2 * count);
            estimatedSize_ += 10;
            std::uint64_t ref = add(&value, nullptr, first);
            std::size_t i = first;
            for (const auto& [key, child] : dictionary)
                refs_[i++] = collectText(key, nullptr);
            for (const auto& [key, child] : dictionary)
                refs_[i++] = collect(child, depth + 1);
            return ref;
        }
        case Value::Kind::Object:
            break;
        }
        throw Failure{Unstorable, "a tree item cannot be stored in a property list"};
    }

    // Sizes are 1, 2, 4 or 8 bytes.
    static void putBigEndian(char* at, std::uint64_t value, unsigned size) {
        static_assert(std::endian::native == std::endian::little);
        std::uint64_t big = __builtin_bswap64(value << (8 * (8 - size)));
        std::memcpy(at, &big, size);
    }

    void appendBigEndian(std::uint64_t value, unsigned size) {
        char bytes[8];
        putBigEndian(bytes, value, size);
        out_.append(bytes, size);
    }

    // Through a small buffer: resizing the output first would clear every byte before writing it.
    void appendBigEndian(const std::uint64_t* values, std::size_t count, unsigned size) {
        char buffer[4096];
        const std::size_t perChunk = sizeof buffer / size;
        for (std::size_t done = 0; done < count;) {
            const std::size_t chunk = std::min(perChunk, count - done);
            for (std::size_t i = 0; i < chunk; ++i)
                putBigEndian(buffer + i * size, values[done + i], size);
            out_.append(buffer, chunk * size);
            done += chunk;
        }
    }

    void appendMarker(std::uint8_t marker, std::uint64_t count) {
        if (count < 15) {
            out_.push_back(char(marker | count));
            return;
        }
        out_.push_back(char(marker | 0x0F));
        appendInteger(count);
    }

    void appendInteger(std::uint64_t nonNegative) {
        unsigned size = bytesFor(nonNegative);
        out_.push_back(char(0x10 | std::countr_zero(size)));
        appendBigEndian(nonNegative, size);
    }

    void appendText(const std::string& text) {
        bool ascii = true;
        for (char c : text)
            ascii = ascii && std::uint8_t(c) < 0x80;
        if (ascii) {
            appendMarker(0x50, text.size());
            out_.append(text);
            return;
        }
        utf8ToUtf16(text, utf16_); // validated when collected
        appendMarker(0x60, utf16_.size());
        for (char16_t unit : utf16_)
            appendBigEndian(unit, 2);
    }

    void writeObject(const Object& object) {
        if (object.key) return appendText(*object.key);
        const Value& value = *object.value;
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
            appendMarker(0xA0, value.array().size());
            appendBigEndian(refs_.data() + object.firstRef, value.array().size(), refSize_);
            break;
        case Value::Kind::Dictionary:
            appendMarker(0xD0, value.dictionary().size());
            appendBigEndian(refs_.data() + object.firstRef, 2 * value.dictionary().size(), refSize_);
            break;
        case Value::Kind::Object:
            break; // refused while collecting
        }
    }

    std::vector<Object> objects_;
    std::vector<std::uint64_t> refs_;
    UniqueObjects texts_, scalars_;
    std::size_t estimatedSize_ = 0;
    unsigned refSize_ = 1;
    std::string out_;
    std::u16string utf16_;
};

} // namespace

std::string encodeBinary(const Value& value) {
    return BinaryWriter().write(value);
}

} // namespace PropertyList::detail
