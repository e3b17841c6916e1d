#pragma once
// The emoji glyphs the data names, rendered at build time by tools/glyph_atlas into one PNG and
// a JSON index (data/atlas/emoji.png, emoji.json): {"size": px, "glyphs": {key: [x, y, w, h]}},
// keys as emoji_key() makes them. The sheet may come in bands stacked top to bottom,
// "parts": ["emoji.png", "emoji_2.png"], of which only the first need be there at the start: a
// page downloads the first screen's emoji first and the rest while the child plays.
#include <SDL.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tt::sdl {

// The atlas read from disk, before any renderer exists (so it can be read on another thread).
// An ARGB8888 surface that may only look at the pixels of another (the decoded image, turned
// to ARGB order where it lay), which it then keeps alive.
struct ArgbSurface {
    SDL_Surface* view = nullptr;
    SDL_Surface* storage = nullptr;  // null when `view` owns its pixels
    ArgbSurface() = default;
    ArgbSurface(const ArgbSurface&) = delete;
    ArgbSurface& operator=(const ArgbSurface&) = delete;
    ArgbSurface(ArgbSurface&& o) noexcept { swap(o); }
    ArgbSurface& operator=(ArgbSurface&& o) noexcept {
        swap(o);
        return *this;
    }
    ~ArgbSurface() { reset(); }
    void swap(ArgbSurface& o) noexcept {
        std::swap(view, o.view);
        std::swap(storage, o.storage);
    }
    void reset() {
        if (view) SDL_FreeSurface(view);
        if (storage) SDL_FreeSurface(storage);
        view = storage = nullptr;
    }
};

// A PNG file's size as its header says, without decoding it; false with the reason (cannot be
// opened, not a PNG, or larger than the game decodes: engine/PngHeader.h).
bool png_size(const std::string& path, int& w, int& h, std::string& error);
// A PNG decoded into ARGB8888 without a second copy of its pixels, once its header's size has
// been checked; false with the reason in SDL's error.
bool load_argb_png(const std::string& path, ArgbSurface& out);

// A band of the sheet not read yet: its file, and the rows it fills.
struct AtlasPart {
    std::string path;
    int y = 0, h = 0;
};

struct AtlasImage {
    ArgbSurface pixels;
    std::unordered_map<std::string, SDL_Rect> glyphs;
    std::vector<AtlasPart> waiting;  // top to bottom
};

class EmojiAtlas {
  public:
    // Reads `dir`/emoji.png and `dir`/emoji.json and checks them against each other. Of a sheet
    // in parts, those whose file is not there yet are left waiting.
    static bool read(const std::string& dir, AtlasImage& out, std::string& error);
    // Takes the image; the texture is made only when first asked for (with `keep_pixels` the
    // image also stays in memory, for pre-scaling). False when the renderer cannot hold it.
    bool adopt(SDL_Renderer* renderer, AtlasImage&& image, bool keep_pixels, std::string& error);

    EmojiAtlas() = default;
    EmojiAtlas(const EmojiAtlas&) = delete;
    EmojiAtlas& operator=(const EmojiAtlas&) = delete;
    ~EmojiAtlas();

    // Loads `dir`/emoji.png and `dir`/emoji.json; on failure the atlas stays empty. With
    // `keep_pixels` the image also stays in memory as a surface (for pre-scaling).
    bool load(SDL_Renderer* renderer, const std::string& dir, bool keep_pixels, std::string& error);
    void clear();
    const SDL_Rect* find(std::string_view cluster) const;
    SDL_Texture* texture();
    SDL_Surface* pixels() const { return surface_.view; }  // ARGB8888, or null
    bool has_texture() const { return texture_ != nullptr; }
    bool empty() const { return !texture_ && !surface_.view && !upload_.view; }
    // The atlas image's size in pixels, texture made or not.
    void image_size(int& w, int& h) const;
    size_t size() const { return glyphs_.size(); }
    // Whether a glyph's pixels are in: false while its part is still on its way.
    bool arrived(const SDL_Rect& r) const { return r.y + r.h <= rows_in_; }
    bool waiting() const { return !waiting_.empty(); }
    // Reads the waiting parts whose file has come, in order; true when any has. A part that
    // cannot be read takes its glyphs and those of the parts after it away (they are drawn as
    // circles) and says why in `error`.
    bool take_arrived(std::string& error);

  private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    ArgbSurface surface_;
    ArgbSurface upload_;  // GPU: the image until its texture is made, then let go
    std::unordered_map<std::string, SDL_Rect> glyphs_;
    std::vector<AtlasPart> waiting_;
    int rows_in_ = 0;  // the sheet's rows read so far
};

}  // namespace tt::sdl
