/*
 * Keeps a stack of game states and makes the screen of the top state the one in front. At wake-up
 * the screens are indexed by state, then a stack saved for this scene is taken back from the
 * GameManager, or its initial state is pushed. Pushes and pops check first, change the stack, then
 * hide and show. In Objects mode a screen is switched on and off in place; in Prefabs mode it is
 * copied under the root and destroyed when hidden. On destruction the stack goes back to the
 * GameManager under the scene's name.
 */
#include "game/framework/MenuManager.h"

#include <algorithm>

#include "engine/SceneLoader.h"
#include "game/framework/GameManager.h"
#include "game/framework/SafeLinks.h"

namespace game {

namespace {
constexpr const char* kModes[] = {"Prefabs", "Objects"};
}

void BaseMenu::update() {
    // An open parental gate owns the back key, as it does for the screens with their own step.
    if (engine().input().back_key_down() && !page_gate_holds_back_key(engine())) OnBackBtnPress();
}

void BaseMenu::OnBackBtnPress() {
    MenuManager* mm = MenuManager::Instance();
    // On the last screen the back key does nothing and logs nothing, where PopMenu would log an
    // error. An empty stack passes this test and is refused there.
    if (!mm || mm->navigationStack.size() == 1) return;
    mm->PopMenu();
}

void BaseMenu::describe(tt::Describer& d) {
    d.enumeration("state", state, kGameStateNames);
    d("isPopup", isPopup);
}

// ---- start-up ----------------------------------------------------------------------------

void MenuManager::awake() {
    // The table comes first because hiding and showing look screens up in it. Only the top of a
    // restored stack is shown, so a screen that lay under a popup stays hidden until it is popped
    // to.
    PopulateMenuHashTable();
    InitializeNavigationStack();
    HideAllMenus();
    if (!navigationStack.empty()) {
        ShowMenu(GetMenuForState(navigationStack.back()));
    } else if (GameManager* gm = GameManager::Instance()) {
        PushMenu(gm->initialState);
    }
}

void MenuManager::PopulateMenuHashTable() {
    menuTable.clear();
    createdMenus.clear();
    for (auto& m : menus) {
        BaseMenu* bm = m.get();
        if (!bm) continue;
        // A second screen under a state already registered is refused (the scene check reports it).
        menuTable.emplace(bm->state, m);
        // A refused duplicate is switched off as well, since no state leads to it and nothing
        // later could hide it.
        bm->object().set_active(false);
    }
}

void MenuManager::InitializeNavigationStack() {
    navigationStack.clear();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    auto& saved = gm->navigationManager.navigationStacks;
    auto it = saved.find(engine().scene_name());
    if (it == saved.end()) return;
    navigationStack = std::move(it->second);
    // The entry is used up here: while one exists for this scene, PurgeNavigationStack leaves the
    // stack alone.
    saved.erase(it);
}

void MenuManager::HideAllMenus() {
    for (auto& [state, m] : menuTable)
        if (m) HideMenu(m.get());
}

void MenuManager::on_destroy() {
    // Not the base's quitting flag: a scene loaded again finds its menu manager anew.
    GameManager* gm = GameManager::Existing();
    if (!gm) return;
    auto& saved = gm->navigationManager.navigationStacks;
    saved.erase(engine().scene_name());
    // An empty stack is stored too; the next awake takes it back, finds it empty and pushes the
    // initial state.
    saved[engine().scene_name()] = std::move(navigationStack);
}

// ---- showing and hiding ------------------------------------------------------------------

BaseMenu* MenuManager::GetMenuForState(GameState g) const {
    auto it = menuTable.find(g);
    return it == menuTable.end() ? nullptr : it->second.get();
}

BaseMenu* MenuManager::ShownMenu(GameState g) const {
    if (mode == Mode::Objects) {
        BaseMenu* bm = GetMenuForState(g);
        return bm && bm->object().active_in_hierarchy() ? bm : nullptr;
    }
    // In Prefabs mode a registered copy counts as shown without a look at whether it is active,
    // because HideMenu removes the entry.
    auto it = createdMenus.find(g);
    return it == createdMenus.end() ? nullptr : it->second.get();
}

void MenuManager::ShowMenu(BaseMenu* bm) {
    if (!bm) return;
    if (mode == Mode::Objects) {
        bm->object().set_active(true);
        return;
    }
    // A screen left standing under a popup still has its copy, so popping the popup lands here and
    // builds nothing. An entry whose reference is empty falls through to a new copy.
    if (auto it = createdMenus.find(bm->state); it != createdMenus.end() && it->second) {
        it->second->object().set_active(true);
        return;
    }
    tt::Object* root = engine().find_with_tag("Root");
    if (!root) return;  // the stack operations refuse before getting here
    const tt::Object& tpl = bm->object();
    tt::Object* copy = engine().instantiate(tpl, root);
    // The copy keeps the template's world placement, at a local scale of 1. The template is
    // inactive, so the copy wakes only once it is placed.
    const tt::Affine local = root->world_matrix().inverse() * tpl.world_matrix();
    copy->set_local_position({local.tx, local.ty, local.tz});
    // The affine gives a single angle, used for z; x and y come from the template's own rotation.
    copy->set_local_rotation(
        {tpl.local_rotation().x, tpl.local_rotation().y, local.rotation_deg()});
    copy->set_local_scale({1, 1, 1});
    // The copy's screen is found by position: if the template's screen is component 2, component 2
    // of the copy is taken. The entry is written before the copy is activated, so ShownMenu can
    // already find it while it wakes.
    const size_t at = tpl.component_index(bm);
    createdMenus[bm->state] = tt::Ref<BaseMenu>(
        at < copy->components().size() ? dynamic_cast<BaseMenu*>(copy->components()[at].get())
                                       : nullptr);
    copy->set_active(true);
}

void MenuManager::HideMenu(BaseMenu* bm) {
    if (!bm) return;
    if (mode == Mode::Objects) {
        bm->object().set_active(false);
        return;
    }
    auto it = createdMenus.find(bm->state);
    if (it == createdMenus.end()) return;
    BaseMenu* live = it->second.get();
    // The pointer is read before the erase, which invalidates the iterator. With the entry gone
    // first, code that runs during deactivation no longer finds this screen as shown.
    createdMenus.erase(it);
    if (!live) return;
    live->object().set_active(false);
    engine().destroy(&live->object());
}

// ---- the stack ---------------------------------------------------------------------------

bool MenuManager::refuse(const std::string& what) const {
    engine().log().error("MenuManager: " + what + "; the stack is left as it was");
    return false;
}

bool MenuManager::can_build() const {
    // Checked before the stack changes: a push or pop that could not show its screen would
    // leave a state on top with nothing in front.
    if (mode != Mode::Prefabs || engine().find_with_tag("Root")) return true;
    return refuse("no active object tagged \"Root\" to build screens under");
}

void MenuManager::PushMenu(GameState g) {
    BaseMenu* bm = GetMenuForState(g);
    if (!bm) {
        refuse("cannot push " + to_string(g) + ", which has no screen");
        return;
    }
    if (!can_build()) return;
    // A popup leaves the screen beneath it standing; any other screen replaces the old top, whose
    // state stays on the stack for the way back.
    if (!bm->isPopup && !navigationStack.empty()) HideMenu(GetMenuForState(navigationStack.back()));
    navigationStack.push_back(g);
    // Set before the screen is shown, so one that wakes in ShowMenu already reads its own state as
    // the top.
    if (GameManager* gm = GameManager::Instance()) gm->Stack_Peek = g;
    ShowMenu(bm);
}

void MenuManager::PopMenu() {
    if (navigationStack.size() < 2) {
        refuse(navigationStack.empty() ? "cannot pop an empty stack"
                                       : "cannot pop the last screen");
        return;
    }
    if (!can_build()) return;
    HideMenu(GetMenuForState(navigationStack.back()));
    navigationStack.pop_back();
    const GameState top = navigationStack.back();
    if (GameManager* gm = GameManager::Instance()) gm->Stack_Peek = top;
    ShowMenu(GetMenuForState(top));
}

void MenuManager::PopMenuToState(GameState g) {
    if (std::find(navigationStack.begin(), navigationStack.end(), g) == navigationStack.end()) {
        refuse("cannot pop to " + to_string(g) + ", which is not on the stack");
        return;
    }
    if (!can_build()) return;
    // With states 0, 1, 2 on the stack and 0 wanted, this hides 2, then the loop pops 2, hides 1,
    // pops 1 and hides 0. The target is thus hidden as well and, in Prefabs mode, built afresh
    // below. The search above guarantees that the loop stops before the stack runs empty; with
    // duplicates it stops at the topmost.
    HideMenu(GetMenuForState(navigationStack.back()));
    while (navigationStack.back() != g) {
        navigationStack.pop_back();
        HideMenu(GetMenuForState(navigationStack.back()));
    }
    if (GameManager* gm = GameManager::Instance()) gm->Stack_Peek = g;
    ShowMenu(GetMenuForState(g));
}

GameState MenuManager::NavigationStackPeek() const {
    if (navigationStack.empty()) {
        engine().log().error("MenuManager: the navigation stack is empty");
        return GameState::MainMenuScene;
    }
    return navigationStack.back();
}

void MenuManager::PurgeNavigationStack() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->navigationManager.navigationStacks.count(engine().scene_name())) return;
    // Only the list is emptied: screens on display and Stack_Peek stay as they are, and the next
    // push finds no old top to hide.
    navigationStack.clear();
}

