// Never colour alone: every two notes, and every two coins, of the game's data stay told apart
// by a child who sees no red or no green. Each piece is drawn as the game draws it (digits in the
// game's font), both pictures are seen through a simulation of protanopia and of deuteranopia
// (Vienot, Brettel and Mollon, 1999), and enough of them must still differ plainly. The pieces
// are read from the sprite files, so new money in the data is held to the same bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <SDL_ttf.h>

#include "platform/sdl/Shapes.h"
#include "platform/sdl/TextCache.h"

namespace tt::sdl {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Piece {
    std::string name, shape, label;
    int w = 0, h = 0;
    json params;
};

std::vector<Piece> pieces() {
    std::vector<fs::path> files{fs::path(TT_SOURCE_DIR) / "data/sprites.json"};
    for (auto& f : fs::directory_iterator(fs::path(TT_SOURCE_DIR) / "data/sprites"))
        if (f.path().extension() == ".json") files.push_back(f.path());
    std::vector<Piece> out;
    for (const fs::path& f : files) {
        std::ifstream in(f);
        const json doc = json::parse(in);
        for (auto& [name, v] : doc["sprites"].items()) {
            const std::string shape = v.value("shape", "");
            if (shape != "note" && shape != "coin") continue;
            Piece p{name, shape, v.value("label", ""), v["size"][0], v["size"][1], v};
            out.push_back(p);
        }
    }
    return out;
}

// Linear light from an 8-bit sRGB channel, and back.
float linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct Lab {
    float l, a, b;
};

// A pixel over the white of the counter, seen through `m` (linear RGB), in CIE L*a*b*.
Lab seen(uint32_t argb, const float m[3][3]) {
    const float al = static_cast<float>(argb >> 24) / 255.f;
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        const float c = static_cast<float>((argb >> (16 - 8 * i)) & 0xff) / 255.f;
        rgb[i] = linear(c * al + (1 - al));
    }
    float s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.f, 1.f);
    const float x = (0.4124f * s[0] + 0.3576f * s[1] + 0.1805f * s[2]) / 0.95047f;
    const float y = 0.2126f * s[0] + 0.7152f * s[1] + 0.0722f * s[2];
    const float z = (0.0193f * s[0] + 0.1192f * s[1] + 0.9505f * s[2]) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The share of the pictures' pixels that differ plainly (CIE76 above 10) through `m`.
float differing(const Image& a, const Image& b, const float m[3][3]) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const Lab p = seen(a.at(x, y), m), q = seen(b.at(x, y), m);
            n += std::hypot(p.l - q.l, p.a - q.a, p.b - q.b) > 10;
        }
    return static_cast<float>(n) / static_cast<float>(a.w * a.h);
}

TEST(ColourBlind, EveryTwoPiecesStayApartWithoutRedOrGreen) {
    const float protan[3][3] = {
        {0.11238f, 0.88762f, 0}, {0.11238f, 0.88762f, 0}, {0.00401f, -0.00401f, 1}};
    const float deutan[3][3] = {
        {0.29275f, 0.70725f, 0}, {0.29275f, 0.70725f, 0}, {-0.02234f, 0.02234f, 1}};
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    Fonts fonts;
    std::string note;
    ASSERT_TRUE(fonts.find(TT_BUILD_DATA, note)) << note;
    FontLabelPainter painter(fonts);
    const std::vector<Piece> all = pieces();
    ASSERT_GE(all.size(), 6u) << "the notes and coins of the sprite files";
    int pairs = 0;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const Piece &p = all[i], &q = all[j];
            // A note held straight is the same note; coins meet coins, notes notes.
            if (p.shape != q.shape || p.label == q.label) continue;
            ++pairs;
            SCOPED_TRACE(p.name + " and " + q.name);
            EXPECT_FALSE(p.label.empty() || q.label.empty()) << "every piece shows its value";
            // The same size, so only what is drawn on them can differ.
            const Image a = draw_shape(p.shape, p.w, p.h, p.params, &painter);
            const Image b = draw_shape(q.shape, p.w, p.h, q.params, &painter);
            EXPECT_GT(differing(a, b, protan), 0.04f) << "protanopia";
            EXPECT_GT(differing(a, b, deutan), 0.04f) << "deuteranopia";
        }
    EXPECT_GT(pairs, 0);
}

}  // namespace
}  // namespace tt::sdl
