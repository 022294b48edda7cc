#pragma once

#include "platform/foundation/ZKError.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

// Replaces a file whole. The bytes go to a temporary file in the same folder, which is flushed to
// disk and renamed over the target; then the folder is flushed so that the rename lasts. Readers
// see the old file or the new one, never a mix. A new file is private (0600); a replaced one keeps
// its mode. A path that is our own symbolic link (or a chain of them) is written through to the
// file the chain ends at, which is replaced; the link stays. Every file we write goes through here.
//
// A temporary's name holds a fixed marker, and its writer holds a lock on it while it lives, so a
// write in one of our own folders (Paths::isOwnFolder) also removes the temporaries of the same
// target that writers no longer running left behind (killed mid-write); a live writer's temporary,
// a file without the marker and anything in a folder the user chose are never touched.
class AtomicFile {
  public:
    // The steps of a write, in order.
    enum class Step { Open, Write, Sync, Rename, SyncFolder };

    // Nothing on success. On failure, an error (domain "File", code errno) that names the step and
    // the path. A failure up to Rename leaves the old file as it was and no temporary file behind;
    // a failure of SyncFolder comes with the new file already in place, but maybe not on disk yet.
    static std::optional<ZKError> write(const std::string& path, std::string_view bytes);

    // Says whether the file a commit displaces (its status; null when there is none) may go. A
    // refusal leaves that file in place and fails the commit with ESTALE: a file another program
    // changed after we read it is never replaced. Where the file system can swap two names, the
    // check sees exactly the file the swap displaced and, refusing, swaps it back; elsewhere it runs
    // just before the rename.
    using ReplaceCheck = std::function<bool(const struct stat* replaced)>;
    // The conditional write; `written` receives the new file's status on success.
    static std::optional<ZKError> write(const std::string& path, std::string_view bytes,
                                        const ReplaceCheck& mayReplace, struct stat* written);
    // The file a write to `path` replaces: the end of the writer's own chain of symbolic links, or
    // `path` itself.
    static std::string replacedFile(const std::string& path);

    // A write in pieces, with the errors above: open, append any number of times, commit. The
    // temporary is removed unless the commit replaced the target with it.
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    std::optional<ZKError> open();
    std::optional<ZKError> append(std::string_view bytes);
    std::optional<ZKError> commit(const ReplaceCheck& mayReplace = {}, struct stat* written = nullptr);

    // Test seam: the given step of every following write fails with EIO, until cleared with nullopt.
    static void failStepForTesting(std::optional<Step> step);

  private:
    ZKError abandon(Step step);
    // Puts the temporary in the target's place when `mayReplace` allows; an errno, 0 on success.
    int replace(const ReplaceCheck& mayReplace);
    // The conditional part of replace: swap, check, and swap back on a refusal.
    int swapIn(const ReplaceCheck& mayReplace);

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};
