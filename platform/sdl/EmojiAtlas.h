#pragma once
// The emoji glyphs the data names, rendered at build time by tools/glyph_atlas into one PNG and
// a JSON index (data/atlas/emoji.png, emoji.json): {"size": px, "glyphs": {key: [x, y, w, h]}},
// keys as emoji_key() makes them. The sheet may come in bands stacked top to bottom,
// "parts": ["emoji.png", "emoji_2.png"], of which only the first need be there at the start: a
// page downloads the first screen's emoji first and the rest while the child plays.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tt::sdl {

// A glyph's pixels kept deflated, a tenth of their size: most screens show few of the emoji, and
// the sheet is never held whole in software.
struct AtlasGlyph {
    SDL_Rect rect{0, 0, 0, 0};
    std::vector<uint8_t> packed;  // its ARGB8888 rows, deflated; empty until its band is read
};

// A band of the sheet not read yet: its file, and the rows it fills.
struct AtlasPart {
    std::string path;
    int y = 0, h = 0;
};

// Packs glyphs as the sheet's rows come, keeping only the rows a glyph not packed yet still
// needs (one row of glyphs, not the sheet).
class GlyphPacker {
  public:
    void start(int width, const std::vector<AtlasGlyph>& glyphs);
    // Row `y` of the sheet, rows coming in order; false when a glyph could not be packed.
    bool add_row(int y, const uint32_t* argb, std::vector<AtlasGlyph>& glyphs);

  private:
    int width_ = 0;
    int top_ = 0;  // the sheet row rows_ begins with
    std::vector<uint32_t> rows_;
    std::vector<size_t> by_bottom_;  // glyphs in the order their last row comes
    size_t next_ = 0;
    int need_from_ = 0;  // the top row of the glyphs still to pack
};

// The atlas read from disk, before any renderer exists (so it can be read on another thread).
struct AtlasImage {
    int w = 0, h = 0;
    std::vector<AtlasGlyph> glyphs;
    std::unordered_map<std::string, size_t> index;  // emoji_key() to glyphs
    std::vector<AtlasPart> waiting;                 // top to bottom
    std::unique_ptr<GlyphPacker> packer;            // while parts are waiting
};

class EmojiAtlas {
  public:
    // Reads `dir`/emoji.png and `dir`/emoji.json and checks them against each other. Of a sheet
    // in parts, those whose file is not there yet are left waiting.
    static bool read(const std::string& dir, AtlasImage& out, std::string& error);
    // Takes the image. With `software` each glyph is inflated when first drawn and kept; with a
    // GPU the sheet is put together for its texture when one is first asked for, then let go.
    // False when the renderer cannot hold it.
    bool adopt(SDL_Renderer* renderer, AtlasImage&& image, bool software, std::string& error);

    EmojiAtlas() = default;
    EmojiAtlas(const EmojiAtlas&) = delete;
    EmojiAtlas& operator=(const EmojiAtlas&) = delete;
    ~EmojiAtlas();

    // Loads `dir`/emoji.png and `dir`/emoji.json; on failure the atlas stays empty.
    bool load(SDL_Renderer* renderer, const std::string& dir, bool software, std::string& error);
    void clear();
    const SDL_Rect* find(std::string_view cluster) const;
    // The whole sheet as one texture (a GPU's way), made when first asked for.
    SDL_Texture* texture();
    // One glyph's own pixels (ARGB8888, its rectangle's size), inflated now if they were not;
    // null when it is not in the atlas or its band has not come.
    SDL_Surface* glyph_pixels(std::string_view cluster);
    // Where a glyph of `find` is drawn from: the sheet's texture with a GPU, the glyph's own in
    // software (`from` then becomes the whole of it).
    SDL_Texture* texture_of(const SDL_Rect& glyph, SDL_Rect& from);
    bool has_texture() const { return texture_ != nullptr; }
    bool empty() const { return glyphs_.empty(); }
    // The atlas image's size in pixels, texture made or not.
    void image_size(int& w, int& h) const {
        w = w_;
        h = h_;
    }
    size_t size() const { return index_.size(); }
    size_t bytes() const;  // packed, inflated and glyph textures
    // Whether a glyph's pixels are in: false while its part is still on its way.
    bool arrived(const SDL_Rect& r) const { return r.y + r.h <= rows_in_; }
    bool waiting() const { return !waiting_.empty(); }
    // Reads the waiting parts whose file has come, in order; true when any has. A part that
    // cannot be read takes its glyphs and those of the parts after it away (they are drawn as
    // circles) and says why in `error`.
    bool take_arrived(std::string& error);

  private:
    struct Unpacked {
        SDL_Surface* pixels = nullptr;
        SDL_Texture* texture = nullptr;
    };
    SDL_Surface* unpack(size_t i);
    void drop_glyphs_from(int row);

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    SDL_Texture* texture_ = nullptr;
    bool texture_tried_ = false;
    int w_ = 0, h_ = 0;
    std::vector<AtlasGlyph> glyphs_;
    std::vector<Unpacked> unpacked_;
    std::unordered_map<std::string, size_t> index_;
    std::unordered_map<uint64_t, size_t> at_;  // a glyph by its rectangle's corner
    std::vector<AtlasPart> waiting_;
    std::unique_ptr<GlyphPacker> packer_;
    int rows_in_ = 0;  // the sheet's rows read so far
};

}  // namespace tt::sdl
