#pragma once
// Follows the finger that pressed the object's 2D collider, optionally kept inside a band or box
// of local positions.
#include "engine/Object.h"
#include "game/presentation/ClampType.h"

namespace game {

class UIDragObject : public tt::Component {
    TT_COMPONENT(UIDragObject)
  public:
    bool UseOffset = false;
    tt::Vec2 offset;
    bool isClamped = false;
    ClampType clampType = ClampType::X;
    float Min_X = 0, Max_X = 0;
    float Min_Y = 0, Max_Y = 0;

    void describe(tt::Describer& d) override;
    void update() override;  // clamp step

    bool handles_pointer() const override { return true; }
    void on_pointer_down(const tt::PointerData& p) override;
    void on_pointer_up(const tt::PointerData&) override { held_ = false; }
    // Input phase: runs before this frame's updates, so clamp and pull-back see the new place.
    void on_drag(const tt::PointerData& p) override;
    // A tap carries the object to its one place (see TapPlaces), or is refused there.
    bool on_tap(const tt::PointerData& p, tt::Vec2& carry_to) override;

  private:
    bool collider_enabled() const;
    bool held_ = false;  // the press went down on our own enabled collider
};

}  // namespace game
