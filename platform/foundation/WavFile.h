#pragma once

#include <optional>
#include <string>

// What the header of a RIFF WAVE file tells about its sound.
namespace WavFile {

// The playing time in seconds: the data chunk's size over the format's bytes per second. Nullopt
// for a missing or unreadable file, or one that is not a WAVE file with a format and data chunk.
std::optional<double> duration(const std::string& path);

} // namespace WavFile
