// The spoken prompts: what is said at each moment of a level, that saying it changes nothing,
// and that every amount the game can show has its clips in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "ShopDriver.h"
#include "game/framework/Voice.h"

namespace checkout_test {
namespace {

using game::GameState;

// "voice/en/16.opus" -> "16"
std::vector<std::string> said(tt::Engine& e) {
    // The folder and the five characters of ".opus" are both cut: in "voice/en/16.opus" the last
    // slash is at 8 and the length is 16, so two characters are taken from position 9. The
    // language is lost here, so a fallback to English does not show in this list.
    std::vector<std::string> out;
    for (const std::string& f : static_cast<tt::HeadlessAudio&>(e.audio()).said) {
        const size_t slash = f.rfind('/');
        out.push_back(f.substr(slash + 1, f.size() - slash - 1 - 5));
    }
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    // The space goes in only once something is there, so an empty list gives "" and the result has
    // no space at either end.
    for (auto& w : v) s += (s.empty() ? "" : " ") + w;
    return s;
}

// The prompts as the audio log tells them: when each started, its kind, its clips, how long.
struct Prompt {
    double at;
    std::string kind, words;
    double seconds;
};
std::vector<Prompt> prompts(tt::Engine& e) {
    std::vector<Prompt> out;
    const std::string says = "voice: says ";
    for (const tt::LogLine& l : e.audio_log().lines()) {
        if (!l.text.starts_with(says)) continue;
        const std::string rest = l.text.substr(says.size());
        const size_t space = rest.find(' '), open = rest.rfind(" (");
        out.push_back({l.time, rest.substr(0, space), rest.substr(space + 1, open - space - 1),
                       std::stod(rest.substr(open + 2))});
    }
    return out;
}

// Plays on from wherever the level is to its result.
bool finish(ShopDriver& d) {
    // The cap of 36000 turns, at least ten minutes of game time at 60 frames a second, keeps a
    // stuck level from hanging the test. A turn can be longer than a frame: a press takes two and
    // a drag eight.
    for (int n = 60 * 600; n > 0 && !d.level_over(); --n)
        if (!d.act()) d.step();
    return d.level_over();
}

TEST(Voice, ALevelSaysThePricesTheBillThePaymentAndCountsUpTheChange) {
    ShopDriver d(3);
    ASSERT_TRUE(d.ok) << d.error;
    game::ShopController* s = d.start_level(GameState::BeverageScene, 1);
    ASSERT_TRUE(s);
    // The briefing says the level's goal.
    EXPECT_EQ(joined(said(d.e)), "goal " + joined(game::NumberClips(s->levelObjective)) + " coins");
    const size_t goal_words = said(d.e).size();
    static_cast<tt::HeadlessAudio&>(d.e.audio()).said.clear();
    d.force_baskets({{6}, {9, 5}});  // cocoa 11; then tea 10 and lemonade 20
    ASSERT_TRUE(d.play());
    ASSERT_TRUE(d.serve_until_wallet());
    ASSERT_TRUE(d.press(d.at("HUD/BillBox")));  // a tap on the bill says it again
    ASSERT_TRUE(finish(d));
    ASSERT_TRUE(d.shown("CompleteDialog"));
    // The briefing's hand asks for Play; the first customer: 11 scanned, "pay" 11, 20 handed over,
    // change of 9 counted up from 11 with a 5, a 2 and a 2; the second pays 30 exactly. The driver
    // is quicker than the voice: the tap on the bill while it is said is dropped, and the count
    // says the latest reached.
    EXPECT_EQ(joined(said(d.e)), "play 11 pay 11 20 change 9 20 10 20 pay 30 30 well_done");
    EXPECT_EQ(d.heard("voice/en/").size(), goal_words + said(d.e).size());
    EXPECT_EQ(d.heard("voice: drops").size(), 0u) << "the queue's lines are not clips";
    EXPECT_TRUE(d.e.audio_log().contains("voice: drops repeat 11"));
}

TEST(Voice, ANumberIsNeverCutAndWhatComesMeanwhileWaitsOrIsDropped) {
    tt::Engine e;
    e.audio_log().keep_in_memory(true);
    e.data_dir = TT_DATA_DIR;
    auto& audio = static_cast<tt::HeadlessAudio&>(e.audio());
    using game::PromptKind;
    game::SayWith("pay", {11});               // the bill
    game::SayNumber(11, PromptKind::Repeat);  // a tap on it meanwhile: dropped
    game::SayNumber(20);                      // the amount paid: waits
    game::Say({"well_done"});                 // a phrase waits...
    game::Say({"try_again"});                 // ...and a newer one takes its place
    game::Say({"16"}, PromptKind::Count);     // a count waits...
    game::Say({"18"}, PromptKind::Count);     // ...and the latest count takes its place
    e.step(1.f / 60);
    EXPECT_EQ(said(e), (std::vector<std::string>{"pay", "11"})) << "nothing cut the bill";
    for (int n = 0; n < 60 * 20 && (audio.speaking() || said(e).size() < 5); ++n) e.step(1.f / 60);
    EXPECT_EQ(joined(said(e)), "pay 11 20 try_again 18");
    const auto p = prompts(e);
    ASSERT_EQ(p.size(), 4u);
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_GE(p[i].at + 1.f / 60 + 1e-6, p[i - 1].at + p[i - 1].seconds)
            << p[i].words << " started before " << p[i - 1].words << " ended";
    EXPECT_EQ(p[0].kind, "number");
    EXPECT_EQ(p[3].kind, "count");
    for (const char* line : {"voice: drops repeat 11", "voice: drops phrase well_done",
                             "voice: drops count 16", "voice: waits number 20"})
        EXPECT_TRUE(e.audio_log().contains(line)) << line;
}

// A child who moves as fast as the game allows hears every price, bill and change whole, in each
// language: nothing starts before a number has ended.
TEST(Voice, TheBillIsHeardWholeInEveryLanguage) {
    for (const char* lang : {"en", "de", "fr", "es"}) {
        SCOPED_TRACE(lang);
        ShopDriver d(5);
        ASSERT_TRUE(d.e.set_language(lang));
        ASSERT_TRUE(d.start_level(GameState::BakeryScene, 4));
        ASSERT_TRUE(d.play_level());
        const auto p = prompts(d.e);
        size_t bills = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i].kind != "number") continue;
            bills += p[i].words.starts_with("pay ");
            // A frame's slack: the headless voice counts the frame it starts in as heard.
            if (i + 1 < p.size()) {
                EXPECT_GE(p[i + 1].at + d.dt + 1e-6, p[i].at + p[i].seconds)
                    << p[i].words << " was cut by " << p[i + 1].words;
            }
        }
        EXPECT_GE(bills, 3u);
        EXPECT_TRUE(d.e.audio_log().contains("voice: waits")) << "the driver was quicker";
    }
}

