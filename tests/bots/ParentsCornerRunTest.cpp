// The parents' settings as a run of the game shows them: stored before the start, obeyed from the
// first frame, in the log and the events a run leaves.
#include <gtest/gtest.h>

#include "app/bots/ParentBot.h"
#include "engine/Strings.h"
#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

TEST(ParentsSettings, NoClipIsPlayedWhileItsSettingIsOff) {
    struct Case {
        int32_t on;
        std::vector<const char*> heard;
    };
    for (const Case& c : {Case{0, {}}, Case{1, {"menu_music", "shop_music", "click", "scan"}}}) {
        SCOPED_TRACE(c.on);
        const GameRun r =
            run_game("sound" + std::to_string(c.on), "--autoplay child --seed 4 --max-seconds 90",
                     {}, {{"MusicOn", c.on}, {"SoundOn", c.on}, {"VoiceOn", c.on}});
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        const auto log = r.lines("log.txt");
        const auto heard = r.lines("audio.txt");
        EXPECT_GT(count_containing(log, "Item onto Tray"), 0) << "the child got into a level";
        EXPECT_EQ(count_containing(log, "clip played:"), 0) << "the clips have a file of their own";
        if (!c.on) {
            EXPECT_TRUE(heard.empty());
        }
        for (const char* clip : c.heard)
            EXPECT_GT(count_containing(heard, std::string("clip played: ") + clip), 0) << clip;
        clean_up(r);
    }
}

TEST(ParentsSettings, InGentleModeNobodyLeavesUnpaid) {
    for (const int32_t gentle : {1, 0}) {
        SCOPED_TRACE(gentle);
        const GameRun r =
            run_game("gentle" + std::to_string(gentle),
                     "--autoplay idle --seed 5 --max-seconds 400", {}, {{"GentleMode", gentle}});
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        const auto log = r.lines("log.txt");
        const auto events = r.lines("events.txt");
        EXPECT_EQ(count_containing(events, "Level_1_Started"), 1);
        if (gentle) {
            EXPECT_EQ(count_containing(log, "Timer End"), 0);
            EXPECT_EQ(count_containing(log, "Game End"), 0) << "the first customer still waits";
            EXPECT_EQ(count_containing(events, "Level_1_Failed"), 0);
        } else {
            // Level 1 has two customers; both run out of patience and the level fails.
            EXPECT_EQ(count_containing(log, "Timer End"), 2);
            EXPECT_EQ(count_containing(events, "Level_1_Failed"), 1);
        }
        clean_up(r);
    }
}

// The grown-up reads the gate's question in the words of every language the game speaks, as the
// gate puts it together, alone and as one of two.
TEST(ParentsGate, TheGrownUpReadsTheQuestionInEveryLanguage) {
    tt::Strings words;
    std::string error;
    ASSERT_TRUE(words.load(TT_DATA_DIR, error)) << error;
    ASSERT_GT(words.languages().size(), 1u);
    for (const tt::Language& language : words.languages()) {
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(words.select(language.code));
        auto word = [&](int n) { return words.text("number." + std::to_string(n)); };
        for (auto [a, b] : {std::pair{3, 4}, {7, 8}, {9, 9}, {6, 3}}) {
            const std::string q = words.format("gate.ask", {{"a", word(a)}, {"b", word(b)}});
            EXPECT_EQ(app::bots::gate_product(q, words), a * b) << q;
            const std::string second =
                words.format("gate.ask_of", {{"n", word(2)}, {"m", word(2)}, {"question", q}});
            EXPECT_EQ(app::bots::gate_product(second, words), a * b) << second;
        }
        EXPECT_EQ(app::bots::gate_product(words.text("gate.hold"), words), -1);
    }
}

// The gate as the two bots meet it in a whole run: the grown-up reads both questions and keys
// the answers; the toddler completes holds and keys digits, but no answer of its gets through
// (bench/gate.sh measures the rate over thousands of holds).
TEST(ParentsGate, AGrownUpKeysTheAnswersInAndAToddlerDoesNotGetThrough) {
    const GameRun parent = run_game("gate_parent", "--autoplay parent --max-seconds 25");
    ASSERT_EQ(parent.status, 0) << parent.err.substr(0, 2000);
    const auto said = parent.lines("log.txt");
    EXPECT_EQ(count_containing(said, "Parental gate: question 2 answered"), 1);
    EXPECT_EQ(count_containing(said, "Parental gate: right answers, let through"), 1);
    clean_up(parent);

    const GameRun toddler = run_game(
        "gate_toddler", "--autoplay toddler --seed 3 --fixed-step 0.05 --max-seconds 3000");
    ASSERT_EQ(toddler.status, 0) << toddler.err.substr(0, 2000);
    const auto pressed = toddler.lines("log.txt");
    EXPECT_GE(count_containing(pressed, "Parental gate: held long enough"), 5);
    EXPECT_GE(count_containing(pressed, "Parental gate: wrong answer"), 3) << "digits were keyed";
    EXPECT_EQ(count_containing(pressed, "Parental gate: right answers"), 0);
    EXPECT_EQ(count_containing(pressed, "In switch"), 0) << "it stays before the gate";
    clean_up(toddler);
}

}  // namespace
}  // namespace bots_test
