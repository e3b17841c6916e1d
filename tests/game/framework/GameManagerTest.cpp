/*
 * Runs a game manager inside a rig that plays frames over a store held in memory, and compares the
 * whole store afterwards. Values are put in the store before the scene is built, and the manager's
 * start happens in the first frame, so the order is seed, build, run frames, take a snapshot. The
 * launch helper does this for the tests of defaults, while the reset test calls the static reset
 * on a bare store with no scene at all. The remaining tests check repair of bad switches, the
 * state event's subscription, and a scene holding two managers.
 */
#include "FrameworkRig.h"
#include "game/framework/ShopTable.h"

namespace game::fwtest {
namespace {

using Values = std::map<std::string, int32_t>;

const char* kManagerOnly = R"({"name": "Main", "objects": [
    {"name": "GameManager", "components": [{"type": "GameManager"}]}]})";

// One launch of the game on a store holding `stored`; returns the store after the first frame.
Values launch(const Values& stored, int32_t* beverage_before_start = nullptr) {
    Rig r;
    // The store must be filled before the build and the first frame; filled later, the start would
    // already have written its defaults.
    for (auto& [k, v] : stored) r.e.store().set(k, v);
    EXPECT_EQ(r.build(kManagerOnly), "");
    GameManager* gm = GameManager::Instance();
    EXPECT_NE(gm, nullptr);
    // Read between the build and the first frame. A key that is missing reads as 0 here, while the
    // start will store 1, so the two states can be told apart.
    if (beverage_before_start) *beverage_before_start = r.e.store().get("UNLOCKED_LEVELS_BEVERAGE");
    // Raised by hand so that the check after the frame proves the start lowers them; left alone,
    // they could be false without any work done.
    gm->OpenLevelSelectionB = gm->OpenLevelSelectionS = gm->OpenLevelSelectionF = true;
    r.frames();
    EXPECT_FALSE(gm->OpenLevelSelectionB || gm->OpenLevelSelectionS || gm->OpenLevelSelectionF);
    EXPECT_EQ(r.e.services().events.count("ads banner top-centre"), 1u);
    // The start may write many keys but must flush once for all of them. The cast relies on the
    // rig's store being the memory one, which counts its flushes.
    EXPECT_EQ(static_cast<tt::MemoryStore&>(r.e.store()).flushes(), 1);
    r.frames(3);
    EXPECT_EQ(r.e.services().events.count("ads banner top-centre"), 1u) << "the start runs once";
    // Neither count can be negative, so a sum of 0 means both are 0. Warnings are not covered by
    // this check.
    EXPECT_EQ(r.count(tt::LogKind::Info) + r.errors(), 0u);
    return r.e.store().snapshot();
}

TEST(GameManagerStart, FirstLaunchWritesTheDefaultsAndASecondLaunchKeepsWhatIsStored) {
    int32_t before = -1;
    // An empty store stands for a new device, so what comes back is exactly what the start wrote.
    Values first = launch({}, &before);
    EXPECT_EQ(before, 0)
        << "read before the game manager has started, the beverage key is still missing";
    Values defaults = {{"RateUs", 0},     {"MusicOn", 1},      {"SoundOn", 1},   {"VoiceOn", 1},
                       {"GentleMode", 0}, {"RefusedSound", 0}, {"HandsFade", 0}, {"Adapt", 0},
                       {"SwitchScan", 0}, {"BigButtons", 0},   {"Currency", 0},  {"Cents", 0}};
    // Each shop's progress keys: the first shop open, the later ones shut and not yet seen.
    for (const game::ShopRow& row : game::shop_table()) {
        // The expected keys come from the shop table, so a new row is expected here too: 1 for
        // Beverage, 0 for another shop. A row without a first-time key adds just its unlocked key.
        defaults[row.traits.unlockedKey] = row.shop == game::Shop::Beverage ? 1 : 0;
        if (row.traits.nextShopFirstTime) defaults[row.traits.nextShopFirstTime] = 0;
    }
    // Whole maps are compared, so an extra key written by the start fails as surely as a missing
    // one.
    EXPECT_EQ(first, defaults);

    // The player got on: every key moved off its default, a star was stored, and one key went
    // missing.
    Values played = {{"RateUs", 1},
                     {"UNLOCKED_LEVELS_BEVERAGE", 6},
                     {"UNLOCKED_LEVELS_SWEETS", 3},
                     {"UNLOCKED_LEVELS_FOOD", 2},
                     {"FirstTimeSweets", 2},
                     {"StarB1", 3},
                     {"MusicOn", 0},
                     {"SoundOn", 0},
                     {"VoiceOn", 0},
                     {"GentleMode", 1},
                     {"RefusedSound", 1},
                     {"HandsFade", 1},
                     {"Adapt", 1},
                     {"SwitchScan", 3},
                     {"BigButtons", 1},
                     {"Currency", 2},
                     {"Cents", 1}};
    Values second = launch(played, &before);
    EXPECT_EQ(before, 6);
    // The played values go in first because emplace leaves a key that is already there. MusicOn
    // therefore stays 0 although its default is 1, and a default fills in just the key that was
    // missing.
    Values expected = played;
    for (const auto& [key, value] : defaults) expected.emplace(key, value);  // FirstTimeFood
    EXPECT_EQ(second, expected);
}

