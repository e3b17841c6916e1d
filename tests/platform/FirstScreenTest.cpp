/*
 * Checks which sprites a scene file is found to name, so that they can be known before the scene
 * is drawn. The first test writes a small scene with prefabs into a temporary folder and compares
 * the exact list; the second reads the game's own data and looks only for a few names. Both fill a
 * SpriteTable first, since the search returns ids of that table, and names() turns them back into
 * readable text.
 */
#include "app/FirstScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const std::vector<int32_t>& ids, const tt::SpriteTable& table) {
    std::vector<std::string> out;
    for (int32_t id : ids) out.push_back(table.at(id).name);
    return out;
}

TEST(FirstScreen, SpritesOfASceneAndItsPrefabsInTheirOrderEachOnce) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tt_first_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "prefabs");
    const auto write = [&](const std::string& file, const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the search reads it.
        std::ofstream(dir / file) << text;
    };
    tt::SpriteTable table;
    std::string error;
    // "unused" is in the table but in no object, so an answer that simply listed the whole table
    // would fail.
    ASSERT_TRUE(table.load(nlohmann::json::parse(R"({"sprites": {
        "sky": {"shape": "panel"}, "card": {"shape": "panel"}, "wave": {"emoji": "x"},
        "coin": {"shape": "coin"}, "star": {"shape": "star"}, "unused": {"shape": "panel"}}})"),
                           error))
        << error;
    // Objects in order; a hidden panel counts; sprites in lists and under any key; a prefab
    // that takes itself in, one that is missing and one that is broken add only what they can.
    write("scene.json", R"({"objects": [
        {"name": "Background", "components": [{"type": "Image", "fields": {"sprite": "sky"}}]},
        {"name": "Panel", "active": false, "children": [
            {"name": "Card", "components": [{"type": "Image", "fields": {"sprite": "card"}}]},
            {"name": "Wave", "components": [{"type": "Image", "fields": {"sprite": "wave"}}]}]},
        {"name": "Money", "prefab": "prefabs/money.json"},
        {"name": "Lost", "prefab": "prefabs/missing.json"},
        {"name": "Broken", "prefab": "prefabs/broken.json"},
        {"name": "Again", "components": [{"type": "Image", "fields": {"sprite": "sky"}}]}]})");
    // Adds coin and star: the second "coin" is a repeat, "not a sprite" is not in the table, and
    // the child that names this same file must not send the search round for ever.
    write("prefabs/money.json", R"({"name": "Money", "components": [{"type": "Tray",
        "fields": {"coins": ["coin", "not a sprite", "coin"], "label": "star"}}],
        "children": [{"name": "Self", "prefab": "prefabs/money.json"}]})");
    write("prefabs/broken.json", R"({"name": )");

    const auto found = app::sprites_named_in(dir.string(), "scene.json", table);
    // "sky" is named by the first and the last object and keeps its first place.
    EXPECT_EQ(names(found, table),
              (std::vector<std::string>{"sky", "card", "wave", "coin", "star"}));
    EXPECT_TRUE(app::sprites_named_in(dir.string(), "no_such_scene.json", table).empty());
    fs::remove_all(dir);
}

// The game's own splash: the consent panel of a first start is there from the first frame, and
// nothing only the later screens show.
TEST(FirstScreen, TheSplashNamesItsLogoAndTheConsentPanel) {
    tt::SpriteTable table;
    std::string error;
    // All three files go into one table, so the splash may name sprites from more than one of
    // them.
    for (const char* file : {"sprites.json", "sprites/front.json", "sprites/shop.json"}) {
        std::ifstream in(std::string(TT_SOURCE_DIR) + "/data/" + file);
        ASSERT_TRUE(in) << file;
        ASSERT_TRUE(table.load(nlohmann::json::parse(in), error)) << error;
    }
    const auto splash =
        names(app::sprites_named_in(TT_SOURCE_DIR "/data", "scenes/splash.json", table), table);
    for (const char* shown : {"front_sky", "front_logo_cart", "front_card", "front_wave"})
        EXPECT_NE(std::find(splash.begin(), splash.end(), shown), splash.end()) << shown;
    EXPECT_EQ(std::find(splash.begin(), splash.end(), "note_10"), splash.end());
}

}  // namespace
