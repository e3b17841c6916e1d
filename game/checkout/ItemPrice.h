#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/SceneLoader.h"

namespace game {

// The price of a rack item, in coins. The calculator keys allow one or two digits. `cents` is
// its price when a real currency is played with cents, in cents (245 is 2.45); a level rounds it
// to its own step of cents (ShopController::centsSteps). 0: the whole price.
class ItemPrice : public tt::Component {
    TT_COMPONENT(ItemPrice)
  public:
    int32_t price = 0;
    int32_t cents = 0;
    void describe(tt::Describer& d) override { d("price", price)("cents", cents); }
    void validate(tt::Validation& v) const override {
        if (price < 1 || price > 99)
            v.error("price", "expected 1..99, found " + std::to_string(price));
        if (cents < 0 || cents > 9999)
            v.error("cents",
                    "expected 0 (the whole price) or 1..9999, found " + std::to_string(cents));
    }
};

}  // namespace game
