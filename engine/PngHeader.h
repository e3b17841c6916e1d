#pragma once
// A PNG's size from its first 24 bytes, and the largest image the game decodes. Checked before
// any decoder sees the file: 200 bytes may claim 30000 x 30000 pixels, and a decoder asks for
// the memory first (3.5 GB) and finds the data missing after.
#include <cstdint>
#include <string>
#include <string_view>

namespace tt {

constexpr uint32_t kMaxImageSide = 8192;
constexpr uint64_t kMaxImagePixels = 4096ull * 4096;  // the emoji atlas is about 1200 x 1200

constexpr size_t kPngHeaderBytes = 24;

// From the file's first bytes: the size, or false with the reason (not a PNG, or larger than
// the game decodes).
bool png_size(std::string_view head, int& w, int& h, std::string& error);

}  // namespace tt
