// The level end: pass or fail, stars, unlocks, the rate dialog, pause and the result buttons.
#include <gtest/gtest.h>

#include "ShopDriver.h"
#include "game/checkout/LevelProperties.h"
#include "game/framework/ProgressReport.h"
#include "game/framework/ShopTable.h"

namespace checkout_test {
namespace {

using game::GameState;

// A one-customer level numbered `number` (a drink of 7: a 10 note and 3 back), played by the
// scripted child up to the result dialog; `objective_delta` moves the objective off the coins.
game::ShopController* play_one(ShopDriver& d, GameState state, int number,
                               int objective_delta = 0) {
    // Picks the level type that goes with the shop; a state that is neither the drinks nor the
    // bakery gets a fast-food level. The three ones are the fewest items, the most items and the
    // customers, so the whole level is one basket of one item.
    tt::Object* button = state == GameState::BeverageScene
                             ? d.make_level<game::LevelPropertiesBeverage>(number, 1, 1, 1)
                         : state == GameState::BakeryScene
                             ? d.make_level<game::LevelPropertiesBakery>(number, 1, 1, 1)
                             : d.make_level<game::LevelPropertiesFastFood>(number, 1, 1, 1);
    // The shop has to be on screen before the baskets are forced, since force_baskets writes into
    // the running controller, and the play button comes only after that.
    auto* s = d.start_made_level(state, button, number);
    d.force_baskets(
        {{state == GameState::BakeryScene ? 6 : 3}});  // 7 in the bakery, 7 and 8 elsewhere
    d.play();
    // The condition does the playing: act() steps frames itself when it makes a move, and a frame
    // is stepped when there was no move to make. run_until then adds its own step, so the 60
    // bounds the number of turns, and the game time spent can be longer.
    d.run_until(
        [&] {
            if (!d.act()) d.step();
            return s->customer_leaving();
        },
        60);
    s->levelObjective = std::stoi(d.label("HUD/CoinsBox/Coins")) + objective_delta;
    // The outcome of this wait is not returned, so a test has to check for itself that a result
    // dialog is up.
    d.run_until([&] { return d.level_over(); }, 10);
    return s;
}

// How often the store has been flushed so far. The cast is unchecked, so it holds only while the
// engine under test runs on a MemoryStore.
size_t flushes(ShopDriver& d) {
    return static_cast<size_t>(static_cast<tt::MemoryStore&>(d.e.store()).flushes());
}

TEST(Result, CoinsEqualToTheObjectivePassAndOneLessFails) {
    for (int delta : {0, 1}) {
        SCOPED_TRACE(delta ? "one coin short" : "exactly the objective");
        ShopDriver d;
        // Two stars beforehand make both outcomes visible: a pass must raise the value to 3, and a
        // fail must leave it at 2.
        d.e.store().set("StarB1", 2);
        const size_t before = flushes(d);
        auto* s = play_one(d, GameState::BeverageScene, 1, delta);
        ASSERT_TRUE(d.level_over());
        const auto& events = d.e.services().events;
        EXPECT_EQ(d.log_times("Game End").size(), 1u);
        EXPECT_TRUE(d.shown("BlackBG"));
        // The pause dialog hangs under the same dimming as the one the result uses, so the dimming
        // coming up must not bring it along.
        EXPECT_FALSE(d.shown("BlackBG/PauseDialog"));
        if (delta == 0) {
            EXPECT_TRUE(d.shown("CompleteDialog"));
            EXPECT_FALSE(d.shown("FailDialog"));
            EXPECT_EQ(d.log_times("Level Passed").size(), 1u);
            EXPECT_TRUE(events.contains("analytics Level_1_Completed"));
            EXPECT_EQ(d.played("level_complete"), 1u);
            // With a delta of 0 the objective was set to the coins on the label, so it doubles as
            // the expected earnings.
            EXPECT_EQ(d.label("CompleteDialog/EarnedPanel/digit"),
                      std::to_string(s->levelObjective));
            EXPECT_EQ(d.label("CompleteDialog/LevelNumber/text"), "1");
            EXPECT_EQ(d.e.store().get("StarB1", 0), 3) << "every pass earns three stars";
        } else {
            EXPECT_TRUE(d.shown("FailDialog"));
            EXPECT_FALSE(d.shown("CompleteDialog"));
            EXPECT_TRUE(events.contains("analytics Level_1_Failed"));
            EXPECT_EQ(d.played("level_complete"), 0u);
            EXPECT_EQ(d.label("FailDialog/LevelNumber/text"), "1");
            EXPECT_EQ(d.label("FailDialog/Customers/servedtext"), "1");
            EXPECT_EQ(d.label("FailDialog/Customers/totaltext"), "1");
            EXPECT_EQ(d.e.store().get("StarB1", 0), 2) << "a failed level writes no key";
            // The fallback is 0, so a 1 has to come from the store: it is the progress default
            // written in the driver's first step, not moved on by the failed level.
            EXPECT_EQ(d.e.store().get("UNLOCKED_LEVELS_BEVERAGE", 0), 1);
        }
        // Checked for both outcomes: a failed level has to reach a flush as well.
        EXPECT_GT(flushes(d), before);
    }
}

// Every shop's level end goes into the parents' report under its own name, and the line it
// writes reads back as that shop (a shop missing from the table was once written as another).
TEST(Result, EveryShopOfTheTableReportsUnderItsOwnNameAndTheLineReadsBack) {
    // Taken by reference because the last check compares addresses; a copy of the row would never
    // equal the one shop_row returns.
    for (const game::ShopRow& row : game::shop_table()) {
        SCOPED_TRACE(row.name);
        ShopDriver d;
        // Uses level 1 of the shop's own list in the fixture, so a shop added to the table is
        // covered here without a new case, provided its list has a level 1.
        auto* s = d.start_level(row.traits.state, 1);
        ASSERT_NE(s, nullptr);
        // Ends the level directly, without serving anyone, since only the shop name in the record
        // matters here.
        s->GameEnd();
        const auto& records = game::report_of(d.e).records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].shop, row.name);
        std::string why;
        const auto back = game::parse_report(game::serialize_report(records), &why);
        ASSERT_TRUE(back) << why;
        ASSERT_EQ(back->size(), 1u);
        EXPECT_EQ(back->front().shop, row.name);
        EXPECT_EQ(game::shop_row(back->front().shop), &row);
    }
}

