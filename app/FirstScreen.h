#pragma once
// Which sprites a scene's data names, so that the art workers can paint the first screen's
// before the rest.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Sprites.h"

namespace app {

// The sprites named anywhere in the scene file `scene` of `data_dir` (a path relative to it) and
// in the prefabs it takes in, hidden panels included (the consent panel of a first start), each
// once: the scene's objects and prefabs in their order, so screens that come first come first.
// A file that cannot be read adds nothing.
std::vector<int32_t> sprites_named_in(const std::string& data_dir, const std::string& scene,
                                      const tt::SpriteTable& sprites);

}  // namespace app
