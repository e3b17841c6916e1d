/*
 * Drives the main menu by taps, the back key and measured waits, and checks what each leaves
 * behind: object positions, the navigation stack, recorded service events, sounds and opened
 * pages. Most waits are there to let a slide or a delayed step finish, so their lengths are tied
 * to the timing of the menu itself. Play, for instance, asks for an interstitial after 1 s and
 * pushes the selection after 4 s, and two tests look just before and after those moments.
 */
#include "FrontFixture.h"
#include "game/screens/MainMenuScene.h"
#include "game/screens/ParentalGate.h"

namespace game::test {
namespace {

class MainMenu : public Front {
  protected:
    void SetUp() override { enter_main(); }
    // Looks only in the main menu as shown, so it is of use until another screen takes its place.
    tt::Object* menu(const std::string& path) {
        return shown_child(GameState::MainMenuScene, path);
    }
    tt::Vec3 at(const std::string& path) { return menu(path)->local_position(); }
    // The stack as names, so that a failed comparison prints readable states.
    std::vector<std::string> stack() {
        std::vector<std::string> out;
        for (GameState g : mm().navigationStack) out.push_back(to_string(g));
        return out;
    }
};

TEST_F(MainMenu, StartsWithTheMenuMusicAndSlidesInEvenWhenALevelLeftTimeStanding) {
    EXPECT_EQ(stack(), std::vector<std::string>{"MainMenuScene"});
    EXPECT_TRUE(e().services().events.contains("ads banner top-centre"));
    auto& audio = static_cast<tt::HeadlessAudio&>(e().audio());
    // The whole list is compared, so any other sound played on the way in would fail here too.
    EXPECT_EQ(audio.played, std::vector<std::string>{"menu_music"});
    auto* looper = find("/SoundManager/Looper")->get_component<tt::AudioSource>();
    EXPECT_TRUE(looper->isPlaying());

    // A paused level's home button leaves the time scale at 0; the menu must still come in.
    e().set_time_scale(0);
    seconds(1.2f);
    // The resting place is read from the tween itself, so moving the button in the scene data
    // needs no change here.
    EXPECT_EQ(at("PlayButton"), menu("PlayButton")->get_component<tt::TweenPosition>()->to);
    EXPECT_EQ(at("Tag"), menu("Tag")->get_component<tt::TweenPosition>()->to);
}

TEST_F(MainMenu, PlayShowsTheLoadingPanelAsksForAnInterstitialAtOneSecondAndOpensTheShopsAtFour) {
    seconds(1.2f);
    // Time stands still as after a paused level; Play has to set the scale back to 1.
    e().set_time_scale(0);
    const size_t clicks_before = clicks();
    EXPECT_EQ(tap(menu("PlayButton")), menu("PlayButton"));
    EXPECT_EQ(e().time_scale(), 1.f) << "Play lets game time run";
    EXPECT_EQ(clicks(), clicks_before + 1);
    EXPECT_TRUE(menu("LodingPanel")->active_self());
    EXPECT_EQ(tap(menu("ExitButton")), nullptr) << "the loading panel covers the menu";

    // The waits add up from the press: 0.9 s, 1.0 s, 3.9 s and 4.0 s, one look on each side of
    // both moments.
    seconds(0.9f);
    EXPECT_EQ(event_count("ads interstitial"), 0u);
    seconds(0.1f);
    EXPECT_EQ(event_count("ads interstitial"), 1u);
    seconds(2.9f);
    EXPECT_EQ(shown(GameState::SelectionScene), nullptr);
    seconds(0.1f);
    EXPECT_NE(shown(GameState::SelectionScene), nullptr) << "the selection at 4 s";
    EXPECT_EQ(shown(GameState::MainMenuScene), nullptr);
    EXPECT_EQ(stack(), (std::vector<std::string>{"MainMenuScene", "SelectionScene"}));
    EXPECT_EQ(gm().Stack_Peek, GameState::SelectionScene);
    // Well past the push, to show that the request is not repeated.
    seconds(5);
    EXPECT_EQ(event_count("ads interstitial"), 1u);
}

TEST_F(MainMenu, ASecondPlayPushesOnceAndItsInterstitialOnlyIfDueBeforeThePush) {
    // The loading panel takes every press, so the second Play comes from the operation itself.
    struct Case {
        float second_play_at;
        size_t interstitials;
    };
    // The first Play pushes at 4 s. A second at 2.5 s has its interstitial due at 3.5 s, before
    // the push, which makes two; a second at 3.5 s would have it at 4.5 s, after the menu has
    // gone, which leaves one.
    for (const Case c : {Case{2.5f, 2}, Case{3.5f, 1}}) {
        SCOPED_TRACE(c.second_play_at);
        start_engine();
        enter_main();
        auto* main = shown(GameState::MainMenuScene)->get_component<MainMenuScene>();
        main->call("Play");
        seconds(c.second_play_at);
        main->call("Play");
        // Long enough for the second Play's own push, due at 6.5 s or 7.5 s, to show up as an
        // extra entry on the stack if it still happened.
        seconds(8);
        EXPECT_EQ(stack(), (std::vector<std::string>{"MainMenuScene", "SelectionScene"}));
        EXPECT_EQ(event_count("ads interstitial"), c.interstitials);
    }
}

TEST_F(MainMenu, TheBackKeyAndTheExitButtonOpenTheExitDialogAndNeverLeaveTheMenu) {
    seconds(1.2f);
    auto* slide = menu("ExitDialog")->get_component<tt::TweenPosition>();
    // The second round shows that the dialog opens again after it has been closed once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        back_key();
        EXPECT_TRUE(menu("BlackBg")->active_self());
        EXPECT_TRUE(menu("ExitDialog")->active_self());
        back_key();  // again while open: it slides in again
        EXPECT_TRUE(slide->enabled() && slide->forward());
        seconds(0.6f);
        EXPECT_EQ(at("ExitDialog"), slide->to);
        EXPECT_EQ(stack(), std::vector<std::string>{"MainMenuScene"});

        const size_t before = clicks();
        EXPECT_EQ(tap(menu("ExitDialog/Stay")), menu("ExitDialog/Stay"));
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_FALSE(menu("BlackBg")->active_self());
        seconds(0.6f);
        // The closed dialog stays active, so its position tells open from closed, not its active
        // flag. The dark background, by contrast, goes at once.
        EXPECT_EQ(at("ExitDialog"), slide->from) << "slid out, still there";
        EXPECT_TRUE(menu("ExitDialog")->active_self());
        EXPECT_FALSE(e().quit_requested());
    }
    // The button is tried after the back key and must bring the same dialog to the same place;
    // only Leave then asks to quit.
    tap(menu("ExitButton"));
    seconds(0.6f);
    EXPECT_EQ(at("ExitDialog"), slide->to);
    const size_t before = clicks();
    tap(menu("ExitDialog/Leave"));
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_TRUE(e().quit_requested());
}

TEST_F(MainMenu, MoreGamesOpensTheStorePageOnlyThroughTheGate) {
    seconds(1.2f);
    tap(menu("MoreGames"));
    auto* gate = find("/ParentalGate")->get_component<ParentalGate>();
    ASSERT_TRUE(gate->is_open());
    // The press alone opens nothing; the page is recorded once the gate has been passed, and
    // exactly one page.
    EXPECT_TRUE(browser().opened.empty());
    pass_gate();
    EXPECT_EQ(browser().opened, std::vector<std::string>{
                                    "https://play.google.com/store/apps/developer?id=Tiny+Till"});
}

}  // namespace
}  // namespace game::test
