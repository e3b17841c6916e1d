#pragma once
#include "engine/Object.h"

namespace game {

// A scale tween's settings with no behaviour behind them; nothing plays it.
class TweenMadeByMe : public tt::Component {
    TT_COMPONENT(TweenMadeByMe)
  public:
    void describe(tt::Describer& d) override {
        d.state("_startScale", _startScale).state("_endScale", _endScale);
        d.state("_duration", _duration).state("time", time).state("once", once);
    }

  private:
    tt::Vec3 _startScale;
    tt::Vec3 _endScale;
    float _duration = 0;
    float time = 0;
    bool once = true;
};

}  // namespace game
