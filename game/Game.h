#pragma once
// The game's side of the engine: every behaviour registered by name for the scene data.
namespace tt {
class Registry;
}

namespace game {

void register_framework(tt::Registry& r);
void register_screens(tt::Registry& r);
void register_checkout(tt::Registry& r);
void register_presentation(tt::Registry& r);

inline void register_all(tt::Registry& r) {
    register_framework(r);
    register_screens(r);
    register_checkout(r);
    register_presentation(r);
}

}  // namespace game
