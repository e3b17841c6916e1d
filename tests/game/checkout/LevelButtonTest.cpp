// The level lists: the levels as data, the buttons' lock state and stars, and what the loader
// refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ShopDriver.h"
#include "engine/Tween.h"
#include "game/checkout/LevelProperties.h"
#include "game/screens/SelectionScene.h"
#include "tests/game/LevelData.h"

namespace checkout_test {
namespace {

using game::test_data::levels_in_data;
using nlohmann::json;

// Parses one data file, given by its path under TT_DATA_DIR. A file that cannot be opened leaves
// nothing to parse, so json::parse throws and the calling test fails there instead of going on
// with empty data.
json read(const std::string& rel) {
    std::ifstream in(std::string(TT_DATA_DIR) + "/" + rel);
    return json::parse(in);
}

// These stems serve both prefabs/levels and prefabs/shop. The order matters: the item test below
// pairs it by index with its table of rack sizes and with the limit for each shop.
const char* kLists[] = {"beverage", "bakery", "fastfood"};

// The level buttons as the game makes them from the level data: as many per shop as the data
// has, numbered from 1, each level no easier than the one before, the last of ten customers, and
// only the first drinks level open on a first launch.
TEST(Levels, EveryShopsLevelsGetHarderAndOnlyTheFirstDrinksLevelIsOpenAtFirst) {
    tt::Engine e;
    game::register_all(e.registry());
    tt::SceneLoader loader{e};
    std::string error;
    ASSERT_TRUE(loader.load_data(TT_DATA_DIR, error) && e.load_scene_now(1, error)) << error;
    const game::SelectionScene* sel = nullptr;
    e.each_object([&](tt::Object& o) {
        if (!sel) sel = o.get_component<game::SelectionScene>();
    });
    ASSERT_NE(sel, nullptr);
    for (const game::ShopRow& row : game::shop_table()) {
        SCOPED_TRACE(row.name);
        const int levels = levels_in_data(row.name);
        ASSERT_GE(levels, 1);
        int customers = 0, lo = 0, hi = 0;
        for (int n = 1; n <= levels; ++n) {
            SCOPED_TRACE(n);
            tt::Object* b = sel->level_button(row.shop, n);
            ASSERT_NE(b, nullptr);
            const auto* props = b->get_component<game::LevelProperties>();
            EXPECT_GE(props->totalCustomers, customers);
            EXPECT_GE(props->minNo_Ofitems, lo);
            EXPECT_GE(props->maxNo_OfItems, hi);
            customers = props->totalCustomers, lo = props->minNo_Ofitems, hi = props->maxNo_OfItems;
            const bool open = row.shop == game::Shop::Beverage && n == 1;
            EXPECT_EQ(b->get_component<tt::Button>()->interactable, open);
            EXPECT_EQ(b->find("number")->active_self(), !open);
            EXPECT_EQ(b->find("Label")->get_component<tt::Text>()->text, std::to_string(n));
        }
        EXPECT_EQ(sel->level_button(row.shop, levels + 1), nullptr);
        EXPECT_GE(customers, 10) << "the last level has ten customers or more";
    }
    const auto* first =
        sel->level_button(game::Shop::Beverage, 1)->get_component<game::LevelProperties>();
    EXPECT_EQ(first->totalCustomers, 2);
    EXPECT_EQ(first->minNo_Ofitems, 1);
    EXPECT_EQ(first->maxNo_OfItems, 2);
}

// Prices that keep a child's bill within what the notes teach: above 90 only for a few of the
// fullest baskets (five items, the last levels).
TEST(Levels, ItemsAreDistinctAndMostBillsStayWithinNinety) {
    std::set<std::string> names;
    json sprites = read("sprites/shop.json")["sprites"];
    // Kept across all three shops, so a picture used by two different shops fails just as one used
    // twice in a single rack does.
    std::set<std::string> glyphs;
    // Rack sizes in the order of kLists.
    const size_t kinds[] = {9, 11, 9};
    for (size_t s = 0; s < 3; ++s) {
        json shop = read(std::string("prefabs/shop/") + kLists[s] + ".json");
        json rack;
        for (auto& c : shop["children"])
            if (c.value("name", "") == "Rack") rack = c["children"];
        ASSERT_EQ(rack.size(), kinds[s]);
        std::vector<int> prices;
        for (auto& item : rack) {
            // The overrides are read by position: the first must hold the sprite and the second
            // the price. Swapping them in the data breaks this test even if the shop would look
            // the same.
            std::string sprite = item["overrides"][0]["fields"]["sprite"];
            EXPECT_TRUE(glyphs.insert(sprites[sprite]["emoji"].get<std::string>()).second)
                << sprite << " twice";
            prices.push_back(item["overrides"][1]["fields"]["price"]);
        }
        // Every basket of five, counted exactly.
        size_t within = 0, all = 0;
        // Five indexes into prices, turned like the wheels of a counter. Each ordered pick comes
        // up once, so nine kinds give 9^5 = 59049 baskets and eleven give 161051.
        std::vector<size_t> pick(5, 0);
        while (true) {
            int bill = 0;
            for (size_t p : pick) bill += prices[p];
            within += bill <= 90;
            ++all;
            // Turns the first wheel one on; a wheel that reaches the number of prices goes back to
            // 0 and carries to the next. With nine prices, 8,0,0,0,0 becomes 0,1,0,0,0. When the
            // fifth wheel carries too, k is 5 and every basket has been counted.
            size_t k = 0;
            while (k < 5 && ++pick[k] == prices.size()) pick[k++] = 0;
            if (k == 5) break;
        }
        SCOPED_TRACE(kLists[s]);
        // Whole-number form of a percentage. Of 59049 baskets the drinks shop may have at most 590
        // above 90, while fast food, held to 90 percent, may have 5904.
        EXPECT_GT(within * 100, all * (s < 2 ? 99 : 90))
            << within << " of " << all << " full baskets within 90";
    }
}

// A level list on its own: the buttons start, read the store and show their lock and stars.
struct LevelList : ::testing::Test {
    tt::Engine e;
    tt::SceneLoader loader{e};
    std::string error;
    const int levels = levels_in_data("beverage");
    LevelList() {
        game::register_all(e.registry());
        e.log().keep_in_memory(true);
        EXPECT_TRUE(loader.load_data(TT_DATA_DIR, error)) << error;
    }
    bool load() {
        return loader.build_scene_text("list.json", R"({"name": "L", "objects": [
            {"name": "Root", "components": [{"type": "Canvas"}],
             "children": [{"prefab": "prefabs/levels/beverage.json", "name": "Levels"}]}]})",
                                       error);
    }
    tt::Object* button(int n) { return e.find_path("/Root/Levels/" + std::to_string(n)); }
    bool locked(int n) {
        return !button(n)->get_component<tt::Button>()->interactable &&
               button(n)->find("number")->active_self();
    }
    bool open(int n) {
        return button(n)->get_component<tt::Button>()->interactable &&
               !button(n)->find("number")->active_self();
    }
    int stars(int n) {
        int k = 0;
        for (const char* s : {"Stars/starOne", "Stars/starTwo", "Stars/starThree"})
            k += button(n)->find(s)->active_self();
        return k;
    }
};

