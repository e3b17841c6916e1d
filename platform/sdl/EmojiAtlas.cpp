#include "EmojiAtlas.h"

#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include "EmojiText.h"
#include "Files.h"

namespace tt::sdl {

EmojiAtlas::~EmojiAtlas() {
    clear();
}

void EmojiAtlas::clear() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    renderer_ = nullptr;
    surface_.reset();
    glyphs_.clear();
}

bool load_argb_png(const std::string& path, ArgbSurface& out) {
    out.reset();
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

bool EmojiAtlas::read(const std::string& dir, AtlasImage& out, std::string& error) {
    const std::string index_path = dir + "/emoji.json", image_path = dir + "/emoji.png";
    std::string text;
    if (!read_file(index_path, text)) {
        error = "no emoji atlas index at " + index_path;
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("glyphs") ||
        !doc["glyphs"].is_object()) {
        error = index_path + ": not an atlas index";
        return false;
    }
    AtlasImage img;
    for (auto& [key, r] : doc["glyphs"].items()) {
        if (!r.is_array() || r.size() != 4 || !r[0].is_number_integer() ||
            !r[1].is_number_integer() || !r[2].is_number_integer() || !r[3].is_number_integer()) {
            error = index_path + ": bad rectangle for " + key;
            return false;
        }
        img.glyphs[emoji_key(key)] =
            SDL_Rect{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
    }
    if (!load_argb_png(image_path, img.pixels)) {
        error = image_path + ": " + IMG_GetError();
        return false;
    }
    const SDL_Surface* px = img.pixels.view;
    for (auto& [key, r] : img.glyphs)
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > px->w || r.y + r.h > px->h) {
            error = index_path + ": rectangle outside the image for " + key;
            return false;
        }
    out = std::move(img);
    return true;
}

bool EmojiAtlas::adopt(SDL_Renderer* renderer, AtlasImage&& image, bool keep_pixels,
                       std::string& error) {
    clear();
    if (!image.pixels.view) {
        error = "no emoji atlas";
        return false;
    }
    renderer_ = renderer;
    if (keep_pixels) {
        // Drawn mostly from pre-scaled copies: a texture would be a second 5 MB copy, made at
        // start-up for the few emoji in texts.
        surface_.swap(image.pixels);
    } else if (!(texture_ = SDL_CreateTextureFromSurface(renderer, image.pixels.view))) {
        error = std::string("emoji atlas texture: ") + SDL_GetError();
        return false;
    } else {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    }
    glyphs_ = std::move(image.glyphs);
    return true;
}

SDL_Texture* EmojiAtlas::texture() {
    if (texture_ || !surface_.view || !renderer_) return texture_;
    if ((texture_ = SDL_CreateTextureFromSurface(renderer_, surface_.view))) {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    }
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
