/*
 * Reads a PNG's width and height straight from its fixed header bytes and refuses sizes over the
 * limits before any pixel is decoded.
 */
#include "PngHeader.h"

namespace tt {

bool png_size(std::string_view head, int& w, int& h, std::string& error) {
    // The signature, then the IHDR chunk: its length, "IHDR", width and height, big-endian.
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (head.size() < kPngHeaderBytes || head.substr(0, 8) != kSignature ||
        head.substr(12, 4) != "IHDR") {
        error = "not a PNG image";
        return false;
    }
    auto be32 = [&](size_t at) {
        // The cast keeps bytes above 127 from becoming negative before the shifts.
        auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(head[at + i])); };
        return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    };
    // 8192 x 2048 just passes, at 16777216 pixels; 8192 x 2049 fails although each side is
    // allowed.
    const uint32_t pw = be32(16), ph = be32(20);
    if (pw == 0 || ph == 0 || pw > kMaxImageSide || ph > kMaxImageSide ||
        uint64_t(pw) * ph > kMaxImagePixels) {
        error = "an image of " + std::to_string(pw) + " x " + std::to_string(ph) +
                " pixels, more than the game decodes (at most " + std::to_string(kMaxImageSide) +
                " a side and " + std::to_string(kMaxImagePixels / 1000000) + " million pixels)";
        return false;
    }
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

}  // namespace tt
