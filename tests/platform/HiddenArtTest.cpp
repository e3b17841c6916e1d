// A picture wholly under a later opaque card is not painted for a frame that would not show it,
// and the frame looks the same as with it painted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/StageRenderer.h"

namespace {

using tt::DrawItem;
using tt::SpriteDef;
using namespace tt::sdl;

// Positions in the list defs() builds, used as the sprite index of the draw items too.
constexpr int kLogo = 0, kCard = 1, kVeil = 2;

std::vector<SpriteDef> defs() {
    std::vector<SpriteDef> d(3);
    d[kLogo].name = "logo";
    d[kLogo].shape = "circle";
    d[kLogo].size = {400, 400};
    d[kLogo].params = {{"color", "#ff5c8d"}};
    d[kCard].name = "card";
    d[kCard].shape = "panel";
    d[kCard].size = {256, 256};
    d[kCard].params = {{"color", "#ffffff"},
                       {"color2", "#fff8ec"},
                       {"radius", 64},
                       {"border", "#ffc857"},
                       {"borderWidth", 12}};
    // The veil is the card in all but its name and the alpha of its first colour, c0 or 192 of
    // 255, so only its own art makes it see-through.
    d[kVeil] = d[kCard];
    d[kVeil].name = "veil";
    d[kVeil].params["color"] = "#ffffffc0";
    return d;
}

DrawItem sprite(int32_t index, float x, float y, float w, float h) {
    DrawItem it;
    it.sprite = index;
    it.x = x, it.y = y, it.w = w, it.h = h;
    it.color = {1, 1, 1, 1};
    return it;
}

// The splash's logo (near the card's top edge, between its rounded corners) and its card.
std::vector<DrawItem> splash() {
    // Items are painted in list order, so the card lies on top. The logo spans x 760 to 1160 and y
    // 110 to 510, well within the card's 180 to 1740 and 90 to 990.
    return {sprite(kLogo, 760, 110, 400, 400), sprite(kCard, 180, 90, 1560, 900)};
}

// The stage drawn once at a tenth of its size, with or without putting off hidden art.
struct Stage {
    // Members are built in this order: the renderer needs the surface, the caches hold on to fonts
    // and atlas, and the stage to the caches.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 192, 108, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    Fonts fonts;
    EmojiAtlas atlas;
    SpriteCache sprites{fonts, atlas, [](const std::string&) {}};
    TextCache text{fonts, atlas};
    StageRenderer stage{sprites, text, atlas, [](const std::string&) {}};

    explicit Stage(bool defer) {
        sprites.start(defs(), "/nonexistent/tt_hidden_art");
        sprites.use_renderer(renderer, true);
        text.set_renderer(renderer, true);
        stage.attach(renderer, nullptr);
        stage.defer_hidden_art(defer);
    }
    // A copy would free the same renderer and surface a second time.
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    // Members are destroyed only after this body, when the renderer is already gone, so the
    // sprites are cleared by hand first. The renderer then goes before the surface it draws into.
    ~Stage() {
        sprites.clear();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    // Each call counts as a new frame, the first being 1. The flush makes queued drawing land in
    // the surface before pixels() reads it.
    void draw(const std::vector<DrawItem>& items) {
        stage.render(items, {0.1f, 0.2f, 0.3f, 1}, Letterbox::fit(192, 108), ++frame);
        SDL_RenderFlush(renderer);
    }
    // Copied row by row, because the surface's pitch may be wider than its 4 bytes a pixel, while
    // the result is packed for comparing.
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> px(static_cast<size_t>(surface->w) * surface->h);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&px[static_cast<size_t>(y) * surface->w],
                        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                        static_cast<size_t>(surface->w) * 4);
        return px;
    }
    uint64_t frame = 0;
};

// The second stage paints everything and is the reference: made() tells whether the logo was put
// off, and equal pixels tell that nobody could see it.
TEST(HiddenArt, APictureUnderAnOpaqueCardWaitsUntilItShowsAndTheFrameIsTheSame) {
    Stage deferring(true), painting(false);
    ASSERT_NE(deferring.renderer, nullptr);
    deferring.draw(splash());
    painting.draw(splash());
    EXPECT_FALSE(deferring.sprites.made(kLogo));
    EXPECT_TRUE(deferring.sprites.made(kCard));
    EXPECT_TRUE(painting.sprites.made(kLogo));
    EXPECT_EQ(deferring.pixels(), painting.pixels());

    // The card goes: the logo is painted and shows.
    const std::vector<DrawItem> logo_only{splash()[0]};
    deferring.draw(logo_only);
    painting.draw(logo_only);
    EXPECT_TRUE(deferring.sprites.made(kLogo));
    EXPECT_EQ(deferring.pixels(), painting.pixels());
}

TEST(HiddenArt, WhatDoesNotSurelyCoverItLetsThePictureBePainted) {
    struct Case {
        const char* what;
        std::vector<DrawItem> items;
        bool logo_made;
    };
    std::vector<Case> cases;
    // Gives each case a fresh splash with one thing altered; the change gets the logo first, then
    // the card.
    const auto with_card = [](auto change) {
        std::vector<DrawItem> items = splash();
        change(items[0], items[1]);
        return items;
    };
    cases.push_back({"a plain opaque rectangle over it",
                     with_card([](DrawItem&, DrawItem& card) { card.sprite = -1; }), false});
    // Here the card's art is opaque but its tint is not; in the next case it is the other way
    // round.
    cases.push_back({"the card half see-through",
                     with_card([](DrawItem&, DrawItem& card) { card.color.a = 0.5f; }), true});
    cases.push_back({"a see-through panel",
                     with_card([](DrawItem&, DrawItem& card) { card.sprite = kVeil; }), true});
    cases.push_back(
        {"the card turned", with_card([](DrawItem&, DrawItem& card) { card.rotation = 4; }), true});
    // The logo's box starts 10 pixels in and 10 down from the card's corner: inside the card's
    // box, but outside its outline, which is rounded by a radius of 64.
    cases.push_back({"the logo reaching into the card's rounded corner",
                     with_card([](DrawItem& logo, DrawItem&) { logo.x = 190, logo.y = 100; }),
                     true});
    cases.push_back({"the logo over the card", {splash()[1], splash()[0]}, true});
    // Unturned, the logo would fit, with its top at 100 under the card's 90. Turned by 30 degrees
    // about its centre at y 300, its box reaches 200 * (cos 30 + sin 30), about 273, upwards to y
    // 27.
    cases.push_back({"the logo turned beyond the card's edge",
                     with_card([](DrawItem& logo, DrawItem&) {
                         logo.y = 100;
                         logo.rotation = 30;
                     }),
                     true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New stages for each case, so that a logo made in one cannot count as made in the next.
        // The pixels have to match whether or not the logo was put off.
        Stage deferring(true), painting(false);
        deferring.draw(c.items);
        painting.draw(c.items);
        EXPECT_EQ(deferring.sprites.made(kLogo), c.logo_made);
        EXPECT_EQ(deferring.pixels(), painting.pixels());
    }
}

}  // namespace
