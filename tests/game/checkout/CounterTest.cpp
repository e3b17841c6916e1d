// The counter: items over the conveyor, the scanner, the calculator keys and packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ShopDriver.h"
#include "game/checkout/LevelProperties.h"

namespace checkout_test {
namespace {

using game::GameState;

// Both helpers below walk this list, so a calculator key left out of it could be open or show a
// hand without a test noticing. The names must match the scene's objects under "calculator".
const char* kKeys[] = {"0", "1", "2", "3",    "4",     "5",     "6",
                       "7", "8", "9", "Plus", "Total", "Minus", "Clear"};

// One customer with this basket (in drawing order), briefing passed.
template <class Props = game::LevelPropertiesBeverage>
game::ShopController* serve(ShopDriver& d, std::vector<int32_t> basket,
                            GameState state = GameState::BeverageScene) {
    // The basket's size goes into the made level twice, so the level and the forced basket agree
    // on the number of items. The basket is forced once the level has started but before play().
    const int n = static_cast<int>(basket.size());
    auto* s = d.start_made_level(state, d.make_level<Props>(1, n, n, 1), 1);
    d.force_baskets({basket});
    d.play();
    return s;
}

// Being active is not enough, because the calculator is active while it still grows. It counts as
// open only when it has settled and stands at nearly full scale; at 0.5 it is still closed.
bool calculator_open(ShopDriver& d) {
    tt::Object* calc = d.at("calculator");
    return calc->active_self() && ShopDriver::settled(calc) && calc->local_scale().x > 0.99f;
}

std::set<std::string> pressable_keys(ShopDriver& d) {
    std::set<std::string> out;
    for (const char* k : kKeys)
        if (d.pressable(k)) out.insert(k);
    return out;
}
// The keys whose guiding hand is switched on, whether or not the key itself can be pressed. A key
// whose hand is not found is left out.
std::set<std::string> hands(ShopDriver& d) {
    std::set<std::string> out;
    for (const char* k : kKeys)
        if (tt::Object* h = d.at(std::string("calculator/") + k + "/Hand"); h && h->active_self())
            out.insert(k);
    return out;
}

TEST(Counter, ItemsComeOverTheCounterFromTheEndOfTheBasket) {
    ShopDriver d;
    auto* s = serve(d, {4, 7, 2});
    ASSERT_TRUE(d.serve_until_wallet());
    EXPECT_EQ(
        d.log_with("ITEM INDEX IS: "),
        (std::vector<std::string>{"ITEM INDEX IS: 2", "ITEM INDEX IS: 7", "ITEM INDEX IS: 4"}));
    std::vector<std::string> copies;
    for (auto& c : s->cloneObjects) copies.push_back(c.get() ? c->name() : "<none>");
    EXPECT_EQ(copies, (std::vector<std::string>{"2(Clone)", "7(Clone)", "4(Clone)"}));
    for (auto& c : s->cloneObjects) EXPECT_EQ(c->tag(), "Clone");
}

// The keys that open for a price, the hand that leads through them, and what a wrong press does.
TEST(Counter, KeysOpenForOneAndTwoDigitPricesAndLeadToPlusOrTotal) {
    struct Case {
        const char* what;
        GameState shop;
        std::vector<int32_t> basket;  // the last one comes first
        std::string price;
        // Compared as a whole set, so a key that opens without being listed fails as surely as one
        // that stays shut.
        std::set<std::string> open;
        const char* early;  // a press that must change nothing, or nullptr
    };
    // Item numbers stand for prices within one shop: in the beverage shop 3 costs 7, 5 costs 10, 6
    // costs 11 and 7 costs 12. In {2, 3} item 3 arrives first with item 2 still to come, so Plus
    // closes the entry. 11 uses the same key twice, so its set holds "1" once and there is no
    // second digit to press too early.
    const Case cases[] = {
        {"7, more to come", GameState::BeverageScene, {2, 3}, "7", {"7", "Plus"}, "Plus"},
        {"7, the last item", GameState::BeverageScene, {3}, "7", {"7", "Total"}, "Total"},
        {"10", GameState::BeverageScene, {5}, "10", {"1", "0", "Total"}, "0"},
        {"11", GameState::BeverageScene, {6}, "11", {"1", "Total"}, nullptr},
        {"12", GameState::BeverageScene, {7}, "12", {"1", "2", "Total"}, "2"},
        {"35, more to come", GameState::FastFoodScene, {1, 9}, "35", {"3", "5", "Plus"}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShopDriver d;
        auto* s = c.shop == GameState::FastFoodScene
                      ? serve<game::LevelPropertiesFastFood>(d, c.basket, c.shop)
                      : serve(d, c.basket, c.shop);
        ASSERT_TRUE(d.run_until([&] { return calculator_open(d); }, 10));
        EXPECT_EQ(d.label("HUD/PriceBox/Price"), c.price);
        EXPECT_EQ(pressable_keys(d), c.open);
        EXPECT_EQ(hands(d), (std::set<std::string>{c.price.substr(0, 1)}))
            << "the hand on the first digit only";
        EXPECT_TRUE(d.shown("CalculatorBack"));
        // Only the first item to arrive is keyed in here, so a basket of more than one leaves
        // something to add and closes with Plus; a single item closes with Total.
        const std::string closing = c.basket.size() > 1 ? "Plus" : "Total";
        if (c.early) {
            d.press(d.at(std::string("calculator/") + c.early));
            EXPECT_EQ(d.label("calculator/Display"), "") << "pressed too early: nothing";
            EXPECT_EQ(d.label("HUD/BillBox/Bill"), "0");
        }
        // For 35 the hand must be on 3, then the display reads "3", then the hand must be on 5 and
        // the display reads "35". For 11 it has to come back to the same key.
        std::string keyed;
        for (char digit : c.price) {
            const std::string k(1, digit);
            EXPECT_TRUE(hands(d).count(k)) << "the hand shows the key to press, " << k;
            d.press(d.at("calculator/" + k));
            keyed += digit;
            EXPECT_EQ(d.label("calculator/Display"), keyed);
        }
        EXPECT_EQ(hands(d), (std::set<std::string>{closing})) << "then on the closing key";
        d.press(d.at("calculator/" + closing));
        EXPECT_EQ(d.label("calculator/Display"), c.price + (closing == "Plus" ? "+" : ""));
        // The bill equals the price because this is the customer's first item and the bill started
        // at 0.
        EXPECT_EQ(d.label("HUD/BillBox/Bill"), c.price);
        // The two waits bracket the delay before packing: about 0.55 seconds after the closing key
        // the keys are shut and the item cannot be dragged yet, and a second later it can.
        d.run(0.55f);
        EXPECT_TRUE(pressable_keys(d).empty());
        EXPECT_TRUE(hands(d).empty());
        EXPECT_EQ(d.label("calculator/DuplicateString"), d.label("calculator/Display"))
            << "the entry joins the tape";
        EXPECT_FALSE(d.shown("CalculatorBack"));
        EXPECT_FALSE(ShopDriver::collider_on(s->cloneObjects[0].get()))
            << "not draggable before its hand shows";
        d.run(1.0f);
        EXPECT_TRUE(d.shown("HandItem"));
        EXPECT_TRUE(ShopDriver::collider_on(s->cloneObjects[0].get()));
    }
}

TEST(Counter, BillAndTapeGrowOverACustomerAndTheDisplayMakesRoom) {
    ShopDriver d;
    serve(d, {3, 2, 7});  // arrive 12, 5, 7
    // Taken before the first entry, as the reference for both the narrowed display and the
    // restored one.
    const float width = d.at("calculator/Display")->get_component<tt::Rect>()->width;
    std::vector<std::string> bills;
    std::string bill = "0";
    ASSERT_TRUE(d.run_until(
        [&] {
            // Looks at the bill before acting, so each new total is noted once and the opening "0"
            // is not: 12, then 12 + 5 = 17, then 17 + 7 = 24.
            if (d.label("HUD/BillBox/Bill") != bill)
                bills.push_back(bill = d.label("HUD/BillBox/Bill"));
            // Stops before act() can tap the wallet, so the tape and the width can be checked
            // while the customer is still there.
            if (d.wallet_to_tap()) return true;
            d.act();
            return false;
        },
        60));
    EXPECT_EQ(bills, (std::vector<std::string>{"12", "17", "24"}));
    EXPECT_EQ(d.label("calculator/DuplicateString"), "12+5+7");
    EXPECT_FLOAT_EQ(d.at("calculator/Display")->get_component<tt::Rect>()->width, width - 630);
    // The hand-over gives the next customer a clean calculator.
    d.press(d.wallet_to_tap());
    // act() runs first on every check and keeps the payment going. The wait ends only when it
    // finds nothing to do and the customer is leaving.
    ASSERT_TRUE(d.run_until([&] { return !d.act() && d.shop()->customer_leaving(); }, 30));
    d.run(5.1f);
    EXPECT_FLOAT_EQ(d.at("calculator/Display")->get_component<tt::Rect>()->width, width);
    EXPECT_EQ(d.label("calculator/DuplicateString"), "");
    EXPECT_EQ(d.label("HUD/BillBox/Bill"), "0");
}

// "Total" stays pressable until the calculator closes.
TEST(Counter, ASecondMatchingTotalBeforeTheCalculatorClosesAddsNothing) {
    ShopDriver d;
    serve(d, {3});
    ASSERT_TRUE(d.run_until([&] { return calculator_open(d); }, 10));
    d.press(d.at("calculator/7"));
    d.press(d.at("calculator/Total"));
    // No time is run between these presses, so they land while the calculator is still open. Were
    // each one added, the bill would read 21.
    d.press(d.at("calculator/Total"));
    d.press(d.at("calculator/Total"));
    EXPECT_EQ(d.label("HUD/BillBox/Bill"), "7");
    // Long enough for an addition that comes late to show in the second check.
    d.run(2);
    EXPECT_EQ(d.label("HUD/BillBox/Bill"), "7");
}

TEST(Counter, ClearLeavesAnEntryThatCannotBeCompleted) {
    ShopDriver d;
    serve(d, {7});
    ASSERT_TRUE(d.run_until([&] { return calculator_open(d); }, 10));
    EXPECT_FALSE(d.pressable("Clear")) << "the data keeps Clear and Minus out of a child's way";
    EXPECT_FALSE(d.pressable("Minus"));
    d.press(d.at("calculator/1"));
    d.shop()->OnInputCalculator(d.at("calculator/Clear"));  // as if it could be pressed
    EXPECT_EQ(d.label("calculator/Display"), "");
    // With the display emptied, 1 does not open again, so 12 can no longer be keyed in. The 2 and
    // Total that follow must leave the bill at 0.
    EXPECT_FALSE(d.pressable("1"));
    d.press(d.at("calculator/2"));
    d.press(d.at("calculator/Total"));
    EXPECT_EQ(d.label("HUD/BillBox/Bill"), "0");
}

TEST(Counter, FivePackedItemsLieSideBySideAndTheWalletFollows) {
    ShopDriver d;
    auto* s = serve(d, {1, 2, 3, 4, 5});
    tt::Object* light = d.at("ScanLight");
    // -1 means not seen yet. Only the first time the light goes on and the first time it goes off
    // after that are kept, so the later scans do not disturb the measurement.
    double on = -1, off = -1;
    ASSERT_TRUE(d.run_until(
        [&] {
            if (on < 0 && light->active_self()) on = d.e.time().time;
            // Needs the light to have been on first; otherwise the dark time before the first scan
            // would count as its end.
            if (on >= 0 && off < 0 && !light->active_self()) off = d.e.time().time;
            if (d.wallet_to_tap()) return true;
            d.act();
            return false;
        },
        120));
    EXPECT_NEAR(off - on, 1.0, 0.02) << "the scan light shows for a second";
    EXPECT_EQ(d.played("scan"), 5u);
    EXPECT_EQ(s->itemsOnTrayCount, 5);
    EXPECT_EQ(d.log_times("Item onto Tray").size(), 1u);
    const float c = -150, w = 150;  // the bag's centre and every template's width
    // Places alternate outwards from the centre in packing order: -150, -300, 0, -450, 150.
    const float expected[] = {c, c - w, c + w, c - 2 * w, c + 2 * w};
    for (size_t i = 0; i < 5; ++i) {
        tt::Object* item = s->cloneObjects[i].get();
        // The item carries more than one position tween, and the second is the one that ends in
        // the bag, so this depends on the order of its components. The target is read, not where
        // the item happens to be.
        auto* onto = item->get_components<tt::TweenPosition>()[1];
        EXPECT_FLOAT_EQ(onto->to.x, expected[i]) << i;
        EXPECT_FALSE(item->get_component<tt::Image>()->enabled())
            << "packed: its picture shows in the bag";
        EXPECT_TRUE(d.shown("Bag/items/" + item->name()));
    }
    // The basket is done: the wallet comes, its hand a second later, and a tap hides the hand.
    EXPECT_EQ(d.label("HUD/PriceBox/Price"), "0");
    EXPECT_FALSE(ShopDriver::collider_on(s->CustomersArray[0].get()));
    EXPECT_FALSE(d.shown("HandWallet"));
    // The wallet's hand was still hidden just above, so this second is the delay being tested.
    d.run(1.0f);
    EXPECT_TRUE(d.shown("HandWallet"));
    d.press(d.wallet_to_tap());
    EXPECT_FALSE(d.shown("HandWallet"));
}

// The bag once showed one small picture per kind of item: two equal items sat on one spot, and a
// child could not count what was packed.
TEST(Counter, EveryPackedItemShowsInItsOwnPlaceInPackingOrder) {
    struct Case {
        GameState shop;
        std::vector<int32_t> basket;  // the largest a level can draw, kinds repeated
    };
    const Case cases[] = {
        {GameState::BeverageScene, {2, 2, 9, 2, 9}},
        {GameState::BakeryScene, {11, 1, 11, 11, 1}},
        {GameState::FastFoodScene, {9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(game::to_string(c.shop));
        ShopDriver d;
        game::ShopController* s = c.shop == GameState::BakeryScene
                                      ? serve<game::LevelPropertiesBakery>(d, c.basket, c.shop)
                                  : c.shop == GameState::FastFoodScene
                                      ? serve<game::LevelPropertiesFastFood>(d, c.basket, c.shop)
                                      : serve(d, c.basket, c.shop);
        ASSERT_TRUE(d.serve_until_wallet());
        struct Seen {
            float x, y, w, h;
            int32_t sprite;
        };
        // Measures an object in stage coordinates, so things under different parents can be
        // compared. The sprite stays -1 for an object without an Image.
        auto box_of = [&](const tt::Object* o) {
            Seen b{0, 0, 0, 0, -1};
            EXPECT_TRUE(d.e.stage_box(*o, b.x, b.y, b.w, b.h));
            if (auto* im = o->get_component<tt::Image>()) b.sprite = im->sprite.id;
            return b;
        };
        std::vector<Seen> packed;
        // Pictures that are switched off are skipped, so what remains is what a player sees in the
        // bag.
        for (auto& pic : d.at("Bag/items")->children())
            if (pic->active_in_hierarchy()) packed.push_back(box_of(pic.get()));
        // The order of the children need not be the order on the screen. Sorting by left edge
        // gives left to right, which the neighbour check below also relies on.
        std::sort(packed.begin(), packed.end(), [](auto& a, auto& b) { return a.x < b.x; });
        std::vector<int32_t> sprites, expected;
        for (const Seen& p : packed) sprites.push_back(p.sprite);
        // Items arrive from the end of the basket, so it is read backwards: {2, 2, 9, 2, 9} must
        // show as 9, 2, 9, 2, 2. Repeats count, so two equal items need two pictures.
        for (auto it = c.basket.rbegin(); it != c.basket.rend(); ++it)
            expected.push_back(box_of(d.at("Rack/" + std::to_string(*it))).sprite);
        EXPECT_EQ(sprites, expected) << "left to right as they were packed";
        // The first item to arrive serves as the size reference for the whole bag.
        const Seen bag = box_of(d.at("Bag")), belt = box_of(s->cloneObjects[0].get());
        for (size_t i = 0; i < packed.size(); ++i) {
            const Seen& p = packed[i];
            EXPECT_GE(p.w, 0.8f * belt.w) << i << ": about the size it had on the belt";
            EXPECT_TRUE(p.x >= bag.x && p.y >= bag.y && p.x + p.w <= bag.x + bag.w &&
                        p.y + p.h <= bag.y + bag.h)
                << i << " lies in the bag";
            if (i > 0) {
                // The left neighbour's right edge may touch this picture's left edge but not pass
                // it.
                EXPECT_LE(packed[i - 1].x + packed[i - 1].w, p.x) << i << " has its own place";
            }
        }
        // The customer pays and goes: the bag is empty again, its copies gone with the customer.
        ASSERT_TRUE(d.run_until(
            [&] {
                d.act();
                return s->customer_leaving();
            },
            60));
        d.run(5.5f);
        size_t left = 0;
        for (auto& pic : d.at("Bag/items")->children()) {
            EXPECT_FALSE(pic->active_self()) << pic->name();
            ++left;
        }
        // Equal to the number of kinds on the rack only if the extra copies made for repeated
        // items have been removed, not merely hidden.
        EXPECT_EQ(left, s->rackOfItems.get()->child_count()) << "one picture a kind, as before";
    }
}

// Its delayed toggle once showed the wallet's hand after the tap, beside the money hand, on a
// wallet that could no longer be tapped.
TEST(Counter, WalletTappedBeforeItsHandCameShowsNoWalletHand) {
    ShopDriver d;
    serve(d, {3});
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    EXPECT_FALSE(d.shown("HandWallet"));
    EXPECT_TRUE(d.shown("HandMoney"));
    // Runs past the moment when the wallet's hand would have come had the wallet not been tapped.
    d.run(1.0f);
    EXPECT_FALSE(d.shown("HandWallet"));
    EXPECT_TRUE(d.shown("HandMoney"));
}

TEST(Counter, APauseDuringTheRideHoldsTheBelt) {
    ShopDriver d;
    serve(d, {1});
    ASSERT_TRUE(d.run_until([&] { return !d.log_times("ITEM INDEX IS: 1").empty(); }, 5));
    const double placed = d.log_times("ITEM INDEX IS: 1")[0];
    auto* belt = d.at("Counter/Belt")->get_component<tt::SpriteAnimation>();
    // Half a second is short of the 1.1 at which the belt starts, so the pause falls before the
    // ride moves.
    d.run(0.5f);
    d.e.input().push_back_key();
    d.run(10);
    EXPECT_FALSE(belt->enabled()) << "nothing moved while paused";
    d.press(d.at("BlackBG/PauseDialog/Resume"));
    // If the belt never starts or stops within the wait, these stay at -1 and the comparisons
    // below fail.
    double started = -1, stopped = -1;
    d.run_until(
        [&] {
            if (started < 0 && belt->enabled()) started = d.e.time().time;
            if (started >= 0 && stopped < 0 && !belt->enabled()) stopped = d.e.time().time;
            return stopped >= 0;
        },
        10);
    // Measured from the moment the item was placed. A clock that ran on through the ten paused
    // seconds would give about 11.1 here instead of 1.1.
    EXPECT_NEAR(started - placed, 1.1, 0.02);
    EXPECT_NEAR(stopped - placed, 4.3, 0.02) << "playing time, not counting the pause";
}

}  // namespace
}  // namespace checkout_test
