#pragma once
#include "engine/Object.h"

namespace game {

// A customer's two faces, held for the scene data; nothing reads them.
class CustomerSpriteHandler : public tt::Component {
    TT_COMPONENT(CustomerSpriteHandler)
  public:
    void describe(tt::Describer& d) override { d.state("normal", normal).state("front", front); }

  private:
    tt::SpriteRef normal;
    tt::SpriteRef front;
};

}  // namespace game
