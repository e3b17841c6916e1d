/*
 * Runs the main menu: its opening slides and music, the exit dialog, the more-games page and the
 * way on to the shop selection. Button handlers are published as named operations, and the back
 * key reaches the same exit dialog as the exit button. Play starts two independent timed
 * sequences, one for an ad and one for the screen change, so neither waits for the other. Optional
 * objects are checked before use, so a missing one drops its effect without stopping the rest.
 */
#include "game/screens/MainMenuScene.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"
#include "game/framework/MenuManager.h"
#include "game/framework/SafeLinks.h"
#include "game/framework/SoundManager.h"
#include "game/screens/ParentsCorner.h"

namespace game {

namespace {
// Null both for an unset reference and for an object without the tween, so callers need one test.
tt::TweenPosition* slide(const tt::Ref<tt::Object>& o) {
    return o ? o->get_component<tt::TweenPosition>() : nullptr;
}
}  // namespace

void MainMenuScene::start() {
    if (SoundManager* sm = SoundManager::InScene()) sm->PlayBackGround(0);
    if (auto* t = slide(playBtn)) t->PlayForward();
    if (auto* t = slide(Tag)) t->PlayForward();
}

// The base's back-key check, except that an open parental gate or parents' corner takes the key
// for itself.
void MainMenuScene::update() {
    if (engine().input().back_key_down() && !page_gate_holds_back_key(engine()) &&
        !ParentsCorner::any_holds_back_key(engine()))
        OnBackBtnPress();
}

void MainMenuScene::OnBackBtnPress() {
    if (blackBg) blackBg->set_active(true);
    // Activated before its tween is played, so that the slide runs on an object that is showing.
    if (exitDialog) exitDialog->set_active(true);
    if (auto* t = slide(exitDialog)) t->PlayForward();
}

void MainMenuScene::OnExitfun() {
    OnBackBtnPress();
}

void MainMenuScene::OnExitNoBtn() {
    ButtonClick();
    // The dialog is left active so that its slide back can be seen; only the backdrop goes at
    // once.
    if (auto* t = slide(exitDialog)) t->PlayReverse();
    if (blackBg) blackBg->set_active(false);
}

void MainMenuScene::OnExitYesBtn() {
    ButtonClick();
    engine().quit();
}

void MainMenuScene::Onmoregame() {
    open_page_safely(engine(), resolve_address(engine(), "setting:moreGamesUrl"));
}

void MainMenuScene::Play() {
    // Restores normal speed before the timed sequences below are started, in case a pause or
    // slow-down was left on.
    engine().set_time_scale(1);
    ButtonClick();
    if (LodingPanel) LodingPanel->set_active(true);
    // Both sequences begin from the same frame: the ad is asked for after a wait of 1 and the
    // selection is pushed after 4, leaving 3 between them whatever the ad does.
    engine().scheduler().start(*this, waitforads(), engine().time().frame);
    engine().scheduler().start(*this, LodingDelay(), engine().time().frame);
}

tt::Sequence MainMenuScene::waitforads() {
    return tt::Sequence().wait(1).then([this] { engine().ads().interstitial(); });
}

tt::Sequence MainMenuScene::LodingDelay() {
    return tt::Sequence().wait(4).then([this] {
        if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(GameState::SelectionScene);
        // The push has hidden this screen; the panel goes with it, but is hidden all the same.
        if (LodingPanel) LodingPanel->set_active(false);
    });
}

void MainMenuScene::describe(tt::Describer& d) {
    // The base describes its own fields first; leaving this out would drop them from the
    // description.
    BaseMenu::describe(d);
    d("blackBg", blackBg)("exitDialog", exitDialog)("playBtn", playBtn)("Tag", Tag)("LodingPanel",
                                                                                    LodingPanel);
}

void MainMenuScene::operations(tt::Ops& ops) {
    ops.add("Play", [this] { Play(); });
    ops.add("OnExitfun", [this] { OnExitfun(); });
    ops.add("OnExitYesBtn", [this] { OnExitYesBtn(); });
    ops.add("OnExitNoBtn", [this] { OnExitNoBtn(); });
    ops.add("Onmoregame", [this] { Onmoregame(); });
    ops.add("OnBackBtnPress", [this] { OnBackBtnPress(); });
}

void MainMenuScene::validate(tt::Validation& v) const {
    if (!blackBg) v.error("blackBg", "expected the backdrop of the exit dialog, found none");
    if (!LodingPanel) v.error("LodingPanel", "expected the loading panel, found none");
    // Pairs each field's name with its reference so that one loop checks all three, telling an
    // unset reference ("none") from an object lacking the tween ("one without").
    const std::pair<const char*, const tt::Ref<tt::Object>*> slides[] = {
        {"exitDialog", &exitDialog}, {"playBtn", &playBtn}, {"Tag", &Tag}};
    for (auto& [name, ref] : slides)
        if (!*ref || !(*ref)->get_component<tt::TweenPosition>())
            v.error(name, "expected an object with a TweenPosition, found " +
                              std::string(*ref ? "one without" : "none"));
    if (state != GameState::MainMenuScene)
        v.error("state", "expected MainMenuScene, found " + to_string(state));
}

}  // namespace game
