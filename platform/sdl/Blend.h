#pragma once
// Compositing for the software renderer, done by hand: SDL 2's blitter blends about a third as
// fast as a loop the compiler can vectorise, and it converts pixel formats where a copy would
// do. Pixels are 32-bit with red in bits 16-23, green 8-15, blue 0-7 and alpha (or nothing) in
// 24-31, which covers SDL's ARGB8888 and RGB888. Rectangles are already clipped; pitches are in
// pixels.
#include <cstdint>

namespace tt::sdl {

// Straight-alpha `src` over `dst`.
void blend_pixels(uint32_t* dst, int dst_pitch, const uint32_t* src, int src_pitch, int w, int h);
// Opaque `src` onto `dst`.
void copy_pixels(uint32_t* dst, int dst_pitch, const uint32_t* src, int src_pitch, int w, int h);
// One opaque colour onto `dst`.
void fill_pixels(uint32_t* dst, int dst_pitch, int w, int h, uint32_t argb);
// One straight-alpha colour over `dst`.
void blend_colour(uint32_t* dst, int dst_pitch, int w, int h, uint32_t argb);
// `src` tinted by `argb` (each channel times the colour's, over 255, rounded down) over `dst`:
// a label's white glyphs drawn in a colour without a tinted copy of them.
void blend_tinted(uint32_t* dst, int dst_pitch, const uint32_t* src, int src_pitch, int w, int h,
                  uint32_t argb);
// Every channel of `px` times the same channel of `argb`, over 255, rounded down (a tint).
void multiply_colour(uint32_t* px, int pitch, int w, int h, uint32_t argb);
// Rows [y0, y1) of `src` (sw x sh) stretched to dw x dh into `dst`, sampled between pixel centres
// with straight alpha, as SDL_SoftStretchLinear does; `dst` is the stretched picture's row 0.
// Rows are independent, so bands of one picture can be made on different threads.
void stretch_linear(const uint32_t* src, int src_pitch, int sw, int sh, uint32_t* dst,
                    int dst_pitch, int dw, int dh, int y0, int y1);
// `src` (sw x sh) made smaller, dw x dh with dw <= sw and dh <= sh, each output pixel the mean of
// the source area it covers, weighted by alpha (so clear pixels do not darken the edges).
void shrink_area(const uint32_t* src, int src_pitch, int sw, int sh, uint32_t* dst, int dst_pitch,
                 int dw, int dh);

}  // namespace tt::sdl
