#pragma once
// Whether a frame would put anything new on the output's pixels, and where. Each item of a draw
// list is taken as the renderer rounds it (its box in whole output pixels, its colour in bytes,
// its turn in tenths of a degree, its fill in whole pixels), so a bob of a fraction of a pixel or
// a patience bar a thousandth shorter is no new frame. Items are matched with the kept frame's
// from both ends of the list; the rest changed. With the output rectangle each item covers
// (given by the renderer), the rectangles to draw again are those the changed items covered in
// the kept frame and cover now. The frame is drawn from the items as rounded, so that an item
// whose rounding did not change is drawn on exactly the pixels it was drawn on before.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Letterbox.h"
#include "engine/Render.h"

namespace tt::sdl {

struct PixelItem {
    DrawItem::Kind kind = DrawItem::Kind::Sprite;
    int32_t sprite = -1;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // output pixels
    int32_t rotation = 0;                    // tenths of a degree
    int32_t scale = 1000;                    // thousandths: a growing label is drawn otherwise
    uint32_t rgba = 0;
    FillMethod fill = FillMethod::None;
    int32_t filled = 0;  // pixels along the fill (a radial fill: along the box's edge)
    int32_t font_px = 0;
    TextAlign align = TextAlign::Center;
    bool bold = false, wrap = true;
    std::string text;
    bool operator==(const PixelItem&) const = default;
};

// `it` as it reaches the pixels of an output letterboxed by `lb`, into `out`; `drawn` becomes
// `it` with its box, colour, turn, fill and font size rounded so.
void pixel_item(const DrawItem& it, const Letterbox& lb, PixelItem& out, DrawItem& drawn);

class FrameDiff {
  public:
    // Takes the frame about to be shown, on an output letterboxed by `lb`; false when it would
    // show exactly the kept frame.
    bool take(const DrawList& list, const Letterbox& lb);
    // The frame taken, rounded as it reaches the pixels: what is drawn. Its texts are the
    // taken list's.
    const DrawList& drawn() const { return drawn_; }
    // After take(): whether the kept frame's pixels are there to draw over (a frame was kept,
    // on an output of the same shape), and the items of the new frame that changed from it.
    bool comparable() const { return comparable_; }
    const std::vector<size_t>& changed() const { return changed_; }
    // The output rectangle item `i` of the new frame covers (the renderer's word for it): for
    // every changed item, and for all items when the whole frame is drawn.
    void set_extent(size_t i, SDL_Rect r) { extents_[i] = r; }
    const std::vector<SDL_Rect>& extents() const { return extents_; }
    // After the changed items' extents are set: where the new frame differs from the kept one,
    // as a few rectangles inside `screen`.
    std::vector<SDL_Rect> dirty(const SDL_Rect& screen) const;
    // The frame taken is now the one shown.
    void keep();
    // The output's pixels are lost (a resize, a new device): the next frame is drawn whole.
    void forget() { kept_ = false; }

  private:
    std::vector<PixelItem> kept_items_, items_;
    std::vector<SDL_Rect> kept_extents_, extents_;
    std::vector<size_t> changed_;
    DrawList drawn_;
    std::vector<SDL_Rect> gone_;  // extents in the kept frame of its items that changed
    Letterbox kept_lb_, lb_;
    Color kept_clear_, clear_;
    bool kept_ = false, comparable_ = false;
};

}  // namespace tt::sdl