// The texts are spelled here as saved files hold them: a key renamed in the code would lose a
// parent's setting at the next reset.
TEST(GameManagerReset, KeepsTheSettingsAndAGrownUpsHoldsAndDropsTheProgress) {
    const Values kept = {
        {"VoiceOn", 0},    {"GentleMode", 1}, {"RefusedSound", 1}, {"HandsFade", 1},  {"Adapt", 1},
        {"SwitchScan", 4}, {"Currency", 3},   {"Cents", 1},        {"BigButtons", 1}, {"LockB", 4},
        {"LockS", 2},      {"LockF", 9},      {"ShutB", 1},        {"ShutS", 1},      {"ShutF", 1},
        {"PacePinB", 1},   {"PacePinS", 1},   {"PacePinF", 0},     {"PaceB", 2},      {"PaceS", -1},
        {"MusicOn", 0},    {"Language", 2},   {"TermsShown", 1},   {"Profile2", 1}};
    // PaceF is no grown-up's: PacePinF is 0.
    const Values dropped = {{"PaceF", 1},  {"PaceRunB", 3},      {"HandWaitKeys", 4},
                            {"StarB1", 3}, {"FirstTimeFood", 2}, {"BeverageLevelUnlocked2", 0},
                            {"level", 5}};
    tt::MemoryStore store;
    for (const Values* v : {&kept, &dropped})
        for (const auto& [k, value] : *v) store.set(k, value);
    // No manager has run on this store, so the progress keys expected below can come only from the
    // reset itself.
    GameManager::ResetProgress(store);
    // And the first start's progress keys again; the device's (SoundOn, RateUs) stay missing.
    Values expected = kept;
    for (const game::ShopRow& row : game::shop_table()) {
        expected[row.traits.unlockedKey] = row.shop == game::Shop::Beverage ? 1 : 0;
        if (row.traits.nextShopFirstTime) expected[row.traits.nextShopFirstTime] = 0;
    }
    // Comparing the full snapshot also proves that the dropped keys are gone, not set to 0: a
    // StarB1 left behind as 0 would fail.
    EXPECT_EQ(store.snapshot(), expected);
}

TEST(GameManagerStart, ASwitchOutsideZeroAndOneGoesBackToItsDefaultWithAWarning) {
    Rig r;
    // Two bad switches with different defaults, one above the range and one below: 2 must become 0
    // and -7 must become 1, so clamping to the nearest end would fail.
    r.e.store().set("GentleMode", 2);
    r.e.store().set("MusicOn", -7);
    r.e.store().set("StarB1", 3);
    r.e.store().set("UNLOCKED_LEVELS_BEVERAGE", 99);  // not a switch: left as it is
    EXPECT_EQ(r.build(kManagerOnly), "");
    r.frames();
    const Values now = r.e.store().snapshot();
    EXPECT_EQ(now.at("GentleMode"), 0);
    EXPECT_EQ(now.at("MusicOn"), 1);
    EXPECT_EQ(now.at("StarB1"), 3);
    EXPECT_EQ(now.at("UNLOCKED_LEVELS_BEVERAGE"), 99);
    // Exactly one warning for each bad switch; the 3 in StarB1 and the 99 in the beverage key must
    // raise none.
    EXPECT_EQ(r.count(tt::LogKind::Warning), 2u);
    EXPECT_TRUE(r.e.log().contains("progress store: GentleMode is 2, not 0 or 1; set back to 0",
                                   tt::LogKind::Warning));
}

TEST(GameManagerStart, GameStateChangedCopiesTheTopWhileTheManagerIsEnabled) {
    Rig r;
    ASSERT_EQ(r.build(menu_scene("Prefabs")), "");
    r.frames();
    MenuManager* mm = MenuManager::Instance();
    GameManager* gm = GameManager::Instance();
    mm->PushMenu(GameState::SelectionScene);
    // A wrong value is planted before the event is raised, so the expected state can only come
    // from the handler copying the menu's top.
    gm->Stack_Peek = GameState::FastFoodScene;
    gm->GameStateChanged();
    EXPECT_EQ(gm->Stack_Peek, GameState::SelectionScene);

    gm->set_enabled(false);
    gm->Stack_Peek = GameState::FastFoodScene;
    gm->GameStateChanged();
    EXPECT_EQ(gm->Stack_Peek, GameState::FastFoodScene) << "unsubscribed while disabled";
    gm->set_enabled(true);
    gm->GameStateChanged();
    EXPECT_EQ(gm->Stack_Peek, GameState::SelectionScene) << "subscribed once again, not twice";
    // Copying the same top twice would look the same in Stack_Peek, so only the number of handlers
    // can show a double subscription.
    EXPECT_EQ(gm->GameStateChanged.size(), 1u);
}

}  // namespace
}  // namespace game::fwtest

namespace game::fwtest {
namespace {

// The second used to be destroyed without a word, hiding the mistake in the scene data.
TEST(GameManagerStart, ASecondGameManagerInOneSceneSaysSoAndTheFirstServes) {
    Rig r;
    ASSERT_EQ(r.build(R"({"name": "Main", "objects": [
        {"name": "First", "components": [{"type": "GameManager"}]},
        {"name": "Second", "components": [{"type": "GameManager"}]}]})"),
              "");
    r.frames(2);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->object().name(), "First");
    // The message comes once over two frames, not again with each frame.
    EXPECT_EQ(r.e.log().count(kTooManySingletons), 1u);
    EXPECT_EQ(r.errors(), 1u);
    EXPECT_EQ(r.e.count_active<GameManager>(), 2u) << "both stay in place";
    EXPECT_EQ(r.e.services().events.count("ads banner top-centre"), 1u) << "only the first starts";
}

}  // namespace
}  // namespace game::fwtest
