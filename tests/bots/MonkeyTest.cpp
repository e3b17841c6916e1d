// The monkey: 200,000 random events per seed find no broken invariant (and, under the asan
// preset, no sanitizer report), and a broken invariant does stop the game with status 3.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

TEST(Monkey, NoInvariantBreaks) {
    const char* seed = std::getenv("TT_MONKEY_SEED");
    const std::string s = seed ? seed : "1";
    // 60 events a second of game time is about one a frame: the run is 200,000 frames or a
    // little more, whatever share of it the child spells take.
    const GameRun r =
        run_game("monkey" + s,
                 "--autoplay monkey --seed " + s + " --events-per-second 60 --max-seconds 40000",
                 "TINYTILL_MONKEY_EVENTS=200000");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex("monkey sent ([0-9]+) events .*no invariant broken")))
        << r.out;
    EXPECT_GE(std::stoull(m[1]), 200000u);
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(count_containing(r.lines("log.txt"), "invariant broken"), 0);
    clean_up(r);
}

// A copy of the game's data whose "paid" box holds a word instead of a number.
TEST(Monkey, BrokenLabelStopsWithStatus3) {
    namespace fs = std::filesystem;
    const fs::path data =
        fs::temp_directory_path() / ("tinytill-bots-baddata-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::copy(TT_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path hud = data / "prefabs/shop/hud.json";
    std::ifstream in(hud);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string paid = "\"key\": \"hud.paid\"";
    const size_t at = text.find("\"text\": \"0\"", text.find(paid));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "\"text\": \"ten\"");
    std::ofstream(hud) << text;

    const GameRun r = run_game(
        "monkey-broken", "--data '" + data.string() +
                             "' --level beverage:1 --autoplay monkey --seed 1 --max-seconds 60");
    EXPECT_EQ(r.status, 3) << r.out << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("invariant broken after"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("label paidAmount holds \"ten\", not \"0\""), std::string::npos)
        << r.err.substr(0, 2000);
    fs::remove_all(data);
    clean_up(r);
}

}  // namespace
}  // namespace bots_test
