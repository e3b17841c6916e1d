// Paying with the wallet's notes, giving change, and the hand-over to the next customer.
#include <gtest/gtest.h>

#include "ShopDriver.h"
#include "game/checkout/LevelProperties.h"

namespace checkout_test {
namespace {

using game::GameState;

// Counts the play-money coins of one value still on the tray. Their names are the bare value, as
// in "5(Clone)", and destroyed coins are left out.
size_t coins(ShopDriver& d, int value) {
    size_t n = 0;
    for (auto& c : d.at("MoneyTray")->children())
        n += !c->destroyed() && c->tag() == "Clone" &&
             c->name() == std::to_string(value) + "(Clone)";
    return n;
}
// The log's lines since the mark.
std::vector<std::string> lines_since(ShopDriver& d, size_t mark) {
    // The mark is the number of lines the log held earlier, which is also the index of the first
    // line written after it.
    std::vector<std::string> out;
    for (size_t i = mark; i < d.e.log().lines().size(); ++i)
        out.push_back(d.e.log().lines()[i].text);
    return out;
}

// Every raised bill of the table, both ends of each row, and bills above 90: the notes dealt add
// up to what the customer hands over, so every payment can end.
TEST(Payment, NotesForEveryRaisedBillAddUpToWhatIsHandedOver) {
    struct Case {
        int bill;
        std::vector<int> notes;
    };
    // Bills are raised to a multiple of ten and split from the largest note down: as many 50s as
    // fit, then 20s, then at most one 10. So 137 becomes 140 and is paid 50, 50, 20, 20, and 175
    // becomes 180 and is paid 50, 50, 50, 20, 10.
    const Case cases[] = {
        {1, {10}},
        {10, {10}},
        {11, {20}},
        {20, {20}},
        {21, {20, 10}},
        {30, {20, 10}},
        {31, {20, 20}},
        {40, {20, 20}},
        {41, {50}},
        {50, {50}},
        {51, {50, 10}},
        {60, {50, 10}},
        {61, {50, 20}},
        {70, {50, 20}},
        {71, {50, 20, 10}},
        {80, {50, 20, 10}},
        {81, {50, 20, 20}},
        {90, {50, 20, 20}},
        {91, {50, 50}},
        {100, {50, 50}},
        {137, {50, 50, 20, 20}},
        {175, {50, 50, 50, 20, 10}},
    };
    ShopDriver d;
    // One level with one customer for each case. The basket itself does not matter, as its bill is
    // overwritten below.
    level_of(d, std::vector<std::vector<int32_t>>(std::size(cases), {1}));
    // Where the scene data sends a note out of the wallet.
    const float step = d.at("wallet/10Note")->get_components<tt::TweenPosition>()[0]->to.x;
    for (const Case& c : cases) {
        SCOPED_TRACE("bill " + std::to_string(c.bill));
        ASSERT_TRUE(d.serve_until_wallet());
        // The bill has to be replaced before the wallet is tapped, because the tap picks the notes
        // from it.
        d.shop()->bill = c.bill;  // as if keyed
        d.press(d.wallet_to_tap());
        // Integer division rounds up to the next ten and leaves exact tens alone: 37 gives 46 / 10
        // * 10 = 40, and 40 gives 49 / 10 * 10 = 40.
        const int raised = (c.bill + 9) / 10 * 10;
        std::vector<int> dealt;
        int sum = 0;
        for (auto* n : notes(d)) {
            // stoi stops at the first character that is not a digit, so "20Note(Clone)" reads as
            // 20.
            dealt.push_back(std::stoi(n->name()));
            sum += dealt.back();
            // Only a single note is checked against the scene's own position.
            if (c.notes.size() == 1) {
                EXPECT_FLOAT_EQ(n->get_components<tt::TweenPosition>()[0]->to.x, step)
                    << "a note alone lies where the scene data puts it";
            }
        }
        EXPECT_EQ(dealt, c.notes);
        EXPECT_EQ(sum, raised);
        EXPECT_EQ(d.label("HUD/PaidBox/Amount"), std::to_string(raised));
        EXPECT_EQ(d.label("HUD/ChangeBox/Amount"), std::to_string(raised - c.bill));
        EXPECT_EQ(d.shop()->noteCount, static_cast<int>(c.notes.size()));
        // The child pays and gives change; the next customer comes.
        const std::string served = d.label("HUD/CustomersBox/Served");
        ASSERT_TRUE(d.run_until(
            [&] {
                d.act();
                return d.label("HUD/CustomersBox/Served") != served || d.level_over();
            },
            40));
    }
    // Ten of the bills up to 91 end in 1, and 137 and 175 make twelve. The other ten bills need no
    // change, so they never log this line.
    EXPECT_EQ(d.log_times("Money Complete").size(), 12u)
        << "each bill that is not a multiple of ten had change";
}

TEST(Payment, TheLogTellsTheNoteChoice) {
    struct Case {
        std::vector<int32_t> basket;
        std::vector<std::string> lines;
    };
    // The second total appears only when the bill was raised, so 50 and 90 do not have it. The
    // quotient is taken from the raised amount, 40 / 50 = 0.8 and 90 / 50 = 1.8, and is not logged
    // for 50 or 100, which 50s pay exactly.
    const Case cases[] = {
        {{2, 7, 9},
         {"TOTAL BILL IS : 37", "TOTAL BILL : 40", "bill/50 : 0.8", "Show Two note of 20"}},
        {{9, 9, 5}, {"TOTAL BILL IS : 50", "Show One note of 50"}},
        {{9, 9, 9, 9, 6},
         {"TOTAL BILL IS : 91", "TOTAL BILL : 100", "Show One note of 50", "Show One note of 50"}},
        {{9, 9, 9, 8, 8},
         {"TOTAL BILL IS : 90", "bill/50 : 1.8", "Show One note of 50", "Show Two note of 20"}},
    };
    for (const Case& c : cases) {
        ShopDriver d;
        level_of(d, {c.basket});
        ASSERT_TRUE(d.serve_until_wallet());
        // Marked just before the tap, so that what was logged while serving stays out of the
        // comparison.
        const size_t mark = d.e.log().lines().size();
        d.press(d.wallet_to_tap());
        EXPECT_EQ(lines_since(d, mark), c.lines);
    }
}

TEST(Payment, ExactChangeOnlyAndACoinTooBigIsRefused) {
    ShopDriver d;
    auto* s = level_of(d, {{2, 7, 9}});  // 5 + 12 + 20 = 37
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    EXPECT_EQ(d.label("HUD/ChangeBox/Amount"), "3");
    EXPECT_TRUE(d.shown("HandMoney"));
    auto dealt = notes(d);
    ASSERT_EQ(dealt.size(), 2u);
    d.run(1);
    // A 20 on the 10 slot is not taken.
    d.drag(dealt[0], d.at("MoneyTray/10"));
    EXPECT_FALSE(dealt[0]->destroyed());
    // A refused note still counts as one to place.
    EXPECT_EQ(s->noteCount, 2);
    EXPECT_TRUE(d.shown("HandMoney")) << "the hand stays on the note still to place";
    d.run(1.5f);
    d.drag(dealt[0], d.at("MoneyTray/20"));
    EXPECT_EQ(s->noteCount, 1);
    // No coins are laid out while a note is still to be placed.
    EXPECT_EQ(coins(d, 1), 0u);
    d.drag(dealt[1], d.at("MoneyTray/20"));
    EXPECT_EQ(s->noteCount, 0);
    // One sound for each accepted note; the refused drop made none.
    EXPECT_EQ(d.played("note"), 2u);
    EXPECT_EQ(coins(d, 1), 5u);
    EXPECT_EQ(coins(d, 2), 4u);
    EXPECT_EQ(coins(d, 5), 1u);
    EXPECT_TRUE(d.shown("HandMoneyReturn"));
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "0") << "not credited while change is owed";

