#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// Whole-file helpers for tests; an unreadable file reads as empty.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}
