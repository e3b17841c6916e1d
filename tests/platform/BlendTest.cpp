/*
 * Checks the pixel routines against a floating-point model and against colours worked out by hand.
 * The first test blends many source and destination pairs as one long row and lets each channel
 * differ from reference_over by at most one. The second draws into a surface wider than the drawn
 * area, so a wrong row step or size changes a pixel that should have stayed black.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/Blend.h"

namespace tt::sdl {
namespace {

// Straight-alpha "over", per channel in floating point.
uint32_t reference_over(uint32_t d, uint32_t s) {
    const double a = (s >> 24) / 255.0;
    uint32_t out = 0;
    for (int sh : {0, 8, 16}) {
        const double v = ((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (1 - a);
        out |= static_cast<uint32_t>(std::lround(v)) << sh;
    }
    const double da = (d >> 24) / 255.0;
    // Destination alpha counts only here: half alpha over opaque gives 0.5 + 1 * 0.5 = 1, still
    // opaque.
    out |= static_cast<uint32_t>(std::lround((a + da * (1 - a)) * 255)) << 24;
    return out;
}

TEST(Blend, MatchesStraightAlphaOverWithinRounding) {
    std::vector<uint32_t> src, dst;
    for (uint32_t a : {0u, 1u, 64u, 127u, 128u, 200u, 254u, 255u})
        for (uint32_t c : {0x000000u, 0xFFFFFFu, 0x123456u, 0xFF00FFu, 0x80FF01u})
            for (uint32_t d : {0xFF000000u, 0xFFFFFFFFu, 0xFF7F3F1Fu, 0x00000000u}) {
                src.push_back(a << 24 | c);
                dst.push_back(d);
            }
    std::vector<uint32_t> out = dst;
    blend_pixels(out.data(), 0, src.data(), 0, 1, 0);  // nothing drawn for an empty area
    EXPECT_EQ(out, dst);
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
    // White at alpha 0x80 over black gives 255 * 128 / 255 = 128 a channel, hence 0xFF808080
    // below.
    blend_colour(surface.data() + 6 + 1, 6, 4, 3, 0x80FFFFFFu);
    std::vector<uint32_t> block(2 * 2, 0xFF123456u);
    // Starts at column 4, row 3, so pixel (4, 3) lies in both areas; the later copy wins, which is
    // why copied is tested first.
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

}  // namespace
}  // namespace tt::sdl
