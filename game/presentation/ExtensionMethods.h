#pragma once
// One-call entry points that add and drive the sizing and zoom behaviours.
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/UI.h"

namespace game {

class ExtensionMethods {
  public:
    ExtensionMethods() = delete;

    // Through the CustomSprite on the renderer's object; without an enabled one, an error line.
    static void MakePixelPerfect(tt::SpriteRenderer* _sp);
    static void MakeCustomPixel(tt::SpriteRenderer* _sp, float width, float height);

    static void ResetAndPlay(tt::Tween* tween);

    static void XScaleSetter(tt::Object& transform, float x);
    static void YScaleSetter(tt::Object& transform, float y);
    static float XScaleGetter(const tt::Object& transform);
    static float YScaleGetter(const tt::Object& transform);

    // Every active canvas goes to world space so the interface zooms with the camera; once the
    // following ZoomOut has brought the camera back to rest they return to their own rendering.
    static void ZoomIn(tt::Camera* main, tt::Vec3 position, float value);
    // Without a zoom under way there is nothing to undo, and nothing changes.
    static void ZoomOut(tt::Camera* main);
};

}  // namespace game
