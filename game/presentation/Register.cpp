/*
 * Adds the component types declared in this folder's headers to the engine's registry, through one
 * function that the caller hands the registry to. It keeps no state of its own.
 */
#include "engine/Registry.h"
#include "game/Game.h"
#include "game/presentation/AdsController.h"
#include "game/presentation/BigButtons.h"
#include "game/presentation/CameraZoom.h"
#include "game/presentation/CustomSprite.h"
#include "game/presentation/CustomerSpriteHandler.h"
#include "game/presentation/FocusRing.h"
#include "game/presentation/HandPulse.h"
#include "game/presentation/OnTapItem.h"
#include "game/presentation/PanelDepthManager.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/ParticleSpot.h"
#include "game/presentation/PatienceLook.h"
#include "game/presentation/ScreenHand.h"
#include "game/presentation/SpriteButton.h"
#include "game/presentation/ToolController.h"
#include "game/presentation/TouchCues.h"
#include "game/presentation/TstCollision.h"
#include "game/presentation/TweenMadeByMe.h"
#include "game/presentation/UIDragObject.h"
#include "game/presentation/ZoomSpot.h"
#include "game/presentation/onenabledisable.h"
#include "game/presentation/onenabledisable1.h"

namespace game {

// Each add names its class as a template argument, so a new component of this kind needs both its
// header included above and a line here.
void register_presentation(tt::Registry& r) {
    r.add<ParticleManager>();
    r.add<SpriteButton>();
    r.add<CameraZoom>();
    r.add<ParticleSpot>();
    r.add<UIDragObject>();
    r.add<FocusRing>();
    r.add<BigButtons>();
    r.add<ToolController>();
    // Its class has no members beyond the component macro, so the entry gives the name a type and
    // adds no behaviour.
    r.add<onenabledisable1>();
    r.add<HandPulse>();
    r.add<ScreenHand>();
    r.add<PatienceLook>();
    r.add<TouchCues>();
    // Kept for data (Game.h).
    r.add<CustomSprite>();
    r.add<PanelDepthManager>();
    r.add<ZoomSpot>();
    r.add<OnTapItem>();
    r.add<TstCollision>();
    r.add<onenabledisable>();
    r.add<CustomerSpriteHandler>();
    // Holds and describes tween settings but overrides no update, so registering it starts no
    // tween.
    r.add<TweenMadeByMe>();
    r.add<AdsController>();
}

}  // namespace game
