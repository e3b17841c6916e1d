/*
 * Adds the screens' component types to the registry it is given, one line a type; a new component
 * needs its header above and its own line below.
 */
#include "engine/Registry.h"
#include "game/Game.h"
#include "game/screens/ChildrenPage.h"
#include "game/screens/CoinGames.h"
#include "game/screens/HrefManager.h"
#include "game/screens/LanguageChoice.h"
#include "game/screens/LearningPage.h"
#include "game/screens/MainMenuScene.h"
#include "game/screens/MoneyChoice.h"
#include "game/screens/ParentalGate.h"
#include "game/screens/ParentsCorner.h"
#include "game/screens/SelectionScene.h"
#include "game/screens/SplashManage.h"
#include "game/screens/WhoIsPlaying.h"

namespace game {

void register_screens(tt::Registry& r) {
    r.add<SplashManage>();
    r.add<HrefManager>();
    r.add<MainMenuScene>();
    r.add<SelectionScene>();
    r.add<ParentalGate>();
    r.add<LanguageChoice>();
    r.add<ParentsCorner>();
    r.add<WhoIsPlaying>();
    r.add<ChildrenPage>();
    r.add<LearningPage>();
    r.add<MoneyChoice>();
    r.add<CoinGames>();
    // No header above bears this name; the type comes in through one of the others, so mind that
    // when removing an include.
    r.add<CoinPiece>();
}

}  // namespace game
