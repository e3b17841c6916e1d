#pragma once
// Pulls its object back towards where it stood, so a dragged object returns home unless
// something takes it.
#include "engine/Object.h"

namespace game {

class ToolController : public tt::Component {
    TT_COMPONENT(ToolController)
  public:
    bool Delayed_Position = false;
    float Delay_Timer = 0;

    void SetStartPosition();

    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void start() override;
    void update() override;

  private:
    tt::Vec3 startPos;
    bool BounceBack = false;
};

}  // namespace game
