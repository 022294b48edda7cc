/*
 * Turns the website list into two JSON forms, one for the file the host reads and one for the
 * message to the extension, and reads files and framed streams within bounds. The file form names
 * its owner, and decodeFile has that process looked up again before it gives out entries.
 * FrameReader keeps incomplete bytes between calls, so its caller alternates readAvailable with
 * next. Input that cannot be understood gives an empty list, no value or a status.
 */
#include "blocker/WebsiteList.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace WebsiteList {

namespace {

// The library's default handler throws on invalid UTF-8; replacing the bytes keeps one bad entry
// from losing the whole list.
std::string dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads exactly `size` bytes; false on an error or the end of the stream first.
bool readExactly(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, buffer + done, size - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += std::size_t(count);
    }
    return true;
}

} // namespace

std::optional<Owner> runningProcess(long long processId) {
    if (processId <= 0) return std::nullopt;
    // Files of /proc tell no size, so the line is read up to a bound rather than by readFile.
    const int fd = ::open(("/proc/" + std::to_string(processId) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (count <= 0) return std::nullopt;
    const std::string line(buffer, std::size_t(count));
    // The name in parentheses may hold anything; the fields after it are plain, the start time the
    // 20th of them (the 22nd of the line).
    const auto nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    // The last ')' counts: in "7 (a) b) S 1" the name is "a) b", and `after` begins with S, the
    // third field of the line, which puts field 22 at index 19.
    std::istringstream fields(line.substr(nameEnd + 1));
    std::vector<std::string> after{std::istream_iterator<std::string>(fields), {}};
    if (after.size() < 20) return std::nullopt;
    const std::string& start = after[19];
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(start.c_str(), &end, 10);
    // Trailing characters leave `end` before the terminator, and an overflow sets errno.
    if (*end != '\0' || errno != 0) return std::nullopt;
    return Owner{processId, value};
}

bool isRunning(const Owner& owner) {
    // A missing value is unequal to every owner, so a process that has ended needs no test of its
    // own.
    return runningProcess(owner.processId) == owner;
}

std::string encodeFile(const std::vector<std::string>& websites, const Owner& owner) {
    return dump({{"websites", websites}, {"owner", {{"pid", owner.processId}, {"start", owner.startTime}}}});
}

std::vector<std::string> decodeFile(std::string_view text, const std::function<bool(const Owner&)>& running) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return {};
    const auto owner = json.find("owner");
    const auto websites = json.find("websites");
    if (owner == json.end() || !owner->is_object()) return {};
    const auto processId = owner->find("pid"), start = owner->find("start");
    // The order matters: each type is tested before get reads the value, and `running` is asked
    // only about a well-formed owner. The parser stores 5 as unsigned and -5 as signed, so a
    // negative start time is refused.
    if (processId == owner->end() || !processId->is_number_integer() || start == owner->end() ||
        !start->is_number_unsigned() ||
        !running(Owner{processId->get<long long>(), start->get<unsigned long long>()}))
        return {};
    if (websites == json.end() || !websites->is_array()) return {};
    std::vector<std::string> entries;
    for (const auto& entry : *websites) {
        // One entry of another type voids the whole list instead of being skipped.
        if (!entry.is_string()) return {};
        entries.push_back(entry.get<std::string>());
    }
    return entries;
}

std::string encodeMessage(const std::vector<std::string>& websites) {
    return dump({{"websites", websites}});
}

std::string frame(std::string_view message) {
    // The length counts the message alone, not itself: 5 bytes of text make a frame of 9.
    const auto length = std::uint32_t(message.size());
    std::string framed(sizeof length, '\0');
    std::memcpy(framed.data(), &length, sizeof length);
    framed.append(message);
    return framed;
}

FrameReader::Status FrameReader::readAvailable(int fd) {
    char chunk[65536];
    ssize_t count;
    do
        count = ::read(fd, chunk, sizeof chunk);
    while (count < 0 && errno == EINTR);
    if (count < 0) return Status::Failed;
    // Bytes left at the end belong to a message cut off in its length or its body.
    if (count == 0) return pending_.empty() ? Status::End : Status::Failed;
    pending_.append(chunk, std::size_t(count));
    std::size_t at = 0;
    Status status = Status::Open;
    // Takes every whole message that has come. With 11 bytes pending, a frame of length 3 and then
    // the length 10 alone, the first is stored, `at` becomes 7 and the last 4 bytes stay for the
    // next read.
    for (;;) {
        std::uint32_t length = 0;
        if (pending_.size() - at < sizeof length) break;
        std::memcpy(&length, pending_.data() + at, sizeof length);
        if (length > limit_) {
            status = Status::TooLong;
            break;
        }
        // The size test above left at least 4 bytes after `at`, so the subtraction cannot wrap.
        if (pending_.size() - at - sizeof length < length) break;
        messages_.emplace_back(pending_, at + sizeof length, length);
        at += sizeof length + length;
    }
    pending_.erase(0, at);
    return status;
}

std::optional<std::string> FrameReader::next() {
    if (taken_ == messages_.size()) return std::nullopt;
    // Moving `taken_` on avoids shifting the messages still waiting; the vector is cleared once
    // the last one is out.
    std::string message = std::move(messages_[taken_++]);
    if (taken_ == messages_.size()) {
        messages_.clear();
        taken_ = 0;
    }
    return message;
}

std::optional<std::string> readFile(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    // The open descriptor is tested, so the file checked is the file read. An empty file gives an
    // empty string, not nullopt.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) <= limit) {
        std::string bytes(std::size_t(info.st_size), '\0');
        // A file that grew since fstat is cut at its old size; the writer replaces it whole anyway.
        if (readExactly(fd, bytes.data(), bytes.size())) text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

std::string presenceFileName(std::string_view executableName) {
    std::string name = "host-";
    for (char c : executableName)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return name;
}

} // namespace WebsiteList
