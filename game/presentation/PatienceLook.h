#pragma once
// Lets a child see a customer's patience without reading: the bar turns from green to yellow to
// red as it drains, and the customer's mood turns from content to impatient near the end. It
// only reads the bar's fill; the patience itself is the shop's.
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace game {

class PatienceLook : public tt::Component {
    TT_COMPONENT(PatienceLook)
  public:
    tt::Ref<tt::Image> bar;
    tt::Ref<tt::Image> mood;
    tt::SpriteRef green, yellow, red;
    tt::SpriteRef content, impatient;
    float yellowBelow = 0.5f;
    float redBelow = 0.25f;  // and the impatient face

    void describe(tt::Describer& d) override;
    void update() override;
};

}  // namespace game
