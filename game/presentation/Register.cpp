#include "engine/Registry.h"
#include "game/Game.h"

namespace game {

void register_presentation(tt::Registry& r) { (void)r; }

}  // namespace game
