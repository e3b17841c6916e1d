#pragma once
// How many levels a shop has: the level data's count, never a number in a test.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace game::test_data {

inline int levels_in_data(const std::string& shop) {
    std::ifstream in(std::string(TT_DATA_DIR) + "/prefabs/levels/" + shop + ".json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_object() && doc.contains("children") ? static_cast<int>(doc["children"].size())
                                                       : 0;
}

}  // namespace game::test_data
