#pragma once
// Writes the speed of strong 2D collisions to the debug log.
#include "engine/Object.h"

namespace game {

class TstCollision : public tt::Component {
    TT_COMPONENT(TstCollision)
  public:
    void describe(tt::Describer& d) override { d.state("velocity", velocity); }
    void on_collision_enter(const tt::Collision2D& collision) override;

  private:
    float velocity = 0;  // speeds above this are logged
};

}  // namespace game
