#include "game/presentation/UIDragObject.h"

#include <algorithm>

#include "engine/Physics.h"
#include "game/presentation/TapPlaces.h"

namespace game {

namespace {
// Maximum first, then minimum: with the limits crossed every value ends at the minimum.
float limit(float v, float lo, float hi) {
    return std::max(std::min(v, hi), lo);
}
}  // namespace

void UIDragObject::describe(tt::Describer& d) {
    d("UseOffset", UseOffset)("offset", offset)("isClamped", isClamped);
    d.enumeration("clampType", clampType, kClampTypeNames);
    d("Min_X", Min_X)("Max_X", Max_X)("Min_Y", Min_Y)("Max_Y", Max_Y);
}

bool UIDragObject::collider_enabled() const {
    auto* box = object().get_component<tt::BoxCollider2D>();
    return box && box->enabled();
}

void UIDragObject::on_pointer_down(const tt::PointerData& p) {
    // A press that bubbled up from a child, or landed on an image while the collider is off,
    // is not a press on our collider.
    held_ = false;
    auto* box = object().get_component<tt::BoxCollider2D>();
    if (!box || !box->enabled()) return;
    float x0, y0, x1, y1;
    box->world_box(x0, y0, x1, y1);
    held_ = p.world.x >= x0 && p.world.x <= x1 && p.world.y >= y0 && p.world.y <= y1;
}

void UIDragObject::on_drag(const tt::PointerData& p) {
    if (!held_ || !collider_enabled()) return;
    tt::Vec3 w{p.world.x, p.world.y, object().world_position().z};
    if (UseOffset) w.x += offset.x, w.y += offset.y;
    object().set_world_position(w);
}

bool UIDragObject::on_tap(const tt::PointerData&, tt::Vec2& carry_to) {
    if (!held_ || !collider_enabled()) return false;
    TapPlaces* places = TapPlaces::Of(object());
    if (!places) return false;
    if (places->PlaceFor(object(), carry_to)) return true;
    places->RefuseTap(object());
    return false;
}

TapPlaces* TapPlaces::Of(const tt::Object& piece) {
    for (const tt::Object* o = &piece; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<TapPlaces*>(c.get())) return t;
    return nullptr;
}

void UIDragObject::update() {
    if (!isClamped) return;
    tt::Vec3 p = object().local_position();
    if (clampType != ClampType::Y) p.x = limit(p.x, Min_X, Max_X);
    if (clampType != ClampType::X) p.y = limit(p.y, Min_Y, Max_Y);
    p.z = 0;
    object().set_local_position(p);
}

}  // namespace game
