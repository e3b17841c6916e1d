#pragma once
// The command line's --level: level n of a shop (beverage, bakery, fastfood) started as a
// player starts it, one step a frame, so the store and the screens end as after a real press:
// the shop selection is shown (its level buttons start and write their keys), the shop's list
// opens, and the level's button on the shown list is pressed.
#include <optional>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "game/screens/SelectionScene.h"

namespace tt {
class Engine;
}

namespace game {

class LevelStart {
  public:
    LevelStart(std::string shop, int n) : shop_(std::move(shop)), n_(n) {}

    enum class Step { Going, Done, Failed };
    // With the main scene loaded, once after every frame: Going until the level's button has
    // been pressed (Done), or Failed with a message when there is no such level.
    Step next(tt::Engine& e, std::string& error);

  private:
    std::string shop_;
    int n_;
    int stage_ = 0;
};

// The command line as the game takes it: the engine's, with --level's shop one of the shop
// table's (another is refused as a value of the wrong shape is).
std::optional<tt::Options> parse_game_command_line(const std::vector<std::string>& args,
                                                   std::string& error);

// The same run to its end, stepping the engine a frame of 1/60 s at a time (tests, tools).
bool start_level(tt::Engine& e, const std::string& shop, int n, std::string& error);

}  // namespace game
