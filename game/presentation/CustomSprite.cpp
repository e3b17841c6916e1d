/*
 * Scales an object so that its sprite covers a wanted number of pixels. update measures the sprite
 * into s_width and s_height, and PixelPerfect and CustomPixel divide the wanted size by that
 * measure.
 */
#include "game/presentation/CustomSprite.h"

namespace game {

void CustomSprite::describe(tt::Describer& d) {
    d("width", width)("height", height)("customPixelVector", customPixelVector);
    d.state("pixel_per_unit", pixel_per_unit)
        .state("_sp", _sp)
        .state("s_width", s_width)
        .state("s_height", s_height);
}

void CustomSprite::operations(tt::Ops& ops) {
    ops.add("PixelPerfect", [this] { PixelPerfect(); });
    ops.add("CustomPixel", [this] { CustomPixel(); });
}

void CustomSprite::start() {
    _sp = object().get_component<tt::SpriteRenderer>();
}

void CustomSprite::update() {
    if (!_sp) return;
    const tt::Vec2 b = _sp->bounds_size();
    s_width = b.x * pixel_per_unit;
    s_height = b.y * pixel_per_unit;
}

void CustomSprite::PixelPerfect() {
    if (tt::SpriteRenderer* sp = _sp.get()) {
        const tt::Vec2 b = sp->bounds_size();
        height = b.y * pixel_per_unit;
        width = b.x * pixel_per_unit;
    }
    // Replaces any custom size set earlier, so a later CustomPixel uses this one.
    customPixelVector = {width, height};
    if (measured()) object().set_local_scale({width / s_width, height / s_height, 1});
}

void CustomSprite::CustomPixel() {
    // A measured width of 50 and a wanted 100 give an x scale of 2, which replaces the old scale.
    if (measured())
        object().set_local_scale(
            {customPixelVector.x / s_width, customPixelVector.y / s_height, 1});
}

}  // namespace game
