/*
 * Finds the graphic on its own object once, then tints it and optionally swaps its sprite as the
 * pointer goes down and up. The mode chosen at that lookup decides which of the two graphic
 * references the later calls use. The click event is separate and does not depend on a graphic
 * being found.
 */
#include "game/presentation/SpriteButton.h"

#include "engine/Engine.h"

namespace game {

namespace {
constexpr const char* kNoGraphic = "No Sprite Renderer or UI Image Component Found";
}

void SpriteButton::describe(tt::Describer& d) {
    d("onPress", onPress)("onRelease", onRelease)("SpriteHovers", SpriteHovers)("onPressSprite",
                                                                                onPressSprite);
    d("onClick", onClick);
    d.state("_spriteRenderer", _spriteRenderer)
        .state("_image", _image)
        .state("_normalSprite", _normalSprite);
    d.state("_mode", _mode);
}

void SpriteButton::start() {
    // A second run after an early press would record the pressed sprite as the normal one.
    if (set_up_) return;
    set_up_ = true;
    // With both graphics on the object, the world sprite wins and the image is left alone.
    if (auto* sr = object().get_component<tt::SpriteRenderer>()) {
        _spriteRenderer = sr;
        _mode = RendererMode::SpriteRenderer;
        _normalSprite = sr->sprite;
        return;
    }
    _image = object().get_component<tt::Image>();
    // Set even when no image was found; the null reference then sends tint and show to their
    // warning.
    _mode = RendererMode::Image;
    if (_image) _normalSprite = _image->sprite;
}

void SpriteButton::tint(tt::Color c) {
    if (_mode == RendererMode::SpriteRenderer && _spriteRenderer) {
        _spriteRenderer->color = c;
    } else if (_mode == RendererMode::Image && _image) {
        _image->color = c;
    } else {
        engine().log().warning(kNoGraphic);
    }
}

void SpriteButton::show(tt::SpriteRef s, bool pressing) {
    if (_mode == RendererMode::SpriteRenderer && _spriteRenderer) {
        _spriteRenderer->sprite = s;
        if (pressing) engine().log().info("Coming here");
    } else if (_mode == RendererMode::Image && _image) {
        _image->sprite = s;
    } else {
        engine().log().warning(kNoGraphic);
    }
}

void SpriteButton::on_pointer_down(const tt::PointerData&) {
    // Input comes before the frame's starts: a button pressed in the frame it first shows has
    // not found its graphic yet.
    start();
    tint(onPress);
    if (SpriteHovers) show(onPressSprite, true);
}

void SpriteButton::on_pointer_up(const tt::PointerData&) {
    tint(onRelease);
    // Puts back the sprite recorded at setup, not whatever was showing just before the press.
    if (SpriteHovers) show(_normalSprite, false);
}

void SpriteButton::TestClick() {
    engine().log().info(object().name() + " is Showing Click Debug");
}

}  // namespace game
