#pragma once

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PropertyList {

namespace detail {
class UniqueObjects;
}

// A text or number referred to past what a reader's budget allows is stored again, so that every
// file written here reads back. Tests that make a hostile file, as another program could, turn that
// off.
void storeEveryRepeatOnceForTesting(bool on);

// Writes a binary property list from a walk in pre-order, so that data held in another shape need
// not become a Value tree first. A container is added with its entry count and its references are
// set as its entries are added: a dictionary's keys (in sorted order) first, then its values. The
// bytes equal encodeBinary's for the equal Value tree.
class BinaryEncoder {
  public:
    using Ref = std::uint64_t;
    // The reference of a container and the slot of its first entry (a dictionary's values start
    // `entries` slots later).
    struct Container {
        Ref ref;
        std::size_t slot;
    };

    BinaryEncoder(const BinaryEncoder&) = delete;
    BinaryEncoder& operator=(const BinaryEncoder&) = delete;

    // `depth` counts the containers above, for the nesting bound.
    Container array(std::size_t count, int depth);
    Container dictionary(std::size_t entries, int depth);
    void setRef(std::size_t slot, Ref ref) { refs_[slot] = std::uint32_t(ref); }
    // A key or text value; read again when writing, so it must live until the encoding ends.
    Ref text(const std::string& text);
    // Any value; what is kept of it is copied.
    Ref value(const Value& value, int depth) { return collect(value, depth, true); }
    // What a reader builds of the values beyond them (its own items), counted against the reader's
    // budget as it counts it, so that sharing repeats leaves room for it.
    void countReaderBytes(std::uint64_t bytes) { readerCost_ += bytes; }

  private:
    friend EncodeResult encodeBinaryWith(const std::function<Ref(BinaryEncoder&)>&, std::size_t);
    friend EncodeResult encodeBinary(const Value&);
    class Object;

    explicit BinaryEncoder(std::size_t expectedRefs);
    ~BinaryEncoder();

    std::string write(Ref top);
    Ref add(Object object);
    std::size_t takeRefs(std::size_t count);
    void reserveRefs(std::size_t count);
    // `copy`: the value may not outlive the encoding, so what is kept of it is copied.
    Ref collect(const Value& value, int depth, bool copy);
    Ref collectText(const std::string& text, const Value* value, bool copy);
    Ref collectScalar(const Value& value, bool copy);
    // Whether one more reference to a stored object, which costs a reader `cost`, keeps the file
    // within the reader's budget; else the object is stored again.
    bool mayShare(std::uint64_t cost);
    const Value& keep(const Value& value, bool copy);

    void appendBigEndian(std::uint64_t value, unsigned size);
    template <unsigned Size, class Integer> void appendBigEndian(const Integer* values, std::size_t count);
    template <class Integer> void appendBigEndian(const Integer* values, std::size_t count, unsigned size);
    void appendRefs(std::size_t count);
    void appendMarker(std::uint8_t marker, std::uint64_t count);
    void appendInteger(std::uint64_t nonNegative);
    void appendText(const std::string& text);
    void writeObject(const Object& object);

    std::vector<Object> objects_;
    std::vector<std::uint32_t> refs_;
    std::size_t refsWritten_ = 0;
    std::unique_ptr<detail::UniqueObjects> texts_, scalars_;
    std::deque<Value> kept_;
    std::size_t estimatedSize_ = 0;
    std::uint64_t readerCost_ = 0; // what a reader counts against its budget (PropertyList::Budget)
    std::uint64_t leastBytes_ = 0; // the fewest bytes the objects collected so far can take
    std::uint64_t shareLimit_ = 0; // what readerCost_ may reach with repeats shared, as last found
    unsigned refSize_ = 1;
    std::string out_;
    std::u16string utf16_;
};

// `walk` adds the top object and answers its reference; failures come back as from encodeBinary.
// `expectedRefs` sizes the reference list up front.
EncodeResult encodeBinaryWith(const std::function<BinaryEncoder::Ref(BinaryEncoder&)>& walk,
                              std::size_t expectedRefs = 0);

} // namespace PropertyList
