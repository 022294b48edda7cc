#pragma once

#include "AWSOutcome.h"

#include <optional>
#include <string>
#include <string_view>

// A download's target: the body goes to a private (0600) temporary file beside the target path,
// which replaces the target only once the whole body is written and synced. Until then the target
// is untouched, and an abandoned download leaves no file behind.
class DownloadFile {
  public:
    explicit DownloadFile(std::string targetPath);
    ~DownloadFile(); // removes the temporary file unless committed
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Creates the temporary file on first use; false once anything failed (see error()).
    bool write(std::string_view chunk);
    // Syncs and moves the file into place (an empty body makes an empty file).
    bool commit();
    // The local failure that stopped the download, if any.
    const std::optional<AWSError>& error() const { return error_; }

  private:
    bool open();
    bool fail(AWSError::Kind kind, const std::string& message);

    std::string targetPath_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    bool committed_ = false;
    std::optional<AWSError> error_;
};
