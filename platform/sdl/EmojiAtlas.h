#pragma once
// The emoji glyphs the data names, rendered at build time by tools/glyph_atlas into one PNG and
// a JSON index (data/atlas/emoji.png, emoji.json): {"size": px, "glyphs": {key: [x, y, w, h]}},
// keys as emoji_key() makes them.
#include <SDL.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace tt::sdl {

// The atlas read from disk, before any renderer exists (so it can be read on another thread).
struct AtlasImage {
    SDL_Surface* pixels = nullptr;  // ARGB8888
    std::unordered_map<std::string, SDL_Rect> glyphs;
    AtlasImage() = default;
    AtlasImage(const AtlasImage&) = delete;
    AtlasImage& operator=(const AtlasImage&) = delete;
    AtlasImage(AtlasImage&& o) noexcept : pixels(o.pixels), glyphs(std::move(o.glyphs)) {
        o.pixels = nullptr;
    }
    AtlasImage& operator=(AtlasImage&& o) noexcept {
        std::swap(pixels, o.pixels);
        glyphs.swap(o.glyphs);
        return *this;
    }
    ~AtlasImage() {
        if (pixels) SDL_FreeSurface(pixels);
    }
};

class EmojiAtlas {
  public:
    // Reads `dir`/emoji.png and `dir`/emoji.json and checks them against each other.
    static bool read(const std::string& dir, AtlasImage& out, std::string& error);
    // Makes the texture; with `keep_pixels` the image also stays in memory (for pre-scaling).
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
    SDL_Texture* texture() const { return texture_; }
    SDL_Surface* pixels() const { return surface_; }  // ARGB8888, or null
    bool empty() const { return !texture_; }
    size_t size() const { return glyphs_.size(); }

  private:
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unordered_map<std::string, SDL_Rect> glyphs_;
};

}  // namespace tt::sdl
