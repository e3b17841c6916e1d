#pragma once
// Sprites drawn in code, once, when the platform opens. The vocabulary and its params are listed
// in Shapes.cpp and docs/sprites.md. Nothing here touches SDL, so shapes can be tested as pixels.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tt::sdl {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// "#rgb", "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] in 0..1 (0..255 when any part is
// above 1). Anything else is no colour.
std::optional<Rgba> parse_color(const nlohmann::json& v);

// Coverage, one byte a pixel.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> a;
};

// Rasterises labels (the digits on notes and coins) for the shape code, which has no fonts.
class LabelPainter {
  public:
    virtual ~LabelPainter() = default;
    // Coverage of `text` at `px` pixels; an empty mask when it cannot.
    virtual Mask paint(const std::string& text, int px, bool bold) const = 0;
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;  // straight alpha, 0xAARRGGBB
    // Nine-slice insets in pixels (left, top, right, bottom): corners keep their size when the
    // sprite is drawn bigger. All zero: the whole image stretches.
    int slice[4] = {0, 0, 0, 0};
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * w + x]; }
    bool sliced() const { return slice[0] || slice[1] || slice[2] || slice[3]; }
};

// Draws `shape` at w x h pixels. Missing params take defaults; an unknown shape draws a plain
// grey panel and says so in `warning`. `labels` may be null (labels are then left out).
Image draw_shape(const std::string& shape, int w, int h, const nlohmann::json& params,
                 const LabelPainter* labels, std::string* warning = nullptr);

// Where a shape drawn w x h is surely opaque: a cross of two boxes, `corner` pixels in from two
// opposite sides and `edge` from the others (corner < 0: nowhere known, or not a panel), and
// its nine-slice insets.
struct OpaqueInside {
    float corner = -1, edge = -1;
    int slice_x = 0, slice_y = 0;
};
OpaqueInside opaque_inside(const std::string& shape, int w, int h, const nlohmann::json& params);

// Gives fully transparent pixels the colour of their neighbours, so that linear filtering does
// not pull a dark fringe out of the transparent border.
void bleed_edges(std::vector<uint32_t>& argb, int w, int h, int passes = 2);

}  // namespace tt::sdl
