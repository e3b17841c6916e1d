// The whole way into a level and out again, through the real screens of the game's data.
#include "FrontFixture.h"
#include "game/checkout/LevelProperties.h"
#include "game/checkout/Shops.h"
#include "game/screens/SelectionScene.h"

namespace game::test {
namespace {

// Plays through the real screens, from the main menu to the level selection, into a shop and back
// out. The stored progress is written first and the main scene loaded after it, then taps and
// waiting time lead to the selection, where a shop's list slides in and a level button opens the
// shop. A table with one row per shop lets the same walk run for the three of them. The checks
// read the live screens, the navigation stack, the time scale and the recorded events.
struct ShopCase {
    Shop shop;
    const char* button;
    const char* list;
    GameState state;
};
// The button and list names are child paths in the selection screen. The drinks test takes row 0,
// so Beverage has to stay first.
const ShopCase kShops[] = {
    {Shop::Beverage, "Beverage", "BeverageSelection", GameState::BeverageScene},
    {Shop::Bakery, "Bakery", "BakerySelection", GameState::BakeryScene},
    {Shop::FastFood, "FastFood", "FastFoodSelection", GameState::FastFoodScene},
};

class Flow : public Front {
  protected:
    void SetUp() override { open_every_first_level(); }

    // Every shop open at its first level, as after the unlocks (the markers already made).
    void open_every_first_level() {
        // The progress has to be in the store before enter_main() loads the scene, so that the
        // screens come up with these levels open.
        tt::ProgressStore& store = e().store();
        store.set("UNLOCKED_LEVELS_SWEETS", 1);
        store.set("UNLOCKED_LEVELS_FOOD", 1);
        store.set("BakeryLevelUnlocked1", 0);
        store.set("FastFoodLevelUnlocked1", 0);
        enter_main();
    }
    void to_selection() {
        // The waits let the screens settle before and after the tap. A failed ASSERT here leaves
        // only this helper, and the calling test runs on.
        seconds(1.2f);
        ASSERT_NE(tap(shown_child(GameState::MainMenuScene, "PlayButton")), nullptr);
        seconds(4.1f);
        ASSERT_NE(shown(GameState::SelectionScene), nullptr);
    }
    tt::Object* sel(const std::string& path) {
        return shown_child(GameState::SelectionScene, path);
    }
    bool list_in(const std::string& list) {
        tt::Object* o = sel(list);
        // A list counts as open only when it stands exactly at its tween's end position. One still
        // sliding gives false, so callers wait out the slide first.
        return o && o->local_position() == o->get_component<tt::TweenPosition>()->to;
    }
    // From the selection: the shop's list, then its level button n.
    ShopController* enter(const ShopCase& c, int n) {
        // After a replay the list may be open already, and then the shop's button is not tapped
        // again.
        if (!list_in(c.list)) {
            tap(sel(c.button));
            seconds(0.7f);
        }
        tt::Object* b = shown(GameState::SelectionScene)
                            ->get_component<SelectionScene>()
                            ->level_button(c.shop, n);
        // tap() returns the object that took the press, so this fails if something covers the
        // level button or it is switched off.
        EXPECT_EQ(tap(b), b);
        BaseMenu* shop = mm().ShownMenu(c.state);
        // The result is null when the shop's menu is not shown or is not a ShopController, so
        // callers check it before use.
        return dynamic_cast<ShopController*>(shop);
    }
};

TEST_F(Flow, ALevelButtonStartsThatLevelWithItsProperties) {
    for (const ShopCase& c : kShops) {
        SCOPED_TRACE(c.button);
        // This destroys the engine made in SetUp or by the previous shop, so each shop starts from
        // fresh progress. Object pointers from before it are no longer valid.
        start_engine();
        open_every_first_level();
        to_selection();
        ShopController* shop = enter(c, 1);
        ASSERT_NE(shop, nullptr);
        frames(2);
        // The expected numbers come from the template screen, not from the live copy that was
        // tapped, so values lost while copying would show.
        const LevelProperties* props = find("/Templates/Selection")
                                           ->get_component<SelectionScene>()
                                           ->level_button(c.shop, 1)
                                           ->get_components<LevelProperties>()[0];
        EXPECT_EQ(shop->totalCustomers->text, std::to_string(props->totalCustomers));
        EXPECT_EQ(shop->totalCustomersBriefing->text, std::to_string(props->totalCustomers));
        EXPECT_EQ(shop->levelNumberBriefing->text, "1");
        EXPECT_EQ(e().time_scale(), 0.f) << "the briefing holds the level";
    }
}

TEST_F(Flow, TheBackKeyPausesAShopAndItsReplayReopensThatShopsList) {
    for (const ShopCase& c : kShops) {
        SCOPED_TRACE(c.button);
        start_engine();
        open_every_first_level();
        to_selection();
        ShopController* shop = enter(c, 1);
        ASSERT_NE(shop, nullptr);
        frames(1);
        back_key();
        ASSERT_TRUE(shop->pauseDialog->active_in_hierarchy()) << "the back key pauses a shop";
        EXPECT_EQ(mm().navigationStack.back(), c.state) << "and does not leave it";
        EXPECT_EQ(e().time_scale(), 0.f);

        // Time scale is 0 under the pause dialog, so the tap and the change of screen have to work
        // without game time moving.
        tap(shop->pauseDialog->find("Replay"));
        ASSERT_NE(shown(GameState::SelectionScene), nullptr);
        seconds(0.7f);  // with game time still standing: the lists slide on unscaled time
        // The rows are compared by address, which works because both loops hold references into
        // kShops. Only the list of the shop just left may be open.
        for (const ShopCase& other : kShops)
            EXPECT_EQ(list_in(other.list), &other == &c) << other.list;
    }
}

TEST_F(Flow, AfterADrinksLevelEndsTheWayBackLeadsToTheDrinksList) {
    to_selection();
    ShopController* shop = enter(kShops[0], 1);
    ASSERT_NE(shop, nullptr);
    frames(1);
    // The briefing holds the level until its play button is tapped; the three seconds then let the
    // level run before it is ended.
    tap(shop->object().find("Briefing/PlayButton"));
    seconds(3);
    shop->call("GameEnd");  // no customer served: the level is failed
    frames(1);
    ASSERT_TRUE(shop->levelFailDialog->active_in_hierarchy());
    // The fail dialog is up, so the back key must not open the pause dialog on top of it.
    back_key();
    EXPECT_FALSE(shop->pauseDialog->active_in_hierarchy()) << "no pause over a result";

    // Earlier steps may have asked for ads already, so the count is taken just before the tap and
    // only the increase is checked.
    const size_t ads = event_count("ads interstitial");
    tap(shop->levelFailDialog->find("Home"));
    ASSERT_NE(shown(GameState::MainMenuScene), nullptr);
    EXPECT_EQ(event_count("ads interstitial"), ads + 1);
    to_selection();
    frames(1);
    seconds(0.7f);
    EXPECT_TRUE(list_in("BeverageSelection")) << "the drinks list opens again";
    EXPECT_FALSE(list_in("BakerySelection"));
    // Home pushes the main menu as a new entry instead of going back to the first one, so the
    // stack grows from three entries to five.
    EXPECT_EQ(mm().navigationStack.size(), 5u)
        << "every button pushed: main, selection, shop, main, selection";
}

}  // namespace
}  // namespace game::test
