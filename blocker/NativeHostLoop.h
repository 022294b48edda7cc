#pragma once

#include <string>

// The native-messaging host's work, apart from its process: forwards the blocker's website list to
// the extension, framed, whenever it changes (a list whose application has ended, a missing or a
// damaged one is empty), and keeps its presence file fresh. Messages from the extension are read,
// bounded, and dropped. The entries go unchanged: the extension matches each against a page's host
// alone (as that host or a domain under it, in any case), never the rest of its address
// (website-list.md).
struct NativeHostLoop {
    std::string runtimeFolder;
    std::string presenceName; // the presence file's name in that folder
    int pollMilliseconds = 1000;

    // Runs until the browser closes `input`: 0 then, 1 when a stream breaks (closing inside a
    // message too) or a message from the extension is longer than the bound (the stream cannot be
    // followed past it). A message coming slowly holds up nothing: the list is looked at each
    // period meanwhile.
    int run(int input, int output) const;
};
