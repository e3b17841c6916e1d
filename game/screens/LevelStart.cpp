/*
 * Starts a level as a small state machine that moves one stage per call, with a frame run between
 * calls so that each screen can react to the last action. Each call first checks the shop and
 * level against the selection screen in the manager's menu list, then acts on the one actually
 * shown. start_level drives it in a loop; a successful run takes three calls with two frames
 * between them.
 */
#include "game/screens/LevelStart.h"

#include "engine/Engine.h"
#include "game/framework/MenuManager.h"

namespace game {

LevelStart::Step LevelStart::next(tt::Engine&, std::string& error) {
    const ShopEntry* entry = shop_entry(shop_);
    if (!entry) {
        error = "no shop \"" + shop_ + "\" (expected beverage, bakery or fastfood)";
        return Step::Failed;
    }
    MenuManager* mm = MenuManager::Instance();
    SelectionScene* templ = nullptr;
    if (mm)
        for (auto& m : mm->menus)
            if (m && m->state == GameState::SelectionScene)
                templ = dynamic_cast<SelectionScene*>(m.get());
    // Also covers a missing manager, which is why mm can be used unchecked below.
    if (!templ) {
        error = "the loaded scene has no shop selection to start a level from";
        return Step::Failed;
    }
    // Asked of the listed menu, so a wrong level number fails on the first call, before any screen
    // is pushed.
    if (!templ->level_button(entry->shop, n_)) {
        error = "no level " + std::to_string(n_) + " in the " + shop_ + " shop";
        return Step::Failed;
    }
    // Looked up afresh on each call, since the push in stage 0 changes what is shown.
    auto* shown = dynamic_cast<SelectionScene*>(mm->ShownMenu(GameState::SelectionScene));
    switch (stage_) {
        case 0:
            // The level sits over the shop selection, as it does when its button is pressed.
            if (!shown) mm->PushMenu(GameState::SelectionScene);
            ++stage_;
            return Step::Going;
        case 1:
            // Leaving the switch leads to the shared error at the end, so a screen that did not
            // appear is a failure and not a longer wait.
            if (!shown) break;
            // The command line is for developers: the list opens even for a shop still closed.
            switch (entry->shop) {
                case Shop::Beverage:
                    shown->OnClickBeverage();
                    break;
                case Shop::Bakery:
                    shown->OnClickBakery();
                    break;
                case Shop::FastFood:
                    shown->OnClickFastFood();
                    break;
            }
            ++stage_;
            return Step::Going;
        default: {
            // The button must come from the shown screen; the earlier lookup only proved that the
            // level exists.
            tt::Object* button = shown ? shown->level_button(entry->shop, n_) : nullptr;
            if (!button) break;
            switch (entry->shop) {
                case Shop::Beverage:
                    shown->PlayBeverage(button);
                    break;
                case Shop::Bakery:
                    shown->PlayBakery(button);
                    break;
                case Shop::FastFood:
                    shown->PlayFastFood(button);
                    break;
            }
            // The stage is not advanced here, so another call after Done would press the button
            // again.
            return Step::Done;
        }
    }
    error = "the shop selection did not show to start the level from";
    return Step::Failed;
}

bool start_level(tt::Engine& e, const std::string& shop, int n, std::string& error) {
    LevelStart start(shop, n);
    for (;;) {
        switch (start.next(e, error)) {
            case LevelStart::Step::Done:
                return true;
            case LevelStart::Step::Failed:
                return false;
            case LevelStart::Step::Going:
                // No frame is run after Done or Failed; the caller gets the engine as the last
                // call left it.
                e.step(1.f / 60);
                break;
        }
    }
}

}  // namespace game
