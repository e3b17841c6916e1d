// The fallback for libraries without the floating-point std::to_chars must give the very text
// std::to_chars gives, so the log lines and the dumps read the same in the browser.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/FloatChars.h"

namespace {

std::string std_text(float v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
std::string std_scientific(float v) {
    char buf[64];
    return std::string(buf,
                       std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr);
}

// Counts the mismatches and reports the first few.
struct Compare {
    int failures = 0;
    size_t checked = 0;
    void operator()(float v) {
        // The sign is one character in front either way, so a sample of negatives is enough.
        const bool both = (checked++ % 16) == 0;
        for (float x : {v, -v}) {
            if (x != v && !both) break;
            const std::string want = std_text(x), got = tt::detail::shortest_text_fallback(x);
            const std::string want_s = std_scientific(x),
                              got_s = tt::detail::shortest_scientific_fallback(x);
            if ((want != got || want_s != got_s) && ++failures <= 10)
                ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<uint32_t>(x)
                              << ": std gives " << want << " / " << want_s << ", the fallback "
                              << got << " / " << got_s;
        }
    }
};

TEST(FloatChars, TheFallbackWritesWhatStdToCharsWrites) {
    Compare check;
    // Whole numbers, the trap: in fixed form to_chars writes the exact value ("123456792"), not
    // the shortest digits padded with zeros.
    for (int i = 0; i <= 200000; ++i) check(static_cast<float>(i));
    for (float v = 16777216.f; v < 1e12f; v = std::nextafter(v * 1.0001f, INFINITY)) check(v);
    // Around every power of two (a lopsided rounding interval) and of ten.
    for (int e = -149; e <= 127; ++e) {
        float p = std::ldexp(1.f, e);
        float lo = p, hi = p;
        for (int k = 0; k < 400; ++k) {
            check(lo);
            check(hi);
            lo = std::nextafter(lo, 0.f);
            hi = std::nextafter(hi, INFINITY);
        }
    }
    for (int e = -45; e <= 38; ++e) {
        float p = static_cast<float>(std::pow(10.0, e));
        for (int k = -300; k <= 300; ++k) {
            check(p);
            p = std::nextafter(p, k < 0 ? 0.f : INFINITY);
        }
    }
    // Amounts as the game writes them: cents and tenths.
    for (int c = 0; c <= 100000; ++c) check(c / 100.f);
    // Every other kind of float, at random but the same every run.
    std::mt19937 rng(20261224);
    for (int i = 0; i < 700000; ++i) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (std::isfinite(v)) check(v);
    }
    check(std::numeric_limits<float>::max());
    check(std::numeric_limits<float>::min());
    check(std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(check.failures, 0) << "of " << check.checked << " values";
    EXPECT_GT(check.checked, 1000000u);
}

TEST(FloatChars, SpecialValuesAndZero) {
    const struct {
        float v;
        const char* text;
    } cases[] = {{0.f, "0"},
                 {-0.f, "-0"},
                 {std::numeric_limits<float>::infinity(), "inf"},
                 {-std::numeric_limits<float>::infinity(), "-inf"},
                 {std::numeric_limits<float>::quiet_NaN(), "nan"},
                 {123456792.f, "123456792"},
                 {1e10f, "1e+10"},
                 {0.001f, "0.001"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tt::detail::shortest_text_fallback(c.v), c.text);
        EXPECT_EQ(tt::shortest_text(c.v), c.text);
    }
}

}  // namespace
