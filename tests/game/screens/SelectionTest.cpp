/*
 * Tests the screen where a child picks a shop and a level: what stored progress opens, how the
 * level lists slide in and out, and what a pressed level hands on to its shop. Most tests write
 * progress keys or flags first and then walk in from the main menu, because the screen is judged
 * by the state it finds when it starts. They read the result from buttons, tweens, the navigation
 * stack, the click count and the store. The last test leaves the screens aside: it edits a copy of
 * the game's data on disk and checks what the loader accepts.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "FrontFixture.h"
#include "game/checkout/LevelProperties.h"
#include "game/screens/SelectionScene.h"
#include "tests/game/LevelData.h"

namespace game::test {
namespace {

// The screen is a copy that goes away when it is left, so the helpers look their objects up at
// each call. A pointer kept from one visit must not be used in the next.
class Selection : public Front {
  protected:
    void SetUp() override { enter_main(); }

    // The way a child gets there: Play on the main menu, then the loading panel's 4 s.
    void to_selection() {
        seconds(1.2f);
        // A fatal check needs a function that returns void, and it leaves only this helper: the
        // test that called it goes on.
        ASSERT_NE(tap(shown_child(GameState::MainMenuScene, "PlayButton")), nullptr);
        // The 4 s of the loading panel and 0.05 s to spare, so that the screen is there when it is
        // looked up.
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
    // The scale tween that makes a shop beckon. Whether it is enabled tells if the shop is the one
    // being pointed out.
    tt::TweenScale* pulse(const std::string& shop) {
        return sel(shop)->get_component<tt::TweenScale>();
    }
    // True only when the list stands exactly at the end of its slide. In mid-slide both this and
    // list_out are false, so the tests wait 0.7 s before they ask.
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
    // An enabled button is not enough: the pointer at its centre must also reach it. A shop under
    // an open list is enabled and still cannot be pressed.
    bool pressable(const std::string& shop) {
        return sel(shop)->get_component<tt::Button>()->enabled() &&
               e().pointer_target(centre(sel(shop))) == sel(shop);
    }
    // The stage box gives a corner and a size, so a box at (100, 40) of 200 x 80 has its centre at
    // (200, 80).
    tt::Vec2 centre(tt::Object* o) {
        float x, y, w, h;
        e().stage_box(*o, x, y, w, h);
        return {x + w / 2, y + h / 2};
    }
    // The states from the bottom of the stack to the screen on top, as names, so that a failed
    // comparison can be read.
    std::vector<std::string> stack() {
        std::vector<std::string> out;
        for (GameState g : mm().navigationStack) out.push_back(to_string(g));
        return out;
    }
};

// Nothing is written to the store here, so this is the state the defaults give: one open shop, and
// in it one open level.
TEST_F(Selection, OnAFirstLaunchOnlyTheDrinksShopIsOpenAndAnimates) {
    to_selection();
    EXPECT_TRUE(pressable("Beverage"));
    EXPECT_TRUE(pulse("Beverage")->enabled());
    for (const char* shop : {"Bakery", "FastFood"}) {
        SCOPED_TRACE(shop);
        EXPECT_FALSE(pressable(shop));
        EXPECT_FALSE(pulse(shop)->enabled());
        EXPECT_EQ(board_sprite(shop), "front_sign_closed");
        // A closed shop's picture is tinted; an open one has plain white, as the bakery test below
        // checks.
        EXPECT_NE(sel(shop)->get_component<tt::Image>()->color, (tt::Color{1, 1, 1, 1}));
    }
    EXPECT_FALSE(sel("BlackBG")->active_self()) << "no list open";
    // The tap on a closed shop must be silent too, so the clicks are counted around it.
    const size_t before = clicks();
    tap(sel("Bakery"));
    EXPECT_FALSE(sel("BlackBG")->active_self()) << "a closed shop does not open";
    EXPECT_EQ(clicks(), before);

    // Only the first drinks level can be pressed, as on every first launch.
    for (Shop s : {Shop::Beverage, Shop::Bakery, Shop::FastFood})
        for (int n = 1; n <= test_data::levels_in_data(shop_row(s).name); ++n) {
            SCOPED_TRACE(std::string(shop_row(s).name) + " " + std::to_string(n));
            // The loop takes the number of levels from the data, so each level listed there must
            // have its button.
            tt::Object* b = screen().level_button(s, n);
            ASSERT_NE(b, nullptr);
            const bool open = s == Shop::Beverage && n == 1;
            EXPECT_EQ(b->get_component<tt::Button>()->interactable, open);
            // The child called "number" is shown on a closed level and hidden on an open one.
            EXPECT_EQ(b->find("number")->active_self(), !open);
        }
}

// One list slides in by its shop's button, while the cross sends out all three. Each of the two
// presses makes one click.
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
    // The dark background goes at once with the press, before the lists have finished sliding out.
    EXPECT_FALSE(sel("BlackBG")->active_self());
    seconds(0.7f);
    for (const char* list : {"BeverageSelection", "BakerySelection", "FastFoodSelection"})
        EXPECT_TRUE(list_out(list)) << list;
}

// The two ways back differ. The back key pops the selection and asks for an ad; the button on the
// screen pushes a second main menu on top and asks for none. While a list is open, the back key
// does nothing.
TEST_F(Selection, TheBackKeyPopsToTheMainMenuUnlessAListIsOpenAndTheBackButtonPushesIt) {
    to_selection();
    tap(sel("Beverage"));
    seconds(0.7f);
    // Counted before the press that is ignored, so the one ad expected further down also shows
    // that this press asked for none.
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
    // Three deep, with the main menu at both ends: the button pushed a state and did not return to
    // the old one.
    EXPECT_EQ(stack(),
              (std::vector<std::string>{"MainMenuScene", "SelectionScene", "MainMenuScene"}));
    EXPECT_NE(shown(GameState::MainMenuScene), nullptr);
    EXPECT_EQ(event_count("ads interstitial"), ads2) << "the on-screen back button asks for no ad";
}

TEST_F(Selection, TheBakeryOpensAfterDrinksLevelFiveAndAnimatesOnceThenFastFoodAfterBakeryFive) {
    // The keys as the level ends write them (drinks level 5 passed, later bakery level 5).
    tt::ProgressStore& store = e().store();
    // An unlocked-levels key holds the highest open level: 6 once level 5 is passed, and 1 for a
    // shop that has just opened. The first-time key is 1 while the shop's animation is still due
    // and 2 once it has been played.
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

    // On the second visit the key is already 2. It must stay there, and the bakery must still
    // beckon, since it is still the newest shop.
    back_key();
    to_selection();
    EXPECT_EQ(store.get("FirstTimeSweets", 0), 2);
    EXPECT_TRUE(pulse("Bakery")->enabled()) << "and stays switched on";
    tap(sel("Bakery"));
    seconds(0.7f);
    EXPECT_TRUE(list_in("BakerySelection"));
    // The list has to be closed first, because the back key below is ignored while one is open.
    tap(sel("BakerySelection/Close"));

    // The same step one shop further on: with fast food newly opened, the bakery stops beckoning
    // but can still be pressed.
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

// A shop leaves its flag set so that the child comes back to its list. Each set flag opens one
// list with one click, two flags open two lists, and with no flag the screen starts with
// everything closed.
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
        // A fresh engine for each case, so that flags, progress and clicks of the last one do not
        // carry over.
        start_engine();
        enter_main();
        e().store().set("UNLOCKED_LEVELS_SWEETS", 1);
        gm().OpenLevelSelectionB = c.b;  // as the shops leave them
        gm().OpenLevelSelectionS = c.s;
        gm().OpenLevelSelectionF = c.f;
        seconds(1.2f);
        tap(shown_child(GameState::MainMenuScene, "PlayButton"));
        // Counted after the tap on Play, which leaves its click out. For the third case, with two
        // flags set, exactly two more are then expected.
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

// The pressed button belongs to the selection's copy, which is destroyed when the shop takes over.
// The test follows the choice past that point: the game manager must hold the level's button in
// the template, where the shop can still read its properties.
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
        SCOPED_TRACE(shop_row(c.shop).name);
        start_engine();
        // Progress that opens the level: its shop unlocked that far, its marker already made.
        tt::ProgressStore& store = e().store();
        // Set after the engine starts and before the menu is entered. The drinks case needs no
        // key, since level 1 is open on a first launch.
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
        // All three are set so that a flag wrongly cleared for another shop shows up as false.
        gm().OpenLevelSelectionB = gm().OpenLevelSelectionS = gm().OpenLevelSelectionF = true;
        const size_t before = clicks();
        ASSERT_EQ(tap(pressed), pressed);
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(gm().currentLevel, c.level);
        // The stack changes with the press itself; the copy of the selection goes only in the
        // frames that follow.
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
        // Found by the common base type; the type name then tells that the properties are those of
        // the right shop.
        auto* props = kept->get_components<LevelProperties>().front();
        EXPECT_EQ(props->type_name(), std::string(shop_row(c.shop).propertiesType));
        EXPECT_EQ(props->levelNumber, c.level);
        // For bakery level 3 the kept button is called "3", has levelNumber 3 and stands two
        // parents below "BakerySelection", but under the templates and not under the copy.
        EXPECT_TRUE(kept->is_descendant_of(find("/Templates/Selection")))
            << "it is the template's button";
        EXPECT_EQ(kept->parent()->parent()->name(), list_name)
            << "in the same list as the pressed one";
        EXPECT_EQ(kept->name(), std::to_string(c.level));
    }
}

// One folder a process: suites of two checkouts run at once would edit each other's copy.
std::filesystem::path levels_data_dir() {
    return std::filesystem::path(::testing::TempDir()) /
           ("tt_levels_data." + std::to_string(::getpid()));
}

// The game's data with the drinks levels edited: `edit` gets the level list's prefab and the
// selection's overrides of it, which wire each button.
bool load_with_drinks_levels(const std::function<void(nlohmann::json&, nlohmann::json&)>& edit,
                             std::string& error, tt::Engine& e) {
    namespace fs = std::filesystem;
    const fs::path dir = levels_data_dir();
    // The copy below does not overwrite, so a folder left by the case before would make it fail.
    fs::remove_all(dir);
    fs::copy(TT_DATA_DIR, dir, fs::copy_options::recursive);
    auto read = [](const fs::path& p) { return nlohmann::json::parse(std::ifstream(p)); };
    const fs::path levels_file = dir / "prefabs/levels/beverage.json";
    const fs::path selection_file = dir / "prefabs/front/selection.json";
    nlohmann::json levels = read(levels_file), selection = read(selection_file);
    nlohmann::json* overrides = nullptr;
    // A std::function so that the lambda can call itself. It walks the whole tree and keeps a
    // pointer to the overrides it finds. The pointer leads into `selection`, which must not be
    // replaced or reshaped before the edit is done.
    std::function<void(nlohmann::json&)> seek = [&](nlohmann::json& j) {
        // value() throws on anything but an object, so the type is tested first.
        if (j.is_object() && j.value("prefab", "") == "prefabs/levels/beverage.json")
            overrides = &j["overrides"];
        // Only objects and arrays are entered. Looping over a plain value yields that value
        // itself, and the search would never end.
        if (j.is_structured())
            for (auto& v : j) seek(v);
    };
    seek(selection);
    if (!overrides) {
        error = "no overrides of the drinks levels in the selection";
        return false;
    }
    edit(levels, *overrides);
    // Written back over the copies in the temporary folder; the game's own data stays as it was.
    // Both streams close before the load begins.
    std::ofstream(levels_file) << levels.dump(1);
    std::ofstream(selection_file) << selection.dump(1);
    // The component types have to be registered before the loader builds objects from data that
    // names them.
    game::register_all(e.registry());
    tt::SceneLoader loader(e);
    // The scene is loaded only when the data was accepted, so the error text comes from the first
    // step that failed.
    return loader.load_data(dir.string(), error) && e.load_scene_now(1, error);
}

// Gives a pointer into the list itself, or nullptr when no child has the name. Adding or removing
// children can make the pointer invalid, so callers use it at once or copy what it points to.
nlohmann::json* child_named(nlohmann::json& levels, const std::string& name) {
    for (auto& c : levels["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

// Levels live in the level data alone: a list shows as many as its prefab has, numbered from 1.
TEST(SelectionLevels, ListsHoldAsManyLevelsAsTheirDataAndAGapIsAnError) {
    using nlohmann::json;
    struct Case {
        const char* what;
        std::function<void(json&, json&)> edit;
        const char* last_level;  // the highest button found, or nullptr when loading must fail
        const char* error;
    };
    // Taken from the data and not written as a number, so the cases still fit when levels are
    // added. With ten levels the names are "10", "9" and "11".
    const int last = test_data::levels_in_data("beverage");
    const std::string shipped = std::to_string(last), before = std::to_string(last - 1),
                      after = std::to_string(last + 1);
    const std::string too_wide =
        "expected level button \"" + shipped + "\" inside \"Levels\" (1400 x 640)";
    const Case cases[] = {
        {"as shipped", [](json&, json&) {}, shipped.c_str(), nullptr},
        {"one level less",
         [&](json& levels, json& overrides) {
             // remove_if only moves the kept children to the front; erase then cuts off the rest.
             auto& ch = levels["children"];
             ch.erase(std::remove_if(ch.begin(), ch.end(),
                                     [&](const json& c) { return c.value("name", "") == shipped; }),
                      ch.end());
             // The wiring of the removed button must go too, or an override would point at a path
             // that no longer exists.
             overrides.erase(
                 std::remove_if(overrides.begin(), overrides.end(),
                                [&](const json& o) { return o.value("path", "") == shipped; }),
                 overrides.end());
         },
         before.c_str(), nullptr},
        {"an eleventh level",
         [&](json& levels, json& overrides) {
             // A full copy, so growing the children below cannot disturb it. It takes the next
             // name and the next levelNumber, and the two have to agree.
             json eleven = *child_named(levels, shipped);
             eleven["name"] = after;
             for (auto& c : eleven["components"])
                 if (c["type"] == "LevelPropertiesBeverage") c["fields"]["levelNumber"] = last + 1;
             levels["children"].push_back(eleven);
             // The new button also needs wiring in the selection. The last override serves as the
             // pattern and only its path changes.
             json wire = overrides.back();
             wire["path"] = after;
             overrides.push_back(wire);
         },
         after.c_str(), nullptr},
        {"a gap in the numbering",
         [](json& levels, json& overrides) {
             (*child_named(levels, "3"))["name"] = "33";
             // The wiring is renamed along with the button, so the missing "3" is the one thing
             // left to fail on.
             for (auto& o : overrides)
                 if (o["path"] == "3") o["path"] = "33";
         },
         nullptr, "expected a level button \"3\""},
        {"a panel too small for its levels",
         [](json& levels, json&) {
             levels["components"][0]["fields"] = {{"width", 500}, {"height", 300}};
         },
         nullptr, "level buttons to fit \"Levels\" (500 x 300) at half size or more"},
        // Wider than the panel even at the smallest size the grid gives a button.
        {"a button larger than the panel lets it be",
         [&](json& levels, json&) {
             (*child_named(levels, shipped))["overrides"].push_back(
                 {{"type", "Rect"}, {"fields", {{"width", 3000}}}});
         },
         nullptr, too_wide.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads into its own engine, so no object of an earlier case can be found in
        // this one.
        tt::Engine e;
        std::string error;
        const bool loaded = load_with_drinks_levels(c.edit, error, e);
        // No last level means that the load must fail, and the message must name the trouble the
        // case made.
        if (!c.last_level) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(loaded) << error;
        tt::Object* list = nullptr;
        // No menu is opened here, so the list is looked for among all loaded objects. The first
        // object with the selection's component settles it.
        e.each_object([&](tt::Object& o) {
            if (!list && o.get_component<SelectionScene>())
                list = o.find("BeverageSelection/Levels");
        });
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list->find(c.last_level), nullptr);
        // The number after the last must be missing. With ten levels shipped, "one level less"
        // finds "9" and must not find "10".
        EXPECT_EQ(list->find(std::to_string(std::atoi(c.last_level) + 1)), nullptr);
    }
    std::filesystem::remove_all(levels_data_dir());
}

}  // namespace
}  // namespace game::test
