// The hands of the screens around the till: one at a time, on the button a press would reach,
// each saying its prompt when it comes into view.
#include <algorithm>

#include "FrontFixture.h"
#include "game/presentation/ScreenHand.h"
#include "tests/game/LevelData.h"

namespace game::test {
namespace {

class Hands : public Front {
  protected:
    void SetUp() override {
        e().audio_log().keep_in_memory(true);
        enter_main();
        seconds(1.2f);
    }
    tt::Object* under_hand() { return ScreenHand::ControlUnderHand(e()); }
    size_t said(const std::string& clip) {
        const auto& said = static_cast<tt::HeadlessAudio&>(e().audio()).said;
        return static_cast<size_t>(
            std::count(said.begin(), said.end(), "voice/en/" + clip + ".opus"));
    }
    // Until the voice has said all that waits.
    void quiet() {
        for (int n = 0; n < 60 * 10 && e().audio().speaking(); ++n) frames(1);
        frames(2);
    }
};

TEST_F(Hands, TheMenuPointsAtPlayAndTheExitBoxAtStay) {
    EXPECT_EQ(under_hand(), shown_child(GameState::MainMenuScene, "PlayButton"));
    quiet();
    EXPECT_EQ(said("play"), 1u) << "after the welcome, not over it";

    back_key();  // the exit box slides over the menu
    seconds(0.8f);
    EXPECT_EQ(under_hand(), shown_child(GameState::MainMenuScene, "ExitDialog/Stay"));
    EXPECT_FALSE(find("/Root/MainMenu(Clone)/PlayButton/Hand/Finger")->active_self())
        << "the box hides the hand under it";
    quiet();
    EXPECT_EQ(said("stay"), 1u);

    tap(shown_child(GameState::MainMenuScene, "ExitDialog/Stay"));
    seconds(0.8f);
    EXPECT_EQ(under_hand(), shown_child(GameState::MainMenuScene, "PlayButton"));
    quiet();
    EXPECT_EQ(said("play"), 2u) << "said again as it comes back into view";
}

TEST_F(Hands, TheShopsHandLeadsToTheNewestLevelOfTheNewestShopWithOneLeft) {
    // A shop's unlocked-levels key once all its levels are passed.
    const int all_drinks = test_data::all_passed(shop_row(Shop::Beverage));
    const int all_bakery = test_data::all_passed(shop_row(Shop::Bakery));
    const int all_food = test_data::all_passed(shop_row(Shop::FastFood));
    struct Case {
        int beverage, bakery, food;  // unlocked levels
        const char* shop;            // where the hand goes first
        const char* level;           // then, in its list
    };
    for (const Case c : {Case{1, 0, 0, "Beverage", "BeverageSelection/Levels/1"},
                         Case{6, 3, 0, "Bakery", "BakerySelection/Levels/3"},
                         Case{all_drinks, all_bakery, 4, "FastFood", "FastFoodSelection/Levels/4"},
                         Case{all_drinks, 7, all_food, "Bakery", "BakerySelection/Levels/7"}}) {
        SCOPED_TRACE(c.shop);
        e().store().set("UNLOCKED_LEVELS_BEVERAGE", c.beverage);
        e().store().set("UNLOCKED_LEVELS_SWEETS", c.bakery);
        e().store().set("UNLOCKED_LEVELS_FOOD", c.food);
        mm().PushMenu(GameState::SelectionScene);
        seconds(0.5f);
        tt::Object* shop = shown_child(GameState::SelectionScene, c.shop);
        ASSERT_EQ(under_hand(), shop);
        tap(shop);
        seconds(1.5f);
        EXPECT_EQ(under_hand(), shown_child(GameState::SelectionScene, c.level));
        mm().PopMenuToState(GameState::MainMenuScene);
        seconds(0.5f);
    }
    // Every level of every shop passed: no hand on the shops.
    for (const ShopRow& row : shop_table())
        e().store().set(row.traits.unlockedKey, test_data::all_passed(row));
    mm().PushMenu(GameState::SelectionScene);
    seconds(0.5f);
    EXPECT_EQ(under_hand(), nullptr);
}

}  // namespace
}  // namespace game::test