    tt::Object* five = d.coin(5);
    d.drag(five, d.at("wallet"));
    EXPECT_FALSE(five->destroyed()) << "5 is more than the 3 owed";
    EXPECT_EQ(s->remainingAmountForTempUse, 3);
    d.run(2);
    // The squared distance is under 4, so the coin is within 2 units of its pile.
    EXPECT_LT((five->local_position() - d.at("MoneyTray/5")->local_position()).sqr_length(), 4.f)
        << "it drifts home";
    d.drag(d.coin(2), d.at("wallet"));
    EXPECT_EQ(s->remainingAmountForTempUse, 1);
    d.drag(d.coin(2), d.at("wallet"));
    EXPECT_EQ(s->remainingAmountForTempUse, 1) << "2 is more than the 1 owed";
    EXPECT_TRUE(d.log_times("Money Complete").empty());
    // The bar is looked up before the last coin, because its parent is hidden once the change is
    // complete. The image can still be read afterwards, which is how the fill is checked to have
    // stopped.
    tt::Image* bar =
        s->CustomersArray[0]->find("ProgressBar/CustomerBar")->get_component<tt::Image>();
    d.drag(d.coin(1), d.at("wallet"));
    EXPECT_EQ(d.log_times("Money Complete").size(), 1u);
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "37") << "the bill, not what was handed over";
    EXPECT_EQ(s->servedCustomerCounter, 1);
    // Two coins were accepted, yet the sound is counted once, when the change was completed.
    EXPECT_EQ(d.played("coin"), 1u);
    EXPECT_FALSE(s->CustomersArray[0]->find("ProgressBar")->active_self());
    EXPECT_TRUE(s->customer_leaving());
    const float fill = bar->fillAmount();
    d.run(2);
    // Compared exactly, because even a small drain over the 2 s would mean the patience was still
    // running.
    EXPECT_EQ(bar->fillAmount(), fill) << "the patience bar stopped";
}

