#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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
        if (value) setenv(name_, value->c_str(), 1);
        else unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder, removed with its contents at the end of the test, and TRELLUNE_HOME set to it.
class TemporaryHome {
public:
    TemporaryHome() : path_(make()), home_("TRELLUNE_HOME", path_) {}
    ~TemporaryHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    static std::string make() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/trellune-test-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }
    std::string path_;
    ScopedEnvironment home_;
};
