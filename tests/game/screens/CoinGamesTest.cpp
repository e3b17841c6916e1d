// The coin games: what a round asks, over every money and many seeds, and the screen played
// through real input from the shop selection's fourth sign.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "FrontFixture.h"
#include "engine/Crc32.h"
#include "engine/Services.h"
#include "game/framework/CoinReport.h"
#include "game/framework/ReportCsv.h"
#include "game/presentation/ScreenHand.h"
#include "game/screens/CoinGames.h"
#include "tests/game/FileBytes.h"

namespace game::test {
namespace {

// The game's own pools, as its data holds them.
class CoinData : public Front {
  protected:
    void SetUp() override { enter_main(); }
    const CoinPools& pools(const Currency& c) {
        auto* games = find("/Templates/CoinGames")->get_component<CoinGames>();
        for (const CoinPools& p : games->pools)
            if (p.money == c.code) return p;
        ADD_FAILURE() << "no pools for " << c.code;
        return games->pools.front();
    }
};

// Every "worth more" round, whatever the seed, has a pair whose smaller piece is worth more,
// where the money has one; play money, drawn larger with its value, has none to show.
TEST_F(CoinData, EveryWorthMoreRoundHasASmallerPieceWorthMore) {
    const struct {
        CurrencyKind money;
        int32_t small, large;  // one such pair, from the issuers' sizes
    } table[] = {
        {CurrencyKind::Play, 0, 0},
        {CurrencyKind::Euro, 10, 5},    // 10c 19.75 mm, 5c 21.25 mm
        {CurrencyKind::Pound, 20, 10},  // 20p 21.4 mm, 10p 24.5 mm
        {CurrencyKind::Dollar, 10, 5},  // the dime and the nickel
    };
    for (const auto& row : table) {
        const Currency& c = CurrencyOf(row.money);
        SCOPED_TRACE(std::string(c.code));
        EXPECT_EQ(has_smaller_worth_more(c), row.small != 0);
        if (row.small) {
            EXPECT_TRUE(looks_smaller_worth_more(c, row.small, row.large));
            EXPECT_FALSE(looks_smaller_worth_more(c, row.large, row.small));
        }
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            tt::Random random(seed);
            const auto round = plan_round(pools(c), c, CoinSkill::More, 3, random);
            ASSERT_EQ(round.size(), 3u);
            bool found = false;
            for (const CoinTask& t : round) {
                ASSERT_EQ(t.shown.size(), 2u);
                EXPECT_EQ(t.answer, std::max(t.shown[0], t.shown[1]));
                found |= looks_smaller_worth_more(c, t.shown[0], t.shown[1]) ||
                         looks_smaller_worth_more(c, t.shown[1], t.shown[0]);
            }
            EXPECT_EQ(found, row.small != 0) << "seed " << seed;
        }
    }
}

// The other rounds, in every money: the piece named is shown once among others, and every
// amount can be made (Make) or paid with the fewest pieces (Fewest) by following the hint.
TEST_F(CoinData, EveryRoundCanBeDoneByFollowingTheHint) {
    for (const Currency& c : Currencies()) {
        SCOPED_TRACE(std::string(c.code));
        EXPECT_EQ(check_pools(pools(c), c), "");
        for (uint64_t seed = 1; seed <= 50; ++seed) {
            tt::Random random(seed);
            for (const CoinTask& t : plan_round(pools(c), c, CoinSkill::Find, 3, random)) {
                EXPECT_EQ(std::count(t.shown.begin(), t.shown.end(), t.answer), 1);
                EXPECT_EQ(std::set<int32_t>(t.shown.begin(), t.shown.end()).size(), t.shown.size());
            }
            for (CoinSkill s : {CoinSkill::Make, CoinSkill::Fewest})
                for (const CoinTask& t : plan_round(pools(c), c, s, 3, random)) {
                    int32_t missing = t.answer, pieces = 0;
                    while (missing > 0 && pieces < 100) {
                        const int32_t v = hinted_piece(s, t.shown, missing);
                        ASSERT_GT(v, 0) << "stuck at " << missing << " of " << t.answer;
                        missing -= v, ++pieces;
                    }
                    EXPECT_EQ(missing, 0);
                    if (s == CoinSkill::Make) {
                        EXPECT_TRUE(std::none_of(t.shown.begin(), t.shown.end(), [&](int32_t v) {
                            return v >= t.answer;
                        })) << "a Make round offers only pieces below its amount";
                    }
                }
        }
    }
}

TEST(CoinRules, WhatIsTakenTowardAnAmount) {
    const struct {
        CoinSkill skill;
        std::vector<int32_t> piles;
        int32_t missing, value;
        bool taken;
    } table[] = {
        {CoinSkill::Make, {1, 2}, 5, 2, true},        // 2 + 2 + 1
        {CoinSkill::Make, {1, 2}, 5, 1, true},        // any order makes it
        {CoinSkill::Make, {1, 2}, 1, 2, false},       // more than is missing
        {CoinSkill::Make, {1, 2}, 5, 5, false},       // not one of the piles
        {CoinSkill::Make, {5, 10}, 15, 10, true},     // what is left can still be made
        {CoinSkill::Make, {10, 25}, 30, 25, false},   // 5 would be left, and no pile makes it
        {CoinSkill::Fewest, {1, 2, 5}, 9, 5, true},   // 5 + 2 + 2
        {CoinSkill::Fewest, {1, 2, 5}, 9, 2, true},   // the same pieces, another order
        {CoinSkill::Fewest, {1, 2, 5}, 9, 1, false},  // 1 + 5 + 2 + 1 is one piece more
        {CoinSkill::Fewest, {1, 5, 10, 25}, 30, 10, false},  // 25 + 5 is two pieces
        {CoinSkill::Fewest, {1, 5, 10, 25}, 30, 5, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(skill_name(row.skill)) + " " + std::to_string(row.missing) +
                     " with " + std::to_string(row.value));
        EXPECT_EQ(takes_piece(row.skill, row.piles, row.missing, row.value), row.taken);
    }
    EXPECT_EQ(hinted_piece(CoinSkill::Fewest, {1, 5, 10, 25}, 30), 25);
    EXPECT_EQ(hinted_piece(CoinSkill::Make, {10, 25}, 30), 10);
    EXPECT_EQ(hinted_piece(CoinSkill::Make, {1, 2}, 0), 0);
}

TEST(CoinRules, PoolsTheDataMayNotHold) {
    const Currency& eur = CurrencyOf(CurrencyKind::Euro);
    const CoinPools good{"eur", {10}, {10, 5}, {5}, {8}};
    EXPECT_EQ(check_pools(good, eur), "");
    const struct {
        CoinPools pools;
        std::string says;
    } table[] = {
        {{"eur", {3}, {10, 5}, {5}, {8}}, "find: 3 is no piece"},
        {{"eur", {10}, {10, 5, 2}, {5}, {8}}, "odd count"},
        {{"eur", {10}, {10, 10}, {5}, {8}}, "not two different pieces"},
        {{"eur", {10}, {20, 10, 2, 1}, {5}, {8}}, "none where the smaller piece is worth more"},
        {{"eur", {10}, {10, 5}, {1}, {8}}, "make: 1 cannot be made"},
        {{"eur", {10}, {10, 5}, {5}, {}}, "every pool needs"},
    };
    for (const auto& row : table) {
        const std::string why = check_pools(row.pools, eur);
        EXPECT_NE(why.find(row.says), std::string::npos) << why;
    }
}

// Played from the shop selection by taps and a drag, as a child does.
class CoinScreen : public Front {
  protected:
    void SetUp() override {
        enter_main();
        seconds(1.2f);
        ASSERT_NE(tap(shown_child(GameState::MainMenuScene, "PlayButton")), nullptr);
        seconds(4.05f);
        ASSERT_NE(tap(shown_child(GameState::SelectionScene, "Coins")), nullptr);
        frames(2);
        ASSERT_NE(shown(GameState::CoinGames), nullptr);
    }
    CoinGames& games() { return *shown(GameState::CoinGames)->get_component<CoinGames>(); }
    // The piece the hand points at, once it shows.
    tt::Object* under_hand() {
        for (int i = 0; i < 120; ++i) {
            if (tt::Object* o = ScreenHand::ControlUnderHand(e())) return o;
            frames(1);
        }
        return nullptr;
    }
    tt::Object* other_piece(const tt::Object* than) {
        for (auto& ch : find_piece_holder()->children())
            if (auto* c = ch->get_component<CoinPiece>(); c && c->enabled() && ch.get() != than &&
                                                          ch->active_self() &&
                                                          c->value != games().value_of(*than))
                return ch.get();
        return nullptr;
    }
    tt::Object* find_piece_holder() { return games().pieces.get(); }
    tt::Vec2 centre(tt::Object* o) {
        float x, y, w, h;
        e().stage_box(*o, x, y, w, h);
        return {x + w / 2, y + h / 2};
    }
    void drag(tt::Vec2 from, tt::Vec2 to) {
        e().input().push_pointer({tt::PointerEvent::Type::Down, 0, from});
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            e().input().push_pointer(
                {tt::PointerEvent::Type::Move, 0, from + (to - from) * (i / 10.f)});
            frames(1);
        }
        e().input().push_pointer({tt::PointerEvent::Type::Up, 0, to});
        frames(1);
    }
};

