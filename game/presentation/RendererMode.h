#pragma once
#include <array>
#include <cstdint>

namespace game {

// The kind of graphic a sprite button works on.
enum class RendererMode : int32_t { SpriteRenderer = 0, Image = 1 };
inline constexpr std::array<const char*, 2> kRendererModeNames{"SpriteRenderer", "Image"};

}  // namespace game
