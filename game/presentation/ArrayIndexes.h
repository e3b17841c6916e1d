#pragma once
#include <cstdint>
#include <vector>

#include "engine/Fields.h"

namespace game {

// A plain record of indexes; nothing creates one yet.
struct ArrayIndexes {
    std::vector<int32_t> indexes;
    void describe(tt::Describer& d) { d("indexes", indexes); }
};

}  // namespace game
