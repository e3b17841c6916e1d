// A level's set-up, the briefing, the play button, the customer queue and its patience bars.
#include <gtest/gtest.h>

#include "ShopDriver.h"
#include "game/checkout/LevelProperties.h"

namespace checkout_test {
namespace {

using game::GameState;

// What differs between the shops: the scene, the store key of its unlocked levels, how many kinds
// of item it draws from, and the seconds its loading panel stays up after the play button.
struct ShopCase {
    GameState state;
    const char* key;
    int kinds;
    float loading;
};
// Item numbers run from 1 to the third figure, so it has to match the number of items on that
// shop's rack.
const ShopCase kShops[] = {
    {GameState::BeverageScene, "UNLOCKED_LEVELS_BEVERAGE", 9, 2},
    {GameState::BakeryScene, "UNLOCKED_LEVELS_SWEETS", 11, 5},
    {GameState::FastFoodScene, "UNLOCKED_LEVELS_FOOD", 9, 5},
};

TEST(LevelSetup, BasketsObjectiveLogAndBriefingFromTheLevelButton) {
    for (const ShopCase& c : kShops) {
        SCOPED_TRACE(game::to_string(c.state));
        ShopDriver d(11);
        ASSERT_TRUE(d.ok) << d.error;
        auto* s = d.start_level(c.state, 10);  // 10 customers of 3 to 5 items
        ASSERT_NE(s, nullptr);

        ASSERT_EQ(s->customerNo_OfItems.size(), 10u);
        // The log to expect is rebuilt from the level's own arrays, so an extra draw, a missing
        // one or a change of order shows up as a difference.
        std::vector<std::string> expected;
        for (int32_t n : s->customerNo_OfItems) {
            EXPECT_TRUE(n >= 3 && n <= 5) << n;
            expected.push_back("random customers are : " + std::to_string(n));
        }
        int objective = 0, highest = 0;
        for (size_t i = 0; i < s->recipeItemsNumbers.size(); ++i) {
            const auto& row = s->recipeItemsNumbers[i];
            ASSERT_EQ(row.size(), 5u) << "one column per item of the largest basket";
            for (size_t j = 0; j < row.size(); ++j) {
                // Rows are five wide whatever the basket: a customer with 3 items uses cells 0 to
                // 2, and cells 3 and 4 must be 0.
                if (static_cast<int32_t>(j) >= s->customerNo_OfItems[i]) {
                    EXPECT_EQ(row[j], 0) << "cells beyond the basket stay 0";
                    continue;
                }
                // Items are numbered from 1, which leaves 0 free to mean an empty cell.
                EXPECT_TRUE(row[j] >= 1 && row[j] <= c.kinds) << row[j];
                highest = std::max(highest, row[j]);
                // The objective is the price of everything the customers will buy, added up over
                // all baskets.
                objective += d.price(row[j]);
                expected.push_back("random items are : " + std::to_string(row[j]));
            }
        }
        expected.push_back("Objective is : " + std::to_string(objective));
        std::vector<std::string> logged;
        // Only the lines of the set-up are compared; whatever else was logged is passed over.
        for (auto& l : d.e.log().lines())
            if (l.text.rfind("random", 0) == 0 || l.text.rfind("Objective", 0) == 0)
                logged.push_back(l.text);
        EXPECT_EQ(logged, expected)
            << "every basket size first, then the items customer by customer";
        EXPECT_EQ(s->levelObjective, objective);
        // Ten baskets of at least 3 items give 30 draws or more. If the bakery drew from nine
        // kinds like the other shops, the highest could never pass 9.
        if (c.kinds == 11) {
            EXPECT_GT(highest, 9) << "the bakery draws its items 10 and 11 too";
        }

        EXPECT_EQ(d.e.time_scale(), 0.f) << "the briefing holds the clock";
        EXPECT_TRUE(d.shown("BlackBG"));
        EXPECT_TRUE(d.shown("Briefing"));
        EXPECT_EQ(d.label("Briefing/LevelNumber"), "10");
        EXPECT_EQ(d.label("Briefing/Customers"), "10");
        EXPECT_EQ(d.label("Briefing/Objective"), std::to_string(objective));
        EXPECT_EQ(d.label("HUD/CustomersBox/Total"), "10");
        EXPECT_EQ(d.label("HUD/CustomersBox/Served"), "0");
        EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "0");
        EXPECT_EQ(game::GameManager::Instance()->customerTurn, 0);
    }
}

TEST(LevelSetup, PlayButtonStartEventsLoadingPanelAndSelectionFlag) {
    for (const ShopCase& c : kShops) {
        SCOPED_TRACE(game::to_string(c.state));
        ShopDriver d;
        // Differs from the level played, 2, so that the event shows which of the two numbers it
        // was given.
        d.e.store().set(c.key, 5);
        d.start_level(c.state, 2);
        const auto& events = d.e.services().events;
        EXPECT_TRUE(events.contains("analytics Level_5_Started"))
            << "n is the shop's unlocked key, not the level";
        auto* gm = game::GameManager::Instance();
        // The fast-food flag is read inverted, so that true means the expected result for each
        // shop.
        const bool flag = c.state == GameState::BeverageScene ? gm->OpenLevelSelectionB
                          : c.state == GameState::BakeryScene ? gm->OpenLevelSelectionS
                                                              : !gm->OpenLevelSelectionF;
        EXPECT_TRUE(flag) << "beverage and bakery set their flag, fast food clears its own";

        ASSERT_TRUE(d.play());
        EXPECT_EQ(d.e.time_scale(), 1.f);
        EXPECT_FALSE(d.shown("BlackBG"));
        EXPECT_TRUE(d.shown("LoadingPanel"));
        EXPECT_EQ(events.count("analytics Level_0_Started"),
                  c.state == GameState::FastFoodScene ? 1u : 0u)
            << "only the fast-food shop sends a second start event, from the key nothing writes";
        EXPECT_EQ(events.count("ads interstitial"), 0u);
        // The three runs add up around the shop's loading time: 1.05 s, then 0.1 s short of it,
        // then 0.1 s past it. For the drinks shop that is 1.05, 1.9 and 2.1 s after the button.
        d.run(1.05f);
        EXPECT_EQ(events.count("ads interstitial"), 1u) << "one second after the play button";
        d.run(c.loading - 1.15f);
        EXPECT_TRUE(d.shown("LoadingPanel"));
        d.run(0.2f);
        EXPECT_FALSE(d.shown("LoadingPanel"));
        // A second press while the briefing slides away calls no second customer.
        d.press(d.at("Briefing/PlayButton"));
        // Still the single line of the first press.
        EXPECT_EQ(d.log_with("CURRENT CUSTOMER").size(), 1u);
    }
}

TEST(LevelSetup, CustomersTakeTheFourFiguresInTurnAndTheLevelEndsAfterTheLast) {
    ShopDriver d;
    // A level made for this test, with five customers: one more than there are figures, so the
    // turn has to wrap round.
    tt::Object* level = d.make_level<game::LevelPropertiesBeverage>(1, 1, 1, 5);
    auto* s = d.start_made_level(GameState::BeverageScene, level, 1);
    ASSERT_TRUE(d.play());
    std::vector<int> figures;
    std::string served = d.label("HUD/CustomersBox/Served");
    // The bound of 24000 rounds makes a level that gets stuck fail the checks below instead of
    // hanging the test.
    for (int n = 0; n < 60 * 400 && !d.level_over(); ++n) {
        // The driver makes the customer's next move if there is one; otherwise a frame passes so
        // that timers and tweens can go on.
        if (!d.act()) d.step();
        // The label changes when the queue moves on, so customerTurn already names the new figure
        // at this moment. Five customers give four changes.
        if (d.label("HUD/CustomersBox/Served") != served) {
            served = d.label("HUD/CustomersBox/Served");
            figures.push_back(game::GameManager::Instance()->customerTurn);
            // A figure's first position tween brings it in; the second takes it off.
            auto* walk = s->CustomersArray[static_cast<size_t>(figures.back())]
                             ->get_components<tt::TweenPosition>()[0];
            EXPECT_TRUE(walk->enabled()) << "the figure walks in";
        }
    }
    EXPECT_EQ(figures, (std::vector<int>{1, 2, 3, 0}))
        << "after the first (figure 0): 1, 2, 3 and 0 again";
    EXPECT_TRUE(d.level_over());
    EXPECT_EQ(d.log_times("Game End").size(), 1u);
    EXPECT_EQ(d.log_with("CURRENT CUSTOMER").size(), 5u);
}

// The bar loses 0.002 every 0.2 s: from full, the 502nd tick, 100.2 s after the first, sends the
// customer away. Time in the pause dialog does not count.
TEST(LevelSetup, PatienceLasts100Point2SecondsOfPlayAndHoldsInThePause) {
    for (bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "with a pause" : "without a pause");
        ShopDriver d;
        tt::Object* level = d.make_level<game::LevelPropertiesBeverage>(1, 1, 1, 1);
        auto* s = d.start_made_level(GameState::BeverageScene, level, 1);
        ASSERT_TRUE(d.play());
        tt::Image* bar =
            s->CustomersArray[0]->find("ProgressBar/CustomerBar")->get_component<tt::Image>();
        // The measurement starts at the first loss, since loading and the walk in come before it
        // and would blur the result.
        ASSERT_TRUE(d.run_until([&] { return bar->fillAmount() < 1; }, 5));
        // Two clocks are noted: time stands still in the pause, unscaled_time runs on.
        const double first = d.e.time().time, first_unscaled = d.e.time().unscaled_time;
        if (pause) {
            // These 30 s are play and count toward the patience; only the 40 s with the dialog
            // open must not.
            d.run(30);
            d.e.input().push_back_key();
            d.step();
            EXPECT_TRUE(d.shown("BlackBG/PauseDialog"));
            const float held = bar->fillAmount();
            d.run(40);
            EXPECT_EQ(bar->fillAmount(), held);
            ASSERT_TRUE(d.press(d.at("BlackBG/PauseDialog/Resume")));
        }
        ASSERT_TRUE(d.run_until([&] { return !d.log_times("Timer End").empty(); }, 200));
        const double end = d.log_times("Timer End")[0];
        // From the first tick to the 502nd there are 501 gaps of 0.2 s, which makes 100.2 s. The
        // tolerance is one frame plus rounding.
        EXPECT_NEAR(end - first, 100.2, d.dt + 1e-3);
        // On the unscaled clock the pause shows: 100.2 + 40 = 140.2 s.
        EXPECT_NEAR(d.e.time().unscaled_time - first_unscaled, pause ? 140.2 : 100.2, 0.1);
        EXPECT_EQ(bar->fillAmount(), 0.f);
        EXPECT_TRUE(s->CustomersArray[0]->find("ProgressBar")->active_self())
            << "the empty bar stays shown";
        EXPECT_TRUE(s->customer_leaving());
        // The bar is refilled 5 s after the customer starts to leave, so this looks just past that
        // moment.
        d.run(5.1f);
        EXPECT_EQ(bar->fillAmount(), 1.f) << "refilled for the figure's next customer";
        // A customer who ran out of patience brings no coins and is not counted as served.
        EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "0");
        EXPECT_EQ(s->servedCustomerCounter, 0);
    }
}

}  // namespace
}  // namespace checkout_test
