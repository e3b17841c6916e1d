#pragma once
// The software fallback's own drawing. SDL's software renderer stretches a blended texture
// through two temporary surfaces on every copy; here each sprite is scaled, tinted and turned
// once into a copy kept while it is drawn, and copies are composited by hand onto the window's
// pixels (their one-coloured or opaque middles filled or copied, only the rest blended). Made
// only with the software renderer: the GPU path never reaches it.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Bands.h"
#include "FrameLog.h"
#include "Settled.h"
#include "SpriteCache.h"

namespace tt::sdl {

// A sprite pre-scaled to the size it is drawn at.
struct SizedKey {
    int32_t sprite, w, h, corner;  // corner: the nine-slice scale in thousandths
    uint32_t rgba;                 // the tint, baked into the pixels
    int32_t rotation;              // tenths of a degree, baked too
    bool operator==(const SizedKey&) const = default;
};
struct SizedKeyHash {
    size_t operator()(const SizedKey& k) const;
};
struct SizedTex {
    SDL_Surface* pixels = nullptr;       // composited by hand onto the target
    std::unique_ptr<uint32_t[]> buffer;  // its pixels, when not SDL's own
    // When every row is of one colour (walls, skies, the dimming veil: a stage's worth of
    // pixels each), only those colours are kept and `pixels` is null until a screenshot needs it.
    std::vector<uint32_t> rows;
    SDL_Texture* texture = nullptr;  // made only to draw into a render target (screenshots)
    int w = 0, h = 0;
    SDL_Rect opaque{0, 0, 0, 0};        // a part with no transparency at all, copied unblended
    SDL_Rect uniform{0, 0, 0, 0};       // a part of one colour, filled instead of copied
    uint32_t colour = 0;                // that colour
    SDL_Rect row_middle{0, 0, 0, 0};    // opaque, and one colour a row (a gradient's middle)
    std::vector<uint32_t> middle_rows;  // those colours, from its top
    uint64_t last_used = 0;
    uint32_t frames_used = 1;  // in how many frames it was drawn
    size_t bytes = 0;
};

class Compositor {
  public:
    // Draws onto `offscreen`, or else the window's own surface.
    Compositor(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* offscreen)
        : renderer_(renderer), window_(window), offscreen_(offscreen) {}
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor() { clear(); }

    void set_log(FrameLog* log) { log_ = log; }
    // While a screenshot draws into a render target, copies go through SDL instead.
    void set_drawing_to_texture(bool on) { drawing_to_texture_ = on; }
    void begin_frame(uint64_t frame, SDL_Rect stage) {
        if (frame != frame_) steps_.next_frame();
        frame_ = frame;
        clip_ = stage;
    }
    // What the next items may cover, in output pixels.
    void set_clip(SDL_Rect clip) { clip_ = clip; }

    // Draws sprite `index` (pixels in `st`) into the box at (bx, by) of bw x bh output pixels,
    // covering `content` of it, with stage scale s; false when SDL's own path must draw it.
    bool draw(const DrawItem& it, const SpriteTex& st, const SDL_FRect& content, float bx, float by,
              float bw, float bh, float s, float amount, SDL_Color c);
    // A label's white glyphs (ARGB8888) tinted `c`, drawn into `dst` (output pixels, before
    // turning) and turned `degrees` about (cx, cy): the labels of a dialog while it grows and
    // turns, which SDL's software renderer would scale and turn through new surfaces each time.
    // False when SDL must draw it.
    bool draw_label(SDL_Surface* white, SDL_Color c, const SDL_FRect& dst, float degrees, float cx,
                    float cy);
    // A label's white glyphs (ARGB8888) tinted `c`, unscaled, with their top-left at (x, y):
    // blended straight from them, so no tinted copy is made for each colour. False when SDL must
    // draw it.
    bool draw_glyphs(SDL_Surface* white, SDL_Color c, int x, int y);
    // Output pixels that a w x h copy of the sprite at (x0, y0) covers opaquely; empty when not
    // known or when drawing through SDL.
    SDL_Rect opaque_cover(int32_t index, const SpriteTex& st, int x0, int y0, int w, int h, float k,
                          SDL_Color c);

    // Drops the copies not drawn lately (at once, for the steps of an animation); when they
    // still take too much memory, the oldest.
    void evict();
    void clear();
    uint64_t made() const { return made_; }  // copies made since open
    size_t bytes() const { return sized_bytes_; }

  private:
    SDL_Surface* target();
    SizedTex* copy_of(int32_t index, const SpriteTex& st, int w, int h, float k, SDL_Color c,
                      float rotation);
    SizedTex* keep_rows(const SizedKey& key, SizedTex&& made);
    // Whether every row of the sprite's own pixels is of one colour (found once a sprite).
    bool one_colour_rows(int32_t index, const SpriteTex& st);
    bool draw_transformed(const DrawItem& it, const SpriteTex& st, const SDL_FRect& content,
                          float bx, float by, float bw, float bh, float s, SDL_Color c);
    void blit_transformed(SDL_Surface* t, const uint32_t* src, int sp, const uint32_t* rows, int W,
                          int H, float a, float degrees, float cx, float cy, float ox, float oy,
                          bool tint_glyphs, SDL_Color tint, SDL_Rect solid, uint32_t solid_colour,
                          const uint32_t* solid_rows);
    void composite(SDL_Surface* target, const SizedTex& t, SDL_Rect src, int dx, int dy,
                   bool use_middle);

    SDL_Renderer* renderer_;
    SDL_Window* window_;
    SDL_Surface* offscreen_;
    bool drawing_to_texture_ = false;
    uint64_t frame_ = 0;
    SDL_Rect clip_{0, 0, 0, 0};  // the stage, in output pixels
    std::unordered_map<SizedKey, SizedTex, SizedKeyHash> sized_;
    size_t sized_bytes_ = 0;
    Settled steps_;
    uint64_t made_ = 0;
    std::vector<uint32_t> row_;  // one row of a transformed draw
    static constexpr int8_t kUnknown = -1;
    std::vector<int8_t> one_colour_rows_;  // per sprite: 1 yes, 0 no
    FrameLog* log_ = nullptr;
    Bands bands_{Bands::helpers_for_this_machine()};  // started when a copy is first made
};

}  // namespace tt::sdl
