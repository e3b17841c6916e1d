// The pace that follows the child: the rule from customers to steps, what a step draws within a
// level's range, and a level played through the counter with the switch on and off.
#include <gtest/gtest.h>

#include "ShopDriver.h"
#include "game/checkout/Pace.h"

namespace checkout_test {
namespace {

using game::GameState;
using game::Pace;

TEST(Pace, CustomerOutcomesStepThePace) {
    // The fields are read as paid, refused moves, and whether a hand was needed. Clean means paid
    // with no refusals and no hand; three refusals are hard, two are neither clean nor hard.
    const Pace::Customer clean{true, 0, false}, helped{true, 0, true}, unpaid{false, 0, false},
        slip{true, 2, false}, hard{true, 3, false}, hard_left{false, 7, true};
    struct Case {
        const char* what;
        // Counts holds the step, the clean customers in a row and the hard ones so far. Changing
        // the step sets both counters back to 0.
        Pace::Counts from;
        std::vector<Pace::Customer> customers;
        Pace::Counts to;
    };
    // The two counters are cleared by different things. In hard, slip, hard the slip leaves the
    // hard count at 1, so the second hard one makes 2 and the step falls to -1. In hard, clean,
    // hard the clean one clears it, so the count ends at 1 and the step stays. At either end of -2
    // to 2 the step holds, but the counters are still cleared.
    const std::vector<Case> cases = {
        {"five clean go up", {}, {clean, clean, clean, clean, clean}, {1, 0, 0}},
        {"four clean wait for a fifth", {}, {clean, clean, clean, clean}, {0, 4, 0}},
        {"a refused move starts the run again",
         {},
         {clean, clean, clean, clean, slip, clean, clean, clean, clean},
         {0, 4, 0}},
        {"a hand needed starts it again", {0, 4, 0}, {helped, clean}, {0, 1, 0}},
        {"a customer who left is not served", {0, 4, 0}, {unpaid}, {0, 0, 0}},
        {"two hard go down", {}, {hard, hard}, {-1, 0, 0}},
        {"hard counts paid or not", {1, 0, 0}, {hard_left, hard}, {0, 0, 0}},
        {"two refused is not hard", {}, {slip, slip, slip}, {0, 0, 0}},
        {"a mild one between two hard ones", {}, {hard, slip, hard}, {-1, 0, 0}},
        {"a clean one between them starts again", {}, {hard, clean, hard}, {0, 0, 1}},
        {"the top holds", {2, 4, 0}, {clean}, {2, 0, 0}},
        {"the bottom holds", {-2, 0, 1}, {hard}, {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        Pace::Counts n = c.from;
        // After takes the old counts and returns the new ones, so a whole run of customers is a
        // plain fold from the starting counts.
        for (const Pace::Customer& k : c.customers) n = Pace::After(n, k);
        EXPECT_EQ(n.step, c.to.step) << c.what;
        EXPECT_EQ(n.clean, c.to.clean) << c.what;
        EXPECT_EQ(n.hard, c.to.hard) << c.what;
    }
}

TEST(Pace, EachStepDrawsWithinTheLevelsRange) {
    struct Case {
        int32_t step, lo, hi, from, to;
    };
    // Step 0 keeps the whole range, one step either way keeps the half on that side, and two steps
    // keep just the end. An odd range shares its middle: 1 to 5 gives 1 to 3 and 3 to 5. A range
    // of 1 to 2 splits into 1 and 2, and a single value stays itself. A step beyond the ends, such
    // as 9, acts as the top one.
    for (const Case& c : std::vector<Case>{{-2, 1, 5, 1, 1},
                                           {-1, 1, 5, 1, 3},
                                           {0, 1, 5, 1, 5},
                                           {1, 1, 5, 3, 5},
                                           {2, 1, 5, 5, 5},
                                           {-1, 1, 2, 1, 1},
                                           {1, 1, 2, 2, 2},
                                           {-2, 3, 3, 3, 3},
                                           {2, 3, 3, 3, 3},
                                           {9, 1, 4, 4, 4}}) {
        const auto [from, to] = Pace::Baskets(c.step, c.lo, c.hi);
        EXPECT_EQ(from, c.from) << c.step << " in " << c.lo << ".." << c.hi;
        EXPECT_EQ(to, c.to) << c.step << " in " << c.lo << ".." << c.hi;
    }
    // Change in minor units: play money counts ones, a real money's whole unit is 100.
    EXPECT_TRUE(Pace::ChangeFits(-2, 0, 1));
    // The last argument is the size of a whole unit, so 200 at 100 a unit is a change of 2, which
    // the lowest step accepts, while 3 is too much.
    EXPECT_TRUE(Pace::ChangeFits(-2, 200, 100));
    EXPECT_FALSE(Pace::ChangeFits(-2, 3, 1));
    EXPECT_FALSE(Pace::ChangeFits(-1, 6, 1));
    EXPECT_TRUE(Pace::ChangeFits(0, 9, 1));
    // 150 at 100 a unit is one and a half units, too little for step 1; at step 2 a change of 5
    // passes and 4 does not.
    EXPECT_FALSE(Pace::ChangeFits(1, 150, 100));
    EXPECT_TRUE(Pace::ChangeFits(2, 5, 1));
    EXPECT_FALSE(Pace::ChangeFits(2, 4, 1));
}

// The baskets and their change as a drinks level of 1 to 5 items and eight customers draws them.
struct Drawn {
    std::vector<std::vector<int32_t>> items;
    std::vector<int32_t> change;
};
// Starts a new level in its own driver and reads back what was drawn. The two settings are stored
// before the level starts, since the draw happens then. Comparing two results only makes sense
// because a fresh driver draws the same way each time.
Drawn draw(int32_t adapt, int32_t step) {
    ShopDriver d;
    EXPECT_TRUE(d.ok) << d.error;
    d.e.store().set("Adapt", adapt);
    d.e.store().set("PaceB", step);
    auto* s = d.start_made_level(GameState::BeverageScene,
                                 d.make_level<game::LevelPropertiesBeverage>(1, 1, 5, 8), 1);
    Drawn out;
    int32_t objective = 0;
    for (size_t i = 0; i < s->customerNo_OfItems.size(); ++i) {
        const auto& row = s->recipeItemsNumbers[i];
        // Only the first customerNo_OfItems[i] entries of the row belong to this customer's
        // basket.
        out.items.emplace_back(row.begin(), row.begin() + s->customerNo_OfItems[i]);
        int32_t bill = 0;
        for (int32_t item : out.items.back()) bill += d.price(item);
        objective += bill;
        // The change is what the raised bill adds: a bill of 37 is paid with 40 and leaves 3.
        out.change.push_back(game::RaisedBill(bill, s->money()) - bill);
    }
    EXPECT_EQ(objective, s->levelObjective) << "the goal is what the baskets hold";
    return out;
}

TEST(Pace, ALevelDrawsAtItsShopsStepOnlyWithTheSwitchOn) {
    const Drawn as_set = draw(0, 0);
    const Drawn off = draw(0, -2);
    EXPECT_EQ(off.items, as_set.items) << "a step stored while the switch is off changes nothing";
    EXPECT_EQ(draw(1, 0).items, as_set.items) << "step 0 is the level as it is set";

    const Drawn low = draw(1, -2), high = draw(1, 2);
    for (size_t i = 0; i < low.items.size(); ++i) {
        // At the lowest step each basket is one item with a change of at most 2; at the highest it
        // is five items with a change of at least 5.
        EXPECT_EQ(low.items[i].size(), 1u) << i;
        EXPECT_LE(low.change[i], 2) << i;
        EXPECT_EQ(high.items[i].size(), 5u) << i;
        EXPECT_GE(high.change[i], 5) << i;
    }
}

// Plays a level of one-item customers through the counter; `slips` greyed keys pressed per
// customer before the right ones.
void play(ShopDriver& d, int customers, int slips) {
    d.start_made_level(GameState::BeverageScene,
                       d.make_level<game::LevelPropertiesBeverage>(1, 1, 1, customers), 1);
    ASSERT_TRUE(d.play());
    int slipped = 0;
    int32_t called = 0;
    // The budget is 3000 s of game time turned into a number of turns, so a level that never ends
    // stops the loop and fails the check after it.
    for (int n = static_cast<int>(3000 / d.dt); n > 0 && !d.level_over(); --n) {
        game::ShopController* s = d.shop();
        // A new customer has been called, so the slips are counted afresh.
        if (s->customersCalled != called) {
            called = s->customersCalled;
            slipped = 0;
        }
        // Slips are made only while the calculator waits for a key. Each turn presses the first
        // greyed key found, and the right keys follow once the quota is used up.
        if (slipped < slips && d.key_to_press()) {
            for (auto& k : d.at("calculator")->children())
                if (auto* b = k->get_component<tt::Button>(); b && !b->interactable) {
                    d.press(k.get());
                    ++slipped;
                    break;
                }
            continue;
        }
        // act returns false when there is no move to make, and then a plain step lets time pass.
        if (!d.act()) d.step();
    }
    ASSERT_TRUE(d.level_over());
}

TEST(Pace, CustomersAtTheCounterMoveTheShopsStepAndAPinHoldsIt) {
    ShopDriver d;
    ASSERT_TRUE(d.ok) << d.error;
    auto& store = d.e.store();
    store.set("Adapt", 1);
    play(d, 5, 0);
    // The fallback of 9 is no valid step, so reading it back means nothing was stored. That is how
    // the next check shows the other shop's step was never written.
    EXPECT_EQ(store.get("PaceB", 9), 1) << "five customers served with no slip and no hand";
    EXPECT_EQ(store.get("PaceS", 9), 9) << "the other shops keep theirs";
    EXPECT_EQ(d.log_with("Pace: beverage").back(), "Pace: beverage 1");
    play(d, 2, 3);
    // Two hard customers take the step from 1 back to 0.
    EXPECT_EQ(store.get("PaceB", 9), 0) << "two customers with three refused moves each";

    store.set("PacePinB", 1);
    play(d, 2, 3);
    // Without the pin, two more hard customers would have taken the step to -1.
    EXPECT_EQ(store.get("PaceB", 9), 0) << "pinned";
}

}  // namespace
}  // namespace checkout_test
