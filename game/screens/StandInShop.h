#pragma once
// Holds a shop's place in the main scene until the shop's own screen is in the data: it reads
// the chosen level as a shop does, and the back key returns to the selection.
#include "engine/Engine.h"
#include "game/framework/BaseMenu.h"
#include "game/framework/GameManager.h"

namespace game {

class StandInShop : public BaseMenu {
    TT_COMPONENT(StandInShop)
public:
    void start() override {
        GameManager* gm = GameManager::Instance();
        tt::Object* level = gm ? gm->SelectedLevel.get() : nullptr;
        engine().log().info("stand-in shop " + to_string(state) + ": level " + std::to_string(gm ? gm->currentLevel : -1) +
                            (level ? " from button " + level->name() : " without a button"));
    }
};

}  // namespace game
