#pragma once
// What the engine hands the platform each frame: a flat list of things to draw, in order, in
// reference-stage pixels (1920 x 1080, origin top-left, y down). The platform letterboxes the
// stage onto the real screen. Nothing here is platform code.
#include <cstdint>
#include <string>
#include <vector>

#include "Math.h"

namespace tt {

inline constexpr float kStageWidth = 1920.f;
inline constexpr float kStageHeight = 1080.f;

enum class FillMethod : int32_t { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };
enum class TextAlign : int32_t { Left = 0, Center = 1, Right = 2 };

struct DrawItem {
    enum class Kind : uint8_t { Sprite, Text } kind = Kind::Sprite;
    // The item's box on the stage: top-left corner, size, rotation in degrees (clockwise on
    // screen) about the box's centre.
    float x = 0, y = 0, w = 0, h = 0;
    float rotation = 0;
    // Interface elements: the scale of the object and its parents, already in w, h and
    // font_size, so a platform may draw a growing dialog from one picture made at scale 1.
    // Always 1 for sprites in the world.
    float scale = 1;
    Color color;
    // Sprite items.
    int32_t sprite = -1;  // index into the SpriteTable; -1 draws a plain rectangle of `color`
    FillMethod fill = FillMethod::None;
    float fill_amount = 1;
    // Text items. `text` stays valid until the next frame is built.
    const std::string* text = nullptr;
    float font_size = 48;  // stage pixels
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // Wrap to the box width. Pieces of a link label are already laid out: they never wrap.
    bool wrap = true;
};

struct DrawList {
    Color clear{0.53f, 0.81f, 0.92f, 1};
    std::vector<DrawItem> items;
    void clear_items() { items.clear(); }
};

// Measures text for layout (link hit areas, label fitting). The headless one estimates.
class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    // Width in stage pixels of `text` at `font_size`.
    virtual float width(const std::string& text, float font_size, bool bold) const;
};

}  // namespace tt
