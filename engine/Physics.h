#pragma once
// Box colliders: overlap tests each frame, one enter report per pair that begins to overlap.
// Boxes that only touch along an edge do not overlap.
#include "Fields.h"
#include "Object.h"

namespace tt {

class BoxCollider2D : public Component {
    TT_COMPONENT(BoxCollider2D)
  public:
    Vec2 size;  // local units; (0, 0) takes the object's Rect size
    Vec2 offset;
    bool isTrigger = false;
    void describe(Describer& d) override {
        d("size", size)("offset", offset)("isTrigger", isTrigger);
    }
    // World-space axis-aligned box.
    void world_box(float& min_x, float& min_y, float& max_x, float& max_y) const;
    Vec2 velocity() const { return velocity_; }
    void track(float dt);  // engine: measures the velocity over the last frame

  private:
    Vec2 last_centre_;
    bool have_last_ = false;
    Vec2 velocity_;
};

struct Collision2D {
    BoxCollider2D* collider;  // the other collider
    Vec2 relativeVelocity;
};

}  // namespace tt