TEST_F(CoinScreen, WrongTapsAreRefusedAndTheHandLeadsThroughEveryRound) {
    // The first round: a wrong piece is refused, the one under the hand is taken.
    ASSERT_EQ(games().task()->skill, CoinSkill::Find);
    tt::Object* right = under_hand();
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(games().value_of(*right), games().task()->answer);
    tt::Object* wrong = other_piece(right);
    ASSERT_NE(wrong, nullptr);
    const CoinTask before = *games().task();
    tap(wrong);
    frames(30);
    EXPECT_EQ(games().task()->shown, before.shown) << "a refused piece moves nothing on";
    EXPECT_EQ(under_hand(), right);

    // The rest by following the hand alone; the Make and Fewest piles by a drag to the tray.
    int drags = 0;
    for (int step = 0; step < 200 && games().round() < 4; ++step) {
        tt::Object* target = under_hand();
        if (games().round() == 4) break;  // the last task's pause ran out meanwhile
        ASSERT_NE(target, nullptr) << "no hand in round " << games().round();
        const CoinTask* t = games().task();
        if (t && (t->skill == CoinSkill::Make || t->skill == CoinSkill::Fewest) && drags < 3) {
            const int32_t missing = games().missing();
            // Let go beside the tray: it goes home and nothing is taken.
            drag(centre(target), {100, 1000});
            EXPECT_EQ(games().missing(), missing);
            drag(centre(target), centre(games().tray.get()));
            EXPECT_EQ(games().missing(), missing - games().value_of(*target));
            ++drags;
        } else {
            tap(target);
        }
        frames(40);
    }
    ASSERT_EQ(games().round(), 4);

    // The end: its button under the hand leads back to the shops, and each round is reported.
    tt::Object* next = under_hand();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name(), "Next");
    tap(next);
    frames(2);
    EXPECT_NE(shown(GameState::SelectionScene), nullptr);
    const auto& rounds = coin_records(e());
    ASSERT_EQ(rounds.size(), 4u);
    const char* skills[] = {"find", "more", "make", "fewest"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rounds[i].skill, skills[i]);
        EXPECT_EQ(rounds[i].money, "play");
        EXPECT_EQ(rounds[i].tasks, 3);
        EXPECT_EQ(rounds[i].mistakes, i == 0 ? 1 : 0);
        EXPECT_EQ(rounds[i].firstTry, i == 0 ? 2 : 3);
    }
    // In the CSV after the levels, one row a task, in its documented columns.
    const std::string csv = report_csv({}, 1, rounds);
    EXPECT_NE(csv.find(",coins.find,1,passed,0,1,3,1,,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",coins.fewest,1,passed,0,3,3,0,,"), std::string::npos) << csv;
}

TEST_F(CoinScreen, TheBackKeyLeavesForTheShops) {
    back_key();
    frames(2);
    EXPECT_NE(shown(GameState::SelectionScene), nullptr);
    EXPECT_TRUE(coin_records(e()).empty()) << "a round left half-way is not reported";
}

TEST(CoinReportFile, RoundTripsAndRefusesDamage) {
    std::vector<CoinRecord> rounds{{"2027-01-03T02:00:00Z", "eur", "more", 3, 2, 1, 9},
                                   {"2027-01-03T02:00:09Z", "play", "fewest", 3, 3, 0, 12}};
    const std::string bytes = serialize_coin_report(rounds);
    EXPECT_EQ(parse_coin_report(bytes), rounds);
    const struct {
        std::string from, to, says;
    } damage[] = {
        {"eur", "yen", "money"},
        {"more", "less", "skill"},
        {"\t9\n", "\t09\n", "count"},
        {"02:00:09Z", "02:00:09", "time"},
        {"# tinytill coins v1", "# tinytill coins v2", "line 1"},
    };
    // Each fault with a checksum that fits the bytes, so the line itself is what is refused.
    auto sealed = [](std::string body) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", tt::crc32(body));
        return body + "# crc32 " + crc + "\n";
    };
    const std::string body = bytes.substr(0, bytes.rfind("# crc32"));
    for (const auto& d : damage) {
        std::string bad = body;
        bad.replace(bad.find(d.from), d.from.size(), d.to);
        std::string why;
        EXPECT_FALSE(parse_coin_report(sealed(bad), &why)) << d.to;
        EXPECT_NE(why.find(d.says), std::string::npos) << why;
    }
    std::string why;
    EXPECT_FALSE(parse_coin_report(bytes.substr(0, bytes.size() - 3), &why));
}

