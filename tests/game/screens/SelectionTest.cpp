#include "FrontFixture.h"
#include "game/checkout/LevelProperties.h"
#include "game/screens/SelectionScene.h"

namespace game::test {
namespace {

class Selection : public Front {
  protected:
    void SetUp() override { enter_main(); }

    // The way a child gets there: Play on the main menu, then the loading panel's 4 s.
    void to_selection() {
        seconds(1.2f);
        ASSERT_NE(tap(shown_child(GameState::MainMenuScene, "PlayButton")), nullptr);
        seconds(4.05f);
        ASSERT_NE(shown(GameState::SelectionScene), nullptr);
        frames(1);  // its start
    }
    tt::Object* sel(const std::string& path) {
        return shown_child(GameState::SelectionScene, path);
    }
    SelectionScene& screen() {
        return *shown(GameState::SelectionScene)->get_component<SelectionScene>();
    }
    tt::TweenScale* pulse(const std::string& shop) {
        return sel(shop)->get_component<tt::TweenScale>();
    }
    bool list_in(const std::string& list) {
        auto* t = sel(list)->get_component<tt::TweenPosition>();
        return sel(list)->local_position() == t->to;
    }
    bool list_out(const std::string& list) {
        auto* t = sel(list)->get_component<tt::TweenPosition>();
        return sel(list)->local_position() == t->from;
    }
    std::string board_sprite(const std::string& shop) {
        return e().sprite_name(sel(shop + "/Board")->get_component<tt::Image>()->sprite.id);
    }
    bool pressable(const std::string& shop) {
        return sel(shop)->get_component<tt::Button>()->enabled() &&
               e().pointer_target(centre(sel(shop))) == sel(shop);
    }
    tt::Vec2 centre(tt::Object* o) {
        float x, y, w, h;
        e().stage_box(*o, x, y, w, h);
        return {x + w / 2, y + h / 2};
    }
    std::vector<std::string> stack() {
        std::vector<std::string> out;
        for (GameState g : mm().navigationStack) out.push_back(to_string(g));
        return out;
    }
};

TEST_F(Selection, OnAFirstLaunchOnlyTheDrinksShopIsOpenAndAnimates) {
    to_selection();
    EXPECT_TRUE(pressable("Beverage"));
    EXPECT_TRUE(pulse("Beverage")->enabled());
    for (const char* shop : {"Bakery", "FastFood"}) {
        SCOPED_TRACE(shop);
        EXPECT_FALSE(pressable(shop));
        EXPECT_FALSE(pulse(shop)->enabled());
        EXPECT_EQ(board_sprite(shop), "front_sign_closed");
        EXPECT_NE(sel(shop)->get_component<tt::Image>()->color, (tt::Color{1, 1, 1, 1}));
    }
    EXPECT_FALSE(sel("BlackBG")->active_self()) << "no list open";
    const size_t before = clicks();
    tap(sel("Bakery"));
    EXPECT_FALSE(sel("BlackBG")->active_self()) << "a closed shop does not open";
    EXPECT_EQ(clicks(), before);

    // Only the first drinks level can be pressed, as on every first launch.
    for (Shop s : {Shop::Beverage, Shop::Bakery, Shop::FastFood})
        for (int n = 1; n <= 10; ++n) {
            SCOPED_TRACE(std::string(shop_entry(s).name) + " " + std::to_string(n));
            tt::Object* b = screen().level_button(s, n);
            ASSERT_NE(b, nullptr);
            const bool open = s == Shop::Beverage && n == 1;
            EXPECT_EQ(b->get_component<tt::Button>()->interactable, open);
            EXPECT_EQ(b->find("number")->active_self(), !open);
        }
}

TEST_F(Selection, AShopButtonSlidesItsListInAndTheCrossSlidesThemAllOut) {
    to_selection();
    const size_t before = clicks();
    EXPECT_EQ(tap(sel("Beverage")), sel("Beverage"));
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_TRUE(sel("BlackBG")->active_self());
    seconds(0.7f);
    EXPECT_TRUE(list_in("BeverageSelection"));
    EXPECT_TRUE(list_out("BakerySelection"));
    EXPECT_NE(e().pointer_target(centre(sel("Beverage"))), sel("Beverage"))
        << "the open list covers the shops";

    EXPECT_EQ(tap(sel("BeverageSelection/Close")), sel("BeverageSelection/Close"));
    EXPECT_EQ(clicks(), before + 2);
    EXPECT_FALSE(sel("BlackBG")->active_self());
    seconds(0.7f);
    for (const char* list : {"BeverageSelection", "BakerySelection", "FastFoodSelection"})
        EXPECT_TRUE(list_out(list)) << list;
}

TEST_F(Selection, TheBackKeyPopsToTheMainMenuUnlessAListIsOpenAndTheBackButtonPushesIt) {
    to_selection();
    tap(sel("Beverage"));
    seconds(0.7f);
    const size_t ads = event_count("ads interstitial");
    back_key();
    EXPECT_TRUE(list_in("BeverageSelection")) << "the back key does not close a list";
    EXPECT_EQ(stack(), (std::vector<std::string>{"MainMenuScene", "SelectionScene"}));
    tap(sel("BeverageSelection/Close"));

    back_key();
    EXPECT_EQ(stack(), std::vector<std::string>{"MainMenuScene"});
    EXPECT_NE(shown(GameState::MainMenuScene), nullptr);
    EXPECT_EQ(event_count("ads interstitial"), ads + 1);

    to_selection();
    const size_t ads2 = event_count("ads interstitial");
    const size_t before = clicks();
    tap(sel("BackButton"));
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(stack(),
              (std::vector<std::string>{"MainMenuScene", "SelectionScene", "MainMenuScene"}));
    EXPECT_NE(shown(GameState::MainMenuScene), nullptr);
    EXPECT_EQ(event_count("ads interstitial"), ads2) << "the on-screen back button asks for no ad";
}

TEST_F(Selection, TheBakeryOpensAfterDrinksLevelFiveAndAnimatesOnceThenFastFoodAfterBakeryFive) {
    // The keys as the level ends write them (drinks level 5 passed, later bakery level 5).
    tt::ProgressStore& store = e().store();
    store.set("UNLOCKED_LEVELS_BEVERAGE", 6);
    store.set("UNLOCKED_LEVELS_SWEETS", 1);
    store.set("FirstTimeSweets", 1);
    to_selection();
    EXPECT_EQ(board_sprite("Bakery"), "front_sign_open");
    EXPECT_TRUE(pressable("Bakery"));
    EXPECT_EQ(sel("Bakery")->get_component<tt::Image>()->color, (tt::Color{1, 1, 1, 1}));
    EXPECT_TRUE(pulse("Bakery")->enabled() && pulse("Bakery")->forward());
    EXPECT_FALSE(pulse("Beverage")->enabled()) << "only the newest shop animates";
    EXPECT_FALSE(pressable("FastFood"));
    EXPECT_EQ(store.get("FirstTimeSweets", 0), 2) << "the attention animation is played once";

    back_key();
    to_selection();
    EXPECT_EQ(store.get("FirstTimeSweets", 0), 2);
    EXPECT_TRUE(pulse("Bakery")->enabled()) << "and stays switched on";
    tap(sel("Bakery"));
    seconds(0.7f);
    EXPECT_TRUE(list_in("BakerySelection"));
    tap(sel("BakerySelection/Close"));

    store.set("UNLOCKED_LEVELS_SWEETS", 6);
    store.set("UNLOCKED_LEVELS_FOOD", 1);
    store.set("FirstTimeFood", 1);
    back_key();
    to_selection();
    EXPECT_EQ(board_sprite("FastFood"), "front_sign_open");
    EXPECT_TRUE(pressable("FastFood") && pressable("Bakery") && pressable("Beverage"));
    EXPECT_TRUE(pulse("FastFood")->enabled());
    EXPECT_FALSE(pulse("Bakery")->enabled());
    EXPECT_FALSE(pulse("Beverage")->enabled());
    EXPECT_EQ(store.get("FirstTimeFood", 0), 2);
    EXPECT_EQ(store.get("FirstTimeSweets", 0), 2);
}

TEST_F(Selection, TheFlagsOfTheShopJustPlayedReopenItsListWithOneClickEach) {
    struct Case {
        bool b, s, f;
        std::vector<std::string> open;
    };
    const Case cases[] = {
        {true, false, false, {"BeverageSelection"}},
        {false, true, false, {"BakerySelection"}},
        {true, true, false, {"BeverageSelection", "BakerySelection"}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open.size());
        start_engine();
        enter_main();
        e().store().set("UNLOCKED_LEVELS_SWEETS", 1);
        gm().OpenLevelSelectionB = c.b;  // as the shops leave them
        gm().OpenLevelSelectionS = c.s;
        gm().OpenLevelSelectionF = c.f;
        seconds(1.2f);
        tap(shown_child(GameState::MainMenuScene, "PlayButton"));
        const size_t before = clicks();
        seconds(4.05f);
        EXPECT_EQ(clicks(), before + c.open.size());
        EXPECT_EQ(sel("BlackBG")->active_self(), !c.open.empty());
        seconds(0.7f);
        for (const char* list : {"BeverageSelection", "BakerySelection", "FastFoodSelection"}) {
            const bool want = std::find(c.open.begin(), c.open.end(), list) != c.open.end();
            EXPECT_EQ(list_in(list), want) << list;
        }
        EXPECT_EQ(gm().OpenLevelSelectionB, c.b) << "the screen leaves the flags as it found them";
    }
}

TEST_F(Selection, ALevelButtonRecordsTheLevelAndPushesTheShopAndTheLevelStaysReadable) {
    struct Case {
        Shop shop;
        const char* button;
        const char* list;
        int level;
        GameState state;
    };
    const Case cases[] = {
        {Shop::Beverage, "Beverage", "BeverageSelection", 1, GameState::BeverageScene},
        {Shop::Bakery, "Bakery", "BakerySelection", 3, GameState::BakeryScene},
        {Shop::FastFood, "FastFood", "FastFoodSelection", 2, GameState::FastFoodScene},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shop_entry(c.shop).name);
        start_engine();
        // Progress that opens the level: its shop unlocked that far, its marker already made.
        tt::ProgressStore& store = e().store();
        store.set("UNLOCKED_LEVELS_SWEETS", 3);
        store.set("UNLOCKED_LEVELS_FOOD", 2);
        store.set("BakeryLevelUnlocked3", 0);
        store.set("FastFoodLevelUnlocked2", 0);
        enter_main();
        to_selection();
        tap(sel(c.button));
        seconds(0.7f);
        tt::Object* pressed = screen().level_button(c.shop, c.level);
        const std::string list_name = pressed->parent()->parent()->name();  // the copy goes away
        gm().OpenLevelSelectionB = gm().OpenLevelSelectionS = gm().OpenLevelSelectionF = true;
        const size_t before = clicks();
        ASSERT_EQ(tap(pressed), pressed);
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(gm().currentLevel, c.level);
        EXPECT_EQ(mm().navigationStack.back(), c.state);
        // The shop's own flag is cleared here and set again by the shop's start in this same
        // frame; the other shops' flags are left alone.
        if (c.shop != Shop::Beverage) {
            EXPECT_TRUE(gm().OpenLevelSelectionB);
        }
        if (c.shop != Shop::Bakery) {
            EXPECT_TRUE(gm().OpenLevelSelectionS);
        }
        if (c.shop != Shop::FastFood) {
            EXPECT_TRUE(gm().OpenLevelSelectionF);
        }

        // The selection's copy, the pressed button with it, is gone by the time the shop starts.
        frames(2);
        EXPECT_EQ(shown(GameState::SelectionScene), nullptr);
        EXPECT_NE(shown(c.state), nullptr);
        tt::Object* kept = gm().SelectedLevel.get();
        ASSERT_NE(kept, nullptr) << "the chosen level outlives the selection's copy";
        auto* props = kept->get_components<LevelProperties>().front();
        EXPECT_EQ(props->type_name(), std::string(shop_entry(c.shop).propertiesType));
        EXPECT_EQ(props->levelNumber, c.level);
        EXPECT_TRUE(kept->is_descendant_of(find("/Templates/Selection")))
            << "it is the template's button";
        EXPECT_EQ(kept->parent()->parent()->name(), list_name)
            << "in the same list as the pressed one";
        EXPECT_EQ(kept->name(), std::to_string(c.level));
    }
}

}  // namespace
}  // namespace game::test