void MenuManager::OpenPrivacy() {
    open_page_safely(engine(), engine().settings().value("privacyPolicyUrl", std::string{}));
}

// ---- data --------------------------------------------------------------------------------

void MenuManager::describe(tt::Describer& d) {
    d("menus", menus);
    d.enumeration("mode", mode, kModes);
    std::vector<int32_t> stack;
    for (GameState g : navigationStack) stack.push_back(static_cast<int32_t>(g));
    d.state("navigationStack", stack);
}

void MenuManager::operations(tt::Ops& ops) {
    ops.add("PurgeNavigationStack", [this] { PurgeNavigationStack(); });
    ops.add("OpenPrivacy", [this] { OpenPrivacy(); });
    ops.add("PopMenu", [this] { PopMenu(); });
}

void MenuManager::validate(tt::Validation& v) const {
    std::map<GameState, int> seen;
    for (size_t i = 0; i < menus.size(); ++i) {
        const BaseMenu* bm = menus[i].get();
        if (!bm) {
            v.error("menus", "expected a screen at entry " + std::to_string(i) + ", found none");
            continue;
        }
        // The count starts at 0, so the first screen of a state passes and later ones are
        // reported, matching the table, which keeps the first.
        if (seen[bm->state]++)
            v.error("menus", "expected one screen per state, found a second " +
                                 to_string(bm->state) + " at entry " + std::to_string(i));
    }
    if (mode == Mode::Prefabs && !v.find_tagged("Root"))
        v.error("mode",
                "expected an object tagged \"Root\" in the scene for Prefabs mode, found none");
}

}  // namespace game
