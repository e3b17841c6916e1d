#pragma once
// What must hold after every frame, whatever the player does. The monkey checks it.
#include <string>

namespace tt {
class Engine;
}

namespace game {

// The name of the first rule that does not hold, or empty.
std::string broken_invariant(tt::Engine& e);

}  // namespace game
