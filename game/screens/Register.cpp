#include "engine/Registry.h"
#include "game/Game.h"

namespace game {

void register_screens(tt::Registry& r) { (void)r; }

}  // namespace game
