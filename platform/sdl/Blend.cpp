#include "Blend.h"

#include <cstring>

namespace tt::sdl {

namespace {

// x / 255 for two 16-bit lanes at once, rounded.
inline uint32_t div255(uint32_t x) {
    return (x + ((x >> 8) & 0xFF00FF) + 0x800080) >> 8 & 0xFF00FF;
}

// s over d with s's alpha a: every lane is s * a + d * (255 - a) <= 255 * 255, so the two lanes
// of a word never spill into each other.
inline uint32_t over(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24, ia = 255 - a;
    const uint32_t rb = div255((s & 0xFF00FF) * a + (d & 0xFF00FF) * ia);
    const uint32_t ag = div255((((s >> 8) & 0xFF) | 0xFF0000) * a + ((d >> 8) & 0xFF00FF) * ia);
    return ag << 8 | rb;
}

}  // namespace

// Twice as many pixels a step where the processor has AVX2; chosen once, when the program loads.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(__clang__)
#define TT_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define TT_WIDE_LOOP
#endif

TT_WIDE_LOOP void blend_pixels(uint32_t* dst, int dst_pitch, const uint32_t* src, int src_pitch,
                               int w, int h) {
    for (int y = 0; y < h; ++y, dst += dst_pitch, src += src_pitch)
        for (int x = 0; x < w; ++x) dst[x] = over(dst[x], src[x]);
}

void copy_pixels(uint32_t* dst, int dst_pitch, const uint32_t* src, int src_pitch, int w, int h) {
    for (int y = 0; y < h; ++y, dst += dst_pitch, src += src_pitch)
        std::memcpy(dst, src, static_cast<size_t>(w) * 4);
}

// Walls and skies are filled a row at a time, a stage's worth of pixels a frame.
TT_WIDE_LOOP void fill_pixels(uint32_t* dst, int dst_pitch, int w, int h, uint32_t argb) {
    for (int y = 0; y < h; ++y, dst += dst_pitch)
        for (int x = 0; x < w; ++x) dst[x] = argb;
}

TT_WIDE_LOOP void blend_colour(uint32_t* dst, int dst_pitch, int w, int h, uint32_t argb) {
    for (int y = 0; y < h; ++y, dst += dst_pitch)
        for (int x = 0; x < w; ++x) dst[x] = over(dst[x], argb);
}

}  // namespace tt::sdl
