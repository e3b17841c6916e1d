// The atlas and font files are read from the data folder like any other data: a damaged or
// hostile file is refused with a reason, before it can take the memory, and a damaged packaged
// font gives way to the system's Andika.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/EmojiAtlas.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/TextCache.h"

namespace tt::sdl {
namespace {

namespace fs = std::filesystem;

struct AssetFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("tinytill-assets-" + std::to_string(::getpid()));
    AssetFiles() {
        fs::create_directories(dir / "atlas");
        fs::create_directories(dir / "fonts");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xff336699u);
        std::string why;
        EXPECT_TRUE(save_png(s, (dir / "atlas/emoji.png").string(), why)) << why;
        SDL_FreeSurface(s);
        TTF_Init();
    }
    ~AssetFiles() override {
        TTF_Quit();
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read_atlas() {
        AtlasImage img;
        std::string error;
        EXPECT_FALSE(EmojiAtlas::read((dir / "atlas").string(), img, error));
        return error;
    }
};

// Taken for a GPU it keeps no pixels for pre-scaling, yet knows its size and glyphs before the
// texture is made, when first asked for, and makes it once.
TEST_F(AssetFiles, AGoodAtlasReadsAndIsATextureOnceAskedFor) {
    write("atlas/emoji.json",
          R"({"size": 32, "glyphs": {"🍩": [0, 0, 32, 32], "🥤": [32, 0, 32, 32]}})");
    AtlasImage img;
    std::string error;
    ASSERT_TRUE(EmojiAtlas::read((dir / "atlas").string(), img, error)) << error;
    EXPECT_EQ(img.glyphs.size(), 2u);

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        EmojiAtlas atlas;
        ASSERT_TRUE(atlas.adopt(renderer, std::move(img), false, error)) << error;
        EXPECT_FALSE(atlas.empty());
        int w = 0, h = 0;
        atlas.image_size(w, h);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        ASSERT_NE(atlas.find("🥤"), nullptr);
        EXPECT_EQ(atlas.find("🥤")->x, 32);
        SDL_Texture* t = atlas.texture();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(atlas.texture(), t);
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        EXPECT_LT(atlas.bytes(), 32u * 32 * 4) << "no glyph kept inflated beside the texture";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// Glyphs are kept packed and each comes back as exactly the pixels of its rectangle, whatever
// the layout: rows of other heights, a glyph beside two stacked ones, listed out of order.
TEST_F(AssetFiles, EachGlyphComesBackAsThePixelsOfItsRectangle) {
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    const auto sheet_at = [sheet](int x, int y) -> uint32_t& {
        return static_cast<uint32_t*>(sheet->pixels)[y * sheet->pitch / 4 + x];
    };
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            sheet_at(x, y) = uint32_t((x * 4) << 24 | y << 16 | x << 8 | 7);
    std::string why;
    ASSERT_TRUE(save_png(sheet, (dir / "atlas/emoji.png").string(), why)) << why;
    write("atlas/emoji.json", R"({"glyphs": {"🍩": [40, 30, 24, 18], "🥤": [0, 0, 20, 12],
        "⭐": [20, 0, 44, 30], "☀": [0, 12, 20, 20], "🍪": [3, 32, 9, 16]}})");
    AtlasImage img;
    std::string error;
    ASSERT_TRUE(EmojiAtlas::read((dir / "atlas").string(), img, error)) << error;
    EmojiAtlas atlas;
    ASSERT_TRUE(atlas.adopt(nullptr, std::move(img), true, error)) << error;
    const size_t packed = atlas.bytes();
    for (const char* emoji : {"🍩", "🥤", "⭐", "☀️", "🍪"}) {
        SCOPED_TRACE(emoji);
        const SDL_Rect* r = atlas.find(emoji);
        SDL_Surface* g = atlas.glyph_pixels(emoji);
        ASSERT_TRUE(r && g);
        ASSERT_EQ(g->w, r->w);
        ASSERT_EQ(g->h, r->h);
        int wrong = 0;
        for (int y = 0; y < r->h; ++y)
            for (int x = 0; x < r->w; ++x)
                wrong += static_cast<uint32_t*>(g->pixels)[y * g->pitch / 4 + x] !=
                         sheet_at(r->x + x, r->y + y);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(atlas.glyph_pixels(emoji), g) << "inflated once";
    }
    EXPECT_EQ(atlas.glyph_pixels("🍔"), nullptr);
    EXPECT_GT(atlas.bytes(), packed);
    SDL_FreeSurface(sheet);
}

