// A child plays the whole game from an empty save folder; an idle player lets a level run out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "game/framework/ProgressReport.h"
#include "tests/bots/GameRun.h"
#include "tests/game/LevelData.h"

namespace bots_test {
namespace {

// "12.345 analytics Level_3_Completed" -> 3
std::vector<int> levels_of(const std::vector<std::string>& events, const std::string& what) {
    std::vector<int> out;
    const std::regex re("analytics Level_([0-9]+)_" + what + "$");
    for (auto& l : events)
        if (std::smatch m; std::regex_search(l, m, re)) out.push_back(std::stoi(m[1]));
    return out;
}

// What the child says after every level of every shop, three stars each.
void expect_every_level_passed(const GameRun& r) {
    const int levels = game::test_data::levels_in_game();
    const std::string n = std::to_string(levels);
    EXPECT_NE(r.out.find("child passed " + n + " levels, " + std::to_string(3 * levels) + " stars"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("(" + n + " levels ended, 0 failed)"), std::string::npos) << r.out;
}

// Each shop's stars, "StarB1" to its last level.
std::vector<std::string> star_keys() {
    std::vector<std::string> out;
    for (const game::ShopRow& row : game::shop_table())
        for (int n = 1; n <= game::test_data::levels_in_data(row.name); ++n)
            out.push_back(row.traits.starPrefix + std::to_string(n));
    return out;
}

TEST(Playthrough, ChildPassesEveryLevel) {
    const GameRun r = run_game("child", "--autoplay child --seed 11");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    expect_every_level_passed(r);

    std::string why;
    const auto p = r.progress(why);
    ASSERT_FALSE(p.empty()) << "progress.txt unreadable: " << why;
    auto key = [&](const std::string& k) { return p.count(k) ? p.at(k) : -999; };
    for (const game::ShopRow& row : game::shop_table()) {
        EXPECT_EQ(key(row.traits.unlockedKey), game::test_data::all_passed(row)) << row.name;
        // Each later shop opened once, and its attention animation was shown.
        if (row.traits.nextShopFirstTime) {
            EXPECT_EQ(key(row.traits.nextShopFirstTime), 2) << row.name;
        }
    }
    for (const std::string& k : star_keys()) EXPECT_EQ(key(k), 3) << k;
    EXPECT_EQ(key("TermsShown"), 1);
    EXPECT_EQ(key("userConsent"), 1);

    // The unlock chain in the order the child met it: drinks 1-5 open the bakery, bakery 1-5 open
    // the fast-food shop, whose levels open one by one; then the rest of the bakery and the
    // drinks. The number is the shop's unlocked-levels key when the level was passed.
    const std::vector<int> completed = levels_of(r.lines("events.txt"), "Completed");
    std::vector<int> expected;
    const auto shops = game::shop_table();
    for (const game::ShopRow& row : shops)
        for (int n = 1; n <= std::min(5, game::test_data::levels_in_data(row.name)); ++n)
            expected.push_back(n);
    for (auto row = shops.rbegin(); row != shops.rend(); ++row)
        for (int n = 6; n <= game::test_data::levels_in_data(row->name); ++n) expected.push_back(n);
    EXPECT_EQ(completed, expected);
    EXPECT_TRUE(levels_of(r.lines("events.txt"), "Failed").empty());
    // A whole game without a single error line.
    EXPECT_EQ(count_containing(r.lines("log.txt"), " error "), 0);

    // The same events in the same order, and the same stored keys, as the game this bot played
    // before the hands and cues for young children came in: guidance changes nothing a level
    // keeps.
    std::string seen = "[events]\n";
    for (const std::string& l : r.lines("events.txt")) seen += l.substr(l.find(' ') + 1) + "\n";
    // The parents' settings are keys of their own, written with their defaults, and left out.
    const std::regex setting(
        "(MusicOn|SoundOn|VoiceOn|GentleMode|Language|RefusedSound|HandsFade|Adapt|SwitchScan|"
        "BigButtons|Currency|"
        "Cents)\t.*");
    seen += "[store]\n";
    for (const std::string& l : r.lines("save/progress.txt"))
        if (!l.starts_with("#") && !std::regex_match(l, setting)) seen += l + "\n";
    std::ifstream in(TT_SOURCE_DIR "/tests/bots/recorded/child_seed11.txt");
    std::string recorded, comments;
    for (std::string l; std::getline(in, l);)
        (l.starts_with("#") ? comments : recorded) += l + "\n";
    ASSERT_FALSE(recorded.empty());
    // A change meant to alter the whole game (a level or a shop added) takes this game's record
    // over with scripts/rerecord, once its differences are only what it added (CONTRIBUTING).
    const std::filesystem::path now = std::filesystem::absolute("child_seed11.now.txt");
    if (seen != recorded) std::ofstream(now) << comments << seen;
    EXPECT_EQ(seen, recorded) << "this game's record: " << now.string()
                              << " (scripts/rerecord takes it over)";

    // The parents' report: one line per level the child played, in order, with the same counts
    // of what was not taken as the child's own.
    std::string report_why;
    const auto report = game::parse_report(r.file("save/report.txt"), &report_why);
    ASSERT_TRUE(report) << "report.txt unreadable: " << report_why;
    const std::regex played_re(
        "tinytill: child played ([a-z]+) ([0-9]+), (passed|failed); not taken: ([0-9]+) keys, "
        "([0-9]+) notes, ([0-9]+) coins");
    std::vector<std::string> bot, file;
    std::istringstream out(r.out);
    for (std::string l; std::getline(out, l);)
        if (std::smatch m; std::regex_match(l, m, played_re))
            bot.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str() +
                          " " + m[5].str() + " " + m[6].str());
    for (const game::LevelRecord& l : *report) {
        file.push_back(l.shop + " " + std::to_string(l.level) + " " +
                       (l.passed ? "passed" : "failed") + " " + std::to_string(l.wrongKeys) + " " +
                       std::to_string(l.refusedNotes) + " " + std::to_string(l.refusedCoins));
        EXPECT_EQ(l.stars, 3);
        EXPECT_EQ(l.served, l.customers) << "every customer paid";
        EXPECT_EQ(l.leftUnpaid, 0);
        EXPECT_GT(l.seconds, 0);
    }
    EXPECT_EQ(file.size(), static_cast<size_t>(game::test_data::levels_in_game()));
    EXPECT_EQ(file, bot);
    // Nothing of it leaves the device: the events are the level names and ad requests only.
    const std::regex allowed("[0-9.]+ (analytics Level_[0-9]+_(Started|Completed|Failed)|ads .*)");
    for (const std::string& l : r.lines("events.txt"))
        EXPECT_TRUE(std::regex_match(l, allowed)) << l;
    clean_up(r);
}

// A child who cannot read: in a level it does only what the hands show (TT_HANDS_SEED picks the
// game's seed, 1 when unset).
TEST(Playthrough, HandsOnlyChildPassesEveryLevel) {
    const char* seed = std::getenv("TT_HANDS_SEED");
    const GameRun r = run_game("hands", std::string("--autoplay child --hands-only --seed ") +
                                            (seed && *seed ? seed : "1"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    expect_every_level_passed(r);
    std::string why;
    const auto p = r.progress(why);
    ASSERT_FALSE(p.empty()) << "progress.txt unreadable: " << why;
    for (const std::string& k : star_keys()) EXPECT_EQ(p.count(k) ? p.at(k) : 0, 3) << k;
    EXPECT_TRUE(levels_of(r.lines("events.txt"), "Failed").empty());
    clean_up(r);
}

TEST(Playthrough, IdleLevelFails) {
    const GameRun r = run_game("idle", "--autoplay idle --seed 5 --max-seconds 900");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 4000);
    EXPECT_NE(r.out.find("idle child saw the level end"), std::string::npos) << r.out;

    const auto events = r.lines("events.txt");
    EXPECT_EQ(levels_of(events, "Started"), std::vector<int>{1});
    EXPECT_EQ(levels_of(events, "Failed"), std::vector<int>{1});
    EXPECT_TRUE(levels_of(events, "Completed").empty());
    size_t started = 0, failed = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].find("analytics Level_1_Started") != std::string::npos) started = i + 1;
        if (events[i].find("analytics Level_1_Failed") != std::string::npos) failed = i + 1;
    }
    EXPECT_LT(started, failed);

