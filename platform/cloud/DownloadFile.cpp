#include "DownloadFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

DownloadFile::DownloadFile(std::string targetPath) : targetPath_(std::move(targetPath)) {}

DownloadFile::~DownloadFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!temporaryPath_.empty() && !committed_) ::unlink(temporaryPath_.c_str());
}

bool DownloadFile::fail(AWSError::Kind kind, const std::string& message) {
    if (!error_) error_ = AWSError{kind, 0, {}, message};
    return false;
}

bool DownloadFile::open() {
    if (descriptor_ >= 0) return true;
    if (error_) return false;
    std::filesystem::path target(targetPath_);
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = ::mkstemp(name.data());
    if (descriptor_ < 0)
        return fail(AWSError::Kind::TargetFileOpen, "Cannot create a file beside " + targetPath_);
    temporaryPath_ = name.data();
    return true;
}

bool DownloadFile::write(std::string_view chunk) {
    if (!open()) return false;
    while (!chunk.empty()) {
        ssize_t written = ::write(descriptor_, chunk.data(), chunk.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return fail(AWSError::Kind::TargetFileWrite, "Cannot write " + temporaryPath_);
        chunk.remove_prefix(std::size_t(written));
    }
    return true;
}

bool DownloadFile::commit() {
    if (!open()) return false;
    bool synced = ::fsync(descriptor_) == 0;
    bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!synced || !closed || std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
        return fail(AWSError::Kind::TargetFileWrite, "Cannot store " + targetPath_);
    committed_ = true;
    return true;
}
