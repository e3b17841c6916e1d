#pragma once
#include <cstdint>
#include <iterator>
#include <string>

namespace game {

// Every screen after the splash, as the navigation stack holds them.
enum class GameState : int32_t {
    MainMenuScene = 0,
    SelectionScene = 1,
    BeverageScene = 2,
    BakeryScene = 3,
    FastFoodScene = 4,
    CoinGames = 5,  // the coin games before the shops; no shop
};

inline constexpr const char* kGameStateNames[] = {"MainMenuScene", "SelectionScene",
                                                  "BeverageScene", "BakeryScene",
                                                  "FastFoodScene", "CoinGames"};

inline std::string to_string(GameState g) {
    const auto i = static_cast<int32_t>(g);
    return i >= 0 && i < static_cast<int32_t>(std::size(kGameStateNames))
               ? kGameStateNames[i]
               : "GameState " + std::to_string(i);
}

}  // namespace game