TEST(Voice, SpokenOrSilentALevelRunsTheSame) {
    struct Run {
        std::vector<std::string> events, log, words;
        std::map<std::string, int32_t> store;
        double time = 0;
    };
    auto run = [](bool muted, uint64_t seed, GameState shop, int level) {
        ShopDriver d(seed);
        d.e.voice_muted = muted;
        d.e.services().events.keep_in_memory(true);
        d.start_level(shop, level);
        Run r;
        EXPECT_TRUE(d.play_level());
        r.events = d.e.services().events.lines();
        for (auto& l : d.e.log().lines()) r.log.push_back(std::to_string(l.time) + " " + l.text);
        r.words = said(d.e);
        r.store = d.e.store().snapshot();
        r.time = d.e.time().unscaled_time;
        return r;
    };
    const struct {
        uint64_t seed;
        GameState shop;
        int level;
    } cases[] = {{11, GameState::BeverageScene, 3}, {12, GameState::FastFoodScene, 10}};
    for (auto& c : cases) {
        SCOPED_TRACE(game::to_string(c.shop));
        const Run spoken = run(false, c.seed, c.shop, c.level);
        const Run silent = run(true, c.seed, c.shop, c.level);
        EXPECT_GT(spoken.words.size(), 10u);
        EXPECT_TRUE(silent.words.empty());
        EXPECT_FALSE(spoken.events.empty());
        EXPECT_EQ(spoken.events, silent.events);
        EXPECT_EQ(spoken.log, silent.log);
        EXPECT_EQ(spoken.store, silent.store);
        EXPECT_EQ(spoken.time, silent.time);
    }
}

