#pragma once
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Fields.h"
#include "game/framework/Singleton.h"

namespace game {

class SoundManager : public Singleton<SoundManager> {
    TT_COMPONENT(SoundManager)
  public:
    tt::Ref<tt::AudioSource> Looper;
    tt::Ref<tt::AudioSource> OneShotLooper;
    std::vector<tt::ClipRef> BGz;
    std::vector<tt::ClipRef> Buttons;
    tt::ClipRef LevelCompleted;
    tt::ClipRef Sparkle;
    tt::ClipRef ItemTrashed;
    tt::ClipRef CoinCollect;
    tt::ClipRef ItemScan;

    void PlayBackGround(int32_t index);
    void PlayOneShots(tt::ClipRef toPlay);
    void PlayToggleForOneShotSloop(tt::ClipRef clips);
    // Obeys "MusicOn" and "SoundOn" at once: stops what was turned off, and starts the music of
    // the screen in front again when it was turned on. Every play obeys them too.
    void ApplySettings();

    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;

  private:
    tt::AudioSource* own_source();
    int32_t background_ = -1;  // the clip the screen in front asked for
};

// The click that every button operation plays first. Like every sound of the game it asks for
// the manager with InScene: where there is none (the splash) it is silent, and makes none.
void ButtonClick();

class SoundControl : public tt::Component {
    TT_COMPONENT(SoundControl)
  public:
    tt::Ref<tt::AudioSource> _audio;
    tt::ClipRef _audioClip;
    void on_enable() override;
    void describe(tt::Describer& d) override { d("_audio", _audio)("_audioClip", _audioClip); }
};

}  // namespace game
