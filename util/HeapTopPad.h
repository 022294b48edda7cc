#pragma once

#include <malloc.h>

// Every save copies the whole data tree on the main thread. Memory the last copy freed at the top
// of the heap is kept mapped for the next one (up to this much), which would otherwise touch every
// page anew: page faults were half the copy's time. For processes that hold the data tree.
inline void keepFreedTreeMemoryMapped() {
    constexpr int kTopPad = 64 << 20;
    mallopt(M_TOP_PAD, kTopPad);
}
