#pragma once
// The game's side of the engine: every behaviour registered by name for the scene data.
namespace tt {
class Registry;
}

namespace game {

// Kept for data: behaviours no shipped scene places and no code creates, registered so that
// scene data may use them (each has its test): SoundControl (framework/); CustomSprite,
// PanelDepthManager, ZoomSpot, OnTapItem, TstCollision, onenabledisable,
// CustomerSpriteHandler, TweenMadeByMe and AdsController (presentation/). Found with
//   grep -rl '"type": "NAME"' data   and   grep -rw NAME game app
// A behaviour that stops being used goes, or joins this list.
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
