#include "game/framework/SoundManager.h"

#include "engine/Engine.h"
#include "game/framework/GameManager.h"
#include "game/framework/StoreKeys.h"

namespace game {

void SoundManager::PlayBackGround(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= BGz.size() || !Looper) return;
    background_ = index;
    Looper->clip = BGz[static_cast<size_t>(index)];
    // Remembered while the music is off, so that turning it on plays what this screen plays.
    if (GameManager::setting_on(keys::kMusicOn))
        Looper->Play();
    else
        Looper->Stop();
}

void SoundManager::ApplySettings() {
    if (Looper) {
        if (!GameManager::setting_on(keys::kMusicOn))
            Looper->Stop();
        else if (!Looper->isPlaying() && background_ >= 0)
            PlayBackGround(background_);
    }
    if (OneShotLooper && !GameManager::setting_on(keys::kSoundOn)) OneShotLooper->Stop();
}

tt::AudioSource* SoundManager::own_source() {
    // The object's own source: the one that is neither the music nor the toggled loop.
    for (auto* s : object().get_components<tt::AudioSource>())
        if (s != Looper.get() && s != OneShotLooper.get()) return s;
    return nullptr;
}

void SoundManager::PlayOneShots(tt::ClipRef toPlay) {
    if (!GameManager::setting_on(keys::kSoundOn)) return;
    if (auto* s = own_source()) s->PlayOneShot(toPlay);
}

void SoundManager::PlayToggleForOneShotSloop(tt::ClipRef clips) {
    if (!OneShotLooper) return;
    if (!clips || OneShotLooper->isPlaying() || !GameManager::setting_on(keys::kSoundOn)) {
        OneShotLooper->Stop();
        return;
    }
    OneShotLooper->clip = clips;
    OneShotLooper->Play();
}

void SoundManager::describe(tt::Describer& d) {
    d("Looper", Looper)("OneShotLooper", OneShotLooper)("BGz", BGz)("Buttons", Buttons);
    d("LevelCompleted", LevelCompleted)("Sparkle", Sparkle)("ItemTrashed", ItemTrashed);
    d("CoinCollect", CoinCollect)("ItemScan", ItemScan);
}

void SoundManager::operations(tt::Ops& ops) {
    // For bindings: the clip by name, or "" for none (which only stops).
    ops.add_string("PlayToggleForOneShotSloop", [this](const std::string& name) {
        tt::ClipRef clip;
        if (!name.empty()) {
            auto id = engine().clips().find(name);
            if (!id) {
                engine().log().error("SoundManager: no clip named \"" + name + "\" to toggle");
                // An unknown name returns before the toggle, so a loop that is playing goes on.
                return;
            }
            clip.id = *id;
        }
        PlayToggleForOneShotSloop(clip);
    });
}

void ButtonClick() {
    SoundManager* sm = SoundManager::InScene();
    if (sm && !sm->Buttons.empty()) sm->PlayOneShots(sm->Buttons[0]);
}

void SoundControl::on_enable() {
    if (_audio && GameManager::setting_on(keys::kSoundOn)) _audio->PlayOneShot(_audioClip);
}

}  // namespace game
