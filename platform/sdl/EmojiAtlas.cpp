/*
 * Reads a sheet of emoji pictures and its JSON index, keeps each glyph deflated on its own, and
 * hands out rectangles, surfaces and textures to draw from. The static read() builds an AtlasImage
 * without touching a renderer or the atlas; adopt() then moves it in, and lookups go from
 * emoji_key() through index_ to a slot shared by glyphs_ and unpacked_. Sheet rows pass once, top
 * to bottom, through a GlyphPacker that lives on while bands are missing, and take_arrived() feeds
 * it the later ones. rows_in_ marks how far the sheet has come, and both drawing paths check it
 * before using a glyph. In software each glyph gets its own small texture; otherwise texture()
 * puts one sheet together.
 */
#include "EmojiAtlas.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "EmojiText.h"
#include "Files.h"
#include "Packed.h"
#include "PngFile.h"
#include "engine/JsonText.h"
#include "engine/PngHeader.h"

namespace tt::sdl {

EmojiAtlas::~EmojiAtlas() {
    clear();
}

// Textures go before renderer_ is forgotten. Besides the destructor, adopt() calls this first, so
// an atlas that refuses a new image ends up empty rather than holding the old one.
void EmojiAtlas::clear() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    texture_tried_ = false;
    for (Unpacked& u : unpacked_) {
        if (u.texture) SDL_DestroyTexture(u.texture);
        if (u.pixels) SDL_FreeSurface(u.pixels);
    }
    unpacked_.clear();
    renderer_ = nullptr;
    w_ = h_ = 0;
    glyphs_.clear();
    index_.clear();
    at_.clear();
    waiting_.clear();
    packer_.reset();
    rows_in_ = 0;
}

// Glyphs are ordered by their bottom edge, because that is the order in which they become complete
// as rows arrive. The glyph vector itself is not reordered, so the slots in the index stay right;
// add_row() must later be given the same glyphs in the same order.
void GlyphPacker::start(int width, const std::vector<AtlasGlyph>& glyphs) {
    width_ = width;
    rows_.clear();
    by_bottom_.resize(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) by_bottom_[i] = i;
    std::stable_sort(by_bottom_.begin(), by_bottom_.end(), [&](size_t a, size_t b) {
        return glyphs[a].rect.y + glyphs[a].rect.h < glyphs[b].rect.y + glyphs[b].rect.h;
    });
    next_ = 0;
    need_from_ = glyphs.empty() ? 0 : glyphs[by_bottom_[0]].rect.y;
    // The first glyph to end need not be the first to begin: a tall one may start above it. So the
    // lowest y of all is taken, and rows above it are never stored.
    for (const AtlasGlyph& g : glyphs) need_from_ = std::min(need_from_, g.rect.y);
    top_ = need_from_;
}

// rows_ is a sliding window of whole sheet rows starting at top_. Each row is appended, every
// glyph ending on it is cut out and deflated, and then the rows no longer wanted are dropped.
bool GlyphPacker::add_row(int y, const uint32_t* argb, std::vector<AtlasGlyph>& glyphs) {
    if (next_ >= by_bottom_.size() || y < need_from_) return true;
    if (rows_.empty()) top_ = y;
    rows_.insert(rows_.end(), argb, argb + width_);
    bool ok = true;
    bool packed = false;
    while (next_ < by_bottom_.size()) {
        AtlasGlyph& g = glyphs[by_bottom_[next_]];
        // A glyph at y 72 of height 72 has its last row at 143, so it is packed when row 143
        // comes. The list is sorted by that row, so the first glyph not yet complete ends the
        // search.
        if (g.rect.y + g.rect.h - 1 > y) break;
        ++next_;
        packed = true;
        // Its rows side by side.
        std::vector<uint32_t> px(size_t(g.rect.w) * g.rect.h);
        // Sheet row rect.y + r lies at rect.y + r - top_ in the window. This holds because top_
        // never moves past the top of a glyph still to be packed.
        for (int r = 0; r < g.rect.h; ++r)
            std::memcpy(&px[size_t(r) * g.rect.w],
                        &rows_[size_t(g.rect.y + r - top_) * width_ + g.rect.x],
                        size_t(g.rect.w) * 4);
        // A failure is remembered but the loop goes on, so next_ and the window stay in step with
        // the sheet.
        if (!pack_pixels(px.data(), px.size(), g.packed)) ok = false;
    }
    if (packed) {  // the rows above every glyph still to come are let go
        // After row 71, if the next glyphs start at 72, need_from_ is 72 and the whole window
        // goes. If one spanning rows 40 to 111 is still open, need_from_ is 40 and only the rows
        // above 40 go.
        need_from_ = y + 1;
        for (size_t i = next_; i < by_bottom_.size(); ++i)
            need_from_ = std::min(need_from_, glyphs[by_bottom_[i]].rect.y);
        if (need_from_ > top_) {
            const size_t drop = std::min(rows_.size(), size_t(need_from_ - top_) * width_);
            rows_.erase(rows_.begin(), rows_.begin() + ptrdiff_t(drop));
            top_ = need_from_;
        }
        if (next_ >= by_bottom_.size()) {
            rows_.clear();
            rows_.shrink_to_fit();
        }
    }
    return ok;
}

