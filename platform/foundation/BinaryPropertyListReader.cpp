// Reads bplist00. Every offset, count and reference is checked against the file before use, so
// hostile input ends in a Failure, never in a read outside the buffer.

#include "platform/foundation/BinaryPropertyListDecoder.h"
#include "platform/foundation/PropertyList_p.h"
#include "platform/foundation/ZKLog.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

namespace PropertyList {

using detail::fail;
using detail::kMaxDepth;

namespace {

// Decodes a binary property list by following references: a reference indexes the offset table,
// the offset found there leads to a marker byte, and the marker's high nibble picks the decoding.
// The constructor validates the trailer first, and the later bounds checks rest on the limits it
// stores. A caller either builds a whole tree through value, or walks it in pieces with
// dictionaryWithoutArray, arrayElements and valueForKey. These calls draw on one budget, charged
// before payloads and containers are built, so repeated references in a small file cannot expand
// without limit.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;
// Writers store equal texts once, and a hostile file may refer to one long text a million times:
// a data value, or a text longer than fits in a string itself, is decoded once more at its second
// reference and shared by every later one. Every reference still counts its bytes, since readers
// that build their own structures copy the value at each.
constexpr std::uint64_t kSharedAbove = 15;
constexpr std::uint64_t kSlotBytes = Budget::kSlotBytes;
// Cannot clash with a real index, because need bounds entry counts by the size of the file.
constexpr std::uint64_t kNoEntry = ~std::uint64_t(0);

} // namespace

BinaryDecoder::BinaryDecoder(std::string_view bytes)
    : p_(reinterpret_cast<const std::uint8_t*>(bytes.data())), size_(bytes.size()) {
    // The extra 2 bytes are the least a file can hold besides header and trailer: one object byte
    // and one table byte.
    if (size_ < kHeaderSize + kTrailerSize + 2) fail("the file is too short");
    const std::uint8_t* trailer = p_ + size_ - kTrailerSize;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    objectCount_ = bigEndian(trailer + 8, 8);
    top_ = bigEndian(trailer + 16, 8);
    tableOffset_ = bigEndian(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) fail("bad sizes in the trailer");
    std::uint64_t tableSpace = size_ - kTrailerSize;
    if (tableOffset_ <= kHeaderSize || tableOffset_ > tableSpace) fail("the offset table lies outside the file");
    // Dividing the space avoids a product that could overflow. In a 42-byte file with its table at
    // 9 and 1-byte offsets, (10 - 9) / 1 allows one object. The check also bounds the two bitmaps
    // allocated below.
    if (objectCount_ == 0 || objectCount_ > (tableSpace - tableOffset_) / offsetSize_)
        fail("the object count does not fit the file");
    if (top_ >= objectCount_) fail("the top object does not exist");
    budget_ = Budget(size_);
    open_.assign(objectCount_, false);
    decoded_.assign(objectCount_, false);
}

BinaryDecoder::~BinaryDecoder() = default;

// Counts surrogates per decoding, not per distinct text, so a short text decoded at three
// references adds its surrogates three times.
void BinaryDecoder::logLoneSurrogates() const {
    if (loneSurrogates_ > 0)
        ZKLog::log("WARNING::Property list: %zu unpaired UTF-16 surrogates read as U+FFFD", loneSurrogates_);
}

std::uint64_t BinaryDecoder::bigEndian(const std::uint8_t* at, unsigned size) {
    static_assert(std::endian::native == std::endian::little);
    switch (size) {
    case 1:
        return at[0];
    case 2:
        return std::uint64_t(at[0]) << 8 | at[1];
    case 4: {
        std::uint32_t v;
        std::memcpy(&v, at, 4);
        return __builtin_bswap32(v);
    }
    case 8: {
        std::uint64_t v;
        std::memcpy(&v, at, 8);
        return __builtin_bswap64(v);
    }
    }
    // Sizes 3, 5, 6 and 7 are legal for references and offsets too: bytes 01 02 03 give 0x010203.
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v = (v << 8) | at[i];
    return v;
}

// The object bytes lie between the header and the offset table.
void BinaryDecoder::need(std::uint64_t pos, std::uint64_t count, std::uint64_t unit) const {
    // The position is tested first so that the subtraction cannot wrap, and the division keeps a
    // huge count from overflowing count * unit. The unit must not be zero.
    if (pos > tableOffset_ || count > (tableOffset_ - pos) / unit) fail("an object runs past its end");
}

void BinaryDecoder::spend(std::uint64_t bytes) {
    if (!budget_.spend(bytes)) fail(detail::kBeyondBudget);
}

// Marking the object as decoded is what lets payloadValue recognise a later reference as a repeat.
void BinaryDecoder::spendPayload(Ref ref, std::uint64_t bytes) {
    spend(bytes);
    decoded_[ref] = true;
}

// Size of a data, text or container object: the low nibble, or a following integer object.
std::uint64_t BinaryDecoder::readCount(std::uint8_t marker, std::uint64_t& pos) const {
    if ((marker & 0x0F) != 0x0F) return marker & 0x0F;
    need(pos, 1);
    std::uint8_t intMarker = p_[pos];
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) fail("bad object count");
    unsigned size = 1u << (intMarker & 0x0F);
    need(pos + 1, size);
    std::uint64_t count = bigEndian(p_ + pos + 1, size);
    pos += 1 + size;
    return count;
}

