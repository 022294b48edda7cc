#pragma once

#include <malloc.h>

// glibc raises its limits with the largest block a process frees (up to 32 MB mapped apart and
// 64 MB of freed top kept), and malloc_trim never shrinks a thread's heap from its top: so each
// thread that once loaded or encoded the data tree kept tens of megabytes of freed heap resident
// for good (the cache's queue about 28 MB after the start). Fixed limits hand such a top back once
// it passes a few megabytes; blocks as large as a tree's tables and buffers are mapped apart and
// unmapped when freed. For processes that hold the data tree; call before any thread starts.
inline void boundFreedHeap() {
    constexpr int kMappedApartFrom = 4 << 20;
    constexpr int kKeptTop = 8 << 20;
    mallopt(M_MMAP_THRESHOLD, kMappedApartFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptTop);
}

// Blocks freed below a heap's top (an encoding's or a parse's scratch, a replaced tree) stay resident
// until glibc is asked for them, in every thread's heap: ask once such a whole-tree pass has let go.
// It takes milliseconds, so never on the main thread.
inline void handBackFreedHeap() {
    malloc_trim(0);
}
