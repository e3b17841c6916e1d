#pragma once
// How many levels a shop has: the level data's count, never a number in a test. A shop's level
// file is named as its row of the shop table.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/framework/ShopTable.h"

namespace game::test_data {

inline int levels_in_data(const std::string& shop) {
    std::ifstream in(std::string(TT_DATA_DIR) + "/prefabs/levels/" + shop + ".json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_object() && doc.contains("children") ? static_cast<int>(doc["children"].size())
                                                       : 0;
}

// Every level of every shop of the shop table.
inline int levels_in_game() {
    int n = 0;
    for (const ShopRow& row : shop_table()) n += levels_in_data(row.name);
    return n;
}

// The value of a shop's unlocked-levels key once every one of its levels is passed.
inline int all_passed(const ShopRow& row) {
    return levels_in_data(row.name) + 1;
}

}  // namespace game::test_data
