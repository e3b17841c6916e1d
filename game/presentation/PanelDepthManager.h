#pragma once
// Lifts (or lowers) a whole panel's drawing order once, when it starts.
#include <cstdint>

#include "engine/Object.h"

namespace game {

class PanelDepthManager : public tt::Component {
    TT_COMPONENT(PanelDepthManager)
  public:
    int32_t SpriteRenderer_Depth_Offset = 0;
    int32_t Canvas_Depth_Offset = 0;
    bool inHundreds = false;

    void describe(tt::Describer& d) override;
    // Objects added under the panel later are not shifted.
    void start() override;
};

}  // namespace game
