#pragma once
// The draw list through SDL's renderer: the stage's colour, then sprites (nine slices, tints,
// turns, fills) and labels in order, clipped to the stage; backgrounds reach on into the margins
// of a screen of another shape. This is
// the GPU path; with the software renderer, sprites that the compositor can draw go to it.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "Compositor.h"
#include "FrameLog.h"
#include "Letterbox.h"
#include "Settled.h"
#include "SpriteCache.h"
#include "TextCache.h"
#include "Warn.h"
#include "engine/Render.h"

namespace tt::sdl {

class StageRenderer {
  public:
    StageRenderer(SpriteCache& sprites, TextCache& text, EmojiAtlas& atlas, Warn warn)
        : sprites_(sprites), text_(text), atlas_(atlas), warn_(std::move(warn)) {}

    // `compositor` is null unless the renderer is SDL's software one.
    void attach(SDL_Renderer* renderer, Compositor* compositor) {
        renderer_ = renderer;
        compositor_ = compositor;
    }
    void set_log(FrameLog* log) { log_ = log; }
    // A sprite whose art is not made yet is left undrawn, and so unmade, while a later item
    // covers it with sure opacity: a page paints its art on its one thread, and its first
    // frame need not wait for the picture under the first screen's card.
    void defer_hidden_art(bool on) { defer_hidden_art_ = on; }
    // Draws the items. With `only` (rectangles of the output) and `extents` (each item's, as
    // extent() gives them), only those rectangles are drawn again, from every item that meets
    // them; the rest of the output keeps its pixels.
    void render(const std::vector<DrawItem>& items, Color clear, const Letterbox& lb,
                uint64_t frame, const std::vector<SDL_Rect>* only = nullptr,
                const std::vector<SDL_Rect>* extents = nullptr);
    // The output pixels that drawing `it` may touch (a little more, never less).
    SDL_Rect extent(const DrawItem& it, const Letterbox& lb);

  private:
    struct Quad {
        SDL_FRect dst;  // relative to the item's box, output pixels
        float sx, sy, sw, sh;
    };
    void draw_sprite(const DrawItem& it, const Letterbox& lb);
    void draw_text(const DrawItem& it, const Letterbox& lb);
    void draw_quads(const SpriteTex* st, std::vector<Quad>& quads, float bx, float by, float bw,
                    float bh, float rotation, SDL_Color c);
    void draw_radial(const SpriteTex* st, const SDL_FRect& content, float bx, float by, float bw,
                     float bh, float rotation, float amount, SDL_Color c);
    bool off_stage(float bx, float by, float bw, float bh, float rotation, float margin = 0) const;
    SDL_Rect opaque_cover(const DrawItem& it, const Letterbox& lb);
    SDL_Rect box(const DrawItem& it, const SpriteTex* st, const Letterbox& lb, float& bx, float& by,
                 float& bw, float& bh) const;
    void use_clip(const SDL_Rect& clip);
    void frame_rects(const Letterbox& lb);
    void draw_items(const std::vector<DrawItem>& items, const Letterbox& lb,
                    const std::vector<SDL_Rect>* extents);
    struct TextPlace {
        Label* label = nullptr;
        float f = 1, ox = 0, oy = 0, cx = 0, cy = 0;
        bool growing = false;
    };
    void find_hidden_art(const std::vector<DrawItem>& items);
    bool place_text(const DrawItem& it, const Letterbox& lb, bool settle, TextPlace& place);
    double covered(float bx, float by, float bw, float bh, float amount) const;

    SpriteCache& sprites_;
    TextCache& text_;
    EmojiAtlas& atlas_;
    Warn warn_;
    SDL_Renderer* renderer_ = nullptr;
    Compositor* compositor_ = nullptr;
    SDL_Rect stage_{0, 0, 0, 0};   // output pixels
    SDL_Rect screen_{0, 0, 0, 0};  // the whole output
    SDL_Rect clip_{0, 0, 0, 0};    // what the item being drawn may cover
    SDL_Rect applied_clip_{0, 0, 0, 0};
    SDL_Rect limit_{0, 0, 0, 0};  // the rectangle being drawn again; empty: all
    uint64_t frame_ = 0;
    bool warned_bad_sprite_ = false;
    bool defer_hidden_art_ = false;
    std::vector<bool> hidden_;  // per item of the frame being drawn
    std::vector<SDL_FRect>
        covers_;     // stage boxes surely opaque, of the items after the one looked at
    Settled steps_;  // labels
    FrameLog* log_ = nullptr;
};

}  // namespace tt::sdl
