#pragma once
#include <cstdint>

#include "engine/Object.h"

namespace game {

// Counters for pacing ads, kept for the scene data; the game paces ads elsewhere.
class AdsController : public tt::Component {
    TT_COMPONENT(AdsController)
  public:
    void describe(tt::Describer& d) override {
        d.state("_IndexToCallAd", _IndexToCallAd).state("_menuIndex", _menuIndex);
    }

  private:
    int32_t _IndexToCallAd = 0;
    int32_t _menuIndex = 0;
};

}  // namespace game
