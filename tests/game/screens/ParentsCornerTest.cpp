/*
 * Drives the parents' corner from the main menu with taps, holds and keys, and checks what that
 * leaves on screen, in the store and in the sound output. The fixture's open() goes through the
 * button and the gate, after which a test works on the panel's switches, pages, reset question,
 * report or money page. Changes are read back from the store straight after the tap, and several
 * tests close the corner and open it again to see what it starts with. One test stands apart from
 * the fixture and calls trend_key directly on made-up plays.
 */
#include <filesystem>

#include "FrontFixture.h"
#include "game/framework/CoinReport.h"
#include "game/framework/ProgressReport.h"
#include "game/screens/ParentalGate.h"
#include "game/screens/ParentsCorner.h"
#include "game/screens/ReportPicture.h"

namespace game::test {
namespace {

class Corner : public Front {
  protected:
    // The menu runs for 1.2 s before a test taps its first button.
    void SetUp() override {
        enter_main();
        seconds(1.2f);
    }
    ParentsCorner& corner() { return *find("/ParentsCorner")->get_component<ParentsCorner>(); }
    ParentalGate& gate() { return *find("/ParentalGate")->get_component<ParentalGate>(); }
    tt::Object* button() { return shown_child(GameState::MainMenuScene, "ParentsButton"); }
    tt::Object* in_corner(const std::string& path) { return find("/ParentsCorner/Panel/" + path); }
    // A row's switch, its page turned to first as a grown-up would.
    tt::Object* switch_of(const std::string& row) {
        // Looks through the hidden pages too, since a row may lie on one not yet turned to:
        // "Music" is found as "MusicRow/Switch" on whichever page holds it. The search has a side
        // effect, as the page found stays in front. A row on no page records a failure and gives
        // null.
        for (const auto& page : in_corner("Card/Pages")->children())
            if (tt::Object* sw = page->find(row + "Row/Switch")) {
                // A tab bears the same name as the page it turns to.
                tap(in_corner("Card/Tabs/" + page->name()));
                EXPECT_TRUE(sw->active_in_hierarchy()) << row << " on page " << page->name();
                return sw;
            }
        ADD_FAILURE() << "no switch for " << row;
        return nullptr;
    }
    // Needs the main menu showing and the corner closed, because the way in is the menu's own
    // button.
    void open() {
        tap(button());
        pass_gate();
        ASSERT_TRUE(corner().is_open());
    }
    tt::AudioSource& looper() {
        return *find("/SoundManager/Looper")->get_component<tt::AudioSource>();
    }
    // The cast is unchecked and relies on the tests' engine running with headless audio, whose
    // list of played clips the tests read.
    tt::HeadlessAudio& audio() { return static_cast<tt::HeadlessAudio&>(e().audio()); }
};

TEST_F(Corner, TheSmallButtonOpensTheCornerOnlyThroughTheGate) {
    float x, y, w, h;
    ASSERT_TRUE(e().stage_box(*button(), x, y, w, h));
    // The shorter side is held to at least 120 and the longer to at most 160, so both sides lie
    // between the two.
    EXPECT_GE(std::min(w, h), 120.f) << "big enough for a grown-up's finger";
    EXPECT_LE(std::max(w, h), 160.f) << "smaller than the child's buttons";
    EXPECT_TRUE(button()->find("Label") == nullptr) << "an icon, no words";

    tap(button());
    EXPECT_TRUE(gate().is_open());
    EXPECT_FALSE(corner().is_open());
    tap(find("/ParentalGate/Panel/Card/Cancel"));
    EXPECT_FALSE(corner().is_open()) << "a cancel lets nobody in";

    tap(button());
    // The gate has two steps, a hold and then a sum of keys to enter; here the hold succeeds, so
    // it is the wrong answer alone that keeps the corner shut.
    hold(find("/ParentalGate/Panel/Card/Hold"), 3.2f);
    key_in(wrong_answer());
    EXPECT_FALSE(corner().is_open()) << "a wrong answer lets nobody in";
    EXPECT_TRUE(browser().opened.empty());

    tap(button());
    pass_gate();
    EXPECT_TRUE(corner().is_open());
    EXPECT_TRUE(browser().opened.empty()) << "the corner is no web page";

    // The back key closes the corner, and only the corner.
    back_key();
    EXPECT_FALSE(corner().is_open());
    // Had the same key press also reached the menu underneath, its exit dialog would be up.
    EXPECT_FALSE(shown_child(GameState::MainMenuScene, "ExitDialog")->active_self());
}

TEST_F(Corner, ItsTabsTurnThePagesAndItOpensOnTheFirst) {
    open();
    const auto& pages = corner().pages;
    // With a single page the last check could not tell the first page from the one left open.
    ASSERT_GE(pages.size(), 2u);
    // Joins the names of all active pages, each followed by a space, so comparing with one name
    // also fails when a second page is still showing.
    auto shown = [&] {
        std::string names;
        for (const auto& p : pages)
            if (p->active_self()) names += p->name() + " ";
        return names;
    };
    EXPECT_EQ(shown(), pages[0]->name() + " ");
    for (const auto& p : pages) {
        tap(in_corner("Card/Tabs/" + p->name()));
        EXPECT_EQ(shown(), p->name() + " ") << "one page at a time";
        // The language row and the reset button lie outside the pages and must stay whichever tab
        // is chosen.
        EXPECT_TRUE(in_corner("Card/LanguageRow")->active_in_hierarchy());
        EXPECT_TRUE(in_corner("Card/Reset")->active_in_hierarchy());
    }
    // The loop ended on the last page, so the corner is closed with another page than the first in
    // front.
    tap(in_corner("Card/Close"));
    tap(button());
    pass_gate();
    EXPECT_EQ(shown(), pages[0]->name() + " ") << "a corner opened again starts on its first page";
}

TEST_F(Corner, EverySwitchIsStoredAtOnceAndTheMusicObeysAtOnce) {
    open();
    // The music has to be playing now, or its silence after the switch would prove nothing.
    ASSERT_TRUE(looper().isPlaying());
    struct Case {
        const char* row;
        const char* key;
        int32_t by_default;
    };
    for (const Case c :
         {Case{"Music", "MusicOn", 1}, Case{"Sounds", "SoundOn", 1}, Case{"Voice", "VoiceOn", 1},
          Case{"Gentle", "GentleMode", 0}, Case{"Refused", "RefusedSound", 0}}) {
        SCOPED_TRACE(c.key);
        tt::Object* sw = switch_of(c.row);
        auto label = [&] { return sw->find("Label")->get_component<tt::Text>()->text; };
        // The fallback of -1 is neither on nor off, so a key that was never written fails here
        // instead of passing for a 0.
        EXPECT_EQ(e().store().get(c.key, -1), c.by_default) << "written by the first start";
        EXPECT_EQ(label(), c.by_default ? "On" : "Off");
        tap(sw);
        // One tap flips the value: MusicOn goes from 1 to 0, GentleMode from 0 to 1.
        EXPECT_EQ(e().store().get(c.key, -1), 1 - c.by_default);
        EXPECT_EQ(label(), c.by_default ? "Off" : "On");
    }
    EXPECT_FALSE(looper().isPlaying()) << "the menu music stops the moment it is turned off";

    // Counted after the loop has turned the sounds off, so the tap on Reset must not add to it.
    const size_t clicks_before = clicks();
    tap(in_corner("Card/Reset"));
    EXPECT_EQ(clicks(), clicks_before) << "no click while the sounds are off";

    // The tap on Reset opened its question, which is closed before the switches are used again.
    tap(in_corner("ResetConfirm/Card/Keep"));
    tap(switch_of("Music"));
    EXPECT_TRUE(looper().isPlaying()) << "and the menu's own music comes back when turned on";
    EXPECT_EQ(audio().played.back(), "menu_music");

    // Stored, so the next launch keeps them.
    for (auto [k, v] : {std::pair{"MusicOn", 1}, {"SoundOn", 0}, {"VoiceOn", 0}, {"GentleMode", 1}})
        EXPECT_EQ(e().store().get(k, -1), v) << k;
}

TEST_F(Corner, NoClipPlaysWhileItsSettingIsOffFromTheFirstFrame) {
    // A launch with all three stored off: the menu, a level's clicks, sounds and voice stay silent.
    start_engine();
    // Written between the engine's start and the menu's, so the settings already hold when the
    // menu first asks for its music.
    for (auto [k, v] : {std::pair{"MusicOn", 0}, {"SoundOn", 0}, {"VoiceOn", 0}})
        e().store().set(k, v);
    // Turned on before the menu opens, so a clip logged in its first frame would be caught.
    e().audio_log().keep_in_memory(true);
    enter_main();
    seconds(1.2f);
    tap(shown_child(GameState::MainMenuScene, "PlayButton"));
    seconds(5);
    EXPECT_TRUE(audio().played.empty()) << ::testing::PrintToString(audio().played);
    EXPECT_TRUE(e().audio_log().lines().empty());
    EXPECT_TRUE(find("/SoundManager/Looper")->get_component<tt::AudioSource>()->clip)
        << "the music is chosen, only not played";
}

TEST_F(Corner, ResetAsksTwiceAndLeavesWhatAFirstStartWrites) {
    // Taken before anything is changed: this is the state a reset has to bring back.
    std::map<std::string, int32_t> first_start = e().store().snapshot();
    for (auto [k, v] : {std::pair{"UNLOCKED_LEVELS_BEVERAGE", 7},
                        {"UNLOCKED_LEVELS_SWEETS", 3},
                        {"StarB1", 3},
                        {"BeverageLevelUnlocked2", 0},
                        {"RateUs", 1},
                        {"FirstTimeSweets", 2}})
        e().store().set(k, v);
    e().store().set("TermsShown", 1);
    e().store().set("userConsent", 1);
    open();
    tap(switch_of("Music"));
    // Taken after the music was switched off, so that keeping, or backing out of the question, is
    // measured against this very state.
    const auto before = e().store().snapshot();

    tap(in_corner("Card/Reset"));
    EXPECT_TRUE(in_corner("ResetConfirm")->active_self());
    tap(in_corner("ResetConfirm/Card/Keep"));
    EXPECT_FALSE(in_corner("ResetConfirm")->active_self());
    EXPECT_EQ(e().store().snapshot(), before) << "keeping changes nothing";

    tap(in_corner("Card/Reset"));
    back_key();
    EXPECT_TRUE(corner().is_open()) << "the back key closes the question first";
    EXPECT_EQ(e().store().snapshot(), before);

    tap(in_corner("Card/Reset"));
    tap(in_corner("ResetConfirm/Card/Yes"));
    // Starts from the first start's store and adds just what a reset spares. The maps are compared
    // whole, so a progress key that the first start does not write has to be gone, not merely set
    // to 0, and the seven unlocked levels must fall back to the first start's figure.
    auto expected = first_start;
    expected["MusicOn"] = 0;  // a setting, not progress
    expected["TermsShown"] = expected["userConsent"] = 1;
    expected["RateUs"] = 1;  // a rating once given is not asked for again
    EXPECT_EQ(e().store().snapshot(), expected);
    // Comparing values cannot show whether the store was flushed, so the flushes are counted too.
    EXPECT_GE(static_cast<tt::MemoryStore&>(e().store()).flushes(), 1);
}

// Per level the newest play's figure for the measure chosen, per skill a trend, and a list, all in
// the language in use.
TEST_F(Corner, TheReportIsDrawnPerLevelPerSkillAndAsAList) {
    ProgressReport& report = report_of(e());
    // Builds a play with two customers and 75 seconds; passing decides the stars and the served
    // customers, while the two kinds of mistakes are given apart so that each skill's trend can be
    // checked alone.
    auto rec = [](const char* shop, int level, bool passed, int keys, int notes) {
        LevelRecord r;
        r.shop = shop;
        r.level = level;
        r.passed = passed;
        r.stars = passed ? 3 : 0;
        r.customers = 2;
        r.served = passed ? 2 : 0;
        r.wrongKeys = keys;
        r.refusedNotes = notes;
        r.seconds = 75;
        return r;
    };
    open();
    EXPECT_TRUE(in_corner("Card/Report/Empty")->active_self()) << "nothing played yet";
    tap(in_corner("Card/Close"));

    LevelRecord first = rec("beverage", 1, true, 6, 0);
    first.beforeHand = 5;
    // The order of adding is the order of play. Beverage level 2 is failed with 4 wrong keys and
    // then passed with 0, so its bar must read 0.
    report.add(first);
    report.add(rec("beverage", 2, false, 4, 0));
    report.add(rec("beverage", 2, true, 0, 0));
    report.add(rec("bakery", 1, false, 1, 0));
    open();
    frames(1);
    EXPECT_FALSE(in_corner("Card/Report/Empty")->active_self());
    auto bars = [&](const std::string& path) {
        std::vector<const tt::Object*> out;
        // Removed bars can still be among the children, so destroyed ones are left out of the
        // count.
        for (const auto& c : in_corner("Card/Report/" + path)->children())
            if (!c->destroyed()) out.push_back(c.get());
        return out;
    };
    auto text = [](const tt::Object* o, const char* child) {
        return o->find(child)->get_component<tt::Text>()->text;
    };
    auto values = [&](const std::string& shop) {
        std::vector<std::string> v;
        for (const tt::Object* b : bars(shop + "/Bars")) v.push_back(text(b, "Value"));
        return v;
    };
    using V = std::vector<std::string>;
    ASSERT_EQ(bars("Shop0/Bars").size(), 2u) << "one bar a level, the newest play of it";
    EXPECT_EQ(values("Shop0"), (V{"6", "0"}));
    EXPECT_EQ(values("Shop1"), (V{"1"}));
    EXPECT_TRUE(bars("Shop2/Bars").empty());
    auto height = [](const tt::Object* o) { return o->get_component<tt::Rect>()->height; };
    // The bars stand for 6 and 1 mistakes. Were each shop scaled to its own highest bar, both
    // would come out equally tall.
    EXPECT_GT(height(bars("Shop0/Bars")[0]), height(bars("Shop1/Bars")[0]))
        << "one scale for every shop";
    auto level_colour = [](const tt::Object* b) {
        return b->find("Level")->get_component<tt::Text>()->color;
    };
    // Bakery level 1 was failed in its only play. Beverage level 2 was failed first and passed
    // later, so its number keeps the plain colour.
    EXPECT_NE(level_colour(bars("Shop1/Bars")[0]), level_colour(bars("Shop0/Bars")[1]))
        << "a level whose newest play failed has its number marked";

    tap(in_corner("Card/Report/Measures/BeforeHand"));
    EXPECT_EQ(values("Shop0"), (V{"5", "-"})) << "level 2 was played with the hands at once";
    EXPECT_EQ(bars("Shop0/Bars")[1]->find("Bar")->get_component<tt::Image>()->color.a, 0)
        << "no bar that reads as none made";
    tap(in_corner("Card/Report/Measures/Time"));
    // That is 37.5 s each, rounded up to 38.
    EXPECT_EQ(values("Shop0"), (V{"38 s", "38 s"})) << "75 s over two customers";

    auto trend = [&](const char* skill) {
        return in_corner(std::string("Card/Report/Trend/") + skill + "/Words")
            ->get_component<tt::Text>()
            ->text;
    };
    // The trend runs across the shops in order of play: 6, 4, 0 and 1 wrong keys, so the later
    // plays have fewer.
    EXPECT_EQ(bars("Trend/Keys/Bars").size(), 4u) << "a bar a play";
    EXPECT_EQ(trend("Keys"), "Fewer mistakes");
    EXPECT_EQ(trend("Notes"), "No mistakes");
    EXPECT_EQ(trend("Coins"), "") << "no coin game played";
    auto line = [&] {
        return in_corner("Card/Report/List/Line0")->get_component<tt::Text>()->text;
    };
    // The list has the newest play on top, and the bakery's was added last.
    EXPECT_NE(line().find("Bakery 1: not passed, 0/2 paid, 1 mistake, 75 s"), std::string::npos)
        << line();

    // The coin games' rounds have their own trend, per task.
    for (int mistakes : {4, 0}) {
        // Two rounds of two tasks each, with 4 mistakes and then 0, give two bars and a falling
        // trend.
        CoinRecord round;
        round.skill = "find";
        round.tasks = 2;
        round.mistakes = mistakes;
        add_coin_record(e(), round);
    }
    tap(in_corner("Card/Close"));
    open();
    frames(1);
    EXPECT_EQ(bars("Trend/Coins/Bars").size(), 2u);
    EXPECT_EQ(trend("Coins"), "Fewer mistakes");
    EXPECT_EQ(trend("Keys"), "Fewer mistakes") << "the levels' trend is the levels' alone";

    // Another language, chosen while the corner is open, redraws every word.
    ASSERT_TRUE(e().set_language("de"));
    // The corner is not opened again here; one frame has to be enough for the new words.
    frames(1);
    EXPECT_EQ(trend("Keys"), "Weniger Fehler");
    EXPECT_NE(line().find("nicht geschafft, 0/2 bezahlt, 1 Fehler"), std::string::npos) << line();
    ASSERT_TRUE(e().set_language("en"));

    // Opening again draws the same picture, not a second one on top.
    tap(in_corner("Card/Close"));
    open();
    frames(1);
    // A picture drawn over the old one would give four bars.
    EXPECT_EQ(bars("Shop0/Bars").size(), 2u);
    EXPECT_EQ(values("Shop0"), (V{"6", "0"})) << "the corner opens on the mistakes";

    // A hand-made report with nine-digit counts: shown bounded, never wrapped negative.
    LevelRecord huge = rec("fastfood", 1, false, 999999999, 999999999);
    // Three such counts add up to 2,999,999,997, more than the 2,147,483,647 a 32-bit int can
    // hold, so a plain sum of them would wrap.
    huge.customers = huge.refusedCoins = huge.seconds = 999999999;
    report.add(huge);
    tap(in_corner("Card/Close"));
    open();
    frames(1);
    // The time is bounded after its change to minutes: 999,999,999 s are over 16 million minutes,
    // still far above 9999.
    EXPECT_NE(line().find("0/9999+ paid, 9999+ mistakes, 9999+ min"), std::string::npos) << line();
    EXPECT_EQ(line().find('-'), std::string::npos) << line();
    EXPECT_EQ(values("Shop2"), (V{"9999+"}));
}

// Calls trend_key without an engine or a corner, and compares the text keys rather than the words
// of a language.
TEST(TrendKey, SaysWhichWayEachSkillsMistakesGo) {
    // One play a number: its mistakes in the notes, none in the change.
    auto plays = [](std::vector<int> mistakes) {
        std::vector<LevelRecord> out;
        for (int m : mistakes) {
            LevelRecord r;
            r.customers = 2;
            r.refusedNotes = m;
            out.push_back(r);
        }
        return out;
    };
    // The cases run from no play to four. In {4, 4, 0, 0} the first two plays have 8 mistakes and
    // the last two none, so fewer; in {1, 2, 1, 2} both pairs add up to 3, so the trend stays the
    // same.
    const struct {
        std::vector<int> mistakes;
        const char* notes;
    } cases[] = {
        {{}, ""},
        {{3}, "report.trend.first"},
        {{0, 0, 0}, "report.trend.none"},
        {{4, 4, 0, 0}, "report.trend.fewer"},
        {{0, 1, 4}, "report.trend.more"},
        {{1, 2, 1, 2}, "report.trend.same"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trend_key(plays(c.mistakes), Skill::Notes), c.notes) << c.mistakes.size();
        // With fewer than two plays the answer depends on their number alone and is the same for
        // both skills. From two on, the change has no mistakes in any play and gives "none"
        // whatever the notes do.
        EXPECT_EQ(trend_key(plays(c.mistakes), Skill::Change),
                  c.mistakes.size() < 2 ? c.notes : "report.trend.none");
    }
}

// The money page: a choice is stored at once, cents are offered only for a real currency, and
// the back key closes the page before the corner.
TEST_F(Corner, TheMoneyPageStoresTheChoiceAndOffersCentsForARealCurrency) {
    open();
    tt::Object* page = in_corner("MoneyPage/Page");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->active_self());
    tap(in_corner("Card/Money"));
    ASSERT_TRUE(page->active_self());
    tt::Object* cents = in_corner("MoneyPage/Page/Card/CentsRow");
    // Nothing was chosen yet, so this also shows that play money is the default.
    EXPECT_FALSE(cents->active_self()) << "play money has no cents";
    tap(in_corner("MoneyPage/Page/Card/gbp"));
    EXPECT_EQ(e().store().get("Currency", -1), 2);
    ASSERT_TRUE(cents->active_self());
    // Turned on while the pound is chosen, to see further down that going back to play money hides
    // the row but keeps the value.
    tap(in_corner("MoneyPage/Page/Card/CentsRow/Switch"));
    EXPECT_EQ(e().store().get("Cents", -1), 1);
    // The pound's coins and notes lie in the row, smallest first.
    tt::Object* first = in_corner("MoneyPage/Page/Card/Pieces/0");
    EXPECT_EQ(e().sprite_name(first->get_component<tt::Image>()->sprite.id), "gbp_1");
    auto shown = [&] {
        // Counts the active children only, as pieces not in use may stay in the row hidden: 12
        // show for the pound, 6 for play money.
        int n = 0;
        for (auto& c : in_corner("MoneyPage/Page/Card/Pieces")->children()) n += c->active_self();
        return n;
    };
    EXPECT_EQ(shown(), 12);
    tap(in_corner("MoneyPage/Page/Card/play"));
    EXPECT_EQ(e().store().get("Currency", -1), 0);
    EXPECT_FALSE(cents->active_self());
    EXPECT_EQ(shown(), 6);
    EXPECT_EQ(e().store().get("Cents", -1), 1) << "kept for when a currency is chosen again";

    back_key();
    EXPECT_FALSE(page->active_self());
    EXPECT_TRUE(corner().is_open());
    // With the page open again, the first press of the back key takes the page and the second
    // takes the corner.
    tap(in_corner("Card/Money"));
    back_key();
    back_key();
    EXPECT_FALSE(corner().is_open());
    open();
    EXPECT_FALSE(page->active_self()) << "the corner opens on its own card";
}

}  // namespace
}  // namespace game::test