TEST_F(AssetFiles, AHostileAtlasIsRefusedWithAReason) {
    // 200 bytes whose header claims 30000 x 30000 pixels: the decoder once took 3.5 GB first.
    std::string big = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                      std::string("\0\0\x75\x30\0\0\x75\x30\x08\x06\0\0\0", 13);
    big.resize(200, '\0');
    struct Case {
        const char* what;
        std::string index;
        std::string png;  // empty: the good one
        const char* fragment;
    };
    const Case cases[] = {
        {"a huge image", R"({"glyphs": {}})", big,
         "an image of 30000 x 30000 pixels, more than the game decodes"},
        {"not a PNG", R"({"glyphs": {}})", "GIF89a and more", "not a PNG image"},
        {"a rectangle that wraps past the check", R"({"glyphs": {"🍩": [2147483647, 2, 2, 128]}})",
         "",
         ": /glyphs/🍩: expected [x, y, w, h] inside the image of 64 x 32, found "
         "[2147483647,2,2,128]"},
        {"a rectangle past the edge", R"({"glyphs": {"🍩": [40, 0, 32, 32]}})", "",
         "inside the image of 64 x 32"},
        {"a number too big for an int", R"({"glyphs": {"🍩": [0, 0, 4294967328, 32]}})", "",
         "inside the image"},
        {"an index nested 100,000 deep", std::string(100000, '['), "",
         "emoji.json:1:257: expected objects and arrays"},
        {"an index that is no JSON", "{\"glyphs\": ", "", "emoji.json:1:12: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("atlas/emoji.json", c.index);
        if (!c.png.empty()) write("atlas/emoji.png", c.png);
        const std::string error = read_atlas();
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        if (!c.png.empty()) {  // the good picture back for the next case
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888);
            std::string why;
            EXPECT_TRUE(save_png(s, (dir / "atlas/emoji.png").string(), why)) << why;
            SDL_FreeSurface(s);
        }
    }
}

