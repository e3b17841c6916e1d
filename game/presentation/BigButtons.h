#pragma once
// "Big buttons" (store key "BigButtons", a switch of the parents' corner): the keys, notes and
// coins a child presses are drawn, and touched, bigger. Each listed object takes the place, size
// and scale the data gives it for big buttons; what a place leaves out stays as it is. Off (0, the
// default) leaves the scene as its data lays it out. Read when the scene wakes: a change in the
// corner shows at the next shop.
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace game {

class BigButtons : public tt::Component {
    TT_COMPONENT(BigButtons)
  public:
    // Not a number: left as it is.
    static constexpr tt::Vec2 kKeep{std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::quiet_NaN()};
    struct Place {
        // From the object this stands beside ("calculator/7"): a shop whose calculator lacks a
        // key is refused for that, not for this.
        std::string path;
        tt::Vec2 position = kKeep, size = kKeep, scale = kKeep;
        void describe(tt::Describer& d);
    };
    std::vector<Place> places;

    static bool On(tt::Engine& e);

    void describe(tt::Describer& d) override;
    void validate(tt::Validation& v) const override;
    void awake() override;
};

}  // namespace game