TEST(Voice, TheStoredSettingSilencesItAndAMissingClipIsSaidInEnglishOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tt_voice_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "voice/en");
    fs::create_directories(dir / "voice/de");
    for (const char* n : {"7", "pay"})
        fs::copy_file(fs::path(TT_SOURCE_DIR) / "data/voice/en" / (std::string(n) + ".opus"),
                      dir / "voice/en" / (std::string(n) + ".opus"));
    fs::copy_file(fs::path(TT_SOURCE_DIR) / "data/voice/de/pay.opus", dir / "voice/de/pay.opus");

    tt::Engine e;
    e.log().keep_in_memory(true);
    e.audio_log().keep_in_memory(true);
    e.data_dir = dir.string();
    e.language = "de";
    auto& audio = static_cast<tt::HeadlessAudio&>(e.audio());
    game::SayWith("pay", {7});
    game::SayNumber(7);
    EXPECT_EQ(audio.said, (std::vector<std::string>{"voice/de/pay.opus", "voice/en/7.opus"}))
        << "the second waits for the first";
    for (int n = 0; n < 600 && audio.said.size() < 3; ++n) e.step(1.f / 60);
    EXPECT_EQ(audio.said, (std::vector<std::string>{"voice/de/pay.opus", "voice/en/7.opus",
                                                    "voice/en/7.opus"}));
    size_t warnings = 0;
    for (auto& l : e.log().lines()) warnings += l.kind == tt::LogKind::Warning;
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(e.audio_log().contains("clip played: voice/en/7"));
    EXPECT_TRUE(audio.speaking());

    audio.said.clear();
    game::SayNumber(8);  // in no language: nothing said, one more warning
    EXPECT_TRUE(audio.said.empty());

    e.store().set("VoiceOn", 0);
    game::SayNumber(7);
    EXPECT_TRUE(audio.said.empty());
    e.store().set("VoiceOn", 1);
    e.voice_muted = true;
    game::SayNumber(7);
    EXPECT_TRUE(audio.said.empty());
    fs::remove_all(dir);
}

// A page loads the voice while the child plays: what is asked before it is there is left unsaid
// without a warning, and said once it has come.
TEST(Voice, AClipStillArrivingIsLeftUnsaidThenSaidOnceItIsThere) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tt_voice_late_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    tt::Engine e;
    e.log().keep_in_memory(true);
    e.data_dir = dir.string();
    e.voice_arriving = true;
    auto& audio = static_cast<tt::HeadlessAudio&>(e.audio());
    auto warnings = [&e] {
        size_t n = 0;
        for (auto& l : e.log().lines()) n += l.kind == tt::LogKind::Warning;
        return n;
    };
    game::SayWith("pay", {7});
    EXPECT_TRUE(audio.said.empty());
    EXPECT_EQ(warnings(), 0u);

    fs::create_directories(dir / "voice/en");
    fs::copy_file(fs::path(TT_SOURCE_DIR) / "data/voice/en/7.opus", dir / "voice/en/7.opus");
    game::SayWith("pay", {7});  // "pay" is still on its way
    EXPECT_EQ(audio.said, (std::vector<std::string>{"voice/en/7.opus"}));
    EXPECT_EQ(warnings(), 0u);

    e.voice_arriving = false;  // all there now: what is missing is missing
    for (int n = 0; n < 600 && audio.speaking(); ++n) e.step(1.f / 60);  // a number is said whole
    audio.said.clear();
    game::SayWith("pay", {7});
    EXPECT_EQ(audio.said, (std::vector<std::string>{"voice/en/7.opus"}));
    EXPECT_EQ(warnings(), 1u);
    fs::remove_all(dir);
}

// Every amount a level can show, up to a goal of 10 customers with five 35s each, is said with
// clips every language has.
TEST(Voice, EveryAmountUpToTheLargestGoalHasItsClipsInEveryLanguage) {
    const struct {
        int32_t n;
        const char* clips;
    } cases[] = {{0, ""},       {1, "1"},       {73, "73"},         {100, "100"},
                 {101, "h1 1"}, {180, "h1 80"}, {200, "h2"},        {999, "h9 99"},
                 {1000, "t1"},  {1005, "t1 5"}, {1750, "t1 h7 50"}, {10000, ""}};
    for (auto& c : cases) EXPECT_EQ(joined(game::NumberClips(c.n)), c.clips) << c.n;

    namespace fs = std::filesystem;
    std::ifstream in(TT_SOURCE_DIR "/data/lang/languages.json");
    const auto doc = nlohmann::json::parse(in);
    for (auto& l : doc["languages"]) {
        const fs::path dir = fs::path(TT_SOURCE_DIR) / "data/voice" / l["code"].get<std::string>();
        // Starts at 1 because 0 has no clips. The assertion ends the test at the first missing
        // file, while the phrases below are each reported.
        for (int32_t n = 1; n <= 1750; ++n)
            for (auto& clip : game::NumberClips(n))
                ASSERT_TRUE(fs::exists(dir / (clip + ".opus"))) << dir << " " << clip;
        for (const char* phrase :
             {"welcome", "pay", "change", "well_done", "try_again", "goal", "coins"})
            EXPECT_TRUE(fs::exists(dir / (std::string(phrase) + ".opus"))) << dir << " " << phrase;
    }
}

}  // namespace
}  // namespace checkout_test
