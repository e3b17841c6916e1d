#pragma once
// Scene-data entry to the particle manager: shows an effect where this object stands, when the
// object is shown or when `Show` is bound to an event.
#include "engine/Object.h"

namespace game {

class ParticleSpot : public tt::Component {
    TT_COMPONENT(ParticleSpot)
  public:
    tt::Ref<tt::Object> particle;  // none: the manager's Appreciation effect
    float lifetime = 1;
    bool Instance = false;  // true: show a clone; false: move and show `particle` itself
    bool onEnable = false;  // show it each time this object is shown
    tt::Vec3 offset;        // world offset from this object

    void Show();

    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override {
        ops.add("Show", [this] { Show(); });
    }
    void validate(tt::Validation& v) const override;
    void on_enable() override;
};

}  // namespace game
