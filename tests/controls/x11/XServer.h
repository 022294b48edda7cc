#pragma once

#include <string>
#include <sys/types.h>

// A private X server (Xvfb) on a free display for the life of the object. running() is false when
// Xvfb is missing or did not start.
class XServer {
  public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display_.empty(); }
    // ":N".
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Whether the tests run against the private X server; set by the test program's main.
bool haveXServer();
