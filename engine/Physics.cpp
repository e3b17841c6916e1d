/*
 * Turns a collider's rotated, scaled box into an upright world box by taking the extremes of its
 * four corners, and derives its velocity from how far the centre of that box moved.
 */
#include "Physics.h"

#include <algorithm>

#include "UI.h"

namespace tt {

void BoxCollider2D::world_box(float& x0, float& y0, float& x1, float& y1) const {
    Vec2 s = size;
    if (s.x == 0 && s.y == 0)
        if (auto* r = object().get_component<Rect>()) s = {r->width, r->height};
    const Affine m = object().world_matrix();
    const Vec3 p[4] = {m.apply({offset.x - s.x / 2, offset.y - s.y / 2, 0}),
                       m.apply({offset.x + s.x / 2, offset.y - s.y / 2, 0}),
                       m.apply({offset.x - s.x / 2, offset.y + s.y / 2, 0}),
                       m.apply({offset.x + s.x / 2, offset.y + s.y / 2, 0})};
    x0 = x1 = p[0].x;
    y0 = y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
}

void BoxCollider2D::track(float dt) {
    float x0, y0, x1, y1;
    world_box(x0, y0, x1, y1);
    const Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2};
    // The first call has no earlier centre, and dt may be 0; both give zero velocity. Moving 3
    // units in 0.5 s gives 6.
    velocity_ = have_last_ && dt > 0 ? (c - last_centre_) * (1.f / dt) : Vec2{};
    last_centre_ = c;
    have_last_ = true;
}

}  // namespace tt
