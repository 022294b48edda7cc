#pragma once

#include <optional>
#include <string>

// The desktop's general clipboard as core code reads it: the UI implements it over the system
// clipboard, tests with a fake. Main thread only.
class Pasteboard {
  public:
    virtual ~Pasteboard() = default;

    // The plain text on the clipboard; none when it holds no text.
    virtual std::optional<std::string> string() const = 0;

    // The pasteboard of this process; set once at start-up (and by each test). Null until then,
    // which reads as a clipboard without text.
    static Pasteboard* shared();
    static void setShared(Pasteboard* pasteboard);
};
