// Children on one device, through the screens: a save folder written by the game before there
// were profiles is the first child whole; a second child brings "who is playing?"; the corner's
// page of children adds, renames by picture, resets and removes.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "FrontFixture.h"
#include "game/framework/ProgressReport.h"
#include "game/screens/ChildrenPage.h"
#include "game/screens/LearningPage.h"
#include "game/screens/ParentsCorner.h"
#include "game/screens/SelectionScene.h"
#include "game/screens/WhoIsPlaying.h"
#include "tests/game/FileBytes.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& p) {
    return file_bytes(p);
}

class Children : public Front {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tinytill-children-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Written by the game as it was before profiles: five drinks levels and a bakery level
        // passed, one failed.
        for (const char* f : {"progress.txt", "report.txt"})
            fs::copy_file(fs::path(TT_SOURCE_DIR) / "tests/game/framework/fixtures/today_save" / f,
                          dir / f);
        fixture_store = bytes(dir / "progress.txt");
        fixture_report = bytes(dir / "report.txt");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    void launch() {
        start_engine(dir.string());
        enter_main();
        seconds(1.2f);
    }
    Profiles& profiles() { return *profiles_of(e()); }
    WhoIsPlaying& who() { return *find("/WhoIsPlaying")->get_component<WhoIsPlaying>(); }
    ChildrenPage& page() { return *find("/ChildrenPage")->get_component<ChildrenPage>(); }
    void open_page() {
        tap(shown_child(GameState::MainMenuScene, "ParentsButton"));
        pass_gate();
        tap(find("/ParentsCorner/Panel/Card/Children"));
        ASSERT_TRUE(page().is_open());
    }
    // The corner's page of learning, from a first start.
    LearningPage* open_learning() {
        launch();
        tap(shown_child(GameState::MainMenuScene, "ParentsButton"));
        pass_gate();
        tap(find("/ParentsCorner/Panel/Card/Learning"));
        return find("/LearningPage")->get_component<LearningPage>();
    }
    tt::Object* tile(int slot, const std::string& part) {
        return find("/ChildrenPage/Page/Card/" + std::to_string(slot) + "/" + part);
    }

    // Every key of the old store is there with its value; what is new is `added` or a default
    // of a setting that came after the store was written.
    void expect_only_added(const std::string& now, const std::set<std::string>& added) {
        const auto old_keys = tt::parse_progress(fixture_store);
        const auto new_keys = tt::parse_progress(now);
        ASSERT_TRUE(old_keys && new_keys);
        for (const auto& [key, value] : *old_keys)
            EXPECT_EQ(new_keys->count(key) ? new_keys->at(key) : -999, value) << key;
        std::set<std::string> defaults;
        for (const auto& kd : GameManager::key_defaults()) defaults.insert(kd.key);
        for (const auto& [key, value] : *new_keys)
            if (!old_keys->count(key)) {
                EXPECT_TRUE(added.count(key) || defaults.count(key)) << key;
            }
        for (const std::string& key : added) EXPECT_EQ(new_keys->count(key), 1u) << key;
    }

    fs::path dir;
    std::string fixture_store, fixture_report;
};

TEST_F(Children, TodaysSaveIsTheFirstChildWholeAndASecondChildBringsTheQuestion) {
    launch();
    EXPECT_FALSE(who().is_open()) << "one child: straight on as before";
    EXPECT_FALSE(shown_child(GameState::MainMenuScene, "ChildButton")->active_self());
    const auto before = tt::parse_progress(fixture_store);
    ASSERT_TRUE(before);
    for (const auto& [key, value] : *before) EXPECT_EQ(e().store().get(key, -1), value) << key;
    expect_only_added(bytes(dir / "progress.txt"), {});
    EXPECT_EQ(report_of(e()).records(), *parse_report(fixture_report));

    open_page();
    EXPECT_TRUE(tile(1, "")->active_self());
    EXPECT_FALSE(tile(1, "Remove")->active_self()) << "the only child cannot be removed";
    tap(find("/ChildrenPage/Page/Card/Add/Button"));
    EXPECT_TRUE(tile(2, "")->active_self());
    EXPECT_EQ(profiles().slots(), (std::vector<int>{1, 2}));

    // Started again: the question, by pictures, one per child.
    launch();
    ASSERT_TRUE(who().is_open());
    EXPECT_TRUE(find("/WhoIsPlaying/Panel/Card/1")->active_self());
    EXPECT_TRUE(find("/WhoIsPlaying/Panel/Card/2")->active_self());
    EXPECT_FALSE(find("/WhoIsPlaying/Panel/Card/3")->active_self());
    tap(find("/WhoIsPlaying/Panel/Card/2"));
    EXPECT_FALSE(who().is_open());
    EXPECT_EQ(profiles().current(), 2);
    EXPECT_EQ(e().store().get("UNLOCKED_LEVELS_BEVERAGE", 0), 1)
        << "the second child starts at the start";
    EXPECT_TRUE(report_of(e()).records().empty());
    EXPECT_EQ(e().store().get("TermsShown", 0), 1) << "the consent answer is the device's";

    // The first child's keys and report lines, every one kept; only the list was added.
    expect_only_added(bytes(dir / "progress.txt"), {"Profile1", "Profile2"});
    EXPECT_EQ(bytes(dir / "report.txt"), fixture_report);

    // The menu's picture of the child asks again.
    tt::Object* badge = shown_child(GameState::MainMenuScene, "ChildButton");
    ASSERT_TRUE(badge && badge->active_in_hierarchy());
    tap(badge);
    ASSERT_TRUE(who().is_open());
    tap(find("/WhoIsPlaying/Panel/Card/1"));
    EXPECT_EQ(profiles().current(), 1);
    EXPECT_EQ(report_of(e()).records().size(), parse_report(fixture_report)->size());
}

