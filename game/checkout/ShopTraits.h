#pragma once
// What differs between the three shops, in one table. Everything else about a shop is the same
// code in ShopController.
#include <cstdint>

#include "game/framework/GameState.h"

namespace game {

enum class SelectionFlag : int32_t { None, Beverage, Bakery, FastFood };

struct ShopTraits {
    GameState state;
    const char* unlockedKey;     // highest level that may be played
    const char* starPrefix;      // + level number: stars earned
    const char* unlockMarker;    // + level number: the level button follows the unlocked key
    int32_t itemKinds;           // rack children "1".."itemKinds"
    float loadingSeconds;        // the loading panel after the play button
    bool timeScaleFirstInPlay;   // time runs again before the loading panel shows
    bool secondStartEvent;       // the play button sends another start event from "level"
    bool selectorLogs;           // CustomerSelector writes its progress line
    bool startFlagValue;         // the shop's own selection flag, as the level start leaves it
    bool trayHandResetsTween;    // HandGuideTray restarts the hand's path before showing it
    bool itemHandTriggerResets;  // the item-hand trigger restarts the hand's path after hiding it
    bool calculatorOnResets;     // CalculatorOn restarts the pop tweens before playing them
    const char* nextShopKey;     // opened when the unlocked key reaches 6 (nullptr: none)
    const char* nextShopFirstTime;
    SelectionFlag ownFlag;
    // OnNextBtn: the shop's own flag goes true; these go false.
    SelectionFlag nextClears[2];
    bool resumeHidesRectBanner;
    const char* backdropField;  // the calculator backdrop's field name in scene data
    int32_t loadingPanelSlot;   // where LodingPanel stands in the field list (see describe)
};

inline constexpr ShopTraits kBeverageTraits{
    .state = GameState::BeverageScene,
    .unlockedKey = "UNLOCKED_LEVELS_BEVERAGE",
    .starPrefix = "StarB",
    .unlockMarker = "BeverageLevelUnlocked",
    .itemKinds = 9,
    .loadingSeconds = 2.f,
    .timeScaleFirstInPlay = false,
    .secondStartEvent = false,
    .selectorLogs = true,
    .startFlagValue = true,
    .trayHandResetsTween = true,
    .itemHandTriggerResets = true,
    .calculatorOnResets = true,
    .nextShopKey = "UNLOCKED_LEVELS_SWEETS",
    .nextShopFirstTime = "FirstTimeSweets",
    .ownFlag = SelectionFlag::Beverage,
    .nextClears = {SelectionFlag::None, SelectionFlag::None},
    .resumeHidesRectBanner = false,
    .backdropField = "calculatorBackCanvas",
    .loadingPanelSlot = 1,
};

inline constexpr ShopTraits kBakeryTraits{
    .state = GameState::BakeryScene,
    .unlockedKey = "UNLOCKED_LEVELS_SWEETS",
    .starPrefix = "StarS",
    .unlockMarker = "BakeryLevelUnlocked",
    .itemKinds = 11,
    .loadingSeconds = 5.f,
    .timeScaleFirstInPlay = false,
    .secondStartEvent = false,
    .selectorLogs = false,
    .startFlagValue = true,
    .trayHandResetsTween = false,
    .itemHandTriggerResets = false,
    .calculatorOnResets = true,
    .nextShopKey = "UNLOCKED_LEVELS_FOOD",
    .nextShopFirstTime = "FirstTimeFood",
    .ownFlag = SelectionFlag::Bakery,
    .nextClears = {SelectionFlag::Beverage, SelectionFlag::FastFood},
    .resumeHidesRectBanner = true,
    .backdropField = "calculatorBackPanel",
    .loadingPanelSlot = 0,
};

inline constexpr ShopTraits kFastFoodTraits{
    .state = GameState::FastFoodScene,
    .unlockedKey = "UNLOCKED_LEVELS_FOOD",
    .starPrefix = "StarF",
    .unlockMarker = "FastFoodLevelUnlocked",
    .itemKinds = 9,
    .loadingSeconds = 5.f,
    .timeScaleFirstInPlay = true,
    .secondStartEvent = true,
    .selectorLogs = false,
    .startFlagValue = false,
    .trayHandResetsTween = true,
    .itemHandTriggerResets = true,
    .calculatorOnResets = false,
    .nextShopKey = nullptr,
    .nextShopFirstTime = nullptr,
    .ownFlag = SelectionFlag::FastFood,
    .nextClears = {SelectionFlag::Bakery, SelectionFlag::Beverage},
    .resumeHidesRectBanner = false,
    .backdropField = "calculatorBackPanel",
    .loadingPanelSlot = 2,
};

}  // namespace game