    // Both customers of level 1 ran out of patience; nothing was keyed, packed or paid.
    const auto log = r.lines("log.txt");
    EXPECT_EQ(count_containing(log, "Timer End"), 2);
    EXPECT_EQ(count_containing(log, "Item onto Tray"), 0);
    EXPECT_EQ(count_containing(log, "TOTAL BILL IS"), 0);
    EXPECT_EQ(count_containing(log, "Game End"), 1);

    std::string why;
    const auto p = r.progress(why);
    ASSERT_FALSE(p.empty()) << "progress.txt unreadable: " << why;
    EXPECT_EQ(p.at("UNLOCKED_LEVELS_BEVERAGE"), 1);
    EXPECT_EQ(p.count("StarB1") ? p.at("StarB1") : 0, 0);
    EXPECT_EQ(p.at("TermsShown"), 1);
    clean_up(r);
}

// A briefing whose play button does nothing: the child finds nothing to do, says what it saw
// and stops with status 1.
TEST(Playthrough, StuckChildTellsWhatItSaw) {
    namespace fs = std::filesystem;
    const fs::path data =
        fs::temp_directory_path() / ("tinytill-bots-deadplay-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::copy(TT_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path briefing = data / "prefabs/shop/briefing.json";
    std::ifstream in(briefing);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string play = R"("onClick": [{"target": "../..", "op": "Play"}])";
    const size_t at = text.find(play);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, play.size(), R"("onClick": [])");
    std::ofstream(briefing) << text;

    const GameRun r =
        run_game("stuck", "--data '" + data.string() +
                              "' --level beverage:1 --autoplay child --max-seconds 120");
    fs::remove_all(data);
    EXPECT_EQ(r.status, 1) << r.out << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("the child is stuck at"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("nothing new on the screen and nothing to do for 30 s"),
              std::string::npos);
    EXPECT_NE(r.err.find("it saw:"), std::string::npos);
    EXPECT_NE(r.err.find("Root/Beverage(Clone)/Briefing/PlayButton"), std::string::npos)
        << r.err.substr(0, 4000);
    EXPECT_EQ(count_containing(r.lines("events.txt"), "Level_1_Failed"), 0);
    clean_up(r);
}

}  // namespace
}  // namespace bots_test
