#include "EmojiAtlas.h"

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "EmojiText.h"
#include "Files.h"

namespace tt::sdl {

EmojiAtlas::~EmojiAtlas() { clear(); }

void EmojiAtlas::clear() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
    texture_ = nullptr;
    surface_ = nullptr;
    glyphs_.clear();
}

bool EmojiAtlas::load(SDL_Renderer* renderer, const std::string& dir, bool keep_pixels, std::string& error) {
    const std::string index_path = dir + "/emoji.json", image_path = dir + "/emoji.png";
    std::string text;
    if (!read_file(index_path, text)) {
        error = "no emoji atlas index at " + index_path;
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("glyphs") || !doc["glyphs"].is_object()) {
        error = index_path + ": not an atlas index";
        return false;
    }
    std::unordered_map<std::string, SDL_Rect> glyphs;
    for (auto& [key, r] : doc["glyphs"].items()) {
        if (!r.is_array() || r.size() != 4 || !r[0].is_number_integer()) {
            error = index_path + ": bad rectangle for " + key;
            return false;
        }
        glyphs[emoji_key(key)] = SDL_Rect{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
    }
    SDL_Surface* loaded = IMG_Load(image_path.c_str());
    SDL_Surface* surface = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!surface) {
        error = image_path + ": " + IMG_GetError();
        return false;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    const int w = surface->w, h = surface->h;
    if (!texture || !keep_pixels) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    if (!texture) {
        error = std::string("emoji atlas texture: ") + SDL_GetError();
        return false;
    }
    for (auto& [key, r] : glyphs)
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > w || r.y + r.h > h) {
            SDL_DestroyTexture(texture);
            if (surface) SDL_FreeSurface(surface);
            error = index_path + ": rectangle outside the image for " + key;
            return false;
        }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    clear();
    texture_ = texture;
    surface_ = surface;
    glyphs_ = std::move(glyphs);
    return true;
}

const SDL_Rect* EmojiAtlas::find(std::string_view cluster) const {
    if (!texture_) return nullptr;
    auto it = glyphs_.find(emoji_key(cluster));
    return it == glyphs_.end() ? nullptr : &it->second;
}

}  // namespace tt::sdl
