#pragma once
#include <array>
#include <cstdint>

namespace game {

// Which axes a dragged object is kept within.
enum class ClampType : int32_t { X = 0, Y = 1, XY = 2 };
inline constexpr std::array<const char*, 3> kClampTypeNames{"X", "Y", "XY"};

}  // namespace game