// The result is below the table, so callers may read the marker byte without calling need. They
// may also index the per-object bitmaps with ref once this has returned.
std::uint64_t BinaryDecoder::objectOffset(Ref ref) const {
    if (ref >= objectCount_) fail("a reference points to no object");
    std::uint64_t offset = bigEndian(p_ + tableOffset_ + ref * offsetSize_, offsetSize_);
    if (offset < kHeaderSize || offset >= tableOffset_) fail("an object offset lies outside the file");
    return offset;
}

// Does no checks: the caller must have covered the reference list with need, and the reference
// itself is checked when objectOffset resolves it.
BinaryDecoder::Ref BinaryDecoder::refAt(std::uint64_t pos, std::uint64_t index) const {
    return bigEndian(p_ + pos + index * refSize_, refSize_);
}

// Text objects only; dictionary keys come through here.
bool BinaryDecoder::readText(Ref ref, std::string& out) {
    std::uint64_t pos = objectOffset(ref);
    std::uint8_t marker = p_[pos++];
    std::uint64_t count = readCount(marker, pos);
    switch (marker & 0xF0) {
    case 0x50: {
        need(pos, count);
        spendPayload(ref, count);
        const char* begin = reinterpret_cast<const char*>(p_ + pos);
        for (std::uint64_t i = 0; i < count; ++i)
            if (p_[pos + i] >= 0x80) fail("an ASCII string holds a non-ASCII byte");
        out.assign(begin, count);
        return true;
    }
    case 0x60:
        // The count is in 16-bit units. Checking it first also keeps 2 * count from overflowing in
        // the charge below.
        need(pos, count, 2);
        spendPayload(ref, 2 * count);
        out.clear();
        loneSurrogates_ += detail::appendUtf16BigEndianAsUtf8(p_ + pos, count, out);
        return true;
    default:
        return false;
    }
}

bool BinaryDecoder::isDictionary(Ref ref) const {
    return (p_[objectOffset(ref)] & 0xF0) == 0xD0;
}

// Charges the slot of a single value. Containers charge the slots of their children in bulk and
// call decode directly, which would otherwise count them twice.
Value BinaryDecoder::value(Ref ref, int depth) {
    spend(kSlotBytes);
    return decode(ref, depth);
}

Value BinaryDecoder::decode(Ref ref, int depth) {
    if (depth > kMaxDepth) fail("containers are nested too deeply");
    std::uint64_t pos = objectOffset(ref);
    std::uint8_t marker = p_[pos];
    std::uint8_t low = marker & 0x0F;
    switch (marker & 0xF0) {
    case 0x00:
        if (marker == 0x00) return Value();
        if (marker == 0x08) return false;
        if (marker == 0x09) return true;
        break;
    case 0x10:
        return readInteger(pos + 1, low);
    case 0x20:
        if (low == 2) {
            need(pos + 1, 4);
            return std::bit_cast<float>(std::uint32_t(bigEndian(p_ + pos + 1, 4)));
        }
        if (low == 3) {
            need(pos + 1, 8);
            return std::bit_cast<double>(bigEndian(p_ + pos + 1, 8));
        }
        break;
    case 0x30:
        if (marker == 0x33) {
            need(pos + 1, 8);
            // The file counts seconds from 2001 and Value::date from 1970, so a stored 0.0 becomes
            // exactly the constant.
            return Value::date(std::bit_cast<double>(bigEndian(p_ + pos + 1, 8)) + detail::kSecondsFrom1970To2001);
        }
        break;
    case 0x40:
    case 0x50:
    case 0x60:
        return payloadValue(ref, pos);
    case 0xA0:
        return readContainer(ref, pos, depth, false);
    case 0xD0:
        return readContainer(ref, pos, depth, true);
    }
    // Reached by markers with no case and by bad low nibbles such as 0x21.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", marker);
    fail(std::string("unsupported object type ") + hex);
}