// A second window keeps its rounds in memory; once the first has closed and it takes the folder
// over, the rounds the first wrote meanwhile stay, and its own follow them.
class CoinFolder : public Front {
  protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt_coins_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(CoinFolder, ASecondWindowAddsItsRoundsAfterTheFirstWindowsOnes) {
    const CoinRecord first{"2027-01-03T02:00:00Z", "play", "find", 3, 3, 0, 5};
    CoinRecord played{"", "play", "more", 3, 2, 1, 7};
    {
        tt::Log owner_log;
        tt::FileStore owner(dir.string(), owner_log);
        start_engine(dir.string());
        enter_main();
        add_coin_record(e(), played);
        frames(1);
        EXPECT_FALSE(std::filesystem::exists(dir / "coins.txt")) << "the folder is the first's";
        std::ofstream(dir / "coins.txt") << serialize_coin_report({first});
    }
    e().store().set("MusicOn", 1);
    e().store().flush();  // the first has closed: this one takes the folder over
    frames(1);
    played.skill = "make";
    add_coin_record(e(), played);
    frames(1);
    const auto on_disk = parse_coin_report(file_bytes(dir / "coins.txt"));
    ASSERT_TRUE(on_disk);
    ASSERT_EQ(on_disk->size(), 3u);
    EXPECT_EQ((*on_disk)[0], first);
    EXPECT_EQ((*on_disk)[1].skill, "more");
    EXPECT_EQ((*on_disk)[2].skill, "make");
}

}  // namespace
}  // namespace game::test
