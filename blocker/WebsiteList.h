#pragma once

#include <cstddef>
#include <functional>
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

// The process that wrote a list: the list holds while it runs, however long it goes without
// writing again. Its start time tells it from a later process given the same id.
struct Owner {
    long long processId = 0;
    unsigned long long startTime = 0; // clock ticks after boot, as /proc/<pid>/stat says
    bool operator==(const Owner&) const = default;
};
// The process as an owner, while it runs.
std::optional<Owner> runningProcess(long long processId);
bool isRunning(const Owner& owner);

// {"websites": [...], "owner": {"pid": p, "start": s}}; every entry UTF-8 (invalid bytes become
// U+FFFD).
std::string encodeFile(const std::vector<std::string>& websites, const Owner& owner);
// The entries of a list file, or none when its owner no longer runs (by `running`) or it is not in
// the format.
std::vector<std::string> decodeFile(std::string_view text,
                                    const std::function<bool(const Owner&)>& running = isRunning);
// The message to the extension: {"websites": [...]}.
std::string encodeMessage(const std::vector<std::string>& websites);

// A message with its 32-bit length before it, in this machine's byte order.
std::string frame(std::string_view message);

// Framed messages gathered from a stream as its bytes come, so that a message arriving slowly holds
// up nothing else between reads. A length above the bound is refused before its body is read.
class FrameReader {
  public:
    enum class Status { Open, End, TooLong, Failed };
    explicit FrameReader(std::size_t limit = kMaxBytes) : limit_(limit) {}
    // One read of what the descriptor offers (it waits only when nothing has come yet). Open while
    // the stream goes on; End when it closed between messages; Failed when it closed inside one or
    // broke; TooLong once a length above the bound is known (the stream cannot be followed past it).
    Status readAvailable(int fd);
    // The oldest message completed and not taken yet.
    std::optional<std::string> next();

  private:
    std::size_t limit_;
    std::string pending_; // the bytes after the last whole message
    std::vector<std::string> messages_;
    std::size_t taken_ = 0; // of messages_
};

// The whole file when it is a regular file (not a link) of at most `limit` bytes.
std::optional<std::string> readFile(const std::string& path, std::size_t limit = kMaxBytes);

// The file our host keeps fresh while it runs for the browser whose executable has that name.
std::string presenceFileName(std::string_view executableName);

} // namespace WebsiteList
