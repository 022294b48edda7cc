#pragma once

#include "ZKError.h"

#include <optional>
#include <string>
#include <string_view>

// Replaces a file whole. The bytes go to a temporary file in the same folder, which is flushed to
// disk and renamed over the target; then the folder is flushed so that the rename lasts. Readers
// see the old file or the new one, never a mix. Every write of user data goes through here.
class AtomicFile {
  public:
    // The steps of a write, in order.
    enum class Step { Open, Write, Sync, Rename, SyncFolder };

    // Nothing on success. On failure, an error (domain "File", code errno) that names the step and
    // the path. A failure up to Rename leaves the old file as it was and no temporary file behind;
    // a failure of SyncFolder comes with the new file already in place, but maybe not on disk yet.
    static std::optional<ZKError> write(const std::string& path, std::string_view bytes);

    // Test seam: the given step of every following write fails with EIO, until cleared with nullopt.
    static void failStepForTesting(std::optional<Step> step);
};
