// The children of one device: which store each key goes to, and that one child's reset or
// removal leaves every other child's files as they were, byte for byte.
#include "game/framework/Profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/FileStore.h"
#include "engine/Log.h"
#include "tests/game/FileBytes.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& p) {
    return test::file_bytes(p);
}

class ProfilesOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tinytill-profiles-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    fs::path dir;
    tt::Log log;
};

TEST_F(ProfilesOnDisk, DeviceKeysStayInTheFolderAndEachChildKeepsTheirOwn) {
    {
        Profiles p(dir.string(), log);
        EXPECT_EQ(p.slots(), std::vector<int>{1}) << "a folder without a list is one child";
        p.set("StarB1", 3);
        p.set("MusicOn", 0);
        p.set("VoiceOn", 1);
        ASSERT_EQ(p.add(), 2);
        EXPECT_EQ(p.picture(1), 1);
        EXPECT_EQ(p.picture(2), 2) << "a picture no one else has";
        ASSERT_TRUE(p.use(2));
        EXPECT_EQ(p.get("StarB1", -1), -1) << "the second child's stars are their own";
        EXPECT_EQ(p.get("UNLOCKED_LEVELS_BEVERAGE", -1), 1) << "written as a first start does";
        EXPECT_EQ(p.get("MusicOn", 1), 0) << "music is the device's";
        p.set("StarB1", 2);
        p.set("VoiceOn", 0);
        p.set("SoundOn", 0);
        EXPECT_TRUE(p.flush());
        EXPECT_EQ(p.snapshot().at("SoundOn"), 0);
        EXPECT_EQ(p.snapshot().count("Profile2"), 1u) << "the list is seen from every child";
    }
    const auto root = tt::parse_progress(bytes(dir / "progress.txt"));
    const auto two = tt::parse_progress(bytes(dir / "profiles/2/progress.txt"));
    ASSERT_TRUE(root && two);
    EXPECT_EQ(root->at("StarB1"), 3);
    EXPECT_EQ(root->at("SoundOn"), 0);
    EXPECT_EQ(root->at("VoiceOn"), 1) << "the first child's voice was not touched";
    EXPECT_EQ(two->at("StarB1"), 2);
    EXPECT_EQ(two->at("VoiceOn"), 0);
    for (const char* device : {"MusicOn", "SoundOn", "TermsShown", "Profile1"})
        EXPECT_EQ(two->count(device), 0u) << device;

    // A later start finds both, and plays the first until asked.
    Profiles again(dir.string(), log);
    EXPECT_EQ(again.slots(), (std::vector<int>{1, 2}));
    EXPECT_EQ(again.current(), 1);
    EXPECT_EQ(again.get("StarB1", 0), 3);
}

TEST_F(ProfilesOnDisk, ResettingOrRemovingOneChildLeavesTheOthersFilesByteForByte) {
    {
        Profiles p(dir.string(), log);
        p.add();
        p.add();
        for (int slot : {1, 2, 3}) {
            p.use(slot);
            p.set("StarB1", slot);
            p.set("UNLOCKED_LEVELS_BEVERAGE", 2 + slot);
            p.flush();
        }
        p.use(1);
    }
    std::ofstream(dir / "profiles/2/report.txt") << "two's report";
    const fs::path one = dir / "progress.txt", three = dir / "profiles/3/progress.txt";
    const std::string one_before = bytes(one), three_before = bytes(three);

    Profiles p(dir.string(), log);
    p.reset(2);
    EXPECT_EQ(p.own(2).get("StarB1", -1), -1);
    EXPECT_EQ(p.own(2).get("UNLOCKED_LEVELS_BEVERAGE", 0), 1);
    EXPECT_EQ(bytes(one), one_before);
    EXPECT_EQ(bytes(three), three_before);

    EXPECT_TRUE(p.remove(2));
    EXPECT_EQ(p.slots(), (std::vector<int>{1, 3}));
    EXPECT_EQ(bytes(three), three_before);
    EXPECT_FALSE(fs::exists(dir / "profiles/2"));
    EXPECT_EQ(bytes(dir / "profiles/2.removed/report.txt"), "two's report")
        << "set aside, not deleted";

    // Playing child 3 and removing child 1: play moves to 3, 3's keys stay; 1's coin games go
    // aside with their report, so a child made in 1's place starts without them.
    std::ofstream(dir / "coins.txt") << "one's coin games";
    p.use(1);
    EXPECT_TRUE(p.remove(1));
    EXPECT_FALSE(fs::exists(dir / "coins.txt"));
    EXPECT_EQ(bytes(dir / "coins.txt.removed"), "one's coin games");
    EXPECT_EQ(p.current(), 3);
    EXPECT_EQ(p.get("StarB1", 0), 3);
    EXPECT_FALSE(p.remove(3)) << "the last child stays";
    EXPECT_EQ(p.slots(), std::vector<int>{3});
    const auto root = tt::parse_progress(bytes(one));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->count("StarB1"), 0u) << "child 1's own keys went";
    EXPECT_EQ(root->at("Profile1"), 0);

    // A slot freed is given again, fresh.
    EXPECT_EQ(p.add(), 1);
    p.use(1);
    EXPECT_EQ(p.get("StarB1", -1), -1);
}

TEST(Profiles, PicturesStayUniqueAndTheListIsBoundedToSixChildren) {
    tt::Log log;
    Profiles p("", log);
    for (int i = 2; i <= Profiles::kMost; ++i) EXPECT_EQ(p.add(), i);
    EXPECT_EQ(p.add(), 0) << "six at most";
    EXPECT_FALSE(p.ensure(7));
    std::set<int> seen;
    for (int slot : p.slots()) seen.insert(p.picture(slot));
    EXPECT_EQ(seen.size(), 6u);
    // Stepping one child's picture goes round the animals nobody else has.
    for (int i = 0; i < 2 * Profiles::kPictures; ++i) {
        p.next_picture(3);
        for (int other : p.slots())
            if (other != 3) {
                EXPECT_NE(p.picture(other), p.picture(3));
            }
    }
    // A list damaged by hand to name nobody is the first child again.
    for (int slot = 1; slot <= Profiles::kMost; ++slot) p.set(Profiles::list_key(slot), 0);
    EXPECT_EQ(p.slots(), std::vector<int>{1});
}

}  // namespace
}  // namespace game
