#pragma once
#include "engine/Object.h"
#include "game/framework/GameState.h"

namespace game {

class IBackButtonPress {
  public:
    virtual ~IBackButtonPress() = default;
    virtual void OnBackBtnPress() = 0;
};

// Every screen after the splash. Not registered by itself: screens are its subclasses.
class BaseMenu : public tt::Component, public IBackButtonPress {
  public:
    static constexpr const char* kTypeName = "BaseMenu";
    GameState state = GameState::MainMenuScene;
    bool isPopup = false;

    // The per-frame step: the back key reaches the screen's own handler.
    void update() override;
    // Pops, unless this is the last screen on the stack.
    void OnBackBtnPress() override;

    void MenuWillAppear() {}
    void MenuDidAppear() {}
    void MenuWillDisappear() {}
    void MenuDidDisappear() {}

    void describe(tt::Describer& d) override;
};

}  // namespace game
