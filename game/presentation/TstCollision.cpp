/*
 * Logs a collision only when its relative speed is strictly above the threshold, so zero speed is
 * never logged.
 */
#include "game/presentation/TstCollision.h"

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "game/presentation/FloatText.h"

namespace game {

void TstCollision::on_collision_enter(const tt::Collision2D& collision) {
    const float speed = collision.relativeVelocity.length();
    if (speed > velocity) engine().log().info("yAHOOO" + float_text(speed));
}

}  // namespace game