TEST_F(Children, ThePageRenamesByPictureAndResetsOrRemovesOneChildOnly) {
    launch();
    open_page();
    tap(find("/ChildrenPage/Page/Card/Add/Button"));
    tap(find("/ChildrenPage/Page/Card/Add/Button"));
    ASSERT_EQ(profiles().slots(), (std::vector<int>{1, 2, 3}));
    profiles().use(3);
    e().store().set("StarB1", 3);
    e().store().flush();
    profiles().use(1);
    frames(1);
    const std::string one = bytes(dir / "progress.txt");
    const std::string three = bytes(dir / "profiles/3/progress.txt");

    const int was = profiles().picture(2);
    tap(tile(2, "Picture"));
    EXPECT_NE(profiles().picture(2), was);
    EXPECT_NE(profiles().picture(2), profiles().picture(1));
    EXPECT_NE(profiles().picture(2), profiles().picture(3));

    // Reset and remove each ask again; keeping changes nothing.
    tap(tile(3, "Reset"));
    ASSERT_TRUE(find("/ChildrenPage/Page/Confirm")->active_self());
    tap(find("/ChildrenPage/Page/Confirm/Card/Keep"));
    EXPECT_EQ(profiles().own(3).get("StarB1", 0), 3);
    tap(tile(3, "Reset"));
    tap(find("/ChildrenPage/Page/Confirm/Card/Yes"));
    frames(1);
    EXPECT_EQ(profiles().own(3).get("StarB1", -1), -1);

    tap(tile(2, "Remove"));
    back_key();
    EXPECT_TRUE(page().is_open()) << "the back key takes the question first";
    EXPECT_TRUE(profiles().exists(2));
    tap(tile(2, "Remove"));
    tap(find("/ChildrenPage/Page/Confirm/Card/Yes"));
    frames(1);
    EXPECT_EQ(profiles().slots(), (std::vector<int>{1, 3}));
    EXPECT_FALSE(tile(2, "")->active_self());

    // Child 1's store changed only by its list line; its progress keys are as they were.
    const auto a = tt::parse_progress(one), b = tt::parse_progress(bytes(dir / "progress.txt"));
    ASSERT_TRUE(a && b);
    for (const auto& [key, value] : *a)
        if (!Profiles::device_key(key)) {
            EXPECT_EQ(b->at(key), value) << key;
        }
    EXPECT_NE(bytes(dir / "profiles/3/progress.txt"), three) << "child 3 was reset";

    back_key();
    EXPECT_FALSE(page().is_open());
    EXPECT_TRUE(find("/ParentsCorner")->get_component<ParentsCorner>()->is_open());
}