TEST_F(LevelList, FirstStartOnlyWritesTheMarkersAndKeepsTheListAsMade) {
    e.store().set("UNLOCKED_LEVELS_BEVERAGE", 4);
    ASSERT_TRUE(load()) << error;
    e.step(1.f / 60);
    for (int n = 1; n <= levels; ++n) {
        EXPECT_TRUE(e.store().has("BeverageLevelUnlocked" + std::to_string(n)));
        EXPECT_EQ(e.store().get("StarB" + std::to_string(n), -1), 0);
    }
    EXPECT_TRUE(open(1));
    EXPECT_TRUE(locked(2)) << "without its marker a button keeps the lock it was made with";
    EXPECT_EQ(e.log().count("In switch"), static_cast<size_t>(levels));
    EXPECT_GE(static_cast<tt::MemoryStore&>(e.store()).flushes(), 1);
}

TEST_F(LevelList, WithMarkersTheButtonsFollowTheUnlockedKeyAndShowTheirStars) {
    for (int n = 1; n <= levels; ++n) e.store().set("BeverageLevelUnlocked" + std::to_string(n), 0);
    e.store().set("UNLOCKED_LEVELS_BEVERAGE", 3);
    e.store().set("StarB1", 3);
    e.store().set("StarB2", 2);
    e.store().set("StarB3", 1);
    e.store().set("StarB4", 7);  // not a star count: nothing shown, nothing logged
    ASSERT_TRUE(load()) << error;
    e.step(1.f / 60);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(open(n)) << n;
    for (int n = 4; n <= levels; ++n) EXPECT_TRUE(locked(n)) << n;
    EXPECT_EQ(stars(1), 3);
    EXPECT_EQ(stars(2), 2);
    EXPECT_EQ(stars(3), 1);
    EXPECT_EQ(stars(4), 0);
    EXPECT_EQ(e.log().count("In switch"), static_cast<size_t>(levels - 1));
}

