#include "game/screens/LevelStart.h"

#include "engine/Engine.h"
#include "game/framework/MenuManager.h"
#include "game/screens/SelectionScene.h"

namespace game {

bool start_level(tt::Engine& e, const std::string& shop, int n, std::string& error) {
    const ShopEntry* entry = shop_entry(shop);
    if (!entry) {
        error = "no shop \"" + shop + "\" (expected beverage, bakery or fastfood)";
        return false;
    }
    MenuManager* mm = MenuManager::Instance();
    SelectionScene* selection = nullptr;
    if (mm)
        for (auto& m : mm->menus)
            if (m && m->state == GameState::SelectionScene)
                selection = dynamic_cast<SelectionScene*>(m.get());
    if (!selection) {
        error = "the loaded scene has no shop selection to start a level from";
        return false;
    }
    // The button of the selection template, the same one a press on the shown copy records.
    tt::Object* button = selection->level_button(entry->shop, n);
    if (!button) {
        error = "no level " + std::to_string(n) + " in the " + shop + " shop";
        return false;
    }
    // The level sits over the shop selection, as it does when its button is pressed there.
    if (mm->navigationStack.empty() || mm->navigationStack.back() != GameState::SelectionScene)
        mm->PushMenu(GameState::SelectionScene);
    enter_level(e, entry->shop, button);
    return true;
}

}  // namespace game
