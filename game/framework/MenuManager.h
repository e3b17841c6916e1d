#pragma once
// The screen stack. Every screen change goes through PushMenu, PopMenu and PopMenuToState; the
// state on top of the stack is the screen in front. In Prefabs mode every show that finds no
// live copy builds a fresh one from the screen's template, so a screen starts anew on each visit.
#include <map>
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "game/framework/BaseMenu.h"
#include "game/framework/Singleton.h"

namespace game {

class MenuManager : public Singleton<MenuManager> {
    TT_COMPONENT(MenuManager)
  public:
    enum class Mode : int32_t { Prefabs = 0, Objects = 1 };

    std::vector<tt::Ref<BaseMenu>> menus;
    Mode mode = Mode::Prefabs;
    std::vector<GameState> navigationStack;  // the back is the top

    void PushMenu(GameState g);
    void PopMenu();
    void PopMenuToState(GameState g);
    GameState NavigationStackPeek() const;
    void PurgeNavigationStack();
    void OpenPrivacy();

    // The live copy (Prefabs) or the screen object (Objects) shown for a state, if any.
    BaseMenu* ShownMenu(GameState g) const;

    void awake() override;
    void on_destroy() override;  // hands the stack over; the shared instance may be found again
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    BaseMenu* GetMenuForState(GameState g) const;
    void ShowMenu(BaseMenu* bm);
    void HideMenu(BaseMenu* bm);
    void PopulateMenuHashTable();
    void InitializeNavigationStack();
    void HideAllMenus();
    bool refuse(const std::string& what) const;  // writes the error line; always false
    bool can_build() const;

    std::map<GameState, tt::Ref<BaseMenu>> menuTable;
    std::map<GameState, tt::Ref<BaseMenu>> createdMenus;
};

}  // namespace game
