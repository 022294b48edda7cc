/*
 * Reads a whole file into a string and replaces a file's contents with one, both in binary mode so
 * bytes pass unconverted.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// Whole-file reads and writes for the file tests.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