TEST(Result, StarsShowOneAfterAnotherWithASparkleEach) {
    ShopDriver d;
    play_one(d, GameState::BeverageScene, 1);
    // The star times count from the logged end of the level, not from the moment play_one returns,
    // which may be some frames later.
    const double end = d.log_times("Game End").at(0);
    EXPECT_EQ(d.e.store().get("StarB1", 0), 3) << "stored before any star shows";
    // Sparkles heard before the stars are taken off the final count.
    const size_t sparkles = d.played("sparkle");
    const char* stars[] = {"CompleteDialog/Stars/starOne", "CompleteDialog/Stars/starTwo",
                           "CompleteDialog/Stars/starThree"};
    auto count = [&] {
        int n = 0;
        for (const char* s : stars) n += d.shown(s);
        return n;
    };
    // Each pair straddles a star's moment, at 1, 1.5 and 2 s, by 0.02 s. run_until stops on the
    // first frame at or past the time, up to 1/60 s late: 0.98 can become 0.997, still short of 1.
    // A margin smaller than a frame could miss the star's moment. The times must rise, as the game
    // only runs forward.
    const std::pair<double, int> moments[] = {{0.98, 0}, {1.02, 1}, {1.48, 1},
                                              {1.52, 2}, {1.98, 2}, {2.02, 3}};
    for (auto [t, n] : moments) {
        d.run_until([&] { return d.e.time().time >= end + t; }, 5);
        EXPECT_EQ(count(), n) << "at " << t << " s";
    }
    EXPECT_EQ(d.played("sparkle") - sparkles, 3u);
}