// Five 1s toward a change of 6 leave a 1 owed and none of the supply can pay it: one more 1 is
// laid out, and only then.
TEST(Payment, TheChangeCanAlwaysBeFinished) {
    ShopDriver d;
    auto* s = level_of(d, {{7, 7}});  // 24: 30 paid, change 6
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    d.run(1);
    for (tt::Object* note : notes(d)) {
        // The slot is named after the note's first two characters, "20" or "10".
        d.drag(note, d.at("MoneyTray/" + note->name().substr(0, 2)));
        d.run(1.5f);
    }
    ASSERT_EQ(s->remainingAmountForTempUse, 6);
    // Four of the five 1s bring the 6 down to 2. A 2 from the tray can still finish it, so the one
    // 1 left is not topped up.
    for (int i = 0; i < 4; ++i) d.drag(d.coin(1), d.at("wallet"));
    EXPECT_EQ(coins(d, 1), 1u) << "a way to finish is left: no coin added";
    // The fifth 1 leaves 1 owed with only 2s and a 5 on the tray, all too big, so a fresh 1 is
    // laid out.
    d.drag(d.coin(1), d.at("wallet"));
    ASSERT_EQ(s->remainingAmountForTempUse, 1);
    ASSERT_EQ(coins(d, 1), 1u) << "a fresh 1 for the 1 still owed";
    EXPECT_TRUE(d.shown("HandMoneyReturn"));
    d.drag(d.coin(1), d.at("wallet"));
    EXPECT_EQ(d.log_times("Money Complete").size(), 1u);
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "24");
}

TEST(Payment, NoChangeIsCreditedAtTheTapAndTheLastNoteEndsTheCustomer) {
    ShopDriver d;
    auto* s = level_of(d, {{9, 9}});  // 40
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    EXPECT_EQ(d.label("HUD/ChangeBox/Amount"), "0");
    // With nothing to give back, the bill is credited at once, but the customer stays until the
    // last note is on its slot.
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "40");
    EXPECT_EQ(s->servedCustomerCounter, 1);
    EXPECT_FALSE(d.shown("HUD/PriceBox"));
    EXPECT_TRUE(d.shown("HUD/PaidBox"));
    EXPECT_FALSE(s->customer_leaving());
    auto dealt = notes(d);
    d.run(1);
    d.drag(dealt[0], d.at("MoneyTray/20"));
    EXPECT_FALSE(s->customer_leaving());
    d.drag(dealt[1], d.at("MoneyTray/20"));
    EXPECT_TRUE(s->customer_leaving());
    EXPECT_EQ(coins(d, 1), 5u) << "the coins come all the same, until the hand-over clears them";
    // Nothing is owed, so even the smallest coin is refused and the credit stays at 40.
    d.drag(d.coin(1), d.at("wallet"));
    EXPECT_EQ(coins(d, 1), 5u);
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "40");
    EXPECT_TRUE(d.log_times("Money Complete").empty());
}

