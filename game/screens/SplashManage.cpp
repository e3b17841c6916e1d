/*
 * Takes the game from the first scene to the next, stopping for the consent question when the
 * store has no record that it was shown. start() and answer() are two ways into the same ending:
 * advertising is initialised, then the LoadNextScene sequence is scheduled. In a scene with
 * another build index, start() only switches the two objects and reads nothing from the store.
 */
#include "game/screens/SplashManage.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/framework/StoreKeys.h"

namespace game {

void SplashManage::start() {
    if (engine().loaded_build_index() != 0) {
        if (Background) Background->set_active(false);
        if (PrivacyButton) PrivacyButton->set_active(true);
        return;
    }
    tt::ProgressStore& store = engine().store();
    // A missing key reads as 0, so a fresh store asks. Returning here leaves the scene waiting,
    // with nothing scheduled until answer() runs.
    if (store.get(keys::kTermsShown, 0) == 0) {
        if (TermsPanel) TermsPanel->set_active(true);
        return;
    }
    userConsent = store.get(keys::kUserConsent, 0) != 0;
    initialise_ads();
    engine().scheduler().start(*this, LoadNextScene(), engine().time().frame);
}

void SplashManage::OnClickYes() {
    answer(true);
}
void SplashManage::OnClickNo() {
    answer(false);
}

void SplashManage::answer(bool yes) {
    tt::ProgressStore& store = engine().store();
    // A refusal is stored as 0, just as a missing answer reads, so kTermsShown is what marks the
    // question as answered.
    store.set(keys::kUserConsent, yes ? 1 : 0);
    store.set(keys::kTermsShown, 1);
    userConsent = yes;
    initialise_ads();
    if (TermsPanel) TermsPanel->set_active(false);
    // An answer given in another scene is stored without leaving that scene.
    if (engine().loaded_build_index() == 0)
        engine().scheduler().start(*this, LoadNextScene(), engine().time().frame);
}

void SplashManage::initialise_ads() {
    tt::Ads& ads = engine().ads();
    if (!ads.instance_exists()) {
        engine().log().warning("SplashManage: no advertising service to initialise");
        return;
    }
    // Whatever the answer, the agreement flag stays false: every request is for a child.
    ads.initialize(false);
}

tt::Sequence SplashManage::LoadNextScene() {
    // The second wait counts from the end of the first, 8 + 3 = 11, and the load follows even when
    // there is no advertising service.
    return tt::Sequence()
        .wait(8)
        .then([this] {
            if (engine().ads().instance_exists()) engine().ads().app_open();
        })
        .wait(3)
        .then([this] { engine().load_scene(engine().loaded_build_index() + 1); });
}

void SplashManage::describe(tt::Describer& d) {
    d("TermsPanel", TermsPanel)("PrivacyButton", PrivacyButton)("Background", Background);
    d.state("userConsent", userConsent);
}

void SplashManage::operations(tt::Ops& ops) {
    ops.add("OnClickYes", [this] { OnClickYes(); });
    ops.add("OnClickNo", [this] { OnClickNo(); });
}

void SplashManage::validate(tt::Validation& v) const {
    // Both are shown by this screen only when they are due.
    if (!TermsPanel)
        v.error("TermsPanel", "expected the consent panel, found none");
    else if (TermsPanel->active_self())
        v.error("TermsPanel", "expected the consent panel hidden in the scene data");
    if (!PrivacyButton)
        v.error("PrivacyButton", "expected the privacy button, found none");
    else if (PrivacyButton->active_self())
        v.error("PrivacyButton", "expected the privacy button hidden in the scene data");
    if (!Background) v.error("Background", "expected the splash background, found none");
}

}  // namespace game