namespace {

// One band of the sheet, checked against the size the index gives it, its rows handed on.
bool read_part(const std::string& path, int w, int h, const PngRow& row, std::string& error) {
    int pw = 0, ph = 0;
    std::string why;
    if (!png_size(path, pw, ph, why)) {
        error = path + ": " + why;
        return false;
    }
    // The packer copies a fixed number of pixels from each row it is given, so a band of another
    // width must be turned away before its first row is handed on.
    if (pw != w || ph != h) {
        error = path + ": expected " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels as emoji.json says, found " + std::to_string(pw) + " x " +
                std::to_string(ph);
        return false;
    }
    if (!read_png_rows(path, pw, ph, row, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

// Rows of the part starting at sheet row `y0` handed to the packer.
bool pack_part(const AtlasPart& part, int w, GlyphPacker& packer, std::vector<AtlasGlyph>& glyphs,
               std::string& error, SDL_Surface* band = nullptr) {
    bool packed = true;
    const bool read = read_part(
        part.path, w, part.h,
        [&](int y, const uint32_t* argb) {
            // add_row() stands before the && so that it runs for every row even after a failure;
            // the other way round, the packer would miss rows.
            packed = packer.add_row(part.y + y, argb, glyphs) && packed;
            if (band)
                std::memcpy(static_cast<uint8_t*>(band->pixels) + y * band->pitch, argb,
                            size_t(w) * 4);
        },
        error);
    if (read && !packed) error = part.path + ": no memory to keep its emoji";
    return read && packed;
}

}  // namespace

// `out` is assigned only at the very end, so a failed read leaves it as it was.
bool EmojiAtlas::read(const std::string& dir, AtlasImage& out, std::string& error) {
    const std::string index_path = dir + "/emoji.json", image_path = dir + "/emoji.png";
    std::string text;
    if (!read_file(index_path, text)) {
        error = "no emoji atlas index at " + index_path;
        return false;
    }
    JsonFault fault;
    const auto parsed = parse_json(text, fault);
    if (!parsed) {
        error = index_path + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) +
                ": " + fault.message;
        return false;
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("glyphs") || !doc["glyphs"].is_object()) {
        error = index_path + ": not an atlas index";
        return false;
    }
    // The image's size from its header, so the rectangles are checked before anything is decoded.
    int img_w = 0, img_h = 0;
    std::string why;
    if (!png_size(image_path, img_w, img_h, why)) {
        error = image_path + ": " + why;
        return false;
    }
    // A sheet in bands: [["emoji.png", rows], ["emoji_2.png", rows], ...], the first one read.
    std::vector<AtlasPart> parts;
    if (doc.contains("parts")) {
        const nlohmann::json& list = doc["parts"];
        const auto bad = [&](const std::string& where) {
            error = index_path + ": /parts" + where +
                    ": expected [[\"emoji.png\", rows], [\"another.png\", rows], ...]";
            return false;
        };
        if (!list.is_array() || list.empty() || list.size() > 8) return bad("");
        int y = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& p = list[i];
            const std::string where = "/" + std::to_string(i);
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_number_integer())
                return bad(where);
            const std::string file = p[0].get<std::string>();
            // The first band must be emoji.png and no later one may be, and its row count must
            // equal the height in its header. The later files are not opened here, as they may not
            // exist yet; their size is checked when they are read.
            const int64_t rows = p[1].get<int64_t>();
            // Beside the index and nowhere else.
            if (file.empty() || file.find('/') != std::string::npos || file[0] == '.' ||
                (i == 0) != (file == "emoji.png") || rows <= 0 || rows > int64_t(kMaxImageSide) ||
                (i == 0 && rows != img_h))
                return bad(where);
            parts.push_back({dir + "/" + file, y, int(rows)});
            // y is both where the next band starts and the height so far: bands of 720 and 1440
            // rows start at 0 and 720 and make a sheet of 2160. The limits are tested after each
            // band, so the sum stays small.
            y += int(rows);
            if (uint64_t(y) > kMaxImageSide || uint64_t(y) * uint64_t(img_w) > kMaxImagePixels)
                return bad(where);
        }
        // From here on the height is that of the whole sheet, so a glyph may lie in a band that
        // has not come yet.
        img_h = y;
    }
    AtlasImage img;
    for (auto& [key, r] : doc["glyphs"].items()) {
        // In 64 bits and each against the image: [2147483647, 2, 2, 128] once wrapped past the
        // test and the glyphs vanished.
        // Captured by name: the web build's clang 14 cannot capture a structured binding.
        auto at = [&r = r](size_t i) {
            // Anything but an integer, 2.0 included, becomes -1 and fails the range test below.
            return r[i].is_number_integer() ? r[i].get<int64_t>() : -1;
        };
        const bool shaped = r.is_array() && r.size() == 4;
        const int64_t x = shaped ? at(0) : -1, y = shaped ? at(1) : -1;
        const int64_t w = shaped ? at(2) : -1, h = shaped ? at(3) : -1;
        if (!shaped || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > img_w || y + h > img_h) {
            error = index_path + ": /glyphs/" + key +
                    ": expected [x, y, w, h] inside the image of " + std::to_string(img_w) + " x " +
                    std::to_string(img_h) + ", found " +
                    r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).substr(0, 60);
            return false;
        }
        const SDL_Rect rect{int(x), int(y), int(w), int(h)};
        // Two keys that differ only in U+FE0F become one. The later rectangle then replaces the
        // earlier in the same slot, so no glyph is left that the index cannot reach.
        auto [it, fresh] = img.index.emplace(emoji_key(key), img.glyphs.size());
        if (fresh)
            img.glyphs.push_back({rect, {}});
        else
            img.glyphs[it->second].rect = rect;
    }
    if (parts.empty()) parts.push_back({image_path, 0, img_h});
    img.w = img_w;
    img.h = img_h;
    img.packer = std::make_unique<GlyphPacker>();
    // The packer takes its order from the rectangles, so it starts only once all of them are
    // known.
    img.packer->start(img_w, img.glyphs);
    for (size_t i = 0; i < parts.size(); ++i) {
        // The first missing band ends the reading, even if a later file is there already, since
        // the packer needs its rows in order. On Android the test always passes, so nothing waits
        // there.
        if (i > 0 && !regular_or_asset(parts[i].path)) {
            img.waiting.assign(parts.begin() + i, parts.end());
            break;
        }
        if (!pack_part(parts[i], img_w, *img.packer, img.glyphs, error)) return false;
    }
    if (img.waiting.empty()) img.packer.reset();
    out = std::move(img);
    return true;
}

