#pragma once
// Answers to every touch for a child who cannot read: a try the game did not take shakes the
// thing gently (with a soft sound only when "RefusedSound" is 1, off when absent), a move it took
// gets a small happy sound. Cues only: nothing of the level changes. Both sounds follow the store
// key "SoundOn" (on when absent).
#include "engine/Fields.h"
#include "game/framework/Singleton.h"

namespace game {

class TouchCues : public Singleton<TouchCues> {
    TT_COMPONENT(TouchCues)
  public:
    tt::ClipRef refused;
    tt::ClipRef right;
    float shakeSeconds = 0.35f;
    float shakeDegrees = 9;

    static void Refused(tt::Object& thing);
    static void Right();

    void describe(tt::Describer& d) override;

  private:
    void play(tt::ClipRef clip);
    void shake(tt::Object& thing);
};

}  // namespace game
