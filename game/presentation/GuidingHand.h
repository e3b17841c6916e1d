#pragma once
// Where the pointing hand on screen points now. The one place that tells which control a hand
// means, for the focus ring and the one-switch scan: a hand is any shown object with a HandPulse
// (the hand prefab, in the till and on any screen that uses it), and it points with the tip of
// the finger of its picture.
#include "engine/Engine.h"

namespace game {

// The point of the first shown hand, in stage pixels; false when no hand is shown.
bool HandPoint(const tt::Engine& e, tt::Vec2& stage);

}  // namespace game
