/*
 * Runs the glyph atlas tool through the shell on small JSON inputs and checks the emoji.png and
 * emoji.json it writes. Each test puts its inputs in a temporary folder of its own process, sends
 * the tool's output to log.txt there, and reads the results back from the out subfolder. Runs
 * within a test share these paths, so whatever is to be compared or searched has to be read before
 * the next run.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/sdl/PngFile.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class GlyphAtlas : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip returns before dir is set and the test body does not run. TearDown still does,
        // but removing an empty path removes nothing.
        if (std::string(TT_EMOJI_FONT).empty() || !fs::exists(TT_EMOJI_FONT))
            GTEST_SKIP() << "no emoji font";
        dir = fs::temp_directory_path() / ("tt_atlas_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed by the end of the
        // statement, before the tool can be started on it.
        std::ofstream(dir / name) << text;
    }
    // The arguments reach the shell unquoted: a space separates two input files, and a path
    // holding a space would be split. What comes back is the raw status of std::system, so the
    // tests only compare it with 0.
    int run(const std::string& args) {
        const std::string cmd = std::string(TT_GLYPH_ATLAS) + " --font " TT_EMOJI_FONT " --out " +
                                (dir / "out").string() + " " + args + " > " +
                                (dir / "log.txt").string() + " 2>&1";
        return std::system(cmd.c_str());
    }
    nlohmann::json index() { return nlohmann::json::parse(slurp(dir / "out" / "emoji.json")); }
    fs::path dir;
};

TEST_F(GlyphAtlas, RendersEveryEmojiTheDataNamesOnce) {
    write("sprites.json", R"({
      "sprites": {
        "soda": {"emoji": "🥤", "size": [128, 128]},
        "soda2": {"emoji": "🥤"},
        "sun": {"emoji": "☀️"},
        "hand": {"shape": "hand"},
        "coin": {"shape": "coin", "label": "5"}
      },
      "extra_emoji": ["⭐", "☀"]
    })");
    // Emoji are picked out from among ordinary words, and the thumb with its skin tone, two code
    // points, has to stay one key.
    write(
        "scene.json",
        R"({"objects": [{"components": [{"type": "Text", "fields": {"text": "Yum 🍩 and 👍🏽!"}}]}]})");
    ASSERT_EQ(run((dir / "sprites.json").string() + " " + (dir / "scene.json").string()), 0)
        << slurp(dir / "log.txt");
    const auto glyphs = index()["glyphs"];
    std::set<std::string> keys;
    for (auto& [k, v] : glyphs.items()) keys.insert(k);
    // The sun once, though named with and without its selector; the pointing hand for "hand".
    EXPECT_EQ(keys, (std::set<std::string>{"🥤", "☀️", "👆", "⭐", "🍩", "👍🏽"}));

    std::string why;
    SDL_Surface* argb = tt::sdl::load_png((dir / "out" / "emoji.png").string(), why);
    ASSERT_NE(argb, nullptr) << why;
    for (auto& [k, r] : glyphs.items()) {
        SCOPED_TRACE(k);
        const int x = r[0], y = r[1], w = r[2], h = r[3];
        // These stop the test if a rectangle leaves the picture, since the read below would then
        // index outside the pixels.
        ASSERT_LE(x + w, argb->w);
        ASSERT_LE(y + h, argb->h);
        // A colour glyph: opaque in the middle and not grey.
        const uint32_t mid =
            static_cast<uint32_t*>(argb->pixels)[(y + h / 2) * (argb->pitch / 4) + x + w / 2];
        EXPECT_GT(mid >> 24, 128u);
        const int r8 = mid >> 16 & 0xFF, g8 = mid >> 8 & 0xFF, b8 = mid & 0xFF;
        // A grey has equal channels and so a spread of 0; more than 20 means real colour.
        EXPECT_GT(std::max({r8, g8, b8}) - std::min({r8, g8, b8}), 20);
    }
    SDL_FreeSurface(argb);
}

TEST_F(GlyphAtlas, SameInputSameBytes) {
    write(
        "sprites.json",
        R"({"sprites": {"a": {"emoji": "🍔"}, "b": {"emoji": "🍟"}, "c": {"emoji": "🧁"}}})");
    ASSERT_EQ(run((dir / "sprites.json").string()), 0);
    const std::string png = slurp(dir / "out" / "emoji.png"),
                      js = slurp(dir / "out" / "emoji.json");
    ASSERT_EQ(run((dir / "sprites.json").string()), 0);
    EXPECT_EQ(slurp(dir / "out" / "emoji.png"), png);
    EXPECT_EQ(slurp(dir / "out" / "emoji.json"), js);
}

TEST_F(GlyphAtlas, BadInputFailsWithAMessage) {
    write("broken.json", "{ nope");
    EXPECT_NE(run((dir / "broken.json").string()), 0);
    EXPECT_NE(slurp(dir / "log.txt").find("not valid JSON"), std::string::npos);
    EXPECT_NE(run((dir / "absent.json").string()), 0);
    EXPECT_NE(run(""), 0);  // no input: usage
}

}  // namespace
