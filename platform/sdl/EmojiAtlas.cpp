#include "EmojiAtlas.h"

#include <SDL_image.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "EmojiText.h"
#include "Files.h"
#include "engine/JsonText.h"
#include "engine/PngHeader.h"

namespace tt::sdl {

EmojiAtlas::~EmojiAtlas() {
    clear();
}

void EmojiAtlas::clear() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    renderer_ = nullptr;
    surface_.reset();
    upload_.reset();
    glyphs_.clear();
    waiting_.clear();
    rows_in_ = 0;
}

bool png_size(const std::string& path, int& w, int& h, std::string& error) {
    char head[kPngHeaderBytes];
    SDL_RWops* rw = regular_or_asset(path) ? SDL_RWFromFile(path.c_str(), "rb") : nullptr;
    if (!rw) {
        error = "cannot be opened";
        return false;
    }
    const size_t got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWclose(rw);
    return tt::png_size(std::string_view(head, got), w, h, error);
}

bool load_argb_png(const std::string& path, ArgbSurface& out) {
    out.reset();
    int w = 0, h = 0;
    std::string why;
    if (!png_size(path, w, h, why)) {
        SDL_SetError("%s", why.c_str());
        return false;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    const Uint32 format = loaded->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888) {
        out.view = loaded;
        return true;
    }
    if (format != SDL_PIXELFORMAT_ABGR8888) {  // not the usual RGBA: let SDL convert it
        out.view = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        return out.view != nullptr;
    }
    // Red and blue trade places where they lie: a second 5 MB copy would cost more start-up
    // time than decoding the rest of the image.
    SDL_LockSurface(loaded);
    for (int y = 0; y < loaded->h; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(loaded->pixels) + y * loaded->pitch);
        for (int x = 0; x < loaded->w; ++x) {
            const uint32_t p = row[x];
            row[x] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
        }
    }
    SDL_UnlockSurface(loaded);
    out.view = SDL_CreateRGBSurfaceWithFormatFrom(loaded->pixels, loaded->w, loaded->h, 32,
                                                  loaded->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!out.view) {
        SDL_FreeSurface(loaded);
        return false;
    }
    out.storage = loaded;
    return true;
}

namespace {

// One band of the sheet, decoded and checked against the size the index gives it.
bool read_part(const std::string& path, int w, int h, ArgbSurface& out, std::string& error) {
    int pw = 0, ph = 0;
    std::string why;
    if (!png_size(path, pw, ph, why)) {
        error = path + ": " + why;
        return false;
    }
    if (pw != w || ph != h) {
        error = path + ": expected " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels as emoji.json says, found " + std::to_string(pw) + " x " +
                std::to_string(ph);
        return false;
    }
    if (!load_argb_png(path, out)) {
        error = path + ": " + IMG_GetError();
        return false;
    }
    if (out.view->w != w || out.view->h != h) {
        error = path + ": decoded to another size than its header says";
        return false;
    }
    return true;
}

void copy_rows(const SDL_Surface* from, SDL_Surface* to, int y) {
    for (int row = 0; row < from->h; ++row)
        std::memcpy(static_cast<uint8_t*>(to->pixels) + (y + row) * to->pitch,
                    static_cast<const uint8_t*>(from->pixels) + row * from->pitch,
                    static_cast<size_t>(from->w) * 4);
}

}  // namespace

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
            const int64_t rows = p[1].get<int64_t>();
            // Beside the index and nowhere else.
            if (file.empty() || file.find('/') != std::string::npos || file[0] == '.' ||
                (i == 0) != (file == "emoji.png") || rows <= 0 || rows > int64_t(kMaxImageSide) ||
                (i == 0 && rows != img_h))
                return bad(where);
            parts.push_back({dir + "/" + file, y, int(rows)});
            y += int(rows);
            if (uint64_t(y) > kMaxImageSide || uint64_t(y) * uint64_t(img_w) > kMaxImagePixels)
                return bad(where);
        }
        img_h = y;
    }
    AtlasImage img;
    for (auto& [key, r] : doc["glyphs"].items()) {
        // In 64 bits and each against the image: [2147483647, 2, 2, 128] once wrapped past the
        // test and the glyphs vanished.
        // Captured by name: the web build's clang 14 cannot capture a structured binding.
        auto at = [&r = r](size_t i) {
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
        img.glyphs[emoji_key(key)] = SDL_Rect{int(x), int(y), int(w), int(h)};
    }
    if (parts.size() <= 1) {
        if (!read_part(image_path, img_w, img_h, img.pixels, error)) return false;
        out = std::move(img);
        return true;
    }
    // The whole sheet. Left as it comes where a part has yet to come: no glyph there is drawn
    // before its part is in, and clearing 7 MB took a browser's first frame 10 ms.
    void* sheet = SDL_malloc(size_t(img_w) * size_t(img_h) * 4);
    img.pixels.view = sheet ? SDL_CreateRGBSurfaceWithFormatFrom(sheet, img_w, img_h, 32, img_w * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888)
                            : nullptr;
    if (!img.pixels.view) {
        SDL_free(sheet);
        error = image_path + ": no memory for the atlas";
        return false;
    }
    img.pixels.view->flags &= ~SDL_PREALLOC;  // freed with the surface
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && !regular_or_asset(parts[i].path)) {
            img.waiting.assign(parts.begin() + i, parts.end());
            break;
        }
        ArgbSurface band;
        if (!read_part(parts[i].path, img_w, parts[i].h, band, error)) return false;
        copy_rows(band.view, img.pixels.view, parts[i].y);
    }
    out = std::move(img);
    return true;
}

