#pragma once
#include <string>

namespace tt {
class Engine;
}

namespace game {

// With the main scene loaded: starts level n of a shop (beverage, bakery, fastfood) as if its
// level button had been pressed. False with a message when there is no such level.
bool start_level(tt::Engine& e, const std::string& shop, int n, std::string& error);

}  // namespace game