Value BinaryDecoder::payloadValue(Ref ref, std::uint64_t pos) {
    // Must be read before decoding, which sets the flag itself. Dictionary keys set it too, so a
    // text first seen as a key is already a repeat at its first use as a value.
    const bool repeated = decoded_[ref];
    if (repeated)
        if (auto found = shared_.find(ref); found != shared_.end()) {
            const Value& shared = found->second;
            spendPayload(ref, shared.isData() ? shared.data().size() : shared.text().size());
            return shared;
        }
    const std::uint8_t marker = p_[pos];
    Value result;
    bool share = repeated;
    if ((marker & 0xF0) == 0x40) {
        ++pos;
        const std::uint64_t bytes = readCount(marker, pos);
        need(pos, bytes);
        spendPayload(ref, bytes);
        // Data lives apart from its value at any length: a copy per reference would cost more.
        result = Value::Data(p_ + pos, p_ + pos + bytes);
    } else {
        std::string text;
        readText(ref, text);
        share = repeated && text.size() > kSharedAbove;
        result = share ? Value::sharedText(std::make_shared<const std::string>(std::move(text))) : Value(std::move(text));
    }
    // Filled at the second decoding, so objects referenced once never take a map entry. Repeated
    // texts of 15 bytes or fewer stay out and are decoded each time.
    if (share) shared_.emplace(ref, result);
    return result;
}

Value BinaryDecoder::readInteger(std::uint64_t pos, unsigned low) const {
    if (low > 4) fail("bad integer size");
    unsigned size = 1u << low;
    need(pos, size);
    // Shorter integers are unsigned and 8-byte ones signed: a single FF is 255, while eight of
    // them are -1.
    if (size < 8) return Value(bigEndian(p_ + pos, size));
    if (size == 8) return Value(std::int64_t(bigEndian(p_ + pos, 8)));
    // 16 bytes, signed: what writers use for unsigned values above INT64_MAX.
    std::uint64_t high = bigEndian(p_ + pos, 8), value = bigEndian(p_ + pos + 8, 8);
    if (high == 0) return Value(value);
    // The low half needs its top bit set, or the number lies below INT64_MIN: high all ones with
    // low 0x7FFFFFFFFFFFFFFF is refused.
    if (high == ~std::uint64_t(0) && value >> 63) return Value(std::int64_t(value));
    fail("an integer does not fit 64 bits");
}

// Catches a container met again while its own contents are being decoded. Siblings may name the
// same container, since leave runs between them.
void BinaryDecoder::enter(Ref ref) {
    if (open_[ref]) fail("a container contains itself");
    open_[ref] = true;
}

// The caller must have checked room for 2 * count references: the keys' come first, then the
// values'. With array given, the value under arrayKey is handed out as an undecoded reference if
// it is an array, and decoded like the others if not.
Value::Dictionary BinaryDecoder::readEntries(std::uint64_t pos, std::uint64_t count, int depth,
                                             std::string_view arrayKey, std::optional<Ref>* array) {
    // Keys and values alike, before their room is taken.
    spend(2 * count * kSlotBytes);
    Value::Dictionary::Entries entries(count);
    const std::uint64_t valuesPos = pos + count * refSize_;
    for (std::uint64_t i = 0; i < count; ++i)
        if (!readText(refAt(pos, i), entries[i].first)) fail("a dictionary key is not a string");
    // A repeated key keeps the last value, so the last entry of arrayKey decides.
    std::uint64_t skip = kNoEntry;
    if (array) {
        for (std::uint64_t i = count; i-- > 0 && skip == kNoEntry;)
            if (entries[i].first == arrayKey) skip = i;
        if (skip != kNoEntry && (p_[objectOffset(refAt(valuesPos, skip))] & 0xF0) == 0xA0) {
            *array = refAt(valuesPos, skip);
        } else {
            skip = kNoEntry;
        }
    }
    for (std::uint64_t i = 0; i < count; ++i)
        if (i != skip) entries[i].second = decode(refAt(valuesPos, i), depth + 1);
    // Drops earlier duplicates too. With keys k, a, k and an array last, only a remains; otherwise
    // the first k would surface as the value.
    if (skip != kNoEntry)
        std::erase_if(entries, [&](const auto& entry) { return entry.first == arrayKey; });
    return Value::Dictionary::fromUnsorted(std::move(entries));
}

