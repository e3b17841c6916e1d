#include <gtest/gtest.h>

#include "platform/sdl/Shapes.h"

namespace tt::sdl {
namespace {

using nlohmann::json;

uint32_t alpha(const Image& img, int x, int y) {
    return img.at(x, y) >> 24;
}

// Paints every label as a solid block, 0.6 x px wide per character and px tall, so a test can
// find where the shape put it.
class BlockPainter : public LabelPainter {
  public:
    Mask paint(const std::string& text, int px, bool) const override {
        ++calls;
        Mask m;
        m.w = static_cast<int>(text.size() * px * 0.6f) + 4;
        m.h = px + 4;
        m.a.assign(static_cast<size_t>(m.w) * m.h, 0);
        for (int y = 2; y < m.h - 2; ++y)
            for (int x = 2; x < m.w - 2; ++x) m.a[static_cast<size_t>(y) * m.w + x] = 255;
        return m;
    }
    mutable int calls = 0;
};

TEST(ParseColor, AcceptsHexAndArraysRefusesTheRest) {
    struct Case {
        json in;
        bool ok;
        Rgba want;
    };
    const Case cases[] = {
        {"#fff", true, {1, 1, 1, 1}},
        {"#ff0000", true, {1, 0, 0, 1}},
        {"#00ff0080", true, {0, 1, 0, 128 / 255.f}},
        {json::array({0.5, 0.25, 0, 1}), true, {0.5f, 0.25f, 0, 1}},
        {json::array({255, 128, 0}), true, {1, 128 / 255.f, 0, 1}},  // any part above 1: bytes
        {"red", false, {}},
        {"#12345", false, {}},
        {"#gg0000", false, {}},
        {json::array({1, 0}), false, {}},
        {json::array({1, "x", 0}), false, {}},
        {42, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.dump());
        auto got = parse_color(c.in);
        ASSERT_EQ(got.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_NEAR(got->r, c.want.r, 1e-3);
        EXPECT_NEAR(got->g, c.want.g, 1e-3);
        EXPECT_NEAR(got->b, c.want.b, 1e-3);
        EXPECT_NEAR(got->a, c.want.a, 1e-3);
    }
}

TEST(Shapes, EveryShapeDrawsSomethingAtItsSizeWithoutParams) {
    for (const char* name : {"panel", "pill", "circle", "ring", "note", "coin", "star", "belt",
                             "shadow", "bubble", "cart"}) {
        SCOPED_TRACE(name);
        std::string warning;
        const Image img = draw_shape(name, 120, 80, json::object(), nullptr, &warning);
        EXPECT_TRUE(warning.empty()) << warning;
        ASSERT_EQ(img.w, 120);
        ASSERT_EQ(img.h, 80);
        size_t covered = 0;
        for (uint32_t p : img.argb) covered += (p >> 24) > 0;
        EXPECT_GT(covered, img.argb.size() / 10);
    }
}

// Drawn over the whole stage, a square panel's margin would show as a frame round the screen.
TEST(Shapes, SquarePanelsWithoutABorderReachTheirEdges) {
    const Image veil = draw_shape("panel", 64, 64, json{{"radius", 0}}, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, {0, 32}, {32, 0}, {63, 63}, {63, 32}, {32, 63}})
        EXPECT_EQ(alpha(veil, x, y), 255u) << x << "," << y;
    const Image card = draw_shape("panel", 64, 64, json{{"radius", 12}}, nullptr);
    EXPECT_EQ(alpha(card, 0, 0), 0u);  // rounded ones keep their smooth edge
}

TEST(Shapes, UnknownShapeFallsBackWithAWarning) {
    std::string warning;
    const Image img = draw_shape("dragon", 64, 64, json::object(), nullptr, &warning);
    EXPECT_NE(warning.find("dragon"), std::string::npos);
    EXPECT_EQ(alpha(img, 32, 32), 255u);
}

TEST(Shapes, BadParamsAndExtremeSizesDoNotBreakDrawing) {
    const json junk{{"color", "nope"}, {"radius", -50}, {"borderWidth", 1e9}, {"border", "#000"},
                    {"points", 1000},  {"frames", 0},   {"label", 5},         {"thickness", -3}};
    for (const char* name :
         {"panel", "pill", "circle", "ring", "note", "coin", "star", "belt", "bubble", "cart"})
        for (auto [w, h] : {std::pair{2, 2}, {3, 400}, {400, 3}, {9000, 1}}) {
            const Image img = draw_shape(name, w, h, junk, nullptr);
            EXPECT_GE(img.w, 2);
            EXPECT_LE(img.w, 4096);
            EXPECT_EQ(img.argb.size(), static_cast<size_t>(img.w) * img.h);
        }
}

// A child tells a note from a coin by shape as well as colour: a note fills its corners, a coin
// leaves them empty, even in the very same colour.
TEST(Shapes, NotesAreRectanglesAndCoinsAreDiscs) {
    const json same{{"color", "#4a90e2"}};
    const Image note = draw_shape("note", 200, 100, same, nullptr);
    const Image coin = draw_shape("coin", 100, 100, same, nullptr);
    // Just inside the corner rounding of the note; well outside the coin's circle.
    EXPECT_EQ(alpha(note, 12, 12), 255u);
    EXPECT_EQ(alpha(note, 187, 87), 255u);
    EXPECT_EQ(alpha(coin, 8, 8), 0u);
    EXPECT_EQ(alpha(coin, 91, 91), 0u);
    EXPECT_EQ(alpha(coin, 50, 50), 255u);
}

TEST(Shapes, NoteEmblemsDifferForTheGamesNoteValues) {
    // Same colour, so only the emblem can differ.
    const json base{{"color", "#4a90e2"}};
    std::vector<std::vector<uint32_t>> seen;
    for (const char* label : {"10", "20", "50"}) {
        json p = base;
        p["label"] = label;
        seen.push_back(draw_shape("note", 240, 120, p, nullptr).argb);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_NE(seen[1], seen[2]);
}

TEST(Shapes, LabelsAreCentredAndShrunkToFit) {
    BlockPainter painter;
    json p{{"label", "5"}, {"labelColor", "#ff0000"}, {"color", "#ffffff"}, {"rim", "#ffffff"}};
    const Image coin = draw_shape("coin", 160, 160, p, &painter);
    // The red block sits on the centre of the coin.
    const uint32_t centre = coin.at(80, 80);
    EXPECT_GT(centre >> 16 & 0xFF, 200u);
    EXPECT_LT(centre >> 8 & 0xFF, 60u);

    // A label far too long for the coin is painted again smaller instead of spilling over.
    painter.calls = 0;
    p["label"] = "123456789";
    const Image crowded = draw_shape("coin", 160, 160, p, &painter);
    EXPECT_EQ(painter.calls, 2);
    EXPECT_LT(crowded.at(3, 80) >> 16 & 0xFF, 250u);  // nothing red at the rim
}

TEST(Shapes, PanelsAreNineSlicedUnlessTheyCarryALabel) {
    const Image plain = draw_shape(
        "panel", 128, 128, json{{"radius", 30}, {"border", "#000"}, {"borderWidth", 6}}, nullptr);
    ASSERT_TRUE(plain.sliced());
    for (int inset : plain.slice) EXPECT_GE(inset, 36);  // the corner and its border fit
    const Image pill = draw_shape("pill", 300, 100, json::object(), nullptr);
    EXPECT_EQ(pill.slice[1] + pill.slice[3], 100);
    const Image labelled = draw_shape("panel", 128, 128, json{{"label", "Go"}}, nullptr);
    EXPECT_FALSE(labelled.sliced());
    EXPECT_FALSE(draw_shape("panel", 128, 128, json{{"slice", false}}, nullptr).sliced());
}

// Played in turn, the belt's frames must move its stripes by one step each: frame 1 is frame 0
// moved right by a quarter period, and frame 4 of 4 is frame 0 again.
TEST(Shapes, BeltFramesShiftTheStripesByAStep) {
    const auto frame = [](int k) {
        return draw_shape("belt", 400, 40,
                          json{{"frame", k}, {"frames", 4}, {"stripe", 20}, {"slant", 0}}, nullptr);
    };
    const Image f0 = frame(0), f1 = frame(1), f4 = frame(4);
    EXPECT_EQ(f0.argb, f4.argb);
    EXPECT_NE(f0.argb, f1.argb);
    const int step = 10;  // period 40 / 4 frames
    int same = 0, checked = 0;
    for (int x = 60; x < 340; ++x, ++checked) same += f1.at(x + step, 20) == f0.at(x, 20);
    EXPECT_GT(same, checked * 9 / 10);
}

TEST(Shapes, BleedGivesClearPixelsTheirNeighboursColour) {
    std::vector<uint32_t> px{0x00000000, 0xFFFF0000, 0x00000000, 0x00000000};
    bleed_edges(px, 4, 1, 1);
    EXPECT_EQ(px[0], 0x00FF0000u);  // colour taken, still transparent
    EXPECT_EQ(px[2], 0x00FF0000u);
    EXPECT_EQ(px[3], 0x00000000u);  // two away: needs a second pass
    bleed_edges(px, 4, 1, 2);
    EXPECT_EQ(px[3], 0x00FF0000u);
}

}  // namespace
}  // namespace tt::sdl
