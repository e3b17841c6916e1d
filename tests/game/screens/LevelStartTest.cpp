#include "FrontFixture.h"
#include "game/checkout/LevelProperties.h"
#include "game/screens/LevelStart.h"
#include "game/screens/SelectionScene.h"

namespace game::test {
namespace {

class LevelStart : public Front {
  protected:
    void SetUp() override { enter_main(); }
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
        gm().OpenLevelSelectionB = gm().OpenLevelSelectionS = gm().OpenLevelSelectionF = true;
        std::string error;
        ASSERT_TRUE(start_level(e(), c.shop, c.n, error)) << error;
        EXPECT_EQ(
            mm().navigationStack,
            (std::vector<GameState>{GameState::MainMenuScene, GameState::SelectionScene, c.state}));
        EXPECT_EQ(gm().currentLevel, c.n);
        EXPECT_EQ(gm().SelectedLevel.get(), templ().level_button(c.s, c.n));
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

TEST_F(LevelStart, AnUnknownShopOrLevelIsRefusedWithAMessage) {
    struct Case {
        const char* shop;
        int n;
        const char* says;
    };
    for (const Case c : {Case{"beverage", 11, "no level 11 in the beverage shop"},
                         Case{"bakery", 0, "no level 0"}, Case{"bakery", -3, "no level -3"},
                         Case{"candy", 1, "no shop \"candy\""}, Case{"Beverage", 1, "no shop"}}) {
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
