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
        ShopDriver d(21);
        auto* s = d.start_level(c.shop, c.level);
        const int customers = static_cast<int>(s->customerNo_OfItems.size());
        ASSERT_TRUE(d.play_level());
        EXPECT_TRUE(d.shown("CompleteDialog"));
        EXPECT_EQ(s->servedCustomerCounter, customers);
        EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), std::to_string(s->levelObjective));
        EXPECT_EQ(d.e.store().get(c.star, 0), 3);
        EXPECT_EQ(d.log_with("ITEM INDEX IS: ").size(),
                  static_cast<size_t>(std::accumulate(s->customerNo_OfItems.begin(), s->customerNo_OfItems.end(), 0)));
        EXPECT_TRUE(d.log_times("Timer End").empty());
        for (auto& l : d.e.log().lines()) EXPECT_NE(l.kind, tt::LogKind::Error) << l.text;
    }
}

}  // namespace
}  // namespace checkout_test
