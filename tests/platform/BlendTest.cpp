/*
 * Checks the pixel routines that blend, copy, tint, stretch and shrink pictures, and the helper
 * that shares out rows in bands. Pixels are 32-bit words with alpha in the top byte, and the
 * strides given to the routines count pixels, not bytes. Expected results come from a
 * floating-point formula, from exact integer arithmetic, from SDL's own stretch or from averages
 * worked out in the test. The tests share no state, only the small picture and size helpers
 * defined among them.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>

#include <cmath>
#include <ostream>
#include <vector>

#include "platform/sdl/Bands.h"
#include "platform/sdl/Blend.h"

namespace tt::sdl {
namespace {

// Straight-alpha "over", per channel in floating point.
uint32_t reference_over(uint32_t d, uint32_t s) {
    // The colour sum is not divided by the resulting alpha, so over a clear destination it comes
    // out scaled by the source's alpha. For example 0x80FFFFFF over 0xFF000000 has a = 128/255, so
    // each colour channel is 128 and alpha stays 255, giving 0xFF808080.
    const double a = (s >> 24) / 255.0;
    uint32_t out = 0;
    for (int sh : {0, 8, 16}) {
        const double v = ((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (1 - a);
        out |= static_cast<uint32_t>(std::lround(v)) << sh;
    }
    const double da = (d >> 24) / 255.0;
    out |= static_cast<uint32_t>(std::lround((a + da * (1 - a)) * 255)) << 24;
    return out;
}

TEST(Blend, MatchesStraightAlphaOverWithinRounding) {
    std::vector<uint32_t> src, dst;
    // Alphas at both ends and around the middle, where rounding shortcuts go wrong first, meet
    // opaque and fully clear destinations: 8 x 5 x 4 = 160 pixels.
    for (uint32_t a : {0u, 1u, 64u, 127u, 128u, 200u, 254u, 255u})
        for (uint32_t c : {0x000000u, 0xFFFFFFu, 0x123456u, 0xFF00FFu, 0x80FF01u})
            for (uint32_t d : {0xFF000000u, 0xFFFFFFFFu, 0xFF7F3F1Fu, 0x00000000u}) {
                src.push_back(a << 24 | c);
                dst.push_back(d);
            }
    std::vector<uint32_t> out = dst;
    blend_pixels(out.data(), 0, src.data(), 0, 1, 0);  // nothing drawn for an empty area
    EXPECT_EQ(out, dst);
    // All pairs go through as a single row, with `dst` left untouched so that the reference can
    // still be worked out from it.
    blend_pixels(out.data(), static_cast<int>(out.size()), src.data(), static_cast<int>(src.size()),
                 static_cast<int>(out.size()), 1);
    for (size_t i = 0; i < out.size(); ++i)
        for (int sh : {0, 8, 16, 24}) {
            const int got = out[i] >> sh & 0xFF, want = reference_over(dst[i], src[i]) >> sh & 0xFF;
            ASSERT_LE(std::abs(got - want), 1) << std::hex << src[i] << " over " << dst[i];
        }
}

TEST(Blend, ColourAndCopyTouchOnlyTheirRectangle) {
    // A 4 x 3 area inside a 6-pixel-wide surface, starting at (1, 1).
    std::vector<uint32_t> surface(6 * 5, 0xFF000000u);
    // The offset 6 + 1 is one row down and one pixel in, so the blend covers x 1 to 4 and y 1 to
    // 3.
    blend_colour(surface.data() + 6 + 1, 6, 4, 3, 0x80FFFFFFu);
    std::vector<uint32_t> block(2 * 2, 0xFF123456u);
    // Starts at (4, 3) and so overlaps the blended area in that one pixel; the copy runs last and
    // must replace it, which is why `copied` is decided before `blended` below.
    copy_pixels(surface.data() + 6 * 3 + 4, 6, block.data(), 2, 2, 2);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t p = surface[y * 6 + x];
            const bool copied = x >= 4 && y >= 3;
            const bool blended = !copied && x >= 1 && x <= 4 && y >= 1 && y <= 3;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (copied)
                EXPECT_EQ(p, 0xFF123456u);
            else if (blended)
                EXPECT_EQ(p, 0xFF808080u);
            else
                EXPECT_EQ(p, 0xFF000000u);
        }
}

TEST(Blend, TintIsEachChannelTimesItsColourRoundedDown) {
    // Every value of a channel against every value of its colour, in all four channels at once.
    for (uint32_t c = 0; c < 256; ++c) {
        std::vector<uint32_t> px(256);
        // Each channel runs through all 256 values in its own order, so a mix-up between channels
        // shows.
        for (uint32_t x = 0; x < 256; ++x) px[x] = x << 24 | (255 - x) << 16 | x << 8 | (x ^ 0x5A);
        const std::vector<uint32_t> before = px;
        multiply_colour(px.data(), 256, 256, 1, c << 24 | c << 16 | c << 8 | c);
        // The division truncates: 200 tinted by 100 is 20000 / 255 = 78.4, so 78 is expected, with
        // no tolerance.
        for (uint32_t x = 0; x < 256; ++x)
            for (int sh : {0, 8, 16, 24})
                ASSERT_EQ(px[x] >> sh & 0xFF, (before[x] >> sh & 0xFF) * c / 255)
                    << "channel " << sh << " of " << std::hex << before[x] << " times " << c;
    }
}

// A picture with smooth colours and alpha, as the shapes are.
std::vector<uint32_t> smooth_picture(int w, int h) {
    // The channels are joined without masking, so each must stay within 0 to 255. At 40 x 30 the
    // last pixel has alpha 168, red 166, green 93 and blue 145; a much larger picture would spill
    // into the neighbouring channels.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = uint32_t(255 - 3 * y) << 24 |
                                                 uint32_t(10 + 4 * x) << 16 |
                                                 uint32_t(200 - 2 * x - y) << 8 | uint32_t(5 * y);
    return px;
}

// A picture of sw x sh made dw x dh.
struct Resize {
    int sw, sh, dw, dh;
};
// Lets SCOPED_TRACE name the failing case, such as "40x30 to 97x71".
std::ostream& operator<<(std::ostream& o, const Resize& c) {
    return o << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
}

TEST(Blend, StretchLooksLikeSdlsAndBandsMakeTheSamePicture) {
    // Enlarging, shrinking, an unchanged size, a source one column wide with no neighbour to mix
    // with, and a result one row high.
    for (const Resize c : {Resize{40, 30, 97, 71}, Resize{40, 30, 17, 11}, Resize{40, 30, 40, 30},
                           Resize{1, 30, 64, 45}, Resize{40, 30, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c);
        std::vector<uint32_t> src = smooth_picture(c.sw, c.sh);
        // `banded` starts filled with 1 where `whole` starts with 0, so a row that no band writes
        // cannot match by chance.
        std::vector<uint32_t> whole(static_cast<size_t>(c.dw) * c.dh), banded(whole.size(), 1);
        stretch_linear(src.data(), c.sw, c.sw, c.sh, whole.data(), c.dw, c.dw, c.dh, 0, c.dh);
        // The last band may reach past the picture: with 71 rows it asks for 70 to 77. The buffer
        // holds only 71, so this relies on stretch_linear stopping at the full height.
        for (int y0 = 0; y0 < c.dh; y0 += 7)
            stretch_linear(src.data(), c.sw, c.sw, c.sh, banded.data(), c.dw, c.dw, c.dh, y0,
                           y0 + 7);
        EXPECT_EQ(banded, whole);
        if (c.sw == c.dw && c.sh == c.dh) {
            EXPECT_EQ(whole, src);
        }

        // SDL borrows these pixels instead of copying them, so `src` must outlive the surface, and
        // freeing the surface leaves them alone. SDL's pitch is in bytes, hence the times 4.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), c.sw, c.sh, 32, c.sw * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* to =
            SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0) << SDL_GetError();
        int worst = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const uint32_t a = whole[static_cast<size_t>(y) * c.dw + x];
                // Rows are stepped in bytes by SDL's pitch, which may include padding, and only
                // then indexed as pixels.
                const uint32_t b = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(to->pixels) + y * to->pitch)[x];
                for (int sh : {0, 8, 16, 24})
                    worst = std::max(worst, std::abs(int(a >> sh & 0xFF) - int(b >> sh & 0xFF)));
            }
        EXPECT_LE(worst, 2);
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
    }
}

// A sprite painted smaller for a small window: each pixel the mean of what it covers, a flat
// colour kept exactly at any ratio, and clear pixels beside a colour do not darken it.
TEST(Blend, ShrinkTakesTheMeanAndKeepsColoursAtEdges) {
    for (const Resize c : {Resize{7, 5, 3, 2}, Resize{300, 120, 200, 80}, Resize{40, 30, 40, 30},
                           Resize{40, 30, 1, 1}, Resize{9, 9, 8, 8}}) {
        SCOPED_TRACE(testing::Message() << c);
        std::vector<uint32_t> flat(static_cast<size_t>(c.sw) * c.sh, 0xFF3366CCu);
        // Filled with 1, so a pixel left unwritten fails the flat colour check.
        std::vector<uint32_t> out(static_cast<size_t>(c.dw) * c.dh, 1);
        shrink_area(flat.data(), c.sw, c.sw, c.sh, out.data(), c.dw, c.dw, c.dh);
        for (uint32_t p : out) ASSERT_EQ(p, 0xFF3366CCu);

        // Left half red, right half clear black: alpha falls off, the colour stays red.
        std::vector<uint32_t> half(flat.size());
        // With an odd width the middle column counts as red: 4 of 7 columns.
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                half[static_cast<size_t>(y) * c.sw + x] = 2 * x < c.sw ? 0xFFFF0000u : 0;
        shrink_area(half.data(), c.sw, c.sw, c.sh, out.data(), c.dw, c.dw, c.dh);
        double alpha = 0;
        for (uint32_t p : out) {
            // A fully clear pixel shows no colour, so only its alpha counts. From 7 columns to 3,
            // the middle one covers 1.67 red columns of 2.33: alpha is about 182, yet the colour
            // must still be pure red.
            if (p >> 24) {
                EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u);
            }
            alpha += p >> 24;
        }
        double expected = 0;
        for (uint32_t p : half) expected += p >> 24;
        // Shrinking must keep the mean alpha; 7 columns to 3 gives about 145.7 on both sides, and
        // the tolerance of 1 leaves room for rounding.
        EXPECT_NEAR(alpha / out.size(), expected / half.size(), 1.0);
    }
    // Black and white side by side make grey.
    const uint32_t pair[2] = {0xFF000000u, 0xFFFFFFFFu};
    uint32_t grey = 0;
    shrink_area(pair, 2, 2, 1, &grey, 1, 1, 1);
    EXPECT_NEAR(int(grey & 0xFF), 128, 1);
    EXPECT_EQ(grey >> 24, 255u);
}

TEST(Bands, EveryRowIsMadeOnceWhateverTheBands) {
    // One Bands object serves all the runs, so it must be reusable with differing row counts,
    // including fewer rows than the minimum band.
    Bands bands(3);
    for (int rows : {1, 7, 64, 1000})
        for (int min_rows : {1, 8, 300, 5000}) {
            // The counters are atomic because bands may run on several threads at once, and a row
            // made twice must not lose a count. They start at zero for each combination.
            std::vector<std::atomic<int>> made(static_cast<size_t>(rows));
            // The ranges exclude `to`. The callback refers to `made`, which is read straight
            // afterwards, so run must not return before the last band is done.
            bands.run(rows, min_rows, [&](int from, int to) {
                for (int y = from; y < to; ++y) ++made[static_cast<size_t>(y)];
            });
            for (int y = 0; y < rows; ++y)
                ASSERT_EQ(made[static_cast<size_t>(y)].load(), 1)
                    << "row " << y << " of " << rows << ", bands of " << min_rows;
        }
}

}  // namespace
}  // namespace tt::sdl
