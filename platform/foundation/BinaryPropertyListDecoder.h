#pragma once

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZKError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace PropertyList {

class BinaryDecoder;
namespace detail {
Value parseBinary(std::string_view bytes, Budget& spare);
}

// A binary property list read object by object, for readers that build their own structures
// instead of the whole Value tree. Every object is checked as parse checks it; a malformed one ends
// the read (decodeBinaryWith gives the error), and so does building more than the file's Budget
// allows, the reader's own structures included (spend). Containers a reader walks through by
// reference are marked with enter/leave, so that one containing itself is refused as parse refuses it.
class BinaryDecoder {
  public:
    using Ref = std::uint64_t;

    Ref top() const { return top_; }
    bool isDictionary(Ref ref) const;
    // The object as a Value; `depth` counts the containers around it.
    Value value(Ref ref, int depth);
    // A dictionary's entries, but for `key` when its value is an array: that array's reference
    // comes back in `array` instead (none when the key is missing or holds no array).
    Value::Dictionary dictionaryWithoutArray(Ref ref, std::string_view key, int depth, std::optional<Ref>& array);
    // One entry of a dictionary, its other values unread: as Value's operator[] answers it of the
    // whole dictionary (the last entry of a repeated key; none when the key is missing).
    Value valueForKey(Ref ref, std::string_view key, int depth);
    // An array's elements' references, read one by one: where they start, and how many there are.
    struct Elements {
        std::uint64_t pos, count;
    };
    Elements arrayElements(Ref ref) const;
    Ref element(const Elements& elements, std::uint64_t index) const { return refAt(elements.pos, index); }
    void enter(Ref ref);
    void leave(Ref ref) { open_[ref] = false; }
    // Counts what the reader builds from the values against the file's budget.
    void spend(std::uint64_t bytes);

    BinaryDecoder(const BinaryDecoder&) = delete;
    BinaryDecoder& operator=(const BinaryDecoder&) = delete;

  private:
    friend std::optional<ZKError> decodeBinaryWith(std::string_view, const std::function<void(BinaryDecoder&)>&);
    friend Value detail::parseBinary(std::string_view, Budget&);
    explicit BinaryDecoder(std::string_view bytes);
    ~BinaryDecoder();

    static std::uint64_t bigEndian(const std::uint8_t* at, unsigned size);
    void need(std::uint64_t pos, std::uint64_t count, std::uint64_t unit = 1) const;
    void spendPayload(Ref ref, std::uint64_t bytes);
    std::uint64_t readCount(std::uint8_t marker, std::uint64_t& pos) const;
    std::uint64_t objectOffset(Ref ref) const;
    Ref refAt(std::uint64_t pos, std::uint64_t index) const;
    bool readText(Ref ref, std::string& out);
    // A data or text object's value: shared between references when repeated (a text when long).
    Value payloadValue(Ref ref, std::uint64_t pos);
    // value() but for the value's place, counted with its container's.
    Value decode(Ref ref, int depth);
    Value readInteger(std::uint64_t pos, unsigned low) const;
    Value readContainer(Ref ref, std::uint64_t pos, int depth, bool isDictionary);
    // A dictionary's header, counted as read: where its key references start, and its entry count.
    std::pair<std::uint64_t, std::uint64_t> openDictionary(Ref ref, int depth);
    // The entries of the dictionary whose references start at `pos`; with `array`, arrayKey's array
    // is left out and its reference answered there.
    Value::Dictionary readEntries(std::uint64_t pos, std::uint64_t count, int depth, std::string_view arrayKey,
                                  std::optional<Ref>* array);
    void logLoneSurrogates() const;

    const std::uint8_t* p_;
    std::uint64_t size_;
    unsigned offsetSize_ = 0, refSize_ = 0;
    std::uint64_t objectCount_ = 0, tableOffset_ = 0;
    Ref top_ = 0;
    Budget budget_;
    std::vector<bool> open_;    // containers being read, to catch cycles
    std::vector<bool> decoded_; // objects whose payload was decoded once
    std::unordered_map<Ref, Value> shared_; // long texts and data referenced more than once
    std::size_t loneSurrogates_ = 0;
    const Value emptyArray_{Value::Array()}, emptyDictionary_{Value::Dictionary()};
};

// Runs `read` over the bytes of a binary property list ("bplist00"); a malformed one, found before
// or during the read, ends it with the error, as parse reports it. What else `read` throws passes.
std::optional<ZKError> decodeBinaryWith(std::string_view bytes, const std::function<void(BinaryDecoder&)>& read);

} // namespace PropertyList
