#include "engine/Registry.h"
#include "game/Game.h"
#include "game/framework/GameManager.h"
#include "game/framework/MenuManager.h"
#include "game/framework/SoundManager.h"
#include "game/framework/Voice.h"

namespace game {

void register_framework(tt::Registry& r) {
    r.add<GameManager>();
    r.add<MenuManager>();
    r.add<SoundManager>();
    r.add<SoundControl>();  // kept for data (Game.h)
    r.add<SayNumberOnTap>();
}

}  // namespace game
