#include "game/Invariants.h"

#include "engine/Engine.h"
#include "game/framework/MenuManager.h"

namespace game {

std::string broken_invariant(tt::Engine& e) {
    const float scale = e.time_scale();
    if (scale != 0.f && scale != 1.f) return "time scale is " + std::to_string(scale) + ", not 0 or 1";
    if (e.loaded_build_index() >= 1)
        if (MenuManager* mm = MenuManager::Existing(); mm && mm->navigationStack.empty())
            return "navigation stack is empty";
    return {};
}

}  // namespace game
