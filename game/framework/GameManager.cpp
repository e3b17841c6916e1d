#include "game/framework/GameManager.h"

#include "game/framework/MenuManager.h"

namespace game {

const std::vector<GameManager::KeyDefault>& GameManager::key_defaults() {
    static const std::vector<KeyDefault> table = {
        {"RateUs", 0},          {"UNLOCKED_LEVELS_BEVERAGE", 1}, {"UNLOCKED_LEVELS_SWEETS", 0},
        {"UNLOCKED_LEVELS_FOOD", 0}, {"FirstTimeSweets", 0},     {"FirstTimeFood", 0},
    };
    return table;
}

void GameManager::awake() {
    // The manager must outlive every screen change. A copy that arrives with a scene loaded
    // again gives way to the one already living.
    Shared& s = shared();
    if (s._instance && !s.alive.expired() && s._instance != this) {
        engine().destroy(&object());
        return;
    }
    s._instance = this;
    s.alive = token();
    if (!object().parent()) engine().dont_destroy_on_load(&object());
}

void GameManager::on_enable() {
    subscription_ = GameStateChanged.connect([this] { OnGameStateChanged(); });
}

void GameManager::on_disable() {
    GameStateChanged.disconnect(subscription_);
    subscription_ = 0;
}

void GameManager::OnGameStateChanged() {
    if (auto* mm = MenuManager::Instance()) Stack_Peek = mm->NavigationStackPeek();
}

void GameManager::start() {
    engine().ads().banner_top_centre();
    OpenLevelSelectionB = OpenLevelSelectionS = OpenLevelSelectionF = false;
    tt::ProgressStore& store = engine().store();
    for (const KeyDefault& kd : key_defaults())
        if (!store.has(kd.key)) store.set(kd.key, kd.value);
    store.flush();
}

void GameManager::describe(tt::Describer& d) {
    d.enumeration("initialState", initialState, kGameStateNames);
    d.state("Stack_Peek", Stack_Peek);
    d.state("rateUsCount", rateUsCount);
    d.state("OpenLevelSelectionB", OpenLevelSelectionB);
    d.state("OpenLevelSelectionS", OpenLevelSelectionS);
    d.state("OpenLevelSelectionF", OpenLevelSelectionF);
    d.state("currentLevel", currentLevel);
    d.state("SelectedLevel", SelectedLevel);
    d.state("customerTurn", customerTurn);
}

}  // namespace game
