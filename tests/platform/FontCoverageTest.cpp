// Every letter of every language file is in the fonts the game ships: a missing glyph would
// draw as an empty box in front of a child.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Code points of UTF-8 text; a malformed byte gives U+FFFD, which no check lets pass.
std::set<uint32_t> code_points(const std::string& s) {
    std::set<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.insert(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.insert(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

TEST(FontCoverage, EveryCharacterOfEveryLanguageIsInTheFonts) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const std::string fonts = std::string(TT_BUILD_DATA) + "/fonts/";
    TTF_Font* regular = TTF_OpenFont((fonts + "Andika-Regular.ttf").c_str(), 32);
    TTF_Font* bold = TTF_OpenFont((fonts + "Andika-Bold.ttf").c_str(), 32);
    ASSERT_TRUE(regular) << TTF_GetError();
    ASSERT_TRUE(bold) << TTF_GetError();
    // The check can fail: a Chinese letter is not in a font for Latin scripts.
    EXPECT_FALSE(TTF_GlyphIsProvided32(regular, 0x4E00));
    size_t files = 0, checked = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TT_SOURCE_DIR) + "/data/lang")) {
        // languages.json too: the language buttons show each language's own name.
        if (entry.path().extension() != ".json") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        const auto doc = nlohmann::json::parse(ss.str());
        // Every text but the comments ("_"), at any depth.
        std::function<void(const nlohmann::json&, const std::string&)> walk =
            [&](const nlohmann::json& v, const std::string& key) {
                if (!key.empty() && key[0] == '_') return;
                if (v.is_structured()) {
                    for (const auto& [k, child] : v.items()) walk(child, v.is_object() ? k : key);
                    return;
                }
                if (!v.is_string()) return;
                for (uint32_t cp : code_points(v.get<std::string>())) {
                    if (cp == '\n') continue;
                    ++checked;
                    EXPECT_TRUE(TTF_GlyphIsProvided32(regular, cp) &&
                                TTF_GlyphIsProvided32(bold, cp))
                        << entry.path().filename().string() << ": \"" << key << "\" holds U+"
                        << std::hex << cp << ", which the fonts lack";
                }
            };
        walk(doc, "");
    }
    EXPECT_GE(files, 5u);  // the list, then English, German, French, Spanish at least
    EXPECT_GT(checked, 0u);
    TTF_CloseFont(regular);
    TTF_CloseFont(bold);
    TTF_Quit();
}

}  // namespace
