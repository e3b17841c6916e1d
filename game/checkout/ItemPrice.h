#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/SceneLoader.h"

namespace game {

// The price of a rack item, in coins. The calculator keys allow one or two digits.
class ItemPrice : public tt::Component {
    TT_COMPONENT(ItemPrice)
  public:
    int32_t price = 0;
    void describe(tt::Describer& d) override { d("price", price); }
    void validate(tt::Validation& v) const override {
        if (price < 1 || price > 99)
            v.error("price", "expected 1..99, found " + std::to_string(price));
    }
};

}  // namespace game