// Only the index entries go. glyphs_ keeps its size, so the slots of the other entries stay valid.
// With row 720, a glyph ending at 720 stays and one ending at 721 goes.
void EmojiAtlas::drop_glyphs_from(int row) {
    std::erase_if(index_, [&](auto& k) {
        const SDL_Rect& r = glyphs_[k.second].rect;
        return r.y + r.h > row;
    });
}

bool EmojiAtlas::take_arrived(std::string& error) {
    bool any = false;
    while (!waiting_.empty() && regular_or_asset(waiting_.front().path)) {
        // A copy, since the erase below would leave a reference pointing at the next band.
        const AtlasPart part = waiting_.front();
        waiting_.erase(waiting_.begin());
        // A texture made already takes the band's rows as they are.
        SDL_Surface* band =
            texture_ ? SDL_CreateRGBSurfaceWithFormat(0, w_, part.h, 32, SDL_PIXELFORMAT_ARGB8888)
                     : nullptr;
        if (!packer_ || !pack_part(part, w_, *packer_, glyphs_, error, band)) {
            if (band) SDL_FreeSurface(band);
            if (error.empty()) error = part.path + ": cannot be read";
            // What was to come from here on is drawn as circles.
            drop_glyphs_from(rows_in_);
            waiting_.clear();
            packer_.reset();
            return true;
        }
        if (band) {
            Uint32 format = 0;
            SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr);
            // SDL_UpdateTexture reads the pixels in the texture's own format, so a band in another
            // format is converted first.
            SDL_Surface* as = format == SDL_PIXELFORMAT_ARGB8888
                                  ? band
                                  : SDL_ConvertSurfaceFormat(band, format, 0);
            const SDL_Rect rows{0, part.y, w_, part.h};
            if (as) SDL_UpdateTexture(texture_, &rows, as->pixels, as->pitch);
            if (as && as != band) SDL_FreeSurface(as);
            SDL_FreeSurface(band);
        }
        // Moved on only once the band is packed, since arrived() lets its glyphs be drawn from
        // here on.
        rows_in_ = part.y + part.h;
        any = true;
    }
    if (waiting_.empty()) packer_.reset();
    return any;
}

