// The parents' settings as a run of the game shows them: stored before the start, obeyed from the
// first frame, in the log and the events a run leaves.
#include <gtest/gtest.h>

#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

TEST(ParentsSettings, NoClipIsPlayedWhileItsSettingIsOff) {
    struct Case {
        int32_t on;
        std::vector<const char*> heard;
    };
    for (const Case& c : {Case{0, {}}, Case{1, {"menu_music", "shop_music", "click", "scan"}}}) {
        SCOPED_TRACE(c.on);
        const GameRun r =
            run_game("sound" + std::to_string(c.on), "--autoplay child --seed 4 --max-seconds 90",
                     {}, {{"MusicOn", c.on}, {"SoundOn", c.on}, {"VoiceOn", c.on}});
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        const auto log = r.lines("log.txt");
        const auto heard = r.lines("audio.txt");
        EXPECT_GT(count_containing(log, "Item onto Tray"), 0) << "the child got into a level";
        EXPECT_EQ(count_containing(log, "clip played:"), 0) << "the clips have a file of their own";
        if (!c.on) {
            EXPECT_TRUE(heard.empty());
        }
        for (const char* clip : c.heard)
            EXPECT_GT(count_containing(heard, std::string("clip played: ") + clip), 0) << clip;
        clean_up(r);
    }
}

TEST(ParentsSettings, InGentleModeNobodyLeavesUnpaid) {
    for (const int32_t gentle : {1, 0}) {
        SCOPED_TRACE(gentle);
        const GameRun r =
            run_game("gentle" + std::to_string(gentle),
                     "--autoplay idle --seed 5 --max-seconds 400", {}, {{"GentleMode", gentle}});
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        const auto log = r.lines("log.txt");
        const auto events = r.lines("events.txt");
        EXPECT_EQ(count_containing(events, "Level_1_Started"), 1);
        if (gentle) {
            EXPECT_EQ(count_containing(log, "Timer End"), 0);
            EXPECT_EQ(count_containing(log, "Game End"), 0) << "the first customer still waits";
            EXPECT_EQ(count_containing(events, "Level_1_Failed"), 0);
        } else {
            // Level 1 has two customers; both run out of patience and the level fails.
            EXPECT_EQ(count_containing(log, "Timer End"), 2);
            EXPECT_EQ(count_containing(events, "Level_1_Failed"), 1);
        }
        clean_up(r);
    }
}

}  // namespace
}  // namespace bots_test
