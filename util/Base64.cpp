/*
 * Converts between bytes and Base64 text, three bytes to four characters of six bits each. The
 * encoder indexes the alphabet and the decoder a reverse table built from it at compile time, so
 * both directions follow the same alphabet. The decoder collects values into a group and writes it
 * out when it is full or the padding starts.
 */
#include "util/Base64.h"

#include <array>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of each byte, -1 for bytes outside the alphabet.
constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    for (int& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<int, 256> kDecodeTable = makeDecodeTable();

// Writes the bytes of a group of `count` six-bit values (2 give one byte, 3 two, 4 three).
void appendGroup(Value::Data& out, const int (&group)[4], int count) {
    // Two values carry 12 bits, of which 8 make a byte and the rest are dropped. A count of 0 or 1
    // writes nothing.
    if (count >= 2) out.push_back(std::uint8_t((group[0] << 2) | (group[1] >> 4)));
    if (count >= 3) out.push_back(std::uint8_t(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
    if (count >= 4) out.push_back(std::uint8_t(((group[2] & 0x03) << 6) | group[3]));
}

} // namespace

Value::Data dataWithBase64EncodedString(std::string_view text) {
    Value::Data out;
    out.reserve(text.size() / 4 * 3);
    int group[4] = {};
    int count = 0;
    for (char c : text) {
        if (c == '=') {
            appendGroup(out, group, count);
            return out;
        }
        // Without the cast, bytes above 127 would give a negative index where char is signed.
        const int bits = kDecodeTable[static_cast<unsigned char>(c)];
        if (bits < 0) continue;
        group[count++] = bits;
        if (count == 4) {
            appendGroup(out, group, 4);
            count = 0;
        }
    }
    return out;
}

std::string base64EncodingWithLineLength(const Value::Data& data, std::size_t lineLength) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4 + (lineLength ? data.size() / lineLength + 1 : 0));
    std::size_t lineChars = 0;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::size_t left = data.size() - i;
        // Bytes past the end read as 0, so they add no bits: the single byte 0x4D becomes "TQ==".
        const unsigned b0 = data[i], b1 = left > 1 ? data[i + 1] : 0, b2 = left > 2 ? data[i + 2] : 0;
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        out += left > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        out += left > 2 ? kAlphabet[b2 & 0x3F] : '=';
        lineChars += 4;
        // Groups are not split, so a lineLength of 6 breaks after 8 characters. Text that ends on
        // a full line also ends with a line feed.
        if (lineLength > 0 && lineChars >= lineLength) {
            out += '\n';
            lineChars = 0;
        }
    }
    return out;
}
