#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "game/framework/GameState.h"
#include "game/framework/Singleton.h"

namespace game {

// Keeps each scene's navigation stack while the scene is unloaded.
class NavigationManager {
  public:
    std::map<std::string, std::vector<GameState>> navigationStacks;
};

class GameManager : public Singleton<GameManager> {
    TT_COMPONENT(GameManager)
  public:
    GameState initialState = GameState::MainMenuScene;
    GameState Stack_Peek = GameState::MainMenuScene;
    NavigationManager navigationManager;
    tt::Signal<> GameStateChanged;
    int32_t rateUsCount = 0;
    bool OpenLevelSelectionB = false;
    bool OpenLevelSelectionS = false;
    bool OpenLevelSelectionF = false;
    int32_t currentLevel = 0;
    tt::Ref<tt::Object> SelectedLevel;
    int32_t customerTurn = 0;

    void OnGameStateChanged();

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void on_destroy() override;
    void describe(tt::Describer& d) override;
    void validate(tt::Validation& v) const override;

    // The progress keys whose defaults the start writes, in one table.
    struct KeyDefault {
        const char* key;
        int32_t value;
        bool is_switch = false;  // a setting of the parents' corner: 0 or 1
    };
    static const std::vector<KeyDefault>& key_defaults();
    // A key read with its default from the table, so a setting is right even before the start
    // has written it.
    static int32_t stored(const tt::ProgressStore& store, const std::string& key);
    // A setting of the parents' corner ("MusicOn", "SoundOn", "VoiceOn", "GentleMode") is on.
    static bool setting_on(const std::string& key);
    // The table's defaults where the store lacks them; with `child_only` not the device's keys
    // (a child's own store).
    static void WriteDefaults(tt::ProgressStore& store, bool child_only);
    // Back to a first start for one child: every key of theirs goes except their settings, then
    // the table's defaults are written and the store flushed. The device's keys stay.
    static void ResetProgress(tt::ProgressStore& store);

  private:
    tt::Signal<>::Id subscription_ = 0;
    bool gaveWay_ = false;  // not the serving one: a copy that came with a scene loaded again, or a
                            // second in one scene
    uint64_t wokeFrame_ = 0;  // when and with which scene the serving one woke
    int32_t wokeScene_ = -1;
};

}  // namespace game
