/*
 * Checks that start_level, given a shop's name and a level number, leaves the game where a
 * player's taps would: the same screens on the navigation stack, the same level button selected
 * and the same contents in the store. One test looks at the state right after the call and again
 * two frames later, one runs the tapped and the direct route in turn and compares their stores,
 * and one makes sure a refused call pushes no screen.
 */
#include "FrontFixture.h"
#include "game/checkout/LevelProperties.h"
#include "game/checkout/ShopController.h"
#include "game/screens/LevelStart.h"
#include "game/screens/SelectionScene.h"
#include "tests/game/LevelData.h"

namespace game::test {
namespace {

// SetUp's visit to the main menu serves the refusal test; the other two start the engine again for
// each run and enter the menu themselves.
class LevelStart : public Front {
  protected:
    void SetUp() override { enter_main(); }
    // This is the component under /Templates, not the selection on screen, which the second test
    // gets through shown().
    SelectionScene& templ() {
        return *find("/Templates/Selection")->get_component<SelectionScene>();
    }
};

TEST_F(LevelStart, StartsALevelAsItsButtonWouldOverTheSelection) {
    struct Case {
        const char* shop;
        Shop s;
        int n;
        GameState state;
    };
    // The bakery is still closed here: the command line is for developers and opens any level.
    for (const Case c : {Case{"beverage", Shop::Beverage, 1, GameState::BeverageScene},
                         Case{"bakery", Shop::Bakery, 4, GameState::BakeryScene},
                         Case{"fastfood", Shop::FastFood, 10, GameState::FastFoodScene}}) {
        SCOPED_TRACE(c.shop);
        start_engine();
        enter_main();
        // All three flags start true, so a cleared one can be told from one left alone.
        gm().OpenLevelSelectionB = gm().OpenLevelSelectionS = gm().OpenLevelSelectionF = true;
        std::string error;
        ASSERT_TRUE(start_level(e(), c.shop, c.n, error)) << error;
        EXPECT_EQ(
            mm().navigationStack,
            (std::vector<GameState>{GameState::MainMenuScene, GameState::SelectionScene, c.state}));
        EXPECT_EQ(gm().currentLevel, c.n);
        EXPECT_EQ(gm().SelectedLevel.get(), templ().level_button(c.s, c.n));
        // Only the fast food case can fail here; for the other shops the second half is false.
        EXPECT_FALSE(gm().OpenLevelSelectionF && c.s == Shop::FastFood)
            << "the press cleared the shop's flag";
        // SelectedLevel is read again after the frames, since the screen change must not lose the
        // button the level was chosen with.
        frames(2);
        ASSERT_NE(gm().SelectedLevel.get(), nullptr);
        EXPECT_EQ(gm().SelectedLevel->get_components<LevelProperties>().front()->levelNumber, c.n);
        EXPECT_NE(shown(c.state), nullptr);
        EXPECT_EQ(shown(GameState::SelectionScene), nullptr);
        if (c.s != Shop::Beverage) {
            EXPECT_TRUE(gm().OpenLevelSelectionB) << "another shop's flag is left alone";
        }
    }
}

// --level once pushed the selection and the shop in one frame, so the list's buttons never
// started: the store lacked the keys a real press writes, and after passing level 1 from an
// empty save the list showed level 2 locked although it was open (the child bot got stuck).
TEST_F(LevelStart, LeavesTheStoreAndScreensAsARealPressDoes) {
    struct Case {
        const char* shop;
        Shop s;
        const char* list_button;
        GameState state;
    };
    for (const Case c : {Case{"beverage", Shop::Beverage, "Beverage", GameState::BeverageScene},
                         Case{"fastfood", Shop::FastFood, "FastFood", GameState::FastFoodScene}}) {
        SCOPED_TRACE(c.shop);
        std::map<std::string, int32_t> pressed, started;
        // The tapped route runs first, the direct one second, so the engine still up after this
        // loop is the one start_level was used on.
        for (bool real : {true, false}) {
            start_engine();
            if (c.s == Shop::FastFood) {  // as after the unlock, the marker already made
                e().store().set("UNLOCKED_LEVELS_FOOD", 1);
                e().store().set("FastFoodLevelUnlocked1", 0);
            }
            enter_main();
            if (real) {
                seconds(1.2f);
                tap(shown_child(GameState::MainMenuScene, "PlayButton"));
                seconds(4.1f);
                tap(shown_child(GameState::SelectionScene, c.list_button));
                seconds(0.7f);
                auto* sel = shown(GameState::SelectionScene)->get_component<SelectionScene>();
                tap(sel->level_button(c.s, 1));
            } else {
                std::string error;
                ASSERT_TRUE(start_level(e(), c.shop, 1, error)) << error;
            }
            // Both routes get the same two frames before their snapshot, so the stores are
            // compared at the same point.
            frames(2);
            ASSERT_NE(shown(c.state), nullptr);
            EXPECT_EQ(mm().navigationStack,
                      (std::vector<GameState>{GameState::MainMenuScene, GameState::SelectionScene,
                                              c.state}));
            (real ? pressed : started) = e().store().snapshot();
        }
        EXPECT_EQ(started, pressed);
        // Equal stores would also result if both routes missed the keys, so the key of level 10
        // must be there as well.
        EXPECT_EQ(started.count(std::string(c.s == Shop::Beverage ? "BeverageLevelUnlocked"
                                                                  : "FastFoodLevelUnlocked") +
                                "10"),
                  1u);

        // Level 1 passed: back on the list, level 2 is open.
        auto* shop = dynamic_cast<ShopController*>(mm().ShownMenu(c.state));
        ASSERT_NE(shop, nullptr);
        // Earning exactly the objective is enough for GameEnd to count the level as passed.
        shop->earned = shop->levelObjective;
        shop->GameEnd();
        tap(shop->object().find("CompleteDialog/Next"));
        frames(2);
        auto* sel = shown(GameState::SelectionScene)->get_component<SelectionScene>();
        tt::Object* two = sel->level_button(c.s, 2);
        // An open level shows in two ways: its button takes presses and its "number" child is
        // inactive.
        EXPECT_TRUE(two->get_component<tt::Button>()->interactable);
        EXPECT_FALSE(two->find("number")->active_self());
    }
}

TEST_F(LevelStart, AnUnknownShopOrLevelIsRefusedWithAMessage) {
    struct Case {
        const char* shop;
        int n;
        const char* says;
    };
    // Taken from the data, so the case stays one past the last level when levels are added: with
    // 12 levels it asks for 13.
    const int past = test_data::levels_in_data("beverage") + 1;
    // Kept in a named string because the case below holds only a pointer into it.
    const std::string past_says = "no level " + std::to_string(past) + " in the beverage shop";
    // The last case differs from a valid name by its capital alone: shop names are matched by
    // case.
    for (const Case c : {Case{"beverage", past, past_says.c_str()}, Case{"bakery", 0, "no level 0"},
                         Case{"bakery", -3, "no level -3"}, Case{"candy", 1, "no shop \"candy\""},
                         Case{"Beverage", 1, "no shop"}}) {
        SCOPED_TRACE(std::string(c.shop) + " " + std::to_string(c.n));
        std::string error;
        EXPECT_FALSE(start_level(e(), c.shop, c.n, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(mm().navigationStack, std::vector<GameState>{GameState::MainMenuScene})
            << "nothing was pushed";
    }
}

}  // namespace
}  // namespace game::test