Value BinaryDecoder::readContainer(Ref ref, std::uint64_t pos, int depth, bool isDictionary) {
    std::uint8_t marker = p_[pos++];
    std::uint64_t count = readCount(marker, pos);
    need(pos, count, isDictionary ? 2 * refSize_ : refSize_);
    // Empty containers are common (every leaf item's children); they share one, copied on change.
    if (count == 0) return isDictionary ? emptyDictionary_ : emptyArray_;
    spend(Budget::kContainerBytes);
    enter(ref);
    Value result;
    if (isDictionary) {
        result = Value(readEntries(pos, count, depth, {}, nullptr));
    } else {
        // Charged before reserve, so an array beyond the budget fails without allocating.
        spend(count * kSlotBytes);
        Value::Array array;
        array.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i)
            array.push_back(decode(refAt(pos, i), depth + 1));
        result = Value(std::move(array));
    }
    leave(ref);
    return result;
}

// Returns the position of the first key reference and the entry count. It does not mark the
// dictionary as open; callers do that before decoding values.
std::pair<std::uint64_t, std::uint64_t> BinaryDecoder::openDictionary(Ref ref, int depth) {
    if (depth > kMaxDepth) fail("containers are nested too deeply");
    spend(kSlotBytes);
    std::uint64_t pos = objectOffset(ref);
    const std::uint8_t marker = p_[pos++];
    if ((marker & 0xF0) != 0xD0) fail("an item is not a dictionary");
    const std::uint64_t count = readCount(marker, pos);
    need(pos, count, 2 * refSize_);
    return {pos, count};
}

Value::Dictionary BinaryDecoder::dictionaryWithoutArray(Ref ref, std::string_view key, int depth,
                                                        std::optional<Ref>& array) {
    array.reset();
    const auto [pos, count] = openDictionary(ref, depth);
    if (count == 0) return {};
    spend(Budget::kContainerBytes);
    enter(ref);
    Value::Dictionary entries = readEntries(pos, count, depth, key, &array);
    leave(ref);
    return entries;
}

// Decodes only the value found, reusing one buffer for the keys. The scan runs to the end because
// the last of repeated keys wins, as in readEntries. A missing key gives the same empty Value as a
// stored null.
Value BinaryDecoder::valueForKey(Ref ref, std::string_view key, int depth) {
    const auto [pos, count] = openDictionary(ref, depth);
    std::uint64_t found = kNoEntry;
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!readText(refAt(pos, i), text)) fail("a dictionary key is not a string");
        if (text == key) found = i;
    }
    if (found == kNoEntry) return Value();
    enter(ref);
    Value result = value(refAt(pos + count * refSize_, found), depth + 1);
    leave(ref);
    return result;
}

// Charges nothing and checks no depth or cycle; it only locates the references for refAt.
BinaryDecoder::Elements BinaryDecoder::arrayElements(Ref ref) const {
    std::uint64_t pos = objectOffset(ref);
    const std::uint8_t marker = p_[pos++];
    if ((marker & 0xF0) != 0xA0) fail("a list is not an array");
    const std::uint64_t count = readCount(marker, pos);
    need(pos, count, refSize_);
    return {pos, count};
}

namespace detail {

Value parseBinary(std::string_view bytes, Budget& spare) {
    BinaryDecoder decoder(bytes);
    Value value = decoder.value(decoder.top(), 0);
    decoder.logLoneSurrogates();
    // Copied after decoding, so spare receives what the tree left over.
    spare = decoder.budget_;
    return value;
}

} // namespace detail

} // namespace PropertyList
