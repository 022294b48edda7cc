#pragma once

#include <string>

// Counts how often a file is replaced by a rename onto its name, as every atomic save replaces it,
// from the kernel's own reports (inotify) on the file's folder.
class FileReplacements {
  public:
    explicit FileReplacements(const std::string& path);
    ~FileReplacements();
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    // The replacements since the last call (or since construction).
    int take();

  private:
    std::string name_;
    int fd_ = -1;
};
