#include "Blend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace tt::sdl {

namespace {

// floor(n / 255) for n <= 255 * 255, without a division, so loops vectorise.
inline uint32_t floor_div255(uint32_t n) {
    return (n + 1 + (n >> 8)) >> 8;
}

// Each channel of p times the same channel of the colour (ca, cr, cg, cb), over 255, rounded down.
inline uint32_t tint(uint32_t p, uint32_t ca, uint32_t cr, uint32_t cg, uint32_t cb) {
    return floor_div255((p >> 24) * ca) << 24 | floor_div255((p >> 16 & 0xFF) * cr) << 16 |
           floor_div255((p >> 8 & 0xFF) * cg) << 8 | floor_div255((p & 0xFF) * cb);
}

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

TT_WIDE_LOOP void multiply_colour(uint32_t* px, int pitch, int w, int h, uint32_t argb) {
    const uint32_t ca = argb >> 24, cr = argb >> 16 & 0xFF, cg = argb >> 8 & 0xFF, cb = argb & 0xFF;
    for (int y = 0; y < h; ++y, px += pitch)
        for (int x = 0; x < w; ++x) px[x] = tint(px[x], ca, cr, cg, cb);
}

TT_WIDE_LOOP void blend_tinted(uint32_t* dst, int dst_pitch, const uint32_t* src, int src_pitch,
                               int w, int h, uint32_t argb) {
    const uint32_t ca = argb >> 24, cr = argb >> 16 & 0xFF, cg = argb >> 8 & 0xFF, cb = argb & 0xFF;
    for (int y = 0; y < h; ++y, dst += dst_pitch, src += src_pitch)
        for (int x = 0; x < w; ++x) dst[x] = over(dst[x], tint(src[x], ca, cr, cg, cb));
}

namespace {

// Where output pixel i of n samples a source of m: the first of the two source pixels and the
// second's weight in 256ths, the centres of both lined up.
struct Tap {
    int i0, i1;
    uint32_t w;
};
std::vector<Tap> taps(int m, int n) {
    std::vector<Tap> t(static_cast<size_t>(std::max(n, 0)));
    const int64_t step = (static_cast<int64_t>(m) << 16) / n;
    for (int i = 0; i < n; ++i) {
        int64_t pos = (step * (2 * i + 1) >> 1) - 32768;  // 16.16, at the output pixel's centre
        pos = std::clamp<int64_t>(pos, 0, static_cast<int64_t>(m - 1) << 16);
        const int i0 = static_cast<int>(pos >> 16);
        t[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, m - 1),
                                     static_cast<uint32_t>(pos >> 8 & 0xFF)};
    }
    return t;
}

// a + (b - a) * w / 256 for the two 8-bit lanes of `mask` in a and b.
inline uint32_t lerp_lanes(uint32_t a, uint32_t b, uint32_t w, uint32_t mask) {
    return ((a & mask) * (256 - w) + (b & mask) * w) >> 8 & mask;
}
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    return lerp_lanes(a, b, w, 0xFF00FF) | lerp_lanes(a >> 8, b >> 8, w, 0xFF00FF) << 8;
}

// The vertical step of a stretch: a whole row of two lerped, which vectorises.
TT_WIDE_LOOP void blend_rows(uint32_t* out, const uint32_t* a, const uint32_t* b, int n,
                             uint32_t w) {
    for (int x = 0; x < n; ++x) out[x] = lerp(a[x], b[x], w);
}

}  // namespace

void stretch_linear(const uint32_t* src, int src_pitch, int sw, int sh, uint32_t* dst,
                    int dst_pitch, int dw, int dh, int y0, int y1) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, dh);
    if (y1 <= y0) return;
    const std::vector<Tap> xs = taps(sw, dw), ys = taps(sh, dh);
    // A source row stretched across, for the two rows an output row lies between; kept while
    // the next output row falls between the same ones (most rows, growing a small picture).
    std::vector<uint32_t> upper(static_cast<size_t>(dw)), lower(static_cast<size_t>(dw));
    int have_upper = -1, have_lower = -1;
    const auto across = [&](int row, std::vector<uint32_t>& out) {
        const uint32_t* s = src + static_cast<ptrdiff_t>(row) * src_pitch;
        for (int x = 0; x < dw; ++x) {
            const Tap& t = xs[static_cast<size_t>(x)];
            out[static_cast<size_t>(x)] = t.w ? lerp(s[t.i0], s[t.i1], t.w) : s[t.i0];
        }
    };
    for (int y = y0; y < y1; ++y) {
        const Tap& t = ys[static_cast<size_t>(y)];
        if (have_upper != t.i0) {
            if (have_lower == t.i0) {
                std::swap(upper, lower);
                std::swap(have_upper, have_lower);
            } else {
                across(t.i0, upper);
                have_upper = t.i0;
            }
        }
        uint32_t* out = dst + static_cast<ptrdiff_t>(y) * dst_pitch;
        if (!t.w) {
            std::memcpy(out, upper.data(), static_cast<size_t>(dw) * 4);
            continue;
        }
        if (have_lower != t.i1) {
            across(t.i1, lower);
            have_lower = t.i1;
        }
        blend_rows(out, upper.data(), lower.data(), dw, t.w);
    }
}

