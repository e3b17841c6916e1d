#pragma once
// Tap to place: what a screen answers for a piece that can be dragged, when the piece is tapped
// instead. The screen that owns the places knows which one a piece may go to now.
#include "engine/Object.h"

namespace game {

class TapPlaces {
  public:
    virtual ~TapPlaces() = default;
    // The one place `piece` may be dropped on now, as a stage point (true), or none (false).
    virtual bool PlaceFor(const tt::Object& piece, tt::Vec2& stage) const = 0;
    // A tap on a piece with no place to go: answered as a refused drop is.
    virtual void RefuseTap(tt::Object& piece) = 0;

    // The keeper of `piece`'s places: a component of the piece or of an ancestor, or nullptr.
    static TapPlaces* Of(const tt::Object& piece);
};

}  // namespace game