TEST(Payment, TheHandOverClearsTheCounterInSevenSeconds) {
    ShopDriver d;
    auto* s = level_of(d, {{1, 2, 3}, {1}});  // 15: one 20, a 5 back
    ASSERT_TRUE(d.serve_until_wallet());
    // Plain pointers to the customer's item copies, used only at the 2 s check, before the
    // hand-over destroys them. The list in the controller is looked at again at 5 s, where each
    // entry must read as null.
    std::vector<tt::Object*> items;
    for (auto& c : s->cloneObjects) items.push_back(c.get());
    ASSERT_TRUE(d.run_until(
        [&] {
            d.act();
            return s->customer_leaving();
        },
        30));
    // All the times below count from the moment the last coin completed the change.
    const double t0 = d.log_times("Money Complete").at(0);
    // Waits until a fixed time after t0, so the waits do not add up their errors. The extra 0.02 s
    // lets what is due at exactly that second happen first.
    auto at = [&](double t) { d.run_until([&] { return d.e.time().time >= t0 + t + 0.02; }, 10); };
    EXPECT_FALSE(d.shown("calculator"));
    at(1);
    EXPECT_FALSE(d.shown("HUD/CoinsBox/CoinAnimation"));
    EXPECT_TRUE(d.shown("HUD/PriceBox"));
    EXPECT_FALSE(d.shown("HUD/PaidBox"));
    EXPECT_FALSE(d.shown("HUD/ChangeBox"));
    EXPECT_EQ(d.label("HUD/BillBox/Bill"), "0");
    // The scale tween is running backwards; the tray itself is still active now and hidden by the
    // 5 s check.
    EXPECT_FALSE(d.at("MoneyTray")->get_component<tt::TweenScale>()->forward()) << "folding away";
    at(2);
    for (const char* h : {"HandItem", "HandWallet", "HandMoney", "HandMoneyReturn"})
        EXPECT_FALSE(d.shown(h)) << h;
    for (tt::Object* item : items) {
        auto tweens = item->get_components<tt::TweenPosition>();
        EXPECT_TRUE(tweens[2]->enabled()) << "slides off";
        // The exit starts where the item came to rest, at the end of the second tween, and moves
        // 750 to the right at the same height.
        EXPECT_EQ(tweens[2]->from, tweens[1]->to);
        EXPECT_FLOAT_EQ(tweens[2]->to.x, tweens[1]->to.x + 750);
        EXPECT_FLOAT_EQ(tweens[2]->to.y, tweens[1]->to.y);
    }
    EXPECT_TRUE(s->CustomersArray[0]->get_components<tt::TweenPosition>()[1]->enabled())
        << "the customer walks off";
    at(5);
    for (auto& c : s->cloneObjects) EXPECT_FALSE(c.get()) << "every copy of the customer is gone";
    EXPECT_EQ(s->itemsOnTrayCount, 0);
    EXPECT_FALSE(d.shown("MoneyTray"));
    EXPECT_FALSE(d.shown("wallet"));
    EXPECT_FALSE(d.shown("Bag/items/1(Clone)")) << "the bag is empty for the next customer";
    // The first figure's bar is full again after its customer has gone.
    EXPECT_EQ(s->CustomersArray[0]
                  ->find("ProgressBar/CustomerBar")
                  ->get_component<tt::Image>()
                  ->fillAmount(),
              1.f);
    // Clearing is done by 5 s, but the next customer is not called until 7 s.
    EXPECT_EQ(d.log_with("CURRENT CUSTOMER").size(), 1u);
    at(7);
    ASSERT_EQ(d.log_with("CURRENT CUSTOMER").size(), 2u);
    EXPECT_NEAR(d.log_times("CURRENT CUSTOMER : 1CURRENT RECIPE INDEX: 0").at(0) - t0, 7.0,
                d.dt + 1e-3);
    EXPECT_TRUE(s->CustomersArray[1]->find("ProgressBar")->active_self());
}

