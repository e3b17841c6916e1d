#include "engine/Registry.h"
#include "game/Game.h"
#include "game/presentation/AdsController.h"
#include "game/presentation/CustomerSpriteHandler.h"
#include "game/presentation/OnTapItem.h"
#include "game/presentation/ToolController.h"
#include "game/presentation/TstCollision.h"
#include "game/presentation/TweenMadeByMe.h"
#include "game/presentation/UIDragObject.h"
#include "game/presentation/onenabledisable.h"
#include "game/presentation/onenabledisable1.h"

namespace game {

void register_presentation(tt::Registry& r) {
    r.add<UIDragObject>();
    r.add<ToolController>();
    r.add<OnTapItem>();
    r.add<TstCollision>();
    r.add<onenabledisable>();
    r.add<onenabledisable1>();
    r.add<CustomerSpriteHandler>();
    r.add<TweenMadeByMe>();
    r.add<AdsController>();
}

}  // namespace game
