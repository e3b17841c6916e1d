#include "engine/Registry.h"
#include "game/Game.h"

namespace game {

void register_framework(tt::Registry& r) { (void)r; }

}  // namespace game
