// A level in a real currency, through the real input path: the labels show the money, the
// customer pays in its notes, the change is given from its pieces, and with cents the
// calculator keys the decimal mark. Play money is the rest of this folder.
#include <gtest/gtest.h>

#include "ShopDriver.h"

namespace checkout_test {
namespace {

using game::GameState;

// Counts the pieces of one pile still lying on the tray. Only direct children of MoneyTray with
// the tag "Clone" match, so the templates are left out, and a destroyed piece no longer counts
// even if it is still listed.
size_t pieces(ShopDriver& d, const std::string& name) {
    size_t n = 0;
    for (auto& c : d.at("MoneyTray")->children())
        n += !c->destroyed() && c->tag() == "Clone" && c->name() == name + "(Clone)";
    return n;
}
std::string sprite_of(ShopDriver& d, const tt::Object* o) {
    return d.e.sprite_name(o->get_component<tt::Image>()->sprite.id);
}
// Puts each dealt note on its own slot, with 1.5 s of game time after each drop. Call it after the
// wallet's tap, once the notes have had a moment to come out; the callers run 1 s first.
void place_notes(ShopDriver& d) {
    for (tt::Object* note : notes(d)) {
        d.drag(note, d.slot_for(note));
        d.run(1.5f);
    }
}

TEST(MoneyCheckout, AEuroCustomerPaysInEuroNotesAndTakesChangeFromEuroPieces) {
    ShopDriver d;
    // The currency has to be set before level_of starts the level, because the labels, notes and
    // tray pieces checked below all depend on it.
    d.e.run_settings["Currency"] = 1;
    auto* s = level_of(d, {{2, 7, 9}});  // 5 + 12 + 20
    ASSERT_TRUE(d.serve_until_wallet());
    // Real money is counted in hundredths: 5 + 12 + 20 is 37 whole euros, so the bill is 3700,
    // while the label drops the empty cents.
    EXPECT_EQ(s->bill, 3700);
    EXPECT_EQ(d.label("HUD/BillBox/Bill"), "€37");
    d.press(d.wallet_to_tap());
    EXPECT_EQ(d.label("HUD/PaidBox/Amount"), "€40");
    EXPECT_EQ(d.label("HUD/ChangeBox/Amount"), "€3");
    EXPECT_EQ(d.log_with("TOTAL BILL"),
              (std::vector<std::string>{"TOTAL BILL IS : €37", "TOTAL BILL : €40"}));
    const auto dealt = notes(d);
    ASSERT_EQ(dealt.size(), 2u);
    // The note object keeps its whole value in its name, while its sprite is named in cents: 20
    // euros is "eur_2000".
    EXPECT_EQ(dealt[0]->name(), "20Note(Clone)");
    EXPECT_EQ(sprite_of(d, dealt[0]), "eur_2000");
    EXPECT_EQ(sprite_of(d, d.at("MoneyTray/20")), "eur_2000_slot");
    d.run(1);
    place_notes(d);
    ASSERT_EQ(s->noteCount, 0);
    // One pile a piece below the smallest note paid, at most what a change of €9 could use.
    EXPECT_EQ(pieces(d, "m100"), 5u);
    // Four 2s make 8, the most that fit in 9, and a single 5 fits once.
    EXPECT_EQ(pieces(d, "m200"), 4u);
    EXPECT_EQ(pieces(d, "m500"), 1u);
    EXPECT_FALSE(d.at("MoneyTray/1")->active_self()) << "play money's coins stay away";

    tt::Object* five = d.coin(500);
    d.drag(five, d.at("wallet"));
    EXPECT_FALSE(five->destroyed()) << "€5 is more than the €3 owed";
    // The refused 5 gets time to drift back before the next piece is dragged.
    d.run(2);
    d.drag(d.coin(200), d.at("wallet"));
    // 300 owed less the 200 just given leaves 100.
    EXPECT_EQ(s->remainingAmountForTempUse, 100);
    EXPECT_EQ(d.label("HUD/OwedBox/Amount"), "€39") << "counted up from the bill to what was paid";
    d.drag(d.coin(100), d.at("wallet"));
    EXPECT_EQ(d.log_times("Money Complete").size(), 1u);
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "€37");
}

// Level 1 prices have cents in steps of 50: water's £2.45 is £2.50, keyed "2", ".", "5", "0".
TEST(MoneyCheckout, WithCentsThePriceIsKeyedWithTheDecimalMarkAndTheChangeGivenInPence) {
    ShopDriver d;
    d.e.run_settings["Currency"] = 2;
    d.e.run_settings["Cents"] = 1;
    auto* s = level_of(d, {{1}});
    // The step of 50 is what turns 2.45 into 2.50 and later rules out the 20p pile.
    EXPECT_EQ(s->price_step(), 50);
    tt::Object* dot = d.at("calculator/Dot");
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->active_self());
    EXPECT_FALSE(d.at("calculator/Minus")->active_self());
    EXPECT_EQ(dot->find("Label")->get_component<tt::Text>()->text, ".");
    ASSERT_TRUE(d.run_until([&] { return d.label("HUD/PriceBox/Price") == "£2.50"; }, 20));
    ASSERT_TRUE(d.run_until([&] { return d.pressable("2"); }, 5));
    // The keys of the price are live together, not one after the other: "2", the mark, "5" and "0"
    // all respond, while "1" is not in 2.50 and stays off.
    EXPECT_TRUE(d.pressable("Dot"));
    EXPECT_TRUE(d.pressable("5"));
    EXPECT_TRUE(d.pressable("0"));
    EXPECT_FALSE(d.pressable("1"));
    ASSERT_TRUE(d.serve_until_wallet());
    EXPECT_EQ(s->bill, 250);
    EXPECT_EQ(d.label("HUD/BillBox/Bill"), "£2.50");
    d.press(d.wallet_to_tap());
    // 2.50 is paid with 10, since the bill is raised to the next multiple of ten: 1000 - 250 =
    // 750.
    EXPECT_EQ(d.label("HUD/ChangeBox/Amount"), "£7.50");
    d.run(1);
    place_notes(d);
    for (const char* pile : {"m50", "m100", "m200", "m500"}) EXPECT_GT(pieces(d, pile), 0u) << pile;
    EXPECT_EQ(pieces(d, "m20"), 0u) << "no 20p can be part of a change in steps of 50p";
    ASSERT_TRUE(d.run_until(
        [&] {
            // The log is looked at before each move, so no further move is made once the change is
            // complete.
            if (!d.log_times("Money Complete").empty()) return true;
            d.act();
            return false;
        },
        30));
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "£2.50");
    const auto said = d.heard("voice/en/gbp");
    EXPECT_FALSE(said.empty()) << "the voice says the pounds";
}

TEST(MoneyCheckout, TheDollarHasNoFiftyAndSixtyIsPaidInTwenties) {
    ShopDriver d;
    d.e.run_settings["Currency"] = 3;
    auto* s = level_of(d, {{9, 9, 9}});
    EXPECT_FALSE(d.at("MoneyTray/50")->active_self());
    ASSERT_TRUE(d.serve_until_wallet());
    // Three 20s make 6000, already a multiple of ten, so nothing is raised and no change is due.
    // Play money would pay the same 60 with a 50 and a 10.
    EXPECT_EQ(s->bill, 6000);
    d.press(d.wallet_to_tap());
    const auto dealt = notes(d);
    ASSERT_EQ(dealt.size(), 3u);
    for (auto* n : dealt) EXPECT_EQ(sprite_of(d, n), "usd_2000");
    EXPECT_EQ(d.label("HUD/ChangeBox/Amount"), "$0");
}

}  // namespace
}  // namespace checkout_test
