// What the words can cost the drawing: a label's picture never outgrows the screen, and a letter
// the fonts lack is refused with the data, not drawn as a box.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/sdl/EmojiAtlas.h"
#include "platform/sdl/TextCache.h"

namespace tt::sdl {
namespace {

// SDL_ttf has to be running before fonts are opened and until they are closed. The destructor
// therefore closes them by hand: the member itself outlives the body that calls TTF_Quit.
struct Letters : ::testing::Test {
    Fonts fonts;
    Letters() {
        TTF_Init();
        std::string error;
        EXPECT_TRUE(fonts.find(TT_BUILD_DATA, error)) << error;
    }
    ~Letters() override {
        fonts.close_all();
        TTF_Quit();
    }
};

// The screen is 1280 x 720, and both sides of a label's texture are held to twice the longer one,
// 2560. The cache lives in an inner block so that it is gone before its renderer is destroyed.
TEST_F(Letters, ALongTextAtABigSizeCostsAtMostAScreenfulOrTwo) {
    SDL_Surface* screen =
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(screen);
    ASSERT_TRUE(r) << SDL_GetError();
    EmojiAtlas atlas;
    {
        TextCache cache(fonts, atlas);
        cache.set_renderer(r, false);
        // A thousand letters more than 20 pixels wide each: block_w keeps the full layout width
        // while only the texture is cut down.
        const Label& wide = cache.get(std::string(1000, 'W'), 100, true, 0, TextAlign::Center, 1);
        EXPECT_GT(wide.block_w, 20000.f) << "the words are laid out whole";
        EXPECT_LE(wide.tex_w, 2 * 1280);
        const Label& tall =
            cache.get(std::string(400, '\n') + "W", 100, true, 0, TextAlign::Center, 1);
        EXPECT_LE(tall.tex_h, 2 * 1280);
        const Label& usual = cache.get("Hello", 40, false, 0, TextAlign::Center, 1);
        EXPECT_GT(usual.tex_w, 40) << "an ordinary label is whole";
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(screen);
}

// The German text varies while the English stays plain, so an error can only come from de.json.
// The Hebrew case checks the whole message, built from the "lang/" prefix, the language code and
// the key; the others check just the code point.
TEST_F(Letters, WordsWithALetterTheFontsLackAreRefusedNamingFileAndKey) {
    struct Case {
        const char* what;
        const char* german;
        const char* fragment;  // empty: accepted
    };
    // The letter reported is the first one lacking: in the Arabic case the Latin "Spiel " passes
    // and U+0645, which follows it, is named.
    const Case cases[] = {
        {"German", "Schließen · Größe 5 €", ""},
        {"an emoji, drawn from the atlas", "Gut gemacht! 🍎⭐", ""},
        {"Hebrew", "שלום",
         "lang/de.json: key \"play\": expected letters the fonts have, found U+05E9"},
        {"Arabic", "Spiel مرحبا", "found U+0645"},
        {"Chinese", "开始", "found U+5F00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Strings words;
        // The tables of words pair with the languages by position, English first.
        words.set({{"en", "English"}, {"de", "Deutsch"}},
                  {{{"play", "Play"}}, {{"play", c.german}}});
        const std::string error = letters_missing(words, "lang/", fonts);
        if (*c.fragment == 0)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tt::sdl