// A sheet in two bands, the second still on its way as in a browser: the first band's emoji
// draw at once, the second's once their file has come (into the pixels kept for software and
// into a texture already made for a GPU); a second band that came broken costs only its emoji.
TEST_F(AssetFiles, AnAtlasInBandsTakesItsSecondBandWhenItComes) {
    const auto png = [&](const std::string& name, int h, Uint32 argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        std::string why;
        EXPECT_TRUE(save_png(s, (dir / "atlas" / name).string(), why)) << why;
        SDL_FreeSurface(s);
    };
    png("emoji.png", 32, 0xff336699u);
    write("atlas/emoji.json", R"({"size": 32, "parts": [["emoji.png", 32], ["emoji_2.png", 16]],
        "glyphs": {"🍩": [0, 0, 32, 32], "🥤": [32, 32, 32, 16]}})");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    for (const bool software : {true, false}) {
        SCOPED_TRACE(software ? "software" : "GPU");
        fs::remove(dir / "atlas/emoji_2.png");
        AtlasImage img;
        std::string error;
        ASSERT_TRUE(EmojiAtlas::read((dir / "atlas").string(), img, error)) << error;
        EmojiAtlas atlas;
        ASSERT_TRUE(atlas.adopt(renderer, std::move(img), software, error)) << error;
        int w = 0, h = 0;
        atlas.image_size(w, h);
        EXPECT_EQ(h, 48);
        ASSERT_NE(atlas.find("🥤"), nullptr);
        EXPECT_TRUE(atlas.arrived(*atlas.find("🍩")));
        EXPECT_FALSE(atlas.arrived(*atlas.find("🥤")));
        if (!software) {
            ASSERT_NE(atlas.texture(), nullptr);  // made before the band comes
        }
        EXPECT_FALSE(atlas.take_arrived(error));
        EXPECT_TRUE(atlas.waiting());

        png("emoji_2.png", 16, 0xffcc2200u);
        EXPECT_TRUE(atlas.take_arrived(error));
        EXPECT_EQ(error, "");
        EXPECT_FALSE(atlas.waiting());
        EXPECT_TRUE(atlas.arrived(*atlas.find("🥤")));
        if (software) {
            const auto at = [&](const char* emoji, int x, int y) {
                const SDL_Surface* px = atlas.glyph_pixels(emoji);
                return px ? static_cast<const uint32_t*>(px->pixels)[y * px->pitch / 4 + x] : 0;
            };
            EXPECT_EQ(at("🥤", 8, 8), 0xffcc2200u);
            EXPECT_EQ(at("🍩", 10, 10), 0xff336699u);
        } else {
            // The texture's copy of either band's rows: the first uploaded when it was made,
            // the second as it came.
            SDL_Texture* t = atlas.texture();
            const auto at = [&](int x, int y) {
                SDL_SetRenderTarget(renderer, nullptr);
                SDL_RenderClear(renderer);
                const SDL_Rect from{x, y, 16, 16};
                SDL_RenderCopy(renderer, t, &from, nullptr);
                uint32_t pixel = 0;
                SDL_Rect one{8, 8, 1, 1};
                SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
                return pixel;
            };
            EXPECT_EQ(at(40, 40), 0xffcc2200u);
            EXPECT_EQ(at(8, 8), 0xff336699u);
        }
    }
    {
        fs::remove(dir / "atlas/emoji_2.png");
        AtlasImage img;
        std::string error;
        ASSERT_TRUE(EmojiAtlas::read((dir / "atlas").string(), img, error)) << error;
        EmojiAtlas atlas;
        ASSERT_TRUE(atlas.adopt(renderer, std::move(img), true, error)) << error;
        png("emoji_2.png", 20, 0xffcc2200u);
        EXPECT_TRUE(atlas.take_arrived(error));
        EXPECT_NE(
            error.find("emoji_2.png: expected 64 x 16 pixels as emoji.json says, found 64 x 20"),
            std::string::npos)
            << error;
        EXPECT_EQ(atlas.find("🥤"), nullptr) << "drawn as a circle";
        EXPECT_NE(atlas.find("🍩"), nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);

    // Bands the index gets wrong are refused before anything is decoded.
    const std::string glyph = R"(, "glyphs": {"🍩": [0, 0, 32, 32]}})";
    for (const char* parts : {R"([["emoji.png", 32], ["../elsewhere.png", 16]])",
                              R"([["emoji_2.png", 16], ["emoji.png", 32]])",
                              R"([["emoji.png", 30], ["emoji_2.png", 16]])",
                              R"([["emoji.png", 32], ["emoji_2.png", -4]])", R"([])"}) {
        SCOPED_TRACE(parts);
        write("atlas/emoji.json", std::string(R"({"parts": )") + parts + glyph);
        EXPECT_NE(read_atlas().find("emoji.json: /parts"), std::string::npos);
    }
}

// Both packaged Andika files replaced by random bytes once gave a game with every number blank
// and nothing in the log.
TEST_F(AssetFiles, ADamagedPackagedFontSaysSoAndTheSystemsAndikaServes) {
    const std::string system_font = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";
    if (!fs::exists(system_font)) GTEST_SKIP() << "no system Andika (fonts-sil-andika)";
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 2654435761u >> 13);
    write("fonts/Andika-Regular.ttf", noise);
    write("fonts/Andika-Bold.ttf", noise);
    Fonts fonts;
    std::string note;
    ASSERT_TRUE(fonts.find(dir.string(), note)) << note;
    EXPECT_NE(
        note.find("the font " + (dir / "fonts/Andika-Regular.ttf").string() + " cannot be opened"),
        std::string::npos)
        << note;
    EXPECT_NE(note.find("using " + system_font), std::string::npos) << note;
    EXPECT_NE(fonts.get(false, 40), nullptr) << "texts are drawn";
    EXPECT_NE(fonts.get(true, 40), nullptr);

    fs::remove_all(dir / "fonts");
    ASSERT_TRUE(fonts.find(dir.string(), note));
    EXPECT_EQ(note, "") << "no packaged font: the system's, without a word";
}

}  // namespace
}  // namespace tt::sdl
