// Whole levels of each shop, played by a child who follows the hands.
#include <gtest/gtest.h>

#include <numeric>

#include "ShopDriver.h"

namespace checkout_test {
namespace {

using game::GameState;

TEST(WholeLevel, EachShopPlaysThroughToThreeStarsWhenEveryCustomerPays) {
    struct Case {
        GameState shop;
        int level;
        const char* star;
    };
    const Case cases[] = {{GameState::BeverageScene, 1, "StarB1"},
                          {GameState::BakeryScene, 6, "StarS6"},
                          {GameState::FastFoodScene, 9, "StarF9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(game::to_string(c.shop));
        // A new driver for each shop brings its own engine and log, so the counts of log lines
        // below belong to one level.
        ShopDriver d(21);
        auto* s = d.start_level(c.shop, c.level);
        const int customers = static_cast<int>(s->customerNo_OfItems.size());
        ASSERT_TRUE(d.play_level());
        EXPECT_TRUE(d.shown("CompleteDialog"));
        EXPECT_EQ(s->servedCustomerCounter, customers);
        EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), std::to_string(s->levelObjective));
        // The fallback of 0 makes a star entry that was never written fail like a poor result.
        EXPECT_EQ(d.e.store().get(c.star, 0), 3);
        // One line is expected for each item of each customer, so the basket sizes are added up:
        // baskets of 2 and 3 items would need 5 lines.
        EXPECT_EQ(d.log_with("ITEM INDEX IS: ").size(),
                  static_cast<size_t>(std::accumulate(s->customerNo_OfItems.begin(),
                                                      s->customerNo_OfItems.end(), 0)));
        EXPECT_TRUE(d.log_times("Timer End").empty());
        for (auto& l : d.e.log().lines()) EXPECT_NE(l.kind, tt::LogKind::Error) << l.text;
    }
}

// Random presses, drags and back keys over whole levels: nothing breaks, nothing is logged as an
// error, and the live state can still be dumped.
TEST(WholeLevel, AStormOfRandomTapsBreaksNothing) {
    for (GameState shop :
         {GameState::BeverageScene, GameState::BakeryScene, GameState::FastFoodScene}) {
        SCOPED_TRACE(game::to_string(shop));
        ShopDriver d(5);
        d.start_level(shop, 4);
        d.play();
        // Separate from the engine's own generator, which the driver seeds with 5, so drawing taps
        // does not use up numbers the game would draw.
        tt::Random r(99);
        int paused = 0;
        auto point = [&] { return tt::Vec2{r.unit() * 1920, r.unit() * 1080}; };
        // At most 14400 turns, and the storm ends early once no shop is shown.
        for (int frame = 0; frame < 60 * 240 && d.shop(); ++frame) {
            // One roll picks one action by bands: 4% down, 6% move, 4% up, 0.2% back key, 1.8% a
            // right move, and nothing for the rest. Downs and ups are drawn independently, so they
            // need not pair up or share a point.
            const float roll = r.unit();
            if (roll < 0.04f) {
                d.e.input().push_pointer({tt::PointerEvent::Type::Down, 0, point()});
            } else if (roll < 0.10f) {
                d.e.input().push_pointer({tt::PointerEvent::Type::Move, 0, point()});
            } else if (roll < 0.14f) {
                d.e.input().push_pointer({tt::PointerEvent::Type::Up, 0, point()});
            } else if (roll < 0.142f) {
                d.e.input().push_back_key();
            } else if (roll < 0.16f) {
                d.act();  // now and then a right move, so the level gets somewhere
            }
            // Counts turns in a row with the pause dialog up. From the 121st on Resume is pressed
            // each turn until the dialog goes, or a pause could use up the remaining turns.
            paused = d.shown("BlackBG/PauseDialog") ? paused + 1 : 0;
            if (paused > 120) d.press(d.at("BlackBG/PauseDialog/Resume"));
            d.step();
        }
        for (auto& l : d.e.log().lines()) EXPECT_NE(l.kind, tt::LogKind::Error) << l.text;
        // Looks for the name of the shop's basket field in the dumped text, so a dump without the
        // shop's state fails.
        EXPECT_NE(d.e.dump().dump().find("recipeItemsNumbers"), std::string::npos);
        EXPECT_GE(d.log_with("CURRENT CUSTOMER").size(), 2u)
            << "the level went on between the taps";
    }
}

}  // namespace
}  // namespace checkout_test
