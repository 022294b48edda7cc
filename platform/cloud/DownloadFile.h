#pragma once

#include "platform/cloud/AWSOutcome.h"
#include "platform/foundation/AtomicFile.h"

#include <optional>
#include <string>
#include <string_view>

// A download's target, written through AtomicFile: the body goes to a private temporary file
// beside the target path, which replaces the target only once the whole body is written and
// synced. Until then the target is untouched, and an abandoned download leaves no file behind.
class DownloadFile {
  public:
    explicit DownloadFile(const std::string& targetPath);

    // Checks the target and creates the temporary file; write and commit call it when not yet done.
    // False once anything failed (see error()).
    bool open();
    bool write(std::string_view chunk);
    // Syncs and moves the file into place (an empty body makes an empty file).
    bool commit();
    // The local failure that stopped the download, if any.
    const std::optional<AWSError>& error() const { return error_; }

  private:
    // True without a failure; with one, keeps the first as error() and answers false.
    bool succeeded(AWSError::Kind kind, const std::optional<ZKError>& failure);

    AtomicFile file_;
    bool opened_ = false;
    std::optional<AWSError> error_;
};
