/*
 * Plays the first beverage level from briefing to result by following the hands, then prints the
 * engine's log with times.
 */
#include <gtest/gtest.h>

#include "ShopDriver.h"

namespace checkout_test {
namespace {

TEST(CheckoutSmoke, PlaysBeverageLevelOne) {
    ShopDriver d;
    ASSERT_TRUE(d.ok) << d.error;
    auto* s = d.start_level(game::GameState::BeverageScene, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(d.play_level());
    for (auto& l : d.e.log().lines()) std::printf("%8.3f %s\n", l.time, l.text.c_str());
}

}  // namespace
}  // namespace checkout_test
