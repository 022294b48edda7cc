/*
 * Passes a body on to an atomic file and makes the first local failure final: from then on open(),
 * write() and commit() answer false without touching the file.
 */
#include "platform/cloud/DownloadFile.h"

DownloadFile::DownloadFile(const std::string& targetPath) : file_(targetPath) {}

bool DownloadFile::succeeded(AWSError::Kind kind, const std::optional<ZKError>& failure) {
    if (!failure) return true;
    if (!error_) error_ = AWSError{kind, 0, {}, failure->message};
    return false;
}

bool DownloadFile::open() {
    if (error_) return false;
    if (opened_) return true;
    // Set before the attempt, so the file is opened at most once.
    opened_ = true;
    return succeeded(AWSError::Kind::TargetFileOpen, file_.open());
}

bool DownloadFile::write(std::string_view chunk) {
    return open() && succeeded(AWSError::Kind::TargetFileWrite, file_.append(chunk));
}

bool DownloadFile::commit() {
    return open() && succeeded(AWSError::Kind::TargetFileWrite, file_.commit());
}
