// The game in German, as a parent would start it with --lang de: the consent, the main menu,
// the shop selection and a shop's briefing show German words only.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "GameRun.h"

namespace bots_test {
namespace {

using nlohmann::json;

std::map<std::string, std::string> words(const std::string& code) {
    std::ifstream in(std::string(TT_DATA_DIR) + "/lang/" + code + ".json");
    const json doc = json::parse(in);
    std::map<std::string, std::string> out;
    for (auto& [k, v] : doc.items())
        if (k[0] != '_') out[k] = v.get<std::string>();
    return out;
}

struct Label {
    std::string path, text;
    bool shown;
};

// Every Text and LinkText of a dump, with whether it is on screen (its object and all above it
// active, the component enabled).
void labels(const json& o, const std::string& path, bool shown, std::vector<Label>& out) {
    const std::string here = path + "/" + o["name"].get<std::string>();
    shown = shown && o["active"].get<bool>();
    for (const auto& c : o["components"])
        if ((c["type"] == "Text" || c["type"] == "LinkText") && c["fields"].contains("text"))
            out.push_back(
                {here, c["fields"]["text"].get<std::string>(), shown && c["enabled"].get<bool>()});
    for (const auto& child : o["children"]) labels(child, here, shown, out);
}

bool has_letter(const std::string& s) {
    for (unsigned char c : s)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

TEST(Language, GermanRunShowsNoEnglishOnTheFrontScreensAndTheBriefing) {
    const auto en = words("en"), de = words("de");
    std::set<std::string> english_only, german;
    for (auto& [k, text] : en)
        if (de.at(k) != text) english_only.insert(text);
    for (auto& [k, text] : de) german.insert(text);

    // A dump a second over the first 20 s: the child bot passes the consent, the main menu and
    // the selection and reaches the briefing by then, whatever small changes move it a little.
    // (The first, after the first frame, is before the bot has answered the consent.)
    std::string args = "--lang de --seed 3 --autoplay child --max-seconds 21";
    for (int t = 0; t <= 20; ++t)
        args += " --dump '" + (run_dir("lang-de") / ("d" + std::to_string(t) + ".json")).string() +
                "' --at " + std::to_string(t);
    const GameRun r = run_game("lang-de", args);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);

    std::set<std::string> seen;  // the screens found on screen in some dump
    for (int t = 0; t <= 20; ++t) {
        SCOPED_TRACE("dump " + std::to_string(t));
        const json dump = json::parse(r.file("d" + std::to_string(t) + ".json"));
        std::vector<Label> all;
        for (const auto& scene : dump["scenes"])
            for (const auto& o : scene["objects"]) labels(o, "", true, all);
        for (const Label& l : all) {
            // Nowhere in the scene, shown or waiting in a template, is an English text.
            EXPECT_FALSE(english_only.count(l.text)) << l.path << " holds \"" << l.text << "\"";
            // What is on screen and is a word comes from the German file.
            if (l.shown && has_letter(l.text)) {
                EXPECT_TRUE(german.count(l.text)) << l.path << " shows \"" << l.text << "\"";
            }
            if (!l.shown) continue;
            if (l.path.find("/TermsPanel/") != std::string::npos) seen.insert("consent");
            if (l.path.find("/Root/MainMenu") == 0) seen.insert("main menu");
            if (l.path.find("/Root/Selection") == 0) seen.insert("selection");
            if (l.path.find("/Briefing/") != std::string::npos) seen.insert("briefing");
        }
    }
    for (const char* screen : {"consent", "main menu", "selection", "briefing"})
        EXPECT_TRUE(seen.count(screen)) << "no dump shows the " << screen;
    clean_up(r);
}

TEST(Language, TheStoredChoiceHoldsAndAnUnknownCodeIsAUsageError) {
    GameRun bad = run_game("lang-xx", "--lang xx --max-seconds 1");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--lang takes one of en, de, fr, es, not \"xx\""), std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("usage: tinytill"), std::string::npos) << bad.err;
    clean_up(bad);

    // A first start in French: "Language" 2 stored by the parents' corner.
    namespace fs = std::filesystem;
    const fs::path save =
        fs::temp_directory_path() / ("tinytill-lang-fr-" + std::to_string(::getpid()));
    fs::remove_all(save);
    fs::create_directories(save);
    std::ofstream(save / "progress.txt") << tt::serialize_progress({{"Language", 2}});
    // The later --save-dir wins over the one every run gets.
    const GameRun fr =
        run_game("lang-fr", "--save-dir '" + save.string() + "' --dump '" +
                                (run_dir("lang-fr") / "d.json").string() + "' --at 1");
    ASSERT_EQ(fr.status, 0) << fr.err.substr(0, 2000);
    const std::string dump = fr.file("d.json");
    EXPECT_NE(dump.find(words("fr").at("consent.question")), std::string::npos);
    EXPECT_EQ(dump.find(words("en").at("consent.question")), std::string::npos);
    fs::remove_all(save);
    clean_up(fr);
}

}  // namespace
}  // namespace bots_test