TEST_F(Children, TheLearningPageSwitchesTheHandsAndSavesTheReportAsCsv) {
    auto* page = open_learning();
    ASSERT_TRUE(page->is_open());
    tap(find("/LearningPage/Page/Card/HandsRow/Switch"));
    EXPECT_EQ(e().store().get("HandsFade", 0), 1);
    tap(find("/LearningPage/Page/Card/Export"));
    const std::string csv = bytes(dir / "report.csv");
    ASSERT_TRUE(csv.starts_with("child,when,shop,level,result,stars,customer,customers,")) << csv;
    size_t rows = 0, served = 0;
    for (char c : csv) rows += c == '\n';
    const auto report = parse_report(fixture_report);  // kept: a loop over *temporary dangles
    ASSERT_TRUE(report);
    for (const auto& r : *report) served += static_cast<size_t>(r.served);
    EXPECT_EQ(rows, served + 1) << "a header and a row per customer who paid";
    EXPECT_NE(page->saved->text.find("report.csv"), std::string::npos);

    // The drinks' lock, three steps on: levels 1 to 3 only, though the child has opened six.
    for (int i = 0; i < 3; ++i) tap(find("/LearningPage/Page/Card/Locks/beverage"));
    EXPECT_EQ(e().store().get("LockB", 0), 3);
    EXPECT_EQ(find("/LearningPage/Page/Card/Locks/beverage/Label")->get_component<tt::Text>()->text,
              "Drinks: levels 1 to 3");
    back_key();
    EXPECT_FALSE(page->is_open());
    auto* corner = find("/ParentsCorner")->get_component<ParentsCorner>();
    EXPECT_TRUE(corner->is_open());
    corner->OnClose();
    tap(shown_child(GameState::MainMenuScene, "PlayButton"));
    seconds(4.05f);
    ASSERT_NE(shown(GameState::SelectionScene), nullptr);
    frames(1);
    auto* sel = shown(GameState::SelectionScene)->get_component<SelectionScene>();
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(sel->level_button(Shop::Beverage, n)->get_component<tt::Button>()->interactable,
                  n <= 3)
            << n;
}

TEST_F(Children, ThePacePageAdaptsAndPinsAShopAndTheLockShutsAWholeShop) {
    auto* page = open_learning();
    tap(find("/LearningPage/Page/Card/Pace"));
    ASSERT_TRUE(page->pace_open());
    tt::ProgressStore& store = e().store();
    tap(find("/LearningPage/PacePage/Card/AdaptRow/Switch"));
    EXPECT_EQ(store.get("Adapt", 0), 1);
    // The bakery pinned: the first tap at 1 of 5, two more at 3, the level as it is set.
    auto label = [&](const std::string& path) {
        return find(path + "/Label")->get_component<tt::Text>()->text;
    };
    const std::string bakery_pace = "/LearningPage/PacePage/Card/Paces/bakery";
    tap(find(bakery_pace));
    EXPECT_EQ(label(bakery_pace), "Bakery: 1 of 5, pinned");
    tap(find(bakery_pace));
    tap(find(bakery_pace));
    EXPECT_EQ(store.get("PacePinS", 0), 1);
    EXPECT_EQ(store.get("PaceS", 9), 0);
    EXPECT_EQ(label("/LearningPage/PacePage/Card/Paces/beverage"),
              "Drinks: 3 of 5, follows your child");
    back_key();
    EXPECT_FALSE(page->pace_open()) << "the back key closes the page of the pace first";
    ASSERT_TRUE(page->is_open());

    // The bakery's lock past "levels 1 to 10": the whole shop shut.
    const std::string bakery_lock = "/LearningPage/Page/Card/Locks/bakery";
    for (int i = 0; i < 11; ++i) tap(find(bakery_lock));
    EXPECT_EQ(store.get("ShutS", 0), 1);
    EXPECT_FALSE(store.has("LockS"));
    EXPECT_EQ(label(bakery_lock), "Bakery: shut");
    GameManager::ResetProgress(store);
    for (const char* kept : {"Adapt", "PacePinS", "PaceS", "ShutS"})
        EXPECT_TRUE(store.has(kept)) << kept << " outlives a reset";

    // On the selection screen the bakery, opened by the child, shows shut and opens no list.
    back_key();
    find("/ParentsCorner")->get_component<ParentsCorner>()->OnClose();
    store.set("UNLOCKED_LEVELS_SWEETS", 1);
    tap(shown_child(GameState::MainMenuScene, "PlayButton"));
    seconds(4.05f);
    ASSERT_NE(shown(GameState::SelectionScene), nullptr);
    frames(1);
    auto* sel = shown(GameState::SelectionScene)->get_component<SelectionScene>();
    tt::Object* shop = sel->places[static_cast<size_t>(Shop::Bakery)].button.get();
    EXPECT_EQ(shop->find("Board")->get_component<tt::Image>()->sprite, sel->shutBoard);
    EXPECT_NE(sel->guided_button(), shop) << "the screen's hand leads elsewhere";
    tap(shop);
    seconds(1);
    EXPECT_FALSE(sel->blackBG->active_self()) << "no level list slid in";
}

}  // namespace
}  // namespace game::test
