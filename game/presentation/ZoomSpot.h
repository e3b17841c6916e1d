#pragma once
// Scene-data entry to the companion zoom: bound to an event, it zooms the main camera onto this
// object and, after `holdSeconds` of game time (0: until ZoomOut), back again. A spot that is
// hidden or destroyed while its zoom is under way zooms out, so a screen change never leaves the
// camera zoomed and the interface in world space.
#include "engine/Object.h"

namespace game {

class ZoomSpot : public tt::Component {
    TT_COMPONENT(ZoomSpot)
  public:
    float value = 4.5f;  // the camera's size when zoomed in
    tt::Vec2 offset;     // world offset of the zoom centre from this object
    float holdSeconds = 0;

    void ZoomIn();
    void ZoomOut();

    void describe(tt::Describer& d) override {
        d("value", value)("offset", offset)("holdSeconds", holdSeconds).state("zoomed", zoomed_);
    }
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;
    void on_disable() override;

  private:
    bool zoomed_ = false;
};

}  // namespace game
