#pragma once
// Asks for an interstitial and the corner banner while its object is shown.
#include "engine/Object.h"

namespace game {

class onenabledisable : public tt::Component {
    TT_COMPONENT(onenabledisable)
  public:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace game
