// Tap to place: a tapped item, note or coin glides to the place its drop is taken on, and the
// level ends exactly as it does by dragging.
#include <gtest/gtest.h>

#include <map>

#include "ShopDriver.h"

namespace checkout_test {
namespace {

using game::GameState;

struct Played {
    std::vector<std::string> log;
    std::map<std::string, int32_t> store;
};

Played play(GameState shop, int level, bool taps) {
    ShopDriver d(31);
    d.taps = taps;
    d.start_level(shop, level);
    EXPECT_TRUE(d.play_level());
    EXPECT_TRUE(d.shown("CompleteDialog"));
    Played p;
    for (auto& l : d.e.log().lines()) p.log.push_back(l.text);
    p.store = d.e.store().snapshot();
    return p;
}

TEST(TapToPlace, AWholeLevelByTapsLogsAndStoresWhatDraggingDoes) {
    for (auto [shop, level] : {std::pair{GameState::BeverageScene, 3},
                               {GameState::BakeryScene, 7},
                               {GameState::FastFoodScene, 10}}) {
        SCOPED_TRACE(game::to_string(shop));
        const Played dragged = play(shop, level, false);
        const Played tapped = play(shop, level, true);
        EXPECT_EQ(tapped.log, dragged.log);
        EXPECT_EQ(tapped.store, dragged.store);
    }
}

TEST(TapToPlace, ACoinTooBigShakesWhereItLiesAndCountsNoRefusal) {
    ShopDriver d;
    d.taps = true;
    auto* s = level_of(d, {{2, 7, 9}});  // 37 paid with 40: a change of 3
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    d.run(1);
    while (tt::Object* note = d.note_to_place()) d.move(note, d.slot_for(note));
    ASSERT_EQ(s->noteCount, 0);
    ASSERT_EQ(s->remainingAmountForTempUse, 3);

    tt::Object* five = d.coin(5);
    ASSERT_TRUE(d.press(five));
    // Answered as a refused drop: the coin shakes once, where it lies.
    bool shaken = false;
    for (auto* a : five->get_components<tt::Animation>())
        shaken = shaken || (a->kind == tt::Animation::Kind::Wiggle && !a->loop && a->enabled());
    EXPECT_TRUE(shaken);
    d.run(1);
    EXPECT_FALSE(five->destroyed());
    EXPECT_EQ(s->remainingAmountForTempUse, 3);
    // A tap is not a drop: the parents' report counts no coin refused.
    d.move(d.coin(2), d.at("wallet"));
    d.move(d.coin(1), d.at("wallet"));
    EXPECT_EQ(d.log_times("Money Complete").size(), 1u);
    EXPECT_EQ(s->servedCustomerCounter, 1);
}

// A second tap on a piece already gliding to its place does not catch it on the way.
TEST(TapToPlace, APieceOnItsWayIsNotCaughtAgain) {
    ShopDriver d;
    auto* s = level_of(d, {{9}});  // 20, paid with one 20
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    d.run(1);
    tt::Object* note = d.note_to_place();
    ASSERT_TRUE(note);
    ASSERT_TRUE(d.press(note));
    d.step();
    tt::Vec2 c;
    ASSERT_TRUE(d.centre(note, c));
    d.e.input().push_pointer({tt::PointerEvent::Type::Down, 0, c});
    d.step();
    d.e.input().push_pointer({tt::PointerEvent::Type::Up, 0, c});
    d.run(1);
    EXPECT_TRUE(note->destroyed());
    EXPECT_EQ(s->noteCount, 0);
}

}  // namespace
}  // namespace checkout_test