TEST(Result, PassingTheNewestLevelUnlocksTheNextAndTheFifthOpensTheNextShop) {
    struct Case {
        const char* what;
        GameState shop;
        int level;
        std::vector<std::pair<const char*, int>> before, after;
        // The number is the newest unlocked level before the pass, not the level played: level 3
        // with 5 unlocked reports Level_5_Completed.
        const char* event;
    };
    // A FirstTime key becomes 1 when its shop opens. The drinks 6 case starts it at 2 to show that
    // a later pass does not set it back to 1.
    const Case cases[] = {
        {"drinks 5 opens the bakery",
         GameState::BeverageScene,
         5,
         {{"UNLOCKED_LEVELS_BEVERAGE", 5}},
         {{"UNLOCKED_LEVELS_BEVERAGE", 6}, {"UNLOCKED_LEVELS_SWEETS", 1}, {"FirstTimeSweets", 1}},
         "Level_5_Completed"},
        {"drinks 6 opens nothing more",
         GameState::BeverageScene,
         6,
         {{"UNLOCKED_LEVELS_BEVERAGE", 6}, {"UNLOCKED_LEVELS_SWEETS", 1}, {"FirstTimeSweets", 2}},
         {{"UNLOCKED_LEVELS_BEVERAGE", 7}, {"UNLOCKED_LEVELS_SWEETS", 1}, {"FirstTimeSweets", 2}},
         "Level_6_Completed"},
        {"an older level unlocks nothing",
         GameState::BeverageScene,
         3,
         {{"UNLOCKED_LEVELS_BEVERAGE", 5}},
         {{"UNLOCKED_LEVELS_BEVERAGE", 5}, {"UNLOCKED_LEVELS_SWEETS", 0}},
         "Level_5_Completed"},
        {"bakery 4",
         GameState::BakeryScene,
         4,
         {{"UNLOCKED_LEVELS_SWEETS", 4}},
         {{"UNLOCKED_LEVELS_SWEETS", 5}, {"UNLOCKED_LEVELS_FOOD", 0}},
         "Level_4_Completed"},
        {"bakery 5 opens fast food",
         GameState::BakeryScene,
         5,
         {{"UNLOCKED_LEVELS_SWEETS", 5}},
         {{"UNLOCKED_LEVELS_SWEETS", 6}, {"UNLOCKED_LEVELS_FOOD", 1}, {"FirstTimeFood", 1}},
         "Level_5_Completed"},
        // Fast food once unlocked only on Next: a child who closed the game on the result
        // dialog found the next level locked.
        {"fast food 3, the newest, unlocks at the level end",
         GameState::FastFoodScene,
         3,
         {{"UNLOCKED_LEVELS_FOOD", 3}},
         {{"UNLOCKED_LEVELS_FOOD", 4}},
         "Level_3_Completed"},
        {"an older fast-food level unlocks nothing",
         GameState::FastFoodScene,
         2,
         {{"UNLOCKED_LEVELS_FOOD", 3}},
         {{"UNLOCKED_LEVELS_FOOD", 3}},
         "Level_3_Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShopDriver d;
        // Written after the driver's first step, so these values replace the progress defaults
        // instead of being overwritten by them.
        for (auto [k, v] : c.before) d.e.store().set(k, v);
        play_one(d, c.shop, c.level);
        ASSERT_TRUE(d.shown("CompleteDialog"));
        // With a fallback of 0, an expected 0 is met by a missing key as well as by a stored zero.
        for (auto [k, v] : c.after) EXPECT_EQ(d.e.store().get(k, 0), v) << k;
        EXPECT_TRUE(d.e.services().events.contains(std::string("analytics ") + c.event));
    }
}

// Next only opens the list: what the level end stored is what the list shows (it once added a
// level on every press, also after replaying an old one).
TEST(Result, FastFoodNextOpensWhatTheLevelEndStored) {
    ShopDriver d;
    d.e.store().set("UNLOCKED_LEVELS_FOOD", 3);
    // Both rounds share one driver and store. Level 3 is the newest and takes the count from 3 to
    // 4 at its end; level 1 is then an old one and must leave it at 4.
    for (int level : {3, 1}) {
        SCOPED_TRACE(level);
        play_one(d, GameState::FastFoodScene, level);
        ASSERT_TRUE(d.shown("CompleteDialog"));
        EXPECT_EQ(d.e.store().get("UNLOCKED_LEVELS_FOOD", 0), 4);
        if (d.shown("RateUsDialog"))
            d.press(d.at("RateUsDialog/No"));  // the second pass asks first
        d.press(d.at("CompleteDialog/Next"));
        EXPECT_EQ(d.e.store().get("UNLOCKED_LEVELS_FOOD", 0), 4);
    }
}

TEST(Result, TheRateDialogComesOnEverySecondPassUntilAccepted) {
    ShopDriver d;
    // Indexed by pass - 1. Pass 2 is answered No, so pass 4 asks again; Yes there stores RateUs as
    // 1, and pass 6 stays quiet although it is an even one.
    const bool shown_at[] = {false, true, false, true, false, false};
    for (int pass = 1; pass <= 6; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        play_one(d, GameState::BeverageScene, 1);
        ASSERT_TRUE(d.shown("CompleteDialog"));
        // Runs past the third star, which shows 2 s after the level end, before looking for the
        // dialog, so the odd passes also prove that it does not turn up late.
        d.run(2.1f);
        EXPECT_EQ(d.shown("RateUsDialog"), shown_at[pass - 1]);
        EXPECT_EQ(d.shown("RateUsBG"), shown_at[pass - 1]);
        if (pass == 2) {
            d.press(d.at("RateUsDialog/No"));
            EXPECT_FALSE(d.shown("RateUsDialog"));
            EXPECT_TRUE(d.shown("CompleteDialog")) << "the result stays behind it";
            EXPECT_EQ(d.e.store().get("RateUs", 0), 0);
        }
        if (pass == 4) {
            d.press(d.at("RateUsDialog/Yes"));
            EXPECT_FALSE(d.shown("RateUsDialog"));
            EXPECT_EQ(d.e.store().get("RateUs", 0), 1);
        }
        // Leaves the result so that the next round starts a new level, while the same driver
        // carries the count of passes on.
        d.press(d.at("CompleteDialog/Replay"));
    }
}

TEST(Result, TheBackKeyPausesAPlayingLevelAndNothingElse) {
    for (GameState shop : {GameState::BeverageScene, GameState::BakeryScene}) {
        SCOPED_TRACE(game::to_string(shop));
        ShopDriver d;
        // Three customers keep the level going well beyond the pause, and 4 and 3 are different
        // numbers, so the two labels of the pause dialog cannot be mixed up unnoticed.
        tt::Object* button = shop == GameState::BeverageScene
                                 ? d.make_level<game::LevelPropertiesBeverage>(4, 1, 1, 3)
                                 : d.make_level<game::LevelPropertiesBakery>(4, 1, 1, 3);
        auto* s = d.start_made_level(shop, button, 4);
        d.play();
        d.run(3);
        const auto& events = d.e.services().events;
        const size_t clicks = d.played("click"), banners = events.count("ads hide rect-banner");
        // The key is only queued here; the step after it is what delivers it to the game.
        d.e.input().push_back_key();
        d.step();
        EXPECT_TRUE(d.shown("BlackBG/PauseDialog"));
        EXPECT_EQ(d.e.time_scale(), 0.f);
        EXPECT_EQ(d.label("BlackBG/PauseDialog/LevelNumber/text"), "4");
        EXPECT_EQ(d.label("BlackBG/PauseDialog/Customers/text"), "3");
        EXPECT_EQ(d.label("BlackBG/PauseDialog/Coins/text"), std::to_string(s->levelObjective));
        EXPECT_EQ(d.played("click"), clicks + 1);
        d.e.input().push_back_key();
        d.step();
        EXPECT_EQ(d.e.time_scale(), 0.f) << "paused again, still paused";
        EXPECT_EQ(d.played("click"), clicks + 2);
        // The press on an already paused game counts too, yet one Resume below is enough to set
        // time running again.
        EXPECT_EQ(s->pauseCount, 2);
        d.press(d.at("BlackBG/PauseDialog/Resume"));
        EXPECT_EQ(d.e.time_scale(), 1.f);
        EXPECT_FALSE(d.shown("BlackBG"));
        // Asks for the dialog's own flag, since shown() is false for anything under the hidden
        // dimming. A flag left on would bring the dialog up again when the result dims the screen.
        EXPECT_FALSE(d.at("BlackBG/PauseDialog")->active_self())
            << "it does not come back with the next dimming";
        EXPECT_EQ(events.count("ads hide rect-banner") - banners,
                  shop == GameState::BakeryScene ? 1u : 0u);
        // At the result the back key does nothing.
        s->levelObjective = 0;
        d.run_until(
            [&] {
                if (!d.act()) d.step();
                return d.level_over();
            },
            200);
        ASSERT_TRUE(d.shown("CompleteDialog"));
        d.e.input().push_back_key();
        d.step();
        EXPECT_FALSE(d.shown("BlackBG/PauseDialog"));
        EXPECT_EQ(d.e.time_scale(), 1.f);
        EXPECT_EQ(s->pauseCount, 2);
    }
}

TEST(Result, ResultButtonsGoBackToTheListsOrTheMenu) {
    struct Case {
        GameState shop;
        const char* button;
        GameState top;
        bool b, s, f;  // the selection flags after, starting from all true
    };
    const Case cases[] = {
        {GameState::BeverageScene, "Replay", GameState::SelectionScene, true, true, true},
        {GameState::BeverageScene, "Next", GameState::SelectionScene, true, true, true},
        {GameState::BakeryScene, "Next", GameState::SelectionScene, false, true, false},
        {GameState::FastFoodScene, "Next", GameState::SelectionScene, false, false, true},
        {GameState::FastFoodScene, "Home", GameState::MainMenuScene, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(game::to_string(c.shop)) + " " + c.button);
        ShopDriver d;
        play_one(d, c.shop, 1);
        auto* gm = game::GameManager::Instance();
        // All three start true so that a cleared flag can be seen. Next in the bakery and in fast
        // food keeps the shop's own flag and clears the other two, while the drinks buttons clear
        // none.
        gm->OpenLevelSelectionB = gm->OpenLevelSelectionS = gm->OpenLevelSelectionF = true;
        const auto& events = d.e.services().events;
        // Counted just before the press, so that interstitials from the level itself do not weigh
        // in; of the buttons tried, only Home adds one.
        const size_t interstitials = events.count("ads interstitial");
        d.press(d.at(std::string("CompleteDialog/") + c.button));
        EXPECT_EQ(game::MenuManager::Instance()->NavigationStackPeek(), c.top);
        EXPECT_EQ(d.shop(), nullptr) << "the shop screen is gone; the next level gets a fresh one";
        EXPECT_EQ(gm->OpenLevelSelectionB, c.b);
        EXPECT_EQ(gm->OpenLevelSelectionS, c.s);
        if (std::string(c.button) != "Home") {
            EXPECT_EQ(gm->OpenLevelSelectionF, c.f);
        }
        EXPECT_EQ(events.count("ads interstitial") - interstitials,
                  std::string(c.button) == "Home" ? 1u : 0u);
    }
}

}  // namespace
}  // namespace checkout_test

namespace checkout_test {
namespace {

// A valid file holding the largest number made Next overflow and close the shop.
TEST(Result, FastFoodNextAtTheLargestStoredNumberStaysThere) {
    ShopDriver d;
    d.e.store().set("UNLOCKED_LEVELS_FOOD", INT32_MAX);
    // Level 1 is far from the newest, so neither the level end nor Next has a reason to change the
    // number.
    play_one(d, GameState::FastFoodScene, 1);
    ASSERT_TRUE(d.shown("CompleteDialog"));
    d.press(d.at("CompleteDialog/Next"));
    EXPECT_EQ(d.e.store().get("UNLOCKED_LEVELS_FOOD", 0), INT32_MAX);
}

}  // namespace
}  // namespace checkout_test
