#include "platform/sdl/SpriteCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/PngFile.h"

namespace {

using tt::SpriteDef;
using tt::sdl::SpriteCache;

// A small surface and a software renderer drawing into it.
struct SoftwareTarget {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SoftwareTarget() = default;
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

std::vector<SpriteDef> panels(int n) {
    std::vector<SpriteDef> defs(n);
    for (int i = 0; i < n; ++i) {
        defs[i].name = "panel" + std::to_string(i);
        defs[i].shape = "panel";
        defs[i].size = {float(20 + 10 * i), 30};
        defs[i].params = {{"color", "#336699"}};
    }
    return defs;
}

// The workers paint only the first screen's sprites until the first frame: any other sprite a
// frame asks for sooner is made on the spot, and a cache dropped before any frame lets its
// waiting workers go.
TEST(SpriteCache, SpritesPastTheFirstScreenComeWhenAskedForBeforeTheFirstFrame) {
    const SoftwareTarget target;
    SDL_Renderer* renderer = target.renderer;
    ASSERT_NE(renderer, nullptr);
    tt::sdl::Fonts fonts;
    tt::sdl::EmojiAtlas atlas;
    std::vector<std::string> warnings;
    const auto warn = [&](const std::string& w) { warnings.push_back(w); };
    const std::string no_data = "/nonexistent/tt_sprite_cache";
    {
        SpriteCache cache(fonts, atlas, warn);
        cache.start(panels(6), no_data, {4, 1});
        cache.use_renderer(renderer, true);
        for (int i : {1, 5, 0, 4}) {
            const tt::sdl::SpriteTex* st = cache.get(i);
            ASSERT_NE(st, nullptr) << i;
            ASSERT_NE(st->pixels, nullptr) << i;
            EXPECT_EQ(st->tex_w, 20 + 10 * i);
            EXPECT_EQ(st->tex_h, 30);
        }
        // After the first frame the workers paint the rest.
        for (int frame = 0; frame < 20; ++frame) cache.take_made();
        for (int i : {2, 3}) {
            const tt::sdl::SpriteTex* st = cache.get(i);
            ASSERT_NE(st, nullptr) << i;
            EXPECT_EQ(st->tex_w, 20 + 10 * i);
        }
    }
    {
        SpriteCache dropped(fonts, atlas, warn);
        dropped.start(panels(40), no_data, {0});
    }
}

// In software a sprite off the first screen is kept deflated until drawn, then comes back as
// exactly the pixels painted; ten seconds of frames without it, they are let go again.
TEST(SpriteCache, SpritesOffTheFirstScreenAreKeptPackedUntilDrawn) {
    const SoftwareTarget target;
    ASSERT_NE(target.renderer, nullptr);
    std::vector<SpriteDef> defs = panels(4);
    for (size_t i = 0; i < defs.size(); ++i) {
        defs[i].size = {240, 160};
        defs[i].params = {{"color", i % 2 ? "#336699" : "#ffcc00"}, {"border", "#202020"}};
    }
    tt::sdl::Fonts fonts;
    tt::sdl::EmojiAtlas atlas;
    SpriteCache cache(fonts, atlas, [](const std::string&) {});
    cache.start(defs, "/nonexistent/tt_sprite_cache", {0});
    cache.use_renderer(target.renderer, true);
    const size_t raw = size_t(240) * 160 * 4;
    ASSERT_NE(cache.get(0), nullptr);
    for (int frame = 1; frame <= 200; ++frame) {  // the workers paint the others meanwhile
        cache.take_made();
        SDL_Delay(2);
    }
    EXPECT_LT(cache.bytes(), raw + 3 * raw / 4)
        << "the first screen's sprite whole, the rest packed";

    const auto same_as_painted = [&](int i) {
        const tt::sdl::SpriteTex* st = cache.get(i);
        if (!st || !st->pixels) return false;
        const tt::sdl::Image painted =
            tt::sdl::draw_shape("panel", 240, 160, defs[i].params, nullptr);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                if (static_cast<const uint32_t*>(
                        st->pixels->pixels)[y * st->pixels->pitch / 4 + x] != painted.at(x, y))
                    return false;
        return true;
    };
    cache.pack_idle(60);
    EXPECT_TRUE(same_as_painted(3));
    const size_t drawn = cache.bytes();
    EXPECT_GE(drawn, 2 * raw);
    cache.pack_idle(600);
    EXPECT_EQ(cache.bytes(), drawn) << "drawn lately";
    cache.pack_idle(720);
    EXPECT_LT(cache.bytes(), drawn) << "let go";
    EXPECT_TRUE(same_as_painted(3));
    EXPECT_TRUE(same_as_painted(0));
    cache.clear();
}

// With a GPU an emoji's texture is the atlas's, made when the emoji is first drawn: the sprite
// is there before that (it was taken for missing, and every emoji went undrawn).
TEST(SpriteCache, AnEmojiIsDrawnFromTheAtlasWithEitherRenderer) {
    const SoftwareTarget target;
    SDL_Renderer* renderer = target.renderer;
    ASSERT_NE(renderer, nullptr);
    std::vector<SpriteDef> defs(1);
    defs[0].name = "donut";
    defs[0].kind = SpriteDef::Kind::Emoji;
    defs[0].emoji = "\xF0\x9F\x8D\xA9";
    defs[0].size = {128, 128};
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "GPU");
        tt::sdl::Fonts fonts;
        tt::sdl::EmojiAtlas atlas;
        std::vector<std::string> warnings;
        SpriteCache cache(fonts, atlas, [&](const std::string& w) { warnings.push_back(w); });
        cache.start(defs, TT_BUILD_DATA);
        cache.use_renderer(renderer, software);
        tt::sdl::SpriteTex* st = cache.get(0);
        ASSERT_NE(st, nullptr);
        EXPECT_TRUE(st->in_atlas);
        EXPECT_GT(st->src.w, 0);
        EXPECT_EQ(st->pixels != nullptr, software);
        ASSERT_TRUE(cache.ensure_texture(*st));
        EXPECT_NE(st->texture, nullptr);
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
}

// For a small window the sprites are painted at its scale, their slices with them, and the
// corners come out the size they had; a window made bigger paints them again, the emoji still
// from the atlas.
TEST(SpriteCache, SpritesArePaintedAtTheOutputsScaleAndAgainWhenItChanges) {
    struct Case {
        float scale, density;
    };
    for (const Case c : {Case{2.f, 1.f}, Case{1.f, 1.f}, Case{0.6667f, 0.6875f}, Case{0.5f, 0.5f},
                         Case{0.01f, 1.f / 16}, Case{0.f, 1.f}})
        EXPECT_FLOAT_EQ(SpriteCache::density_for(c.scale), c.density) << c.scale;

    const SoftwareTarget target;
    SDL_Renderer* renderer = target.renderer;
    ASSERT_NE(renderer, nullptr);
    std::vector<SpriteDef> defs(2);
    defs[0].name = "card";
    defs[0].shape = "panel";
    defs[0].size = {200, 120};
    defs[0].params = {{"color", "#336699"}};
    defs[1].name = "donut";
    defs[1].kind = SpriteDef::Kind::Emoji;
    defs[1].emoji = "\xF0\x9F\x8D\xA9";
    defs[1].size = {128, 128};
    tt::sdl::Fonts fonts;
    tt::sdl::EmojiAtlas atlas;
    std::vector<std::string> warnings;
    SpriteCache cache(fonts, atlas, [&](const std::string& w) { warnings.push_back(w); });
    cache.start(defs, TT_BUILD_DATA);
    cache.use_renderer(renderer, true);
    tt::sdl::SpriteTex full = *cache.get(0);
    ASSERT_TRUE(full.sliced());
    EXPECT_EQ(full.tex_w, 200);
    EXPECT_FALSE(cache.repaint(1));

    ASSERT_TRUE(cache.repaint(0.5f));
    const tt::sdl::SpriteTex* half = cache.get(0);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(half->pixels, nullptr);
    EXPECT_EQ(half->tex_w, 100);
    EXPECT_EQ(half->tex_h, 60);
    EXPECT_FLOAT_EQ(half->density, 0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(half->stage_slice(i), full.slice[i], 1.0) << i;
    EXPECT_FLOAT_EQ(half->corner_scale(0.5f, 100, 60), full.corner_scale(0.5f, 100, 60));
    const tt::sdl::SpriteTex* donut = cache.get(1);
    ASSERT_NE(donut, nullptr);
    EXPECT_TRUE(donut->in_atlas);
    EXPECT_NE(donut->pixels, nullptr);

    ASSERT_TRUE(cache.repaint(1));
    EXPECT_EQ(cache.get(0)->tex_w, 200);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    cache.clear();
}

// An emoji of the atlas's second band, still on its way, is not drawn at all, neither as a
// circle nor as clear pixels, until the band comes; then the frame is drawn again with it.
TEST(SpriteCache, AnEmojiWaitsForItsBandOfTheAtlas) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tinytill-bands-" + std::to_string(::getpid()));
    fs::create_directories(dir / "atlas");
    const auto png = [&](const std::string& name, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xff336699u);
        std::string why;
        EXPECT_TRUE(tt::sdl::save_png(s, (dir / "atlas" / name).string(), why)) << why;
        SDL_FreeSurface(s);
    };
    png("emoji.png", 32);
    std::ofstream(dir / "atlas/emoji.json")
        << R"({"parts": [["emoji.png", 32], ["emoji_2.png", 32]],
              "glyphs": {"🍩": [0, 0, 32, 32], "🥤": [0, 32, 32, 32]}})";
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    std::vector<SpriteDef> defs(2);
    for (int i = 0; i < 2; ++i) {
        defs[i].name = i ? "drink" : "donut";
        defs[i].kind = SpriteDef::Kind::Emoji;
        defs[i].emoji = i ? "🥤" : "🍩";
        defs[i].size = {64, 64};
    }
    {
        tt::sdl::Fonts fonts;
        tt::sdl::EmojiAtlas atlas;
        std::vector<std::string> warnings;
        SpriteCache cache(fonts, atlas, [&](const std::string& w) { warnings.push_back(w); });
        cache.start(defs, dir.string());
        cache.use_renderer(renderer, true);
        ASSERT_NE(cache.get(0), nullptr);
        EXPECT_TRUE(cache.get(0)->in_atlas);
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_FALSE(cache.take_atlas_parts());
            EXPECT_EQ(cache.get(1), nullptr);
        }
        png("emoji_2.png", 32);
        EXPECT_TRUE(cache.take_atlas_parts()) << "the frame is drawn again";
        ASSERT_NE(cache.get(1), nullptr);
        EXPECT_TRUE(cache.get(1)->in_atlas);
        ASSERT_NE(cache.get(1)->pixels, nullptr) << "the glyph's own pixels, from the second band";
        EXPECT_EQ(cache.get(1)->pixels->h, 32);
        EXPECT_FALSE(cache.take_atlas_parts());
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    fs::remove_all(dir);
}

}  // namespace
