/*
 * Once, at wake, lays the listed positions, sizes and scales over objects found by path from this
 * one's parent; validate looks the paths up the same way and reports those awake would pass over.
 */
#include "game/presentation/BigButtons.h"

#include <cmath>

#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/framework/GameManager.h"
#include "game/framework/StoreKeys.h"

namespace game {

namespace {
// One NaN coordinate drops the whole pair: {120, NaN} does not move x either.
bool given(tt::Vec2 v) {
    return !std::isnan(v.x) && !std::isnan(v.y);
}
}  // namespace

void BigButtons::Place::describe(tt::Describer& d) {
    d("path", path)("position", position)("size", size)("scale", scale);
}

bool BigButtons::On(tt::Engine& e) {
    return GameManager::stored(e.store(), keys::kBigButtons) == 1;
}

void BigButtons::describe(tt::Describer& d) {
    d("places", places);
}

void BigButtons::validate(tt::Validation& v) const {
    // The switch is not asked here, so a wrong path is reported even with big buttons off.
    for (const Place& p : places)
        if (!object().parent() || !object().parent()->find(p.path))
            v.error("places", "expected an object at \"" + p.path + "\" beside it, found none");
}

void BigButtons::awake() {
    if (!On(engine())) return;
    for (const Place& p : places) {
        tt::Object* o = object().parent() ? object().parent()->find(p.path) : nullptr;
        if (!o) continue;
        if (given(p.position)) {
            const tt::Vec3 at = o->local_position();
            o->set_local_position({p.position.x, p.position.y, at.z});
        }
        // An object without a Rect keeps its size but still takes the position and scale.
        if (given(p.size))
            if (auto* r = o->get_component<tt::Rect>()) r->SetSize(p.size.x, p.size.y);
        if (given(p.scale)) o->set_local_scale({p.scale.x, p.scale.y, o->local_scale().z});
    }
}

}  // namespace game