// After the patience ran out the customer is leaving: a late note or coin pays nothing, takes
// noteCount below nothing, or starts a second hand-over.
TEST(Payment, ALatePaymentChangesNothingOnceThePatienceRanOut) {
    ShopDriver d;
    auto* s = level_of(d, {{2, 7, 9}, {2, 7, 9}});
    // Empties the patience bar almost completely and lets the game drain the rest, so the customer
    // leaves by the usual route and not by a direct call.
    auto run_out = [&](int figure) {
        s->CustomersArray[static_cast<size_t>(figure)]
            ->find("ProgressBar/CustomerBar")
            ->get_component<tt::Image>()
            ->set_fillAmount(0.002f);
        ASSERT_TRUE(d.run_until([&] { return s->customer_leaving(); }, 1));
    };
    // First customer: one note placed, the other placed late.
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    auto dealt = notes(d);
    d.run(1);
    d.drag(dealt[0], d.at("MoneyTray/20"));
    run_out(0);
    // Without the guard the late note would be taken and the coins laid out for a customer who is
    // already leaving.
    d.drag(dealt[1], d.at("MoneyTray/20"));
    EXPECT_EQ(s->noteCount, 0);
    EXPECT_EQ(coins(d, 1), 0u);
    // Second customer: both notes placed, the change given late.
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    // The notes are fetched again, since the earlier pointers belong to the first customer.
    dealt = notes(d);
    d.run(1);
    for (auto* n : dealt) d.drag(n, d.at("MoneyTray/20"));
    ASSERT_EQ(coins(d, 2), 4u);
    run_out(1);
    // A 2 and a 1 are exactly the 3 owed, so if late coins were still accepted the change would
    // complete and be logged.
    d.drag(d.coin(2), d.at("wallet"));
    d.drag(d.coin(1), d.at("wallet"));
    EXPECT_TRUE(d.log_times("Money Complete").empty());
    // Longer than the 7 s hand-over, so a second one started by mistake would show up as an extra
    // ending.
    d.run(8);
    EXPECT_EQ(d.log_times("Timer End").size(), 2u);
    EXPECT_EQ(d.log_times("Game End").size(), 1u);
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "0");
    EXPECT_EQ(s->servedCustomerCounter, 0);
    EXPECT_TRUE(d.shown("FailDialog"));
}

// The patience runs out with the customer's later steps still pending (the calculator about to
// open) or with the calculator open: the counter is cleared and stays so.
TEST(Payment, PatienceRunningOutMidItemLeavesNothingBehind) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "calculator open" : "calculator about to open");
        ShopDriver d;
        auto* s = level_of(d, {{7}, {1}});
        ASSERT_TRUE(d.run_until([&] { return d.label("HUD/PriceBox/Price") == "12"; }, 10));
        // The first pass ends the patience while the price is shown and the calculator is still to
        // come; the second waits until a key can be pressed.
        if (open) {
            ASSERT_TRUE(d.run_until([&] { return d.key_to_press() != nullptr; }, 2));
        }
        s->CustomersArray[0]
            ->find("ProgressBar/CustomerBar")
            ->get_component<tt::Image>()
            ->set_fillAmount(0.002f);
        ASSERT_TRUE(d.run_until([&] { return s->customer_leaving(); }, 0.45f));
        EXPECT_FALSE(d.shown("calculator"));
        EXPECT_FALSE(d.shown("CalculatorBack")) << "the backdrop goes with the calculator";
        // Long enough for steps that were already scheduled to fire, if they had not been
        // cancelled, and open the calculator again.
        d.run(1.5f);
        EXPECT_FALSE(d.shown("calculator"));
        EXPECT_FALSE(d.shown("CalculatorBack"));
        EXPECT_FALSE(d.shown("ScanLight"));
        EXPECT_FALSE(d.shown("HandItem"));
        d.run(4);
        EXPECT_FALSE(d.pressable("1"));
        EXPECT_FALSE(d.pressable("Total"));
        EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "0");
        // The next customer is served as usual, and the level ends once.
        ASSERT_TRUE(d.run_until(
            [&] {
                if (!d.act()) d.step();
                return d.level_over();
            },
            60));
        // Only the second customer's basket, a single item costing 3, was paid for; the 12 of the
        // one who left is not credited.
        EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "3");
        EXPECT_EQ(d.log_times("Game End").size(), 1u);
    }
}

}  // namespace
}  // namespace checkout_test
