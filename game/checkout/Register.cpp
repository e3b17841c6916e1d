/*
 * Registers the component types that the shops' checkout is built from.
 */
#include "engine/Registry.h"
#include "game/Game.h"
#include "game/checkout/HandsFade.h"
#include "game/checkout/ItemPrice.h"
#include "game/checkout/LevelProperties.h"
#include "game/checkout/Pace.h"
#include "game/checkout/Shops.h"
#include "game/checkout/Triggers.h"

namespace game {

// Each shop brings six types of its own: a scene, four triggers and level properties. The last
// three types serve all the shops. A shop's validate accepts only money tray triggers of its own
// state, so another shop's type cannot stand in.
void register_checkout(tt::Registry& r) {
    r.add<BeverageScene>();
    r.add<BakeryScene>();
    r.add<FastFoodScene>();
    r.add<ItemHandTrigger>();
    r.add<ItemHandTriggerB>();
    r.add<ItemHandTriggerF>();
    r.add<ItemTrayTrigger>();
    r.add<ItemTrayTriggerB>();
    r.add<ItemTrayTriggerF>();
    r.add<MoneyTrayTrigger>();
    r.add<MoneyTrayTriggerB>();
    r.add<MoneyTrayTriggerF>();
    r.add<MoneyWalletTrigger>();
    r.add<MoneyWalletTriggerB>();
    r.add<MoneyWalletTriggerF>();
    r.add<LevelPropertiesBeverage>();
    r.add<LevelPropertiesBakery>();
    r.add<LevelPropertiesFastFood>();
    r.add<ItemPrice>();
    r.add<HandsFade>();
    r.add<Pace>();
}

}  // namespace game
