#pragma once
// A pointing hand that waits a few seconds for its move and then pulses to catch the eye again.
// The wait starts over when the hand is shown and whenever its path changes; Nudge pulses at
// once (a try that the game refused).
#include "engine/Object.h"

namespace game {

class HandPulse : public tt::Component {
    TT_COMPONENT(HandPulse)
  public:
    float waitSeconds = 3;
    float amplitude = 0.22f;  // scale fraction at the top of a beat
    float beatSeconds = 0.7f;

    void Nudge();
    bool pulsing() const { return waited_ >= waitSeconds; }

    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void on_enable() override;
    void on_disable() override;
    void update() override;

  private:
    void rest();
    float waited_ = 0;
    tt::Vec3 from_, to_;  // the path last seen on the hand's position tween
};

}  // namespace game
