// How the game starts: bad data is refused before anything runs, on every way in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/framework/ShopTable.h"
#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

namespace fs = std::filesystem;

// A copy of the game's data with one file changed by `edit`.
struct BrokenData {
    fs::path dir;
    BrokenData(const std::string& name, const std::string& file, void (*edit)(std::string&)) {
        dir = fs::temp_directory_path() /
              ("tinytill-data-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(TT_DATA_DIR, dir, fs::copy_options::recursive);
        std::string text;
        if (std::ifstream in(dir / file, std::ios::binary); in) {
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        if (edit) {
            edit(text);
            std::ofstream(dir / file, std::ios::binary) << text;
        } else {
            fs::remove(dir / file);
        }
    }
    ~BrokenData() { fs::remove_all(dir); }
};

void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Before, a broken main scene showed the splash for 11 s, logged one error and never exited;
// a bot ended with status 1. Now every way in stops at once with status 2 and the place.
TEST(Start, BadDataExitsWithStatus2AndThePlaceOnEveryWayIn) {
    struct Case {
        const char* what;
        const char* file;
        void (*edit)(std::string&);
        const char* fragment;
    };
    const Case cases[] = {
        {"a broken main scene", "scenes/main.json",
         [](std::string& t) {
             replace_once(t, R"({"name": "Main Camera",)", R"({"name": "Main Camera",,)");
         },
         "/scenes/main.json:19:28: not valid JSON: syntax error"},
        {"a level of a billion customers", "prefabs/levels/bakery.json",
         [](std::string& t) {
             replace_once(t, R"("totalCustomers": 2)", R"("totalCustomers": 1000000000)");
         },
         "/prefabs/levels/bakery.json:14:89: /children/0/components/0/fields/totalCustomers: "
         "expected 1..99, found "
         "1000000000"},
        {"no sounds.json", "sounds.json", nullptr,
         "/sounds.json: expected a readable file, found none"},
    };
    const char* ways[] = {"", "--autoplay child", "--autoplay idle", "--autoplay monkey --seed 3",
                          "--level bakery:1 --autoplay child"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrokenData data("start", c.file, c.edit);
        for (const char* way : ways) {
            SCOPED_TRACE(way);
            const GameRun r = run_game("bad-data", std::string("--max-seconds 20 --data '") +
                                                       data.dir.string() + "' " + way);
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find(data.dir.string() + c.fragment), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find(":0:0:"), std::string::npos) << r.err;
            clean_up(r);
        }
        // With a window: refused before one opens.
        const std::string cmd = "SDL_VIDEODRIVER=dummy '" TT_TINYTILL "' --save-dir '" +
                                data.dir.string() + "/save' --max-seconds 20 --data '" +
                                data.dir.string() + "' > /dev/null 2>&1";
        const int raw = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << "windowed: " << raw;
    }
}

// The engine takes --level as WORD:N; the game refuses a word that is no shop of its table as
// the engine refuses a wrong shape: the same message, status 2, before anything starts.
TEST(Start, ALevelOfNoShopIsRefusedLikeAWrongShape) {
    const std::string forms = "--level takes " + game::shop_names(":N") + ", not ";
    for (const char* level : {"garage:1", "bakery:x"}) {
        SCOPED_TRACE(level);
        const GameRun r = run_game("no-shop", std::string("--level ") + level);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("tinytill: " + forms + "\"" + level + "\""), std::string::npos)
            << r.err;
        clean_up(r);
    }
}

// The two ways in that went wrong on good data, as they were found (about 3 s together).
TEST(Start, TheFoundRunsEndWell) {
    {
        // --level skipped the level list's set-up: after level 1 the list showed level 2 locked.
        const GameRun r =
            run_game("level", "--level beverage:1 --autoplay child --seed 1 --max-seconds 200");
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
        EXPECT_EQ(count_containing(r.lines("log.txt"), "child player stuck"), 0);
        std::string why;
        const auto p = r.progress(why);
        EXPECT_EQ(p.count("StarB2") ? p.at("StarB2") : 0, 3)
            << why << "level 2 was open and played";
        clean_up(r);
    }
    {
        // A click on the splash's parental gate made a stand-in sound manager: a silent session.
        const GameRun r = run_game("monkey8", "--autoplay monkey --seed 8 --max-seconds 30");
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
        const auto log = r.lines("log.txt");
        EXPECT_EQ(count_containing(log, "An instance of SoundManager is needed"), 0);
        // Once at least: it starts again each time the monkey comes back to the menu.
        EXPECT_GE(count_containing(r.lines("audio.txt"), "clip played: menu_music"), 1);
        clean_up(r);
    }
}

}  // namespace
}  // namespace bots_test
