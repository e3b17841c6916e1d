#include "engine/Registry.h"
#include "game/Game.h"

namespace game {

void register_checkout(tt::Registry& r) { (void)r; }

}  // namespace game
