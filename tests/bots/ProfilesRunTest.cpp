// Two children on one device, each played by the child bot; one is reset and then removed, and
// the other's store and report stay byte for byte what they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Log.h"
#include "game/framework/Profiles.h"
#include "game/framework/ProgressReport.h"
#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

namespace fs = std::filesystem;

// Both runs get the same save folder: profile 1 keeps its files at the root and profile 2 under
// profiles/2. The test then resets each profile in this process through game::Profiles and
// compares the files on disk after each reset.
TEST(Profiles, TwoChildrenPlayedByBotsAndOneResetLeavesTheOtherByteForByte) {
    const fs::path save = run_dir("profiles-save");
    // A failed run leaves its folder behind, and old progress there could pass for this run's.
    fs::remove_all(save);
    const std::string on_device = " --save-dir '" + save.string() + "'";
    const GameRun one =
        run_game("profile1", "--autoplay child --seed 3 --max-seconds 150 --profile 1" + on_device);
    ASSERT_EQ(one.status, 0) << one.err;
    const GameRun two =
        run_game("profile2", "--autoplay child --seed 4 --max-seconds 150 --profile 2" + on_device);
    ASSERT_EQ(two.status, 0) << two.err;

    // A missing file reads as an empty string, not as an error.
    auto file = [&](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const fs::path store1 = save / "progress.txt", report1 = save / "report.txt";
    const fs::path store2 = save / "profiles/2/progress.txt",
                   report2 = save / "profiles/2/report.txt";
    const auto played1 = game::parse_report(file(report1));
    const auto played2 = game::parse_report(file(report2));
    ASSERT_TRUE(played1 && played2);
    EXPECT_FALSE(played1->empty());
    EXPECT_FALSE(played2->empty());
    // This 3 is also what the reset below has to clear.
    EXPECT_EQ(tt::parse_progress(file(store2))->at("StarB1"), 3) << "the second child played too";
    // Taken before Profiles is built, so a change made by its constructor would show as well.
    const std::string s1 = file(store1), r1 = file(report1), s2 = file(store2), r2 = file(report2);
    {
        tt::Log log;
        game::Profiles p(save.string(), log);
        p.reset(2);
        EXPECT_EQ(file(store1), s1);
        EXPECT_EQ(file(report1), r1);
        // The -1 is the fallback: the key has to be gone, not merely set to 0.
        EXPECT_EQ(p.own(2).get("StarB1", -1), -1);
        p.reset(1);
        // Store 2 has been reset by now, so it is held against its own values in memory.
        EXPECT_EQ(file(store2), tt::serialize_progress(p.own(2).snapshot()));
        EXPECT_EQ(file(report2), r2) << "a reset keeps the report";
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(save);
    clean_up(one);
    clean_up(two);
}

}  // namespace
}  // namespace bots_test
