/*
 * Drives the splash scene through a running engine, by taps and simulated seconds, and checks what
 * it leaves in the store, the event list, the log and the browser. An answer on the terms panel
 * stores the consent and starts advertising; an app-open ad follows at 8 seconds and the main
 * scene at 11. The order matters in each test: the engine and store are prepared first, then the
 * scene is loaded, and frames must run before its objects are inspected. Further tests cover links
 * behind the parental gate and the sound handed on to the main scene.
 */
#include <cstdlib>
#include <filesystem>

#include "FrontFixture.h"
#include "game/screens/HrefManager.h"
#include "game/screens/ParentalGate.h"
#include "game/screens/SplashManage.h"

namespace game::test {
namespace {

class Splash : public Front {
  protected:
    tt::Object* panel() { return find("/Canvas/TermsPanel"); }
    bool ads_initialised() { return event_count("ads init false") > 0; }
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array. The
    // directory belongs to the caller, who removes it.
    std::string temp_dir() {
        char tmpl[] = "/tmp/tinytill-splash-XXXXXX";
        EXPECT_NE(mkdtemp(tmpl), nullptr);
        return tmpl;
    }
};

TEST_F(Splash, FirstStartWaitsForTheAnswerThenLoadsTheMainSceneElevenSecondsLater) {
    struct Case {
        const char* button;
        int32_t consent;
    };
    // Each answer needs its own first start: the store must hold no TermsShown again, or the
    // second pass would find the question already answered.
    for (const Case c : {Case{"Yes", 1}, Case{"No", 0}}) {
        SCOPED_TRACE(c.button);
        start_engine();
        load(0);
        // Far beyond the 11 seconds a load takes, so a timer running behind the open panel would
        // show up here.
        seconds(30);
        ASSERT_TRUE(panel()->active_self()) << "the first start asks";
        EXPECT_EQ(e().loaded_build_index(), 0) << "and waits for the answer";
        EXPECT_TRUE(events().empty()) << "no advertising before the answer";
        EXPECT_FALSE(e().store().has("TermsShown"));

        EXPECT_EQ(tap(find("/Canvas/TermsPanel/Card/" + std::string(c.button))),
                  find("/Canvas/TermsPanel/Card/" + std::string(c.button)));
        EXPECT_FALSE(panel()->active_self());
        EXPECT_EQ(e().store().get("TermsShown", 0), 1);
        // The fallback of -1 tells a stored 0, the answer No, from a key that was never written.
        EXPECT_EQ(e().store().get("userConsent", -1), c.consent);
        // Comparing the whole list also proves that nothing else was sent, which a count of one
        // event would not.
        EXPECT_EQ(events(), std::vector<std::string>{"ads init false"})
            << "the agreement flag stays false";

        // The steps add up to 7.95, 8.05, 10.9 and 11 seconds after the tap, so each deadline is
        // checked just before and once it is due.
        seconds(7.95f);
        EXPECT_EQ(event_count("ads app-open"), 0u);
        seconds(0.1f);
        EXPECT_EQ(event_count("ads app-open"), 1u) << "the app-open ad at 8 s";
        seconds(2.85f);
        EXPECT_EQ(e().loaded_build_index(), 0);
        seconds(0.1f);
        EXPECT_EQ(e().loaded_build_index(), 1) << "the main scene at 11 s, whatever the answer";
        EXPECT_EQ(e().scene_name(), "Main");
    }
}

TEST_F(Splash, ASecondLaunchSkipsThePanelWhateverTheAnswerWas) {
    // Both launches are given this directory; the second can know of the answer only through what
    // the first saved there.
    const std::string dir = temp_dir();
    start_engine(dir);
    load(0);
    frames(2);
    tap(find("/Canvas/TermsPanel/Card/No"));
    seconds(11.1f);
    ASSERT_EQ(e().loaded_build_index(), 1);
    frames(2);  // the game manager's start saves the store

    start_engine(dir);
    load(0);
    frames(1);
    EXPECT_FALSE(panel()->active_self());
    // The first launch also sent an app-open ad, so this exact match shows that the list starts
    // afresh with the engine.
    EXPECT_EQ(events(), std::vector<std::string>{"ads init false"}) << "initialised at once";
    seconds(10.9f);
    EXPECT_EQ(e().loaded_build_index(), 0);
    seconds(0.2f);
    EXPECT_EQ(e().loaded_build_index(), 1);
    EXPECT_EQ(event_count("ads app-open"), 1u);
    std::filesystem::remove_all(dir);
}

TEST_F(Splash, TheLoadWaitsWhileGameTimeStands) {
    // Set before the load so that the splash finds the question answered. Otherwise the open panel
    // would hold the scene back and the stopped clock would prove nothing.
    e().store().set("TermsShown", 1);
    load(0);
    frames(1);
    e().set_time_scale(0);
    seconds(30);
    EXPECT_EQ(e().loaded_build_index(), 0);
    EXPECT_EQ(event_count("ads app-open"), 0u);
    e().set_time_scale(1);
    // The 30 seconds at scale 0 count for nothing: the full 11 must still pass once time runs
    // again.
    seconds(11.1f);
    EXPECT_EQ(e().loaded_build_index(), 1);
}

TEST_F(Splash, OutsideTheFirstSceneItOffersPrivacyAndNeverLoadsAScene) {
    // The splash's own objects, loaded as the second scene in build order.
    e().build_list = {"scenes/main.json", "scenes/splash.json"};
    // Index 1 is the splash in the list above, so its scripts run with a build index other than 0.
    load(1);
    frames(1);
    EXPECT_FALSE(find("/Canvas/Background")->active_self());
    EXPECT_TRUE(find("/Canvas/PrivacyButton")->active_self());
    EXPECT_FALSE(panel()->active_self());
    auto* splash = find("/SplashManage")->get_component<SplashManage>();
    splash->OnClickYes();  // the panel, were the data to show it here
    EXPECT_EQ(e().store().get("TermsShown", 0), 1);
    EXPECT_EQ(event_count("ads init false"), 1u);
    // Longer than the 11 seconds after which a first scene would have moved on. The name is
    // checked as well as the index, since index 1 is the main scene in the usual order.
    seconds(15);
    EXPECT_EQ(e().loaded_build_index(), 1);
    EXPECT_EQ(e().scene_name(), "Splash");

    tap(find("/Canvas/PrivacyButton"));
    EXPECT_TRUE(find_page_gate(e())->is_open()) << "the privacy page waits behind the gate";
    EXPECT_TRUE(e().log().contains("Click on the privacy"));
}

TEST_F(Splash, EachLinkOfTheTermsOpensItsOwnAddressAfterTheGate) {
    load(0);
    frames(1);
    tt::Object* terms = find("/Canvas/TermsPanel/Card/Terms");
    auto* gate = find("/ParentalGate")->get_component<ParentalGate>();
    struct Case {
        const char* link;
        const char* url;
    };
    for (const Case c : {Case{"privacy", "https://tinytill.example/privacy"},
                         Case{"terms", "https://tinytill.example/terms"}}) {
        SCOPED_TRACE(c.link);
        // Emptied for each link, so that the comparison after the gate sees this link's address
        // alone.
        browser().opened.clear();
        tap_link(terms, c.link);
        // The log is not cleared between links, but each name is tapped once, so a handler
        // subscribed twice would give 2.
        EXPECT_EQ(e().log().count(std::string("Click on the ") + c.link), 1u)
            << "one subscription, one line";
        ASSERT_TRUE(gate->is_open());
        EXPECT_TRUE(browser().opened.empty()) << "nothing opens before the gate is answered";
        pass_gate();
        EXPECT_EQ(browser().opened, std::vector<std::string>{c.url});
    }
    EXPECT_EQ(e().loaded_build_index(), 0) << "a link never answers the consent question";
    EXPECT_FALSE(e().store().has("TermsShown"));
}

// Answering or cancelling the gate on the splash plays a click before the main scene exists.
// That click once made an empty stand-in sound manager, which then served the whole session in
// place of the real one: no menu music, no clicks, no shop sounds (monkey seed 8).
TEST_F(Splash, AClickBeforeTheMainSceneLeavesTheSoundToTheMainScenesManager) {
    // Two ways of closing the gate without passing it, each from a new engine because the sound
    // manager under test would otherwise outlive the first pass.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "a wrong answer" : "cancel");
        start_engine();
        load(0);
        frames(1);
        tap_link(find("/Canvas/TermsPanel/Card/Terms"), "privacy");
        ASSERT_TRUE(find_page_gate(e())->is_open());
        if (answer) {
            auto* gate = find("/ParentalGate")->get_component<ParentalGate>();
            // A tenth of a second over the required hold brings up the question, which then gets
            // the wrong answer.
            hold(find("/ParentalGate/Panel/Card/Hold"), gate->holdSeconds + 0.1f);
            key_in(wrong_answer());
        } else {
            tap(find("/ParentalGate/Panel/Card/Cancel"));
        }
        ASSERT_FALSE(find_page_gate(e())->is_open());
        tap(find("/Canvas/TermsPanel/Card/Yes"));
        seconds(11.1f);
        ASSERT_EQ(e().loaded_build_index(), 1);
        frames(2);
        EXPECT_FALSE(e().log().contains("An instance of SoundManager is needed"));
        auto& audio = static_cast<tt::HeadlessAudio&>(e().audio());
        EXPECT_EQ(audio.count("menu_music"), 1u) << "the main menu's music plays";
        // Taken just before the tap, so that clicks already played on the splash do not enter the
        // comparison.
        const size_t before = clicks();
        tap(shown_child(GameState::MainMenuScene, "PlayButton"));
        EXPECT_EQ(clicks(), before + 1) << "and its buttons click";
    }
}

TEST_F(Splash, ALinkNameOpensTheFirstMatchingRecordAndAnUnknownNameOnlyLogs) {
    load(0);
    frames(1);
    auto* href = find("/Canvas/TermsPanel/Card/Terms")->get_component<HrefManager>();
    // Appended after the scene's own record of the same name: a search that let the last match win
    // would open this address.
    href->hyperLinkDetails.push_back({"privacy", "https://tinytill.example/second"});
    href->OnHrefClick("privacy");
    auto* gate = find_page_gate(e());
    ASSERT_TRUE(gate->is_open());
    // Passing also closes the gate, without which the last check could not tell whether the
    // unknown name had opened it.
    pass_gate();
    EXPECT_EQ(browser().opened, std::vector<std::string>{"https://tinytill.example/privacy"});

    href->OnHrefClick("Privacy");  // names compare exactly
    EXPECT_TRUE(e().log().contains("Click on the Privacy"));
    EXPECT_FALSE(gate->is_open());
}

}  // namespace
}  // namespace game::test
