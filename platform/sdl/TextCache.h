#pragma once
// Andika at any pixel size, and labels (a text at a size, weight, wrap width and alignment) made
// into textures once and kept while they are drawn. A label not drawn for a while is dropped.
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "EmojiAtlas.h"
#include "FrameLog.h"
#include "Shapes.h"
#include "TextLayout.h"
#include "engine/Render.h"
#include "engine/Strings.h"

namespace tt::sdl {

class Fonts {
  public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

    // Finds Andika in `data_dir`/fonts, then in the system's font folder (fonts-sil-andika),
    // taking only files that open. False with the reason when none does; true with `error`
    // naming what was passed over, or empty. Needs TTF_Init.
    bool find(const std::string& data_dir, std::string& error);
    TTF_Font* get(bool bold, int px);
    void close_all();
    // SDL_ttf shares one FreeType library and each font keeps a glyph cache: whoever opens,
    // measures or renders holds this, as shapes are painted on worker threads while the main
    // thread lays out texts.
    std::mutex& lock() { return lock_; }

  private:
    std::mutex lock_;
    std::string regular_, bold_;              // the files
    std::string regular_bytes_, bold_bytes_;  // their bytes, read at the first size opened
    static constexpr size_t kMaxOpen = 12;
    struct Open {
        TTF_Font* font;
        uint64_t last_used;
    };
    std::map<std::pair<bool, int>, Open> open_;
    uint64_t uses_ = 0;
};

// The first letter of the words, in any language, that the fonts cannot draw (a box in front of
// a child), as "lang/he.json: key "play": expected letters the fonts have, found U+05D0, ...";
// empty when they draw every one. `lang_dir` ends in "/".
std::string letters_missing(const Strings& words, const std::string& lang_dir, Fonts& fonts);

// The shape code's labels, in Andika; safe to call from the art workers.
class FontLabelPainter : public LabelPainter {
  public:
    explicit FontLabelPainter(Fonts& fonts) : fonts_(fonts) {}
    Mask paint(const std::string& text, int px, bool bold) const override;

  private:
    Fonts& fonts_;
};

struct Label {
    std::string text;                // for the frame log
    SDL_Texture* texture = nullptr;  // white glyphs, tinted when drawn; null for emoji-only text
    int tex_w = 0, tex_h = 0;
    float block_w = 0;   // widest line
    float cap_top = 0;   // from the texture's top to the first line's capital height
    float visual_h = 0;  // from the first line's capitals to the last line's baseline
    struct Emoji {
        SDL_Rect src;   // in the atlas
        SDL_FRect dst;  // from the label's top-left
    };
    std::vector<Emoji> emoji;
    uint64_t last_used = 0;
    uint32_t frames_used = 1;
    // Software renderer: the white glyphs stay in memory, and each colour the label is drawn
    // in gets its own texture made from them, because tinting while copying is slow there.
    SDL_Surface* pixels = nullptr;
    struct Tint {
        uint32_t rgba;
        SDL_Texture* texture;
        uint64_t last_used;
    };
    std::vector<Tint> tints;
};

// Whether a cached picture (a label, a pre-scaled sprite) drawn in `frames_used` frames is most
// likely a step of a growing or turning animation, which makes a new one each frame (a dialog
// popping up), and so not worth keeping once not drawn. Small ones are kept, as the steps of a
// looping pulse come round again.
inline bool animation_step(uint32_t frames_used, size_t bytes) {
    return frames_used < 8 && bytes > 64 * 1024;
}

// How many drawn frames a cached picture waits undrawn before it goes: a step of an animation at
// once, one that stood on screen for a while (the calculator's body and keys, shown again for
// each customer after half a minute away) a minute, anything else `usual`.
inline uint64_t idle_frames(uint32_t frames_used, size_t bytes, uint64_t usual) {
    if (animation_step(frames_used, bytes)) return std::min<uint64_t>(usual, 1);
    return frames_used >= 60 ? std::max<uint64_t>(usual, 3600) : usual;
}

// A copy of `src` (ARGB8888) with every pixel multiplied by `c`.
SDL_Texture* tinted_texture(SDL_Renderer* r, SDL_Surface* src, SDL_Color c);
void multiply_pixels(SDL_Surface* s, SDL_Color c);

class TextCache {
  public:
    TextCache(Fonts& fonts, const EmojiAtlas& atlas) : fonts_(fonts), atlas_(atlas) {}
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache() { clear(); }

    void set_renderer(SDL_Renderer* r, bool tint_in_pixels) {
        renderer_ = r;
        tint_in_pixels_ = tint_in_pixels;
    }
    void set_log(FrameLog* log) { log_ = log; }
    // Called once, before the atlas is first looked in (it may still be being read).
    void before_atlas_use(std::function<void()> f) { before_atlas_ = std::move(f); }
    // The label, made on first use; `frame` marks it as used.
    Label& get(const std::string& text, int px, bool bold, int wrap_px, TextAlign align,
               uint64_t frame);
    // The texture to draw `label` in colour `c` with, and the colour to modulate it by (white
    // when the colour is already in the texture's pixels).
    SDL_Texture* texture_for(Label& label, SDL_Color c, uint64_t frame, SDL_Color& modulate);
    // Width of the widest line at `px`, without wrapping.
    float measure(const std::string& text, int px, bool bold);
    // Drops labels last used more than `max_idle` frames before `frame` (one, for the steps of
    // an animation).
    void evict(uint64_t frame, uint64_t max_idle);
    void clear();

    size_t size() const { return labels_.size(); }
    size_t bytes() const;  // of the labels' pictures
    uint64_t rasterised() const { return rasterised_; }

    // The largest side a label's picture is given: twice the screen's longer side.
    int largest_side() const;
    static constexpr int kMaxLabelSide = 16384;

  private:
    std::vector<TextLine> layout(const std::string& text, TTF_Font* font, int px, float wrap);
    float emoji_height(int px) const { return px * 1.12f; }

    Fonts& fonts_;
    const EmojiAtlas& atlas_;
    void free_label(Label& l);

    SDL_Renderer* renderer_ = nullptr;
    bool tint_in_pixels_ = false;
    std::unordered_map<std::string, Label> labels_;
    std::unordered_map<std::string, float> widths_;
    uint64_t rasterised_ = 0;
    std::function<void()> before_atlas_;
    FrameLog* log_ = nullptr;
};

}  // namespace tt::sdl
