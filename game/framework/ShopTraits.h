#pragma once
// How each shop's levels play and what they store: the traits a row of the shop table
// (ShopTable.h) names. Everything else about a shop is the same code in ShopController.
#include <cstdint>

#include "game/framework/GameState.h"

namespace game {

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
    // OnNextBtn: the shop's own level list opens on the selection screen; true: no other does.
    bool nextClosesOtherLists;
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
    .nextClosesOtherLists = false,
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
    .nextClosesOtherLists = true,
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
    .nextClosesOtherLists = true,
    .resumeHidesRectBanner = false,
    .backdropField = "calculatorBackPanel",
    .loadingPanelSlot = 2,
};

}  // namespace game
