// Qt Multimedia's sample cache loads a sound on its own thread; a sound dropped while it loads
// leaves that load's objects to the process's end. They are Qt's, not ours: the leak check skips
// allocations made under the cache's loading, and unwinds in full so it can tell them apart.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QSample::load\n"
           "leak:QSampleCache::\n";
}

extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
