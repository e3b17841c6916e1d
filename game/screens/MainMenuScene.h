#pragma once
// The main menu: music, the play button and title sliding in, the exit dialog, the more-games
// page, and the loading panel between Play and the shop selection.
#include "engine/Fields.h"
#include "engine/Scheduler.h"
#include "game/framework/BaseMenu.h"

namespace game {

class MainMenuScene : public BaseMenu {
    TT_COMPONENT(MainMenuScene)
  public:
    MainMenuScene() { state = GameState::MainMenuScene; }

    tt::Ref<tt::Object> blackBg;
    tt::Ref<tt::Object> exitDialog;
    tt::Ref<tt::Object> playBtn;
    tt::Ref<tt::Object> Tag;
    tt::Ref<tt::Object> LodingPanel;

    void Play();
    void OnExitfun();
    void OnExitYesBtn();
    void OnExitNoBtn();
    void Onmoregame();
    void OnBackBtnPress() override;
    tt::Sequence waitforads();
    tt::Sequence LodingDelay();

    void start() override;
    void update() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;
};

}  // namespace game
