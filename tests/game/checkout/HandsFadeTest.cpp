// Hands that wait while a child learns: a hand is there but not drawn for its skill's wait;
// three right moves ahead of it lengthen the wait by two seconds, a refused move ends it.
#include <gtest/gtest.h>

#include "ShopDriver.h"
#include "game/checkout/HandsFade.h"

namespace checkout_test {
namespace {

using game::GameState;
using game::HandsFade;

bool drawn(tt::Object* hand) {
    auto* im = hand ? hand->get_component<tt::Image>() : nullptr;
    return im && im->enabled();
}

// The key the calculator leads to, as soon as its hand is up (drawn or not).
tt::Object* led_key(ShopDriver& d) {
    tt::Object* calc = d.at("calculator");
    if (!calc || !calc->active_in_hierarchy() || calc->local_scale().x < 0.99f) return nullptr;
    for (auto& k : calc->children())
        if (tt::Object* h = k->find("Hand"); h && h->active_self()) return k.get();
    return nullptr;
}

game::ShopController* start(ShopDriver& d, std::vector<int32_t> basket, int32_t keys_wait) {
    d.e.store().set("HandsFade", 1);
    d.e.store().set(HandsFade::wait_key(HandsFade::Keys), keys_wait);
    const int n = static_cast<int>(basket.size());
    auto* s = d.start_made_level(GameState::BeverageScene,
                                 d.make_level<game::LevelPropertiesBeverage>(1, n, n, 1), 1);
    d.force_baskets({basket});
    d.play();
    return s;
}

TEST(HandsFade, AHandIsUndrawnForItsWaitThenShows) {
    ShopDriver d;
    ASSERT_TRUE(d.ok) << d.error;
    auto* s = start(d, {9}, 4);  // a price of 20: "2", "0", "Total"
    ASSERT_TRUE(s->object().get_component<HandsFade>()) << "the switch puts it on the shop";
    ASSERT_TRUE(d.run_until([&] { return led_key(d) != nullptr; }, 30));
    tt::Object* hand = led_key(d)->find("Hand");
    d.run(2.5f);
    EXPECT_TRUE(hand->active_self()) << "the hand is there for the level as always";
    EXPECT_FALSE(drawn(hand)) << "not drawn before its wait";
    d.run(2);
    EXPECT_TRUE(drawn(hand));
}

TEST(HandsFade, MovesAheadOfTheHandLengthenTheWaitAndARefusedMoveEndsIt) {
    ShopDriver d;
    ASSERT_TRUE(d.ok) << d.error;
    auto* s = start(d, {9, 9}, 0);
    auto& store = d.e.store();
    // Three keys pressed as soon as they open: ahead of a hand that had no time to be followed.
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(d.run_until([&] { return led_key(d) != nullptr; }, 30)) << press;
        ASSERT_TRUE(d.press(led_key(d)));
    }
    EXPECT_EQ(store.get(HandsFade::wait_key(HandsFade::Keys), -1), 2);
    EXPECT_EQ(s->object().get_component<HandsFade>()->before_hand(), 3);

    // The next price's keys (the first item packed meanwhile): a greyed key pressed is refused,
    // and the hand shows at once again.
    ASSERT_TRUE(d.run_until([&] { return d.item_to_pack() != nullptr; }, 60));
    d.act();
    ASSERT_TRUE(d.run_until([&] { return led_key(d) != nullptr; }, 60));
    tt::Object* greyed = nullptr;
    for (auto& k : d.at("calculator")->children())
        if (auto* b = k->get_component<tt::Button>(); b && !b->interactable && k->find("Hand"))
            greyed = k.get();
    ASSERT_TRUE(greyed);
    d.press(greyed);
    EXPECT_EQ(store.get(HandsFade::wait_key(HandsFade::Keys), -1), 0);
    d.step();
    EXPECT_TRUE(drawn(led_key(d)->find("Hand")));

    // A key followed after its hand was in sight a while counts for nothing.
    const int32_t ahead = s->object().get_component<HandsFade>()->before_hand();
    EXPECT_EQ(ahead, 4) << "the three keys and the item packed as soon as it could be";
    d.run(HandsFade::kGrace + 0.5f);
    ASSERT_TRUE(d.press(led_key(d)));
    EXPECT_EQ(s->object().get_component<HandsFade>()->before_hand(), ahead);
}

TEST(HandsFade, OffByDefaultTheShopHasNoWaitingHands) {
    ShopDriver d;
    ASSERT_TRUE(d.ok) << d.error;
    d.start_made_level(GameState::BeverageScene,
                       d.make_level<game::LevelPropertiesBeverage>(1, 1, 1, 1), 1);
    EXPECT_FALSE(d.shop()->object().get_component<HandsFade>());
}

}  // namespace
}  // namespace checkout_test
