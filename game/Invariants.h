#pragma once
// What must hold after every frame, whatever the player does. The monkey checks it.
#include <cstdint>
#include <string>

namespace tt {
class Engine;
}

namespace game {

class ShopController;

// The name of the first rule that does not hold in this frame alone, or empty: the time scale is
// 0 or 1, the navigation stack is never empty, a shop's notes pending never drop below 0 and its
// labels that hold numbers parse as whole numbers.
std::string broken_invariant(tt::Engine& e);

// The same rules, and those that span frames, seen from the shop's public fields and labels from
// one frame to the next: a customer is handed over at most once and the bill is credited at most
// once. Call after every frame.
class InvariantWatch {
  public:
    std::string check(tt::Engine& e);

  private:
    std::string follow(ShopController& shop);

    uint64_t shop_ = 0;     // the object id of the shop screen being followed
    std::string customer_;  // who is at the counter (customersCalled)
    int32_t served_ = 0;    // servedCustomerCounter a frame ago
    int32_t coins_ = 0;     // what the level had taken a frame ago
    bool leaving_ = false;
    int handovers_ = 0;
    int credits_ = 0;
};

}  // namespace game
