/*
 * Computes SHA-256 digests and HMACs with OpenSSL. Memory and files both go through DigestContext,
 * which takes its input in pieces and ends in lower-case hex. hmacSha256() returns raw bytes
 * instead, so its result can be the key of a further call or be passed to hex().
 */
#include "platform/cloud/Crypto.h"

#include "platform/foundation/RegularFile.h"

#include <array>
#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

namespace Crypto {

namespace {

// Good for one digest: finalHex() ends the computation and nothing initialises the context again.
struct DigestContext {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};

    DigestContext() { EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr); }
    void update(const void* data, std::size_t size) { EVP_DigestUpdate(context.get(), data, size); }
    std::string finalHex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context.get(), digest, &length);
        return hex(std::string_view(reinterpret_cast<const char*>(digest), length));
    }
};

} // namespace

std::string sha256Hex(std::string_view data) {
    DigestContext digest;
    digest.update(data.data(), data.size());
    return digest.finalHex();
}

std::optional<std::string> sha256HexOfFile(const std::string& path) {
    RegularFile file(path);
    if (file.error()) return std::nullopt;
    DigestContext digest;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        ssize_t count = ::read(file.descriptor(), buffer.data(), buffer.size());
        // A signal interrupted the read before any bytes were taken, so it is repeated.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        // Only the end of the file yields a digest; an empty file gives that of no bytes.
        if (count == 0) return digest.finalHex();
        digest.update(buffer.data(), std::size_t(count));
    }
}

std::string hmacSha256(std::string_view key, std::string_view message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &length);
    return std::string(reinterpret_cast<const char*>(mac), length);
}

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // As unsigned char, bytes from 0x80 up cannot become negative indexes; 0xAF gives "af".
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

} // namespace Crypto