namespace {

// Which output cell each source pixel of m falls in when m shrink to n <= m, and how much of it
// lies in the next cell (a source pixel is never wider than a cell).
struct Split {
    int at;
    float first, second;
};
std::vector<Split> splits(int m, int n) {
    std::vector<Split> s(static_cast<size_t>(m));
    const double r = double(n) / m;
    for (int i = 0; i < m; ++i) {
        const double a = i * r, b = (i + 1) * r;
        const int at = std::min(static_cast<int>(a), n - 1);
        const double edge = at + 1;
        s[static_cast<size_t>(i)] = b <= edge || at + 1 >= n
                                        ? Split{at, float(std::min(b, double(n)) - a), 0.f}
                                        : Split{at, float(edge - a), float(b - edge)};
    }
    return s;
}

}  // namespace

void shrink_area(const uint32_t* src, int src_pitch, int sw, int sh, uint32_t* dst, int dst_pitch,
                 int dw, int dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || dw > sw || dh > sh) return;
    const std::vector<Split> xs = splits(sw, dw), ys = splits(sh, dh);
    // Premultiplied sums: one source row across, and the two output rows it may reach.
    std::vector<float> across(static_cast<size_t>(dw) * 4), cur(across.size()), next(across.size());
    // Each output pixel's weights add up to one: the sums are the means.
    const auto emit = [&](int y, const std::vector<float>& mean) {
        uint32_t* out = dst + static_cast<ptrdiff_t>(y) * dst_pitch;
        for (int x = 0; x < dw; ++x) {
            const float* p = &mean[static_cast<size_t>(x) * 4];
            const uint32_t a = static_cast<uint32_t>(std::clamp(p[0] + 0.5f, 0.f, 255.f));
            if (a == 0) {
                out[x] = 0;
                continue;
            }
            const float k = 255.f / p[0];
            const auto channel = [k](float v) {
                return static_cast<uint32_t>(std::clamp(v * k + 0.5f, 0.f, 255.f));
            };
            out[x] = a << 24 | channel(p[1]) << 16 | channel(p[2]) << 8 | channel(p[3]);
        }
    };
    int row = 0;  // the output row `cur` sums
    for (int y = 0; y < sh; ++y) {
        std::fill(across.begin(), across.end(), 0.f);
        const uint32_t* s = src + static_cast<ptrdiff_t>(y) * src_pitch;
        for (int x = 0; x < sw; ++x) {
            const uint32_t p = s[x];
            const float a = float(p >> 24), k = a / 255.f;
            const float v[4] = {a, float(p >> 16 & 0xFF) * k, float(p >> 8 & 0xFF) * k,
                                float(p & 0xFF) * k};
            const Split& t = xs[static_cast<size_t>(x)];
            float* o = &across[static_cast<size_t>(t.at) * 4];
            for (int c = 0; c < 4; ++c) o[c] += v[c] * t.first;
            if (t.second > 0)
                for (int c = 0; c < 4; ++c) o[4 + c] += v[c] * t.second;
        }
        const Split& t = ys[static_cast<size_t>(y)];
        while (row < t.at) {  // every source row of `row` is in
            emit(row++, cur);
            std::swap(cur, next);
            std::fill(next.begin(), next.end(), 0.f);
        }
        for (size_t i = 0; i < across.size(); ++i) {
            cur[i] += across[i] * t.first;
            next[i] += across[i] * t.second;
        }
    }
    while (row < dh) {
        emit(row++, cur);
        std::swap(cur, next);
        std::fill(next.begin(), next.end(), 0.f);
    }
}

}  // namespace tt::sdl
