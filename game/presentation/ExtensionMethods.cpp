/*
 * Static helpers that find the component doing the work, fill in its fields and start it. The
 * sizing calls need an enabled CustomSprite already on the object, while ZoomIn adds a CameraZoom
 * when the camera has none. Both zoom calls first switch the active canvases to world space and
 * leave it to CameraZoom to restore them.
 */
#include "game/presentation/ExtensionMethods.h"

#include "engine/Engine.h"
#include "game/presentation/CameraZoom.h"
#include "game/presentation/CustomSprite.h"

namespace game {

namespace {

CustomSprite* enabled_custom_sprite(tt::SpriteRenderer* sp) {
    // A null renderer, a missing component and a disabled one all end in the same error line.
    CustomSprite* cs = sp ? sp->object().get_component<CustomSprite>() : nullptr;
    if (cs && cs->enabled()) return cs;
    tt::Engine::current().log().error("No Custom Sprite Component Found..");
    return nullptr;
}

void canvases_to_world_space(tt::Engine& e, CameraZoom& zoom) {
    e.each_object([&](tt::Object& o) {
        if (!o.active_in_hierarchy()) return;
        for (tt::Canvas* c : o.get_components<tt::Canvas>()) {
            // The mode must be remembered before it is overwritten. On a repeated call CameraZoom
            // keeps the first mode, so WorldSpace is not saved over it.
            zoom.remember_canvas(*c, c->renderMode);
            c->renderMode = tt::Canvas::RenderMode::WorldSpace;
        }
    });
}

}  // namespace

void ExtensionMethods::MakePixelPerfect(tt::SpriteRenderer* _sp) {
    CustomSprite* cs = enabled_custom_sprite(_sp);
    if (!cs) return;
    const tt::Vec2 b = _sp->bounds_size();
    cs->height = b.y * 100;
    cs->width = b.x * 100;
    cs->PixelPerfect();
}

void ExtensionMethods::MakeCustomPixel(tt::SpriteRenderer* _sp, float width, float height) {
    CustomSprite* cs = enabled_custom_sprite(_sp);
    if (!cs) return;
    cs->customPixelVector = {width, height};
    cs->CustomPixel();
}

void ExtensionMethods::ResetAndPlay(tt::Tween* tween) {
    if (!tween) return;
    // Reset first, so a tween stopped halfway plays from its beginning.
    tween->ResetToBeginning();
    tween->PlayForward();
}

void ExtensionMethods::XScaleSetter(tt::Object& transform, float x) {
    tt::Vec3 s = transform.local_scale();
    s.x = x;
    transform.set_local_scale(s);
}

void ExtensionMethods::YScaleSetter(tt::Object& transform, float y) {
    tt::Vec3 s = transform.local_scale();
    s.y = y;
    transform.set_local_scale(s);
}

float ExtensionMethods::XScaleGetter(const tt::Object& transform) {
    return transform.local_scale().x;
}
float ExtensionMethods::YScaleGetter(const tt::Object& transform) {
    return transform.local_scale().y;
}

void ExtensionMethods::ZoomIn(tt::Camera* main, tt::Vec3 position, float value) {
    if (!main) return;
    tt::Object& cam = main->object();
    CameraZoom* zoom = cam.get_component<CameraZoom>();
    if (!zoom) zoom = cam.add_component<CameraZoom>();
    canvases_to_world_space(main->engine(), *zoom);
    // CameraZoom holds the camera at z -10 and compares all three axes on arrival, so another z
    // would never be reached.
    zoom->toPosition = {position.x, position.y, -10};
    zoom->value = value;
    zoom->ZoomIn();
}

void ExtensionMethods::ZoomOut(tt::Camera* main) {
    if (!main) return;
    CameraZoom* zoom = main->object().get_component<CameraZoom>();
    if (!zoom) return;
    // Repeated here to catch canvases that became active since ZoomIn.
    canvases_to_world_space(main->engine(), *zoom);
    zoom->ZoomOut();
}

}  // namespace game
