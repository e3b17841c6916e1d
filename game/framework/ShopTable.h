#pragma once
// The shops, one row each: every place that asks "which shop is this" reads this table (the
// command line's --level, the selection screen, the shop controller, the parents' report and its
// picture, the bots). A new shop is one row here, its classes (game/checkout/Shops.h, its level
// properties and triggers), a GameState value and its data.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/framework/GameState.h"
#include "game/framework/ShopTraits.h"

namespace game {

class GameManager;

// A shop's place in the table.
enum class Shop : int32_t { Beverage = 0, Bakery = 1, FastFood = 2 };

struct ShopRow {
    Shop shop;
    const char* name;          // as the command line, report.txt and the bots spell it
    const char* wordsKey;      // its name in data/lang
    const ShopTraits& traits;  // its GameState, how its levels play, its progress keys
    // The selection screen opens this shop's level list when it shows again.
    bool GameManager::*listFlag;
    const char* propertiesType;  // the level-properties component of its level buttons
    const char* playOp;          // the selection screen's operation its level buttons call
    const char* openOp;          // the selection screen's operation that opens its level list
    // Names in the data: its screen is "<object>(Clone)", its shop button "<object>", its level
    // list "<object>Selection"; the selection screen's fields for its list and its button.
    const char* object;
    const char* listField;
    const char* buttonField;
    // A shop that opens later: the selection screen's fields for its signboard and the board's
    // open picture (nullptr: open from the start).
    const char* boardField;
    const char* boardSpriteField;
};

std::span<const ShopRow> shop_table();
const ShopRow& shop_row(Shop s);
const ShopRow* shop_row(std::string_view name);  // nullptr: no such shop
const ShopRow* shop_row(GameState s);            // nullptr: not a shop's screen

// "beverage, bakery or fastfood", and the command line's "beverage:N, bakery:N or fastfood:N".
std::string shop_names(const char* suffix = "");

}  // namespace game
