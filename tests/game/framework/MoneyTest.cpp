#include "game/framework/Money.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <set>

#include "engine/Engine.h"

namespace game {
namespace {

const Currency& play = CurrencyOf(CurrencyKind::Play);
const Currency& eur = CurrencyOf(CurrencyKind::Euro);
const Currency& gbp = CurrencyOf(CurrencyKind::Pound);
const Currency& usd = CurrencyOf(CurrencyKind::Dollar);

using Clips = std::vector<std::string>;

TEST(Money, AmountsAreShownAndSaidAsInEachCountry) {
    const std::string nb = "\u00a0", nnb = "\u202f";
    struct Case {
        int32_t minor;
        const Currency* c;
        const char* lang;
        std::string shown;
        Clips said;
    };
    const Case cases[] = {
        // Play money is today's game: the number alone, in every language.
        {37, &play, "en", "37", {"37"}},
        {37, &play, "de", "37", {"37"}},
        {140, &play, "fr", "140", {"h1", "40"}},
        // Whole amounts carry no decimals.
        {300, &eur, "en", "€3", {"3", "eur"}},
        {300, &eur, "de", "3" + nb + "€", {"3", "eur"}},
        {100, &eur, "fr", "1" + nnb + "€", {"eur_1"}},
        {2000, &usd, "es", "20" + nb + "$", {"20", "usd"}},
        // Whole and cents.
        {250, &eur, "en", "€2.50", {"2", "eur", "50"}},
        {250, &eur, "de", "2,50" + nb + "€", {"2", "eur", "50"}},
        {250, &eur, "fr", "2,50" + nnb + "€", {"2", "eur", "50"}},
        {250, &eur, "es", "2,50" + nb + "€", {"2", "eur", "and", "50"}},
        {120, &gbp, "en", "£1.20", {"gbp_1", "20"}},
        {120, &gbp, "es", "1,20" + nb + "£", {"gbp_1", "and", "20"}},
        {125, &usd, "en", "$1.25", {"usd_1", "25"}},
        {905, &usd, "de", "9,05" + nb + "$", {"9", "usd", "5"}},
        // Cents alone: English writes the minor unit's own sign.
        {50, &eur, "en", "50c", {"50", "eur_c"}},
        {50, &gbp, "en", "50p", {"50", "gbp_c"}},
        {25, &usd, "en", "25¢", {"25", "usd_c"}},
        {50, &eur, "de", "0,50" + nb + "€", {"50", "eur_c"}},
        {1, &gbp, "fr", "0,01" + nnb + "£", {"gbp_c1"}},
        {1, &usd, "en", "1¢", {"usd_c1"}},
        // A level's goal can pass a thousand units.
        {123456, &eur, "en", "€1,234.56", {"t1", "h2", "34", "eur", "56"}},
        {123400, &eur, "de", "1.234" + nb + "€", {"t1", "h2", "34", "eur"}},
        {123400, &eur, "fr", "1" + nnb + "234" + nnb + "€", {"t1", "h2", "34", "eur"}},
        {123400, &eur, "es", "1234" + nb + "€", {"t1", "h2", "34", "eur"}},
        {0, &eur, "en", "€0", {}},
        // A number before the unit's name agrees with it; after it, it is counted.
        {2100, &gbp, "fr", "21" + nnb + "£", {"21_f", "gbp"}},
        {8100, &gbp, "fr", "81" + nnb + "£", {"81_f", "gbp"}},
        {7100, &gbp, "fr", "71" + nnb + "£", {"71", "gbp"}},
        {10100, &gbp, "fr", "101" + nnb + "£", {"h1", "1_f", "gbp"}},
        {2100, &eur, "fr", "21" + nnb + "€", {"21", "eur"}},
        {2150, &gbp, "es", "21,50" + nb + "£", {"21_f", "gbp", "and", "50"}},
        {25100, &gbp, "es", "251" + nb + "£", {"h2_f", "51_f", "gbp"}},
        {20000, &gbp, "es", "200" + nb + "£", {"h2_f", "gbp"}},
        {20000, &eur, "es", "200" + nb + "€", {"h2", "eur"}},
        {3100, &usd, "es", "31" + nb + "$", {"31_m", "usd"}},
        {21, &eur, "es", "0,21" + nb + "€", {"21_m", "eur_c"}},
        {221, &gbp, "es", "2,21" + nb + "£", {"2", "gbp", "and", "21"}},
        {10100, &eur, "de", "101" + nb + "€", {"h1", "1_m", "eur"}},
        {2100, &eur, "de", "21" + nb + "€", {"21", "eur"}},
        {2100, &gbp, "en", "£21", {"21", "gbp"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.minor) + " " + std::string(k.c->code) + " " + k.lang);
        EXPECT_EQ(FormatAmount(k.minor, *k.c, k.lang), k.shown);
        EXPECT_EQ(AmountClips(k.minor, *k.c, k.lang), k.said);
    }
}

TEST(Money, CodesAndKeysNameEachCurrencyAndNothingElse) {
    for (const Currency& c : Currencies()) {
        EXPECT_EQ(CurrencyByCode(c.code), c.kind);
        EXPECT_EQ(CurrencyByKey(static_cast<int32_t>(c.kind)), c.kind);
        EXPECT_TRUE(std::is_sorted(c.pieces.begin(), c.pieces.end(),
                                   [](auto& a, auto& b) { return a.value < b.value; }));
    }
    EXPECT_EQ(CurrencyByKey(0), CurrencyKind::Play);
    for (int32_t bad : {-1, 4, 99}) EXPECT_FALSE(CurrencyByKey(bad));
    for (const char* bad : {"", "EUR", "euro", "yen"}) EXPECT_FALSE(CurrencyByCode(bad));
}

// The pieces a child meets, value and form, smallest first.
TEST(Money, EachCurrencyHasTheRealPieces) {
    auto list = [](const Currency& c, PieceForm f) {
        std::vector<int32_t> v;
        for (const MoneyPiece& p : c.pieces)
            if (p.form == f) v.push_back(p.value);
        return v;
    };
    using V = std::vector<int32_t>;
    EXPECT_EQ(list(play, PieceForm::Coin), (V{1, 2, 5}));
    EXPECT_EQ(list(play, PieceForm::Note), (V{10, 20, 50}));
    for (const Currency* c : {&eur, &gbp}) {
        EXPECT_EQ(list(*c, PieceForm::Coin), (V{1, 2, 5, 10, 20, 50, 100, 200}));
        EXPECT_EQ(list(*c, PieceForm::Note), (V{500, 1000, 2000, 5000}));
    }
    EXPECT_EQ(list(usd, PieceForm::Coin), (V{1, 5, 10, 25}));
    EXPECT_EQ(list(usd, PieceForm::Note), (V{100, 500, 1000, 2000}));
    // Value is not size: the facts a child is meant to find out.
    auto mm = [](const Currency& c, int32_t v) { return c.piece(v)->mm; };
    EXPECT_LT(mm(eur, 10), mm(eur, 5));
    EXPECT_LT(mm(eur, 100), mm(eur, 50));
    EXPECT_LT(mm(gbp, 20), mm(gbp, 10));
    EXPECT_LT(mm(usd, 10), mm(usd, 5));
    EXPECT_LT(mm(usd, 10), mm(usd, 1));
}

// Play money pays as it always did (the payment's own table); every money hands over exactly
// the raised bill, and the smallest note paid is never below 10 units, so the change (under 10
// units) is always given from the same piles.
TEST(Money, NotesAddUpToTheRaisedBill) {
    struct Row {
        int32_t bill, raised;
        std::vector<int32_t> notes;
    };
    const Row table[] = {{1, 10, {10}},          {10, 10, {10}},     {11, 20, {20}},
                         {21, 30, {20, 10}},     {37, 40, {20, 20}}, {41, 50, {50}},
                         {51, 60, {50, 10}},     {61, 70, {50, 20}}, {71, 80, {50, 20, 10}},
                         {81, 90, {50, 20, 20}}, {95, 100, {50, 50}}};
    for (const Row& r : table) {
        EXPECT_EQ(RaisedBill(r.bill, play), r.raised) << r.bill;
        EXPECT_EQ(NotesFor(r.raised, play), r.notes) << r.bill;
    }
    EXPECT_EQ(NotesFor(6000, usd), (std::vector<int32_t>{2000, 2000, 2000}));
    EXPECT_EQ(RaisedBill(730, eur), 1000);
    for (const Currency& c : Currencies())
        for (int32_t bill = 1; bill <= 500 * c.unit; ++bill) {
            const int32_t raised = RaisedBill(bill, c);
            const auto notes = NotesFor(raised, c);
            ASSERT_EQ(std::accumulate(notes.begin(), notes.end(), 0), raised) << bill;
            ASSERT_GE(*std::min_element(notes.begin(), notes.end()), 10 * c.unit) << bill;
            ASSERT_LT(raised - bill, 10 * c.unit);
        }
}

// Every change every money can owe at every step of its prices, given in every order for play
// money and in many for the rest: the piles never run out while a piece is owed, and the hand's
// piece (largest first) ends exactly.
TEST(Money, ChangeCanAlwaysBeGivenExactly) {
    struct Money {
        const Currency* c;
        std::vector<int32_t> steps;
    };
    const Money monies[] = {
        {&play, {1}}, {&eur, {100, 50, 10, 1}}, {&gbp, {100, 50, 10, 1}}, {&usd, {100, 50, 10, 1}}};
    std::mt19937 rng(7);
    for (const Money& m : monies)
        for (int32_t step : m.steps) {
            const int32_t smallest_note = 10 * m.c->unit;
            SCOPED_TRACE(std::string(m.c->code) + " step " + std::to_string(step));
            const auto piles = ChangeGiving::supply(*m.c, step, smallest_note);
            ASSERT_FALSE(piles.empty());
            for (const auto& p : piles) EXPECT_LT(p.value, smallest_note);
            for (int32_t change = 0; change < 10 * m.c->unit; change += step) {
                SCOPED_TRACE("change " + std::to_string(change));
                {  // the hand's way
                    ChangeGiving g(*m.c, step, smallest_note, change);
                    while (int32_t v = g.next()) g.give(v);
                    ASSERT_EQ(g.owed(), 0);
                }
                // Any other way: pick any piece that is taken; a stuck child is a failure.
                std::function<void(ChangeGiving)> every = [&](ChangeGiving g) {
                    if (g.owed() == 0) return;
                    bool any = false;
                    for (const auto& p : g.piles())
                        if (g.takes(p.value)) {
                            any = true;
                            ChangeGiving next = g;
                            next.give(p.value);
                            every(next);
                        }
                    ASSERT_TRUE(any) << "stuck with " << g.owed() << " owed";
                };
                if (!m.c->real()) {
                    every(ChangeGiving(*m.c, step, smallest_note, change));
                    continue;
                }
                for (int walk = 0; walk < 12; ++walk) {
                    ChangeGiving g(*m.c, step, smallest_note, change);
                    while (g.owed() > 0) {
                        std::vector<int32_t> open;
                        for (const auto& p : g.piles())
                            if (g.takes(p.value)) open.push_back(p.value);
                        ASSERT_FALSE(open.empty()) << "stuck with " << g.owed() << " owed";
                        // Small pieces more often: the long ways are where a pile runs out.
                        const size_t i = std::min(rng() % open.size(), rng() % open.size());
                        g.give(open[i]);
                    }
                }
            }
        }
}

TEST(Money, PlayMoneyLaysOutTheGamesOwnSupplyAndFillsAPileOnlyWhenNeeded) {
    ChangeGiving g(play, 1, 10, 6);
    using P = std::vector<std::pair<int32_t, int32_t>>;
    auto counts = [&] {
        P out;
        for (const auto& p : g.piles()) out.emplace_back(p.value, p.count);
        return out;
    };
    EXPECT_EQ(counts(), (P{{1, 5}, {2, 4}, {5, 1}}));
    EXPECT_FALSE(g.takes(7));
    EXPECT_EQ(g.next(), 5);
    // Five 1s toward 6 used to leave a 1 owed and none to give.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.give(1), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(g.give(1), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(counts(), (P{{1, 1}, {2, 4}, {5, 1}}));
    EXPECT_FALSE(g.takes(2));
    g.give(1);
    EXPECT_EQ(g.owed(), 0);
    EXPECT_EQ(g.next(), 0);
}

TEST(Money, PilesHoldOnlyPiecesThatFitTheStep) {
    auto values = [](const Currency& c, int32_t step) {
        std::vector<int32_t> v;
        for (const auto& p : ChangeGiving::supply(c, step, 10 * c.unit)) v.push_back(p.value);
        return v;
    };
    using V = std::vector<int32_t>;
    EXPECT_EQ(values(eur, 100), (V{100, 200, 500}));
    EXPECT_EQ(values(eur, 50), (V{50, 100, 200, 500}));
    EXPECT_EQ(values(eur, 1), (V{1, 2, 5, 10, 20, 50, 100, 200, 500}));
    EXPECT_EQ(values(usd, 100), (V{100, 500}));
    // A quarter cannot be part of a change in tens of cents without a nickel: it stays away.
    EXPECT_EQ(values(usd, 10), (V{10, 100, 500}));
    EXPECT_EQ(values(usd, 50), (V{25, 100, 500}));
}

// The store's key chooses the money; a value that names none is play money with one warning; the
// command line's choice is for the run only and leaves the store alone.
TEST(Money, TheSettingComesFromTheRunThenTheStore) {
    tt::Engine e;
    e.log().keep_in_memory(true);
    EXPECT_EQ(MoneyInUse(e).kind, CurrencyKind::Play);
    e.store().set("Currency", 3);
    e.store().set("Cents", 1);
    EXPECT_EQ(MoneyInUse(e).kind, CurrencyKind::Dollar);
    EXPECT_TRUE(CentsInUse(e));
    e.store().set("Currency", 0);
    EXPECT_FALSE(CentsInUse(e)) << "play money has no cents";
    for (int i = 0; i < 2; ++i) {
        e.store().set("Currency", 9);
        EXPECT_EQ(MoneyInUse(e).kind, CurrencyKind::Play);
    }
    size_t warnings = 0;
    for (const auto& l : e.log().lines())
        warnings += l.text.find("Currency 9") != std::string::npos;
    EXPECT_EQ(warnings, 1u);

    std::string error;
    EXPECT_FALSE(SetRunMoney(e, "yen", false, error));
    EXPECT_EQ(error, "--currency takes play, eur, gbp or usd, not \"yen\"");
    ASSERT_TRUE(SetRunMoney(e, "eur", true, error));
    EXPECT_EQ(MoneyInUse(e).kind, CurrencyKind::Euro);
    EXPECT_TRUE(CentsInUse(e));
    EXPECT_EQ(e.store().get("Currency", -1), 9);
}

// Every clip an amount is said with is there in every language the game speaks.
TEST(Money, EveryAmountsClipsAreInTheVoice) {
    std::set<std::pair<std::string, std::string>> said, missing;
    for (const char* lang : {"en", "de", "fr", "es"})
        for (const Currency& c : Currencies())
            // Every whole part past a thousand with a few cents, and every cents part.
            for (int32_t whole = 0; whole <= 1234; ++whole) {
                std::vector<int32_t> parts{0};
                if (c.real() && whole < 3)
                    for (int32_t cent = 1; cent < c.unit; ++cent) parts.push_back(cent);
                else if (c.real())
                    parts = {0, 1, 21, 50};
                for (int32_t part : parts)
                    for (const std::string& clip : AmountClips(whole * c.unit + part, c, lang))
                        said.insert({lang, clip});
            }
    for (const auto& [lang, clip] : said)
        if (!std::filesystem::exists(std::string(TT_DATA_DIR) + "/voice/" + lang + "/" + clip +
                                     ".opus"))
            missing.insert({lang, clip});
    EXPECT_TRUE(missing.empty()) << missing.begin()->first << "/" << missing.begin()->second;
}

}  // namespace
}  // namespace game
