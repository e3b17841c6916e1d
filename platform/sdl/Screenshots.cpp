/*
 * Keeps its own copy of a frame's draw items and turns it into a PNG on request. After keep has
 * stored the items, save either reads the renderer's pixels directly or first has redraw paint the
 * items into a cached texture, then hands the pixels to save_png. Failures past the first argument
 * check are reported through warn.
 */
#include "Screenshots.h"

#include "PngFile.h"

namespace tt::sdl {

void Screenshots::keep(const DrawList& list) {
    // The texts are copied because the list only promises them until the next frame is built.
    kept_ = true;
    items_ = list.items;
    clear_ = list.clear;
    // Sized before the loop takes addresses into it: a later resize could move the strings and
    // leave the items' text pointers dangling.
    texts_.resize(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        DrawItem& it = items_[i];
        if (it.kind != DrawItem::Kind::Text || !it.text) continue;
        if (texts_[i] != *it.text) texts_[i] = *it.text;
        it.text = &texts_[i];
    }
}

void Screenshots::drop_target() {
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
}

bool Screenshots::save(const std::string& path, SDL_Renderer* renderer, SDL_Surface* offscreen,
                       int W, int H, const Redraw& redraw, const Warn& warn) {
    if (!renderer || W <= 0 || H <= 0) return false;
    const bool direct = offscreen != nullptr;
    if (!direct) {
        // The texture is reused while the size matches; a W of 800 after 640 discards it.
        if (target_ && (target_w_ != W || target_h_ != H)) drop_target();
        if (!target_) {
            target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, W, H);
            target_w_ = W;
            target_h_ = H;
        }
        if (!target_ || SDL_SetRenderTarget(renderer, target_) != 0) {
            warn(std::string("screenshot: no render target: ") + SDL_GetError());
            return false;
        }
        redraw(items_, clear_);
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    // Reads the current render target, so it must come before the switch back to the default one.
    bool ok = shot && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           shot->pixels, shot->pitch) == 0;
    if (!direct) SDL_SetRenderTarget(renderer, nullptr);
    if (ok) {
        // The stage is opaque; a stray alpha from blending must not make the PNG see-through.
        SDL_LockSurface(shot);
        for (int y = 0; y < H; ++y) {
            // The pitch counts bytes and may exceed W * 4, so rows are stepped in bytes.
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shot->pixels) + y * shot->pitch);
            // Alpha is the top byte: 0x80123456 becomes 0xFF123456.
            for (int x = 0; x < W; ++x) row[x] |= 0xFF000000u;
        }
        SDL_UnlockSurface(shot);
        std::string why;
        ok = save_png(shot, path, why);
        if (!ok) warn("screenshot " + path + ": " + why);
    } else {
        warn(std::string("screenshot: ") + SDL_GetError());
    }
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

}  // namespace tt::sdl
