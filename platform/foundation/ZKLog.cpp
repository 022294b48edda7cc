/*
 * Hands log messages to one process-wide sink and drops them when none is attached. Each log
 * operation first takes its own reference to the sink, then calls it with no lock held. The type
 * filter is separate state in the shared object, under its own mutex: isAllowedType answers from
 * it, but the log operations here do not ask it. Appending to the log file uses neither the sink
 * nor the filter.
 */
#include "platform/foundation/ZKLog.h"

#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

std::mutex sinkMutex;
std::shared_ptr<const ZKLog::Sink> attachedSink;

// Returns a shared owner, so a sink replaced by setSink in the middle of a message lives until the
// call ends, and a sink that logs again does not deadlock on sinkMutex.
std::shared_ptr<const ZKLog::Sink> currentSink() {
    std::lock_guard lock(sinkMutex);
    return attachedSink;
}

} // namespace

ZKLog& ZKLog::instance() {
    static ZKLog log;
    return log;
}

void ZKLog::log(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logArguments(format, arguments);
    va_end(arguments);
}

void ZKLog::logArguments(const char* format, va_list arguments) {
    auto sink = currentSink();
    if (!sink || !format) return;
    // Measuring uses up the list it reads, so it works on a copy and the second pass still has the
    // original.
    va_list counting;
    va_copy(counting, arguments);
    int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length < 0) return;
    std::string message(std::size_t(length), '\0');
    // The extra one is for the terminating NUL, which lands on the string's own: five characters
    // need a limit of 6.
    std::vsnprintf(message.data(), message.size() + 1, format, arguments);
    (*sink)(message);
}

void ZKLog::logArrayBlockMsg(const Value::Array& array, const std::function<std::string(const Value&)>& block,
                             const std::string& message) {
    auto sink = currentSink();
    if (!sink) return;
    (*sink)(message);
    if (block)
        for (const Value& element : array)
            (*sink)(block(element));
}

void ZKLog::logIntoFile(const std::string& text) {
    if (auto sink = currentSink()) (*sink)(text);
}

void ZKLog::setAllowedTypesShared(std::vector<std::string> types) {
    instance().setAllowedTypes(std::move(types));
}

void ZKLog::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex);
    // An empty function is stored as a null pointer, so one pointer check tells the log operations
    // whether to go on.
    attachedSink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

std::vector<std::string> ZKLog::allowedTypes() const {
    std::lock_guard lock(mutex_);
    return allowedTypes_;
}

void ZKLog::setAllowedTypes(std::vector<std::string> types) {
    std::lock_guard lock(mutex_);
    allowedTypes_ = std::move(types);
}

void ZKLog::setAllowAllTypes(bool allow) {
    std::lock_guard lock(mutex_);
    allowAllTypesFlag_ = allow;
}

bool ZKLog::allowAllTypes() const {
    std::lock_guard lock(mutex_);
    // A non-empty list overrides the flag: with the flag set and "AWS" listed, this is false.
    return allowAllTypesFlag_ && allowedTypes_.empty();
}

bool ZKLog::isAllowedType(const std::string& message) const {
    if (message.empty() || allowAllTypes()) return true;
    const auto separator = message.find("::");
    if (separator == std::string::npos || separator == 0) return true;
    // For "AWS::Login" the separator is at 3 and the type is "AWS".
    const std::string_view type(message.data(), separator);
    // Locked only now because allowAllTypes takes the same non-recursive mutex above.
    std::lock_guard lock(mutex_);
    for (const std::string& entry : allowedTypes_) {
        if (entry == type) return true;
        // "CLNDR_EXT" also admits "CLNDR".
        const auto ext = entry.find("_EXT");
        if (ext != std::string::npos && std::string_view(entry).substr(0, ext) == type) return true;
    }
    return false;
}

void append(const std::string& text) {
    const std::string path = Paths::documents() + "/logfile.txt";
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        std::fprintf(stderr, "Creating file at %s\n", path.c_str());
        // O_EXCL: the file appears whole (empty) or not at all, never half-made by a racing writer.
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Another writer made the file between the two opens, so it is opened like an existing
        // one.
        if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) return;
    // A write may take only part of the text, so the loop continues after the bytes done; an
    // interrupted call is repeated, and another failure drops the rest.
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    close(fd);
}
