#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The blocked-website list on its way from the blocker to the browser extension, and the native-
// messaging framing it travels in. The format is in website-list.md.
namespace WebsiteList {

// Bound of the list file, of a message to the extension and of one read from it: browsers take at
// most 1 MiB from a native host.
constexpr std::size_t kMaxBytes = 1024 * 1024;
// The list file in the runtime folder.
inline constexpr const char* kFileName = "blocked-websites.json";

// {"websites": [...], "expires": t}; every entry UTF-8 (invalid bytes become U+FFFD).
std::string encodeFile(const std::vector<std::string>& websites, double expires);
// The entries of a list file, or none when it is expired at `now` or not in the format.
std::vector<std::string> decodeFile(std::string_view text, double now);
// The message to the extension: {"websites": [...]}.
std::string encodeMessage(const std::vector<std::string>& websites);

// A message with its 32-bit length before it, in this machine's byte order.
std::string frame(std::string_view message);

enum class ReadStatus { Message, End, TooLong, Failed };
struct Read {
    ReadStatus status = ReadStatus::Failed;
    std::string message; // with Message
};
// Reads one framed message from the descriptor, refusing a length above `limit` before reading
// its body. End: the stream closed before a new message began. With `waitMilliseconds` at 0 or
// more, a message whose next bytes take longer than that to come is Failed.
Read readFrame(int fd, std::size_t limit = kMaxBytes, int waitMilliseconds = -1);

// The whole file when it is a regular file (not a link) of at most `limit` bytes.
std::optional<std::string> readFile(const std::string& path, std::size_t limit = kMaxBytes);

// The file our host keeps fresh while it runs for the browser whose executable has that name.
std::string presenceFileName(std::string_view executableName);

} // namespace WebsiteList
