#pragma once
// Makes a world sprite or an interface image behave as a press button: a tint while held, an
// optional pressed sprite, and a click event wired in the scene data.
#include "engine/Object.h"
#include "engine/UI.h"
#include "game/presentation/RendererMode.h"

namespace game {

class SpriteButton : public tt::Component {
    TT_COMPONENT(SpriteButton)
  public:
    tt::Color onPress{1, 1, 1, 1};
    tt::Color onRelease{1, 1, 1, 1};
    bool SpriteHovers = false;
    tt::SpriteRef onPressSprite;
    tt::Binding onClick;

    void TestClick();

    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override {
        ops.add("TestClick", [this] { TestClick(); });
    }
    void start() override;
    // A world sprite needs a 2D collider to be hit; an image takes presses itself.
    bool handles_pointer() const override { return true; }
    void on_pointer_down(const tt::PointerData&) override;
    void on_pointer_up(const tt::PointerData&) override;
    void on_pointer_click(const tt::PointerData&) override { onClick.invoke(); }

  private:
    bool set_up_ = false;  // the graphic was looked up (at start, or at an earlier press)
    void tint(tt::Color c);
    void show(tt::SpriteRef s, bool pressing);

    tt::Ref<tt::SpriteRenderer> _spriteRenderer;
    tt::Ref<tt::Image> _image;
    tt::SpriteRef _normalSprite;
    RendererMode _mode = RendererMode::SpriteRenderer;
};

}  // namespace game
