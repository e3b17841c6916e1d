#pragma once
// Measures its sprite in pixels every frame and scales the object to the sprite's natural size
// or to a chosen size in pixels.
#include "engine/Object.h"
#include "engine/UI.h"

namespace game {

class CustomSprite : public tt::Component {
    TT_COMPONENT(CustomSprite)
  public:
    float width = 0;
    float height = 0;
    tt::Vec2 customPixelVector;

    // Both divide by the size measured in an earlier frame; before the first measure the scale
    // is left as it is.
    void PixelPerfect();
    void CustomPixel();

    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void start() override;
    void update() override;  // measure

  private:
    bool measured() const { return s_width > 0 && s_height > 0; }

    float pixel_per_unit = 100;
    tt::Ref<tt::SpriteRenderer> _sp;
    float s_width = 0;
    float s_height = 0;
};

}  // namespace game