bool EmojiAtlas::adopt(SDL_Renderer* renderer, AtlasImage&& image, bool software,
                       std::string& error) {
    clear();
    if (image.w <= 0 || image.h <= 0) {
        error = "no emoji atlas";
        return false;
    }
    // A renderer too small for the sheet is found out now, while the emoji can still fall back.
    SDL_RendererInfo info;
    // Software is exempt because it never makes the sheet's texture. A limit of 0 says nothing
    // about the size and is passed over.
    if (!software && renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
        ((info.max_texture_width > 0 && image.w > info.max_texture_width) ||
         (info.max_texture_height > 0 && image.h > info.max_texture_height))) {
        error = "emoji atlas texture: " + std::to_string(image.w) + " x " +
                std::to_string(image.h) + " is larger than the renderer takes";
        return false;
    }
    renderer_ = renderer;
    software_ = software;
    w_ = image.w;
    h_ = image.h;
    glyphs_ = std::move(image.glyphs);
    index_ = std::move(image.index);
    waiting_ = std::move(image.waiting);
    packer_ = std::move(image.packer);
    unpacked_.assign(glyphs_.size(), Unpacked{});
    // The key holds x in the upper 32 bits and y in the lower, so a rectangle from find() leads
    // back to its slot without its name.
    for (size_t i = 0; i < glyphs_.size(); ++i)
        at_.emplace(uint64_t(uint32_t(glyphs_[i].rect.x)) << 32 | uint32_t(glyphs_[i].rect.y), i);
    // The first waiting band's y equals the number of rows above it, all of them read.
    rows_in_ = waiting_.empty() ? h_ : waiting_.front().y;
    return true;
}