bool EmojiAtlas::take_arrived(std::string& error) {
    bool any = false;
    while (!waiting_.empty() && regular_or_asset(waiting_.front().path)) {
        const AtlasPart part = waiting_.front();
        waiting_.erase(waiting_.begin());
        int w = 0, h = 0;
        image_size(w, h);
        ArgbSurface band;
        SDL_Surface* sheet = surface_.view ? surface_.view : upload_.view;
        if (!read_part(part.path, w, part.h, band, error)) {
            // What was to come from here on is drawn as circles.
            std::erase_if(glyphs_, [&](auto& g) { return g.second.y + g.second.h > rows_in_; });
            waiting_.clear();
            return true;
        }
        if (sheet) copy_rows(band.view, sheet, part.y);
        if (texture_) {
            Uint32 format = 0;
            SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr);
            SDL_Surface* as = format == SDL_PIXELFORMAT_ARGB8888
                                  ? band.view
                                  : SDL_ConvertSurfaceFormat(band.view, format, 0);
            const SDL_Rect rows{0, part.y, w, part.h};
            if (as) SDL_UpdateTexture(texture_, &rows, as->pixels, as->pitch);
            if (as && as != band.view) SDL_FreeSurface(as);
        }
        rows_in_ = part.y + part.h;
        any = true;
    }
    return any;
}

bool EmojiAtlas::adopt(SDL_Renderer* renderer, AtlasImage&& image, bool keep_pixels,
                       std::string& error) {
    clear();
    if (!image.pixels.view) {
        error = "no emoji atlas";
        return false;
    }
    // A renderer too small for it is found out now, while the emoji can still fall back.
    SDL_RendererInfo info;
    const SDL_Surface* img = image.pixels.view;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
        ((info.max_texture_width > 0 && img->w > info.max_texture_width) ||
         (info.max_texture_height > 0 && img->h > info.max_texture_height))) {
        error = "emoji atlas texture: " + std::to_string(img->w) + " x " + std::to_string(img->h) +
                " is larger than the renderer takes";
        return false;
    }
    renderer_ = renderer;
    // Drawn mostly from pre-scaled copies in software: a texture would be a second 5 MB copy,
    // made at start-up for the few emoji in texts. With a GPU the upload waits for the first
    // emoji drawn, so a first screen without any does not pay for it.
    (keep_pixels ? surface_ : upload_).swap(image.pixels);
    glyphs_ = std::move(image.glyphs);
    waiting_ = std::move(image.waiting);
    rows_in_ = waiting_.empty() ? img->h : waiting_.front().y;
    return true;
}

void EmojiAtlas::image_size(int& w, int& h) const {
    w = h = 0;
    if (const SDL_Surface* s = surface_.view ? surface_.view : upload_.view) {
        w = s->w;
        h = s->h;
    } else if (texture_) {
        SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    }
}

SDL_Texture* EmojiAtlas::texture() {
    SDL_Surface* from = surface_.view ? surface_.view : upload_.view;
    if (texture_ || !from || !renderer_) return texture_;
    // With parts still to come, only the rows that are in: the whole sheet was a 7 MB upload
    // in a page's first frame. The others come as their parts do.
    if (rows_in_ < from->h &&
        (texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                      from->w, from->h))) {
        const SDL_Rect rows{0, 0, from->w, rows_in_};
        if (rows_in_ > 0 && SDL_UpdateTexture(texture_, &rows, from->pixels, from->pitch) != 0) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
    }
    if (texture_ || (texture_ = SDL_CreateTextureFromSurface(renderer_, from))) {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    }
    // With a GPU a failed upload is not tried again every frame: the atlas is empty then, and
    // the emoji made from here on are circles.
    upload_.reset();
    return texture_;
}

bool EmojiAtlas::load(SDL_Renderer* renderer, const std::string& dir, bool keep_pixels,
                      std::string& error) {
    AtlasImage img;
    return read(dir, img, error) && adopt(renderer, std::move(img), keep_pixels, error);
}

const SDL_Rect* EmojiAtlas::find(std::string_view cluster) const {
    if (empty()) return nullptr;
    auto it = glyphs_.find(emoji_key(cluster));
    return it == glyphs_.end() ? nullptr : &it->second;
}

}  // namespace tt::sdl
