#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdlib.h>
#include <string>

// A private folder (mkdtemp) removed with everything in it when the object goes.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trellune-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Sets an environment variable for the life of a test and restores the old value afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnvironment() { set(old_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder with TRELLUNE_HOME pointing at it, so every Paths folder lies inside.
class TemporaryHome {
  public:
    TemporaryHome() : home_("TRELLUNE_HOME", folder_.path()) {}
    const std::string& path() const { return folder_.path(); }

  private:
    TemporaryFolder folder_;
    ScopedEnvironment home_;
};
