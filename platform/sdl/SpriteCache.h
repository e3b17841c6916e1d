#pragma once
// The game's sprites as the renderer draws them. Shapes are drawn, PNGs decoded and the emoji
// atlas read by worker threads: the first screen's sprites while the window opens, the others
// once the first frame is shown; a sprite is taken from them when it is first drawn (made on the
// spot if no worker has begun it) and the rest a little each frame after the first, so the first
// frame waits only for what it shows. Owns the sprites' textures (GPU) or pixels (software) for the
// session.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EmojiAtlas.h"
#include "FrameLog.h"
#include "Shapes.h"
#include "TextCache.h"
#include "Warn.h"
#include "engine/Sprites.h"

namespace tt::sdl {

struct SpriteTex {
    bool made = false;               // made on first use, from what the art workers drew
    SDL_Texture* texture = nullptr;  // owned unless it is the emoji atlas
    bool owned = false;
    SDL_Surface* pixels = nullptr;  // software renderer only: the source of pre-scaled copies
    bool owns_pixels = false;
    std::vector<uint32_t> backing;  // the drawn shape's pixels, which `pixels` points into
    // Software: the shape's pixels deflated, so `pixels` can go while it is not drawn.
    std::vector<uint8_t> packed;
    uint64_t drawn_at = 0;  // the frame it was last asked for
    SDL_Rect src{0, 0, 0, 0};
    int tex_w = 0, tex_h = 0;
    int slice[4] = {0, 0, 0, 0};  // in its own pixels
    // Its pixels to a stage pixel: painted no bigger than the output shows it, so a small window
    // does not keep stage-sized pictures.
    float density = 1;
    bool keep_aspect = false;  // emoji: fitted into the box, never squashed
    bool in_atlas = false;     // its texture is the atlas's

    bool sliced() const { return slice[0] || slice[1] || slice[2] || slice[3]; }
    float stage_slice(int i) const { return slice[i] / density; }
    // The scale of the nine-slice corners in a bw x bh box on a stage scaled by s: corners keep
    // their size on the stage, shrinking only when the box is too small.
    float corner_scale(float s, float bw, float bh) const {
        const float l = stage_slice(0), t = stage_slice(1), r = stage_slice(2), b = stage_slice(3);
        float k = s;
        if (l + r > 0) k = std::min(k, bw / (l + r));
        if (t + b > 0) k = std::min(k, bh / (t + b));
        return k;
    }
};

class ArtJob;
class AtlasJob;

class SpriteCache {
  public:
    SpriteCache(Fonts& fonts, EmojiAtlas& atlas, Warn warn);
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;
    ~SpriteCache();

    // Starts reading the emoji atlas of `data_dir` on a thread; it needs nothing else, so it
    // may start before the data has loaded.
    void read_atlas(const std::string& data_dir);
    // Starts the art workers on `defs` (dropping whatever was made before), the sprites of
    // `first` (indices into `defs`, as the first screen needs them) before the others, which
    // wait for the first take_made, and the atlas unless it is being read already.
    // They are painted at `density` pixels a stage pixel (at most 1).
    void start(std::vector<SpriteDef> defs, const std::string& data_dir,
               const std::vector<int32_t>& first = {}, float density = 1);
    // The density that shows sprites sharp on an output scaled by `scale` from the stage: in
    // steps, so a window dragged bigger is not painted again at every pixel.
    static float density_for(float scale);
    float density() const { return density_; }
    // Paints every sprite again at another density, the atlas kept; false when it is the same.
    // The renderer's copies of them are then out of date.
    bool repaint(float density);
    // Once the renderer exists: sprites are made for it as they are first needed.
    void use_renderer(SDL_Renderer* renderer, bool software);
    void set_log(FrameLog* log) { log_ = log; }
    // Sprite `i` as drawn, made now if it was not yet; null when there is no such sprite.
    SpriteTex* get(int32_t i);
    // Whether sprite `i` has been made (get() makes it).
    bool made(int32_t i) const;
    // The part of a w x h stage box drawn with sprite `i` that is surely opaque: up to two
    // boxes (stage pixels, relative to the box) put in `out`; none when none is known. Needs no
    // art made.
    void opaque_parts(int32_t i, float w, float h, std::vector<SDL_FRect>& out);
    // The sprite's full-size texture, made now if only its pixels were kept.
    bool ensure_texture(SpriteTex& st);
    // Takes the atlas from the workers (waiting for it) and warns about missing emoji.
    void take_atlas();
    // A little each frame after the first: the workers go on past the first screen's sprites,
    // those they have made are taken (a texture upload each, with a GPU); once all are, the
    // workers are let go.
    void take_made();
    // Each frame while a part of the atlas is on its way: true once one has come, when the
    // emoji that waited for it can be drawn.
    bool take_atlas_parts();
    // Each frame drawn: the pixels of sprites kept packed and not drawn lately are let go.
    void pack_idle(uint64_t frame);
    // Stops the workers and frees every sprite (before the fonts they paint with close).
    void clear();
    size_t bytes() const;  // of the sprites' pixels and textures, the atlas's left out

  private:
    void free_sprites();
    void take_sprite(size_t i);
    void image_sprite(SpriteTex& st, Image&& img);
    void emoji_sprite(SpriteTex& st, const std::string& emoji, Vec2 size);
    void unpack(SpriteTex& st);

    Fonts& fonts_;
    EmojiAtlas& atlas_;
    Warn warn_;
    FontLabelPainter painter_{fonts_};
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    float density_ = 1;
    std::string data_dir_;
    std::vector<SpriteDef> defs_;
    std::vector<SpriteTex> sprites_;
    std::vector<std::optional<OpaqueInside>> opaque_;  // per sprite, once asked for
    std::unique_ptr<ArtJob> art_job_;      // until every sprite has been taken from its workers
    std::unique_ptr<AtlasJob> atlas_job_;  // until the atlas has been taken
    std::vector<size_t> order_;            // the sprites in the order the workers paint them
    bool atlas_taken_ = false;
    size_t next_to_take_ = 0;         // the sprites of order_ before it have all been taken
    std::vector<bool> first_screen_;  // the sprites the first screen needs, never packed
    uint64_t frame_ = 0;
    FrameLog* log_ = nullptr;
};

// The emoji a sprite shows, when it is one (hands are emoji too).
std::optional<std::string> emoji_of(const SpriteDef& def);

}  // namespace tt::sdl
