/*
 * Adds the engine's built-in component types, from the camera to animations, to the registry it is
 * given, one add per type, so a new one needs a line here.
 */
#include "AudioSource.h"
#include "Physics.h"
#include "Registry.h"
#include "Tween.h"
#include "UI.h"

namespace tt {

void register_builtin_components(Registry& r) {
    r.add<Camera>();
    r.add<Rect>();
    r.add<Canvas>();
    r.add<Image>();
    r.add<Text>();
    r.add<LinkText>();
    r.add<OneSize>();
    r.add<Button>();
    r.add<PointerEvents>();
    r.add<SpriteRenderer>();
    r.add<BoxCollider2D>();
    r.add<AudioSource>();
    r.add<TweenPosition>();
    r.add<TweenScale>();
    r.add<TweenRotation>();
    r.add<SpriteAnimation>();
    r.add<Animation>();
}

}  // namespace tt
