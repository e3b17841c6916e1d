#include "platform/sdl/SpriteCache.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tt::SpriteDef;
using tt::sdl::SpriteCache;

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
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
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
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// With a GPU an emoji's texture is the atlas's, made when the emoji is first drawn: the sprite
// is there before that (it was taken for missing, and every emoji went undrawn).
TEST(SpriteCache, AnEmojiIsDrawnFromTheAtlasWithEitherRenderer) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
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
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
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
        IMG_SavePNG(s, (dir / "atlas" / name).string().c_str());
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
        EXPECT_EQ(cache.get(1)->src.y, 32);
        EXPECT_FALSE(cache.take_atlas_parts());
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    fs::remove_all(dir);
}

}  // namespace
