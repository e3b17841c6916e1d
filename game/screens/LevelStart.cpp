#include "game/screens/LevelStart.h"

namespace game {

// Placeholder until the selection screen exists; the front end replaces it.
bool start_level(tt::Engine&, const std::string& shop, int n, std::string& error) {
    error = "no level list for " + shop + " level " + std::to_string(n) + " yet";
    return false;
}

}  // namespace game