// The newest open level beats so a child who cannot read finds it; none does once all are open.
TEST_F(LevelList, OnlyTheNewestOpenLevelBeats) {
    for (int unlocked : {1, 3, levels, levels + 1}) {
        SCOPED_TRACE(unlocked);
        for (int n = 1; n <= levels; ++n)
            e.store().set("BeverageLevelUnlocked" + std::to_string(n), 0);
        e.store().set("UNLOCKED_LEVELS_BEVERAGE", unlocked);
        if (tt::Object* old = e.find_path("/Root")) e.destroy(old);
        e.step(1.f / 60);
        ASSERT_TRUE(load()) << error;
        e.step(1.f / 60);
        for (int n = 1; n <= levels; ++n) {
            auto* beat = button(n)->get_component<tt::TweenScale>();
            EXPECT_EQ(beat && beat->enabled(), n == unlocked) << n;
        }
    }
}

TEST_F(LevelList, LoaderRefusesLevelsThatCannotBePlayed) {
    // The fields go into the override as raw JSON text; the fragment must turn up somewhere in the
    // loader's message.
    struct Case {
        const char* fields;
        const char* fragment;
    };
    // Each case breaks one rule. The lower bound for the largest basket is the smallest basket, so
    // a minimum of 3 turns the allowed range from 1..5 into 3..5.
    const Case cases[] = {
        {R"("minNo_Ofitems": 0, "maxNo_OfItems": 2, "totalCustomers": 2)",
         "minNo_Ofitems: expected 1..5, found 0"},
        {R"("minNo_Ofitems": 3, "maxNo_OfItems": 2, "totalCustomers": 2)",
         "maxNo_OfItems: expected 3..5"},
        {R"("minNo_Ofitems": 1, "maxNo_OfItems": 6, "totalCustomers": 2)",
         "maxNo_OfItems: expected 1..5"},
        {R"("minNo_Ofitems": 1, "maxNo_OfItems": 2, "totalCustomers": 0)",
         "totalCustomers: expected 1..99, found 0"},
        // Set up as it was, a level start allocated baskets until the memory ran out.
        {R"("minNo_Ofitems": 1, "maxNo_OfItems": 2, "totalCustomers": 1000000000)",
         "totalCustomers: expected 1..99, found 1000000000"},
        {R"("levelNumber": 100, "minNo_Ofitems": 1, "maxNo_OfItems": 2, "totalCustomers": 1)",
         "levelNumber: expected a level number 1..99, found 100"},
        {R"("levelNumber": 2, "minNo_Ofitems": 1, "maxNo_OfItems": 2, "totalCustomers": 1)",
         "expected the button to be named after its level 2, found \"1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        std::string fields = c.fields;
        // The override is laid on button "1", so cases about other fields get the matching level
        // number and cannot fail on the name instead.
        if (fields.find("levelNumber") == std::string::npos)
            fields = "\"levelNumber\": 1, " + fields;
        const std::string scene =
            R"({"name": "L", "objects": [{"name": "Root", "components": [{"type": "Canvas"}],
            "children": [{"prefab": "prefabs/levels/beverage.json", "name": "Levels",
              "overrides": [{"path": "1", "type": "LevelPropertiesBeverage", "fields": {)" +
            fields + "}}]}]}]}";
        EXPECT_FALSE(loader.build_scene_text("bad.json", scene, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    // The two values just outside the allowed range of 1..99.
    for (int price : {0, 100}) {
        EXPECT_FALSE(
            loader.build_scene_text("price.json",
                                    R"({"name": "L", "objects": [{"name": "x", "components": [
            {"type": "ItemPrice", "fields": {"price": )" +
                                        std::to_string(price) + "}}]}]}",
                                    error));
        EXPECT_NE(error.find("price: expected 1..99, found " + std::to_string(price)),
                  std::string::npos)
            << error;
    }
}

// Every button of a shown list starts and writes the store; 10,000 of them froze the list for
// 24 s. A list holds no more buttons than there are level numbers, and a data folder with more
// is refused at start. (How many levels a shop has is the level data's alone.)
TEST(LevelListData, AListWithMoreButtonsThanLevelNumbersIsRefusedAtStart) {
    tt::Engine e;
    game::register_all(e.registry());
    tt::SceneLoader loader{e};
    std::ifstream in(std::string(TT_DATA_DIR) + "/prefabs/levels/beverage.json");
    json levels = json::parse(in);
    const json last = levels["children"].back();
    // Stops at the first size above the limit: with kMaxLevel at 99, ten levels grow to 100.
    while (levels["children"].size() <= static_cast<size_t>(game::LevelProperties::kMaxLevel))
        levels["children"].push_back(last);  // copies of the last level: each valid alone
    // Text placed in files stands in for the file on disk. It has to be there before load_data,
    // which is the call that must refuse it.
    loader.files["prefabs/levels/beverage.json"] = levels.dump(1);
    std::string error;
    EXPECT_FALSE(loader.load_data(TT_DATA_DIR, error));
    // The message points at the field that refers to the list, not at the list file alone.
    EXPECT_NE(error.find("/fields/beverageSelection: expected at most 99 level buttons in"),
              std::string::npos)
        << error;
}

// Everything the shop reaches by name is checked at load: a screen missing a key is refused.
TEST(ShopData, AShopMissingWhatItReachesByNameIsRefused) {
    tt::Engine e;
    game::register_all(e.registry());
    tt::SceneLoader loader{e};
    std::string error;
    // The data as it stands must load first, so that the refusal below can only come from the key
    // removed afterwards.
    ASSERT_TRUE(loader.load_data(TT_DATA_DIR, error)) << error;
    std::ifstream in(std::string(TT_DATA_DIR) + "/prefabs/shop/calculator.json");
    json calc = json::parse(in);
    auto& keys = calc["children"];
    // Takes out the Total key alone; the rest of the calculator stays valid.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [](const json& k) { return k["name"] == "Total"; }),
               keys.end());
    loader.files["prefabs/shop/calculator.json"] = calc.dump();
    // Names only the bakery; the calculator comes in through that shop's prefab.
    const std::string scene =
        R"({"name": "S", "objects": [{"name": "Root", "tag": "Root", "components": [{"type": "Canvas"}],
        "children": [{"prefab": "prefabs/shop/bakery.json"}]}]})";
    EXPECT_FALSE(loader.build_scene_text("shop.json", scene, error));
    EXPECT_NE(error.find("expected a child \"Total\" under \"calculator\""), std::string::npos)
        << error;
    loader.files.erase("prefabs/shop/calculator.json");
    // A new loader without the edited text builds the very same scene, which shows that the
    // missing key was the only reason for the refusal.
    tt::SceneLoader fresh{e};
    EXPECT_TRUE(fresh.build_scene_text("shop.json", scene, error)) << error;
}

// A reference the shop's description requires, left out of its data: one error, naming the
// field, and none of the shop's own checks that would stand on it.
TEST(ShopData, ARequiredReferenceLeftOutIsOneErrorNamingIt) {
    tt::Engine e;
    game::register_all(e.registry());
    tt::SceneLoader loader{e};
    std::string error;
    ASSERT_TRUE(loader.load_data(TT_DATA_DIR, error)) << error;
    std::ifstream in(std::string(TT_DATA_DIR) + "/prefabs/shop/bakery.json");
    json shop = json::parse(in);
    bool erased = false;
    for (auto& c : shop["components"])
        if (c.contains("fields") && c["fields"].contains("wallet"))
            erased = c["fields"].erase("wallet") == 1;
    ASSERT_TRUE(erased);
    loader.files["prefabs/shop/bakery.json"] = shop.dump();
    const std::string scene =
        R"({"name": "S", "objects": [{"name": "Root", "tag": "Root", "components": [{"type": "Canvas"}],
        "children": [{"prefab": "prefabs/shop/bakery.json"}]}]})";
    EXPECT_FALSE(loader.build_scene_text("shop.json", scene, error));
    EXPECT_NE(error.find("/fields/wallet: expected a reference, found none"), std::string::npos)
        << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n') + (error.back() != '\n'), 1) << error;
}

}  // namespace
}  // namespace checkout_test