// The surface belongs to unpacked_ and is handed out again on later calls, so callers must not
// free it. The deflated bytes are kept, so a surface let go can be made again.
SDL_Surface* EmojiAtlas::unpack(size_t i) {
    Unpacked& u = unpacked_[i];
    if (u.pixels) return u.pixels;
    const AtlasGlyph& g = glyphs_[i];
    if (g.packed.empty() || !arrived(g.rect)) return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, g.rect.w, g.rect.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // The surface's rows lie one after another (a pitch of 4 bytes a pixel), as packed.
    if (s->pitch != s->w * 4 ||
        !unpack_pixels(g.packed, static_cast<uint32_t*>(s->pixels), size_t(s->w) * s->h)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return u.pixels = s;
}

SDL_Surface* EmojiAtlas::glyph_pixels(std::string_view cluster) {
    auto it = index_.find(emoji_key(cluster));
    return it == index_.end() ? nullptr : unpack(it->second);
}

SDL_Texture* EmojiAtlas::texture_of(const SDL_Rect& glyph, SDL_Rect& from) {
    // Copied before texture() is called: when that fails it empties glyphs_, which `glyph` may
    // point into.
    from = glyph;
    if (!software_) return texture();
    auto it = at_.find(uint64_t(uint32_t(glyph.x)) << 32 | uint32_t(glyph.y));
    if (it == at_.end() || !renderer_) return nullptr;
    Unpacked& u = unpacked_[it->second];
    if (!u.texture) {
        SDL_Surface* s = unpack(it->second);
        if (!s || !(u.texture = SDL_CreateTextureFromSurface(renderer_, s))) return nullptr;
        SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
    }
    from = {0, 0, glyph.w, glyph.h};
    return u.texture;
}

size_t EmojiAtlas::bytes() const {
    size_t n = 0;
    for (const AtlasGlyph& g : glyphs_) n += g.packed.capacity();
    for (const Unpacked& u : unpacked_) {
        // A glyph's texture is counted as large as its surface: 72 x 72 pixels take 20736 bytes,
        // or 41472 with a texture. The sheet's own texture is not in the sum.
        const size_t one = u.pixels ? size_t(u.pixels->pitch) * u.pixels->h : 0;
        n += one * (u.texture ? 2 : 1);
    }
    return n;
}

SDL_Texture* EmojiAtlas::texture() {
    if (texture_ || texture_tried_ || !renderer_ || glyphs_.empty()) return texture_;
    // With a GPU a failed upload is not tried again every frame: the emoji made from here on are
    // circles then.
    texture_tried_ = true;
    // With parts still to come, only the rows that are in: the whole sheet was a 7 MB upload in
    // a page's first frame. The others come as their parts do.
    const int rows = rows_in_ > 0 && rows_in_ < h_ ? rows_in_ : h_;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, w_, rows, 32, SDL_PIXELFORMAT_ARGB8888);
    if (sheet) {
        for (size_t i = 0; i < glyphs_.size(); ++i) {
            const SDL_Rect& r = glyphs_[i].rect;
            if (r.y + r.h > rows) continue;
            // Surfaces already inflated, as by glyph_pixels(), may be in use by a caller and are
            // kept; only those inflated for this copy are freed again.
            SDL_Surface* g = unpacked_[i].pixels;
            const bool own = !g;
            if (own) g = unpack(i);
            if (!g) continue;
            for (int y = 0; y < r.h; ++y)
                std::memcpy(
                    static_cast<uint8_t*>(sheet->pixels) + (r.y + y) * sheet->pitch + r.x * 4,
                    static_cast<const uint8_t*>(g->pixels) + y * g->pitch, size_t(r.w) * 4);
            if (own) {  // a GPU keeps only the texture
                SDL_FreeSurface(g);
                unpacked_[i].pixels = nullptr;
            }
        }
        if (rows == h_) {
            texture_ = SDL_CreateTextureFromSurface(renderer_, sheet);
        } else if ((texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STATIC, w_, h_))) {
            const SDL_Rect in{0, 0, w_, rows};
            if (SDL_UpdateTexture(texture_, &in, sheet->pixels, sheet->pitch) != 0) {
                SDL_DestroyTexture(texture_);
                texture_ = nullptr;
            }
        }
        if (texture_) {
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        }
        SDL_FreeSurface(sheet);
    }
    // With the index emptied, find() returns null from now on, which is how callers learn that
    // there is nothing to draw. Surfaces in unpacked_ stay until clear().
    if (!texture_) {
        glyphs_.clear();
        index_.clear();
        at_.clear();
    }
    return texture_;
}

// When read() fails, adopt() is not called, so whatever the atlas held before is untouched.
bool EmojiAtlas::load(SDL_Renderer* renderer, const std::string& dir, bool software,
                      std::string& error) {
    AtlasImage img;
    return read(dir, img, error) && adopt(renderer, std::move(img), software, error);
}

// The pointer leads into glyphs_ and is good until clear(), adopt() or a failed texture(). A glyph
// is found even while its band is on its way, so arrived() tells whether it can be drawn yet.
const SDL_Rect* EmojiAtlas::find(std::string_view cluster) const {
    auto it = index_.find(emoji_key(cluster));
    return it == index_.end() ? nullptr : &glyphs_[it->second].rect;
}

}  // namespace tt::sdl
