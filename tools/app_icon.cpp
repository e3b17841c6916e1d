// Renders the game's icon, a shopping basket on a rounded tile, at the sizes desktops look for.
//
//   app_icon --font NotoColorEmoji.ttf --out DIR SIZE...
//
// Writes DIR/SIZExSIZE.png for every SIZE. The emoji font has one bitmap size (136 px), which is
// scaled; the same input gives the same bytes.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/PngFile.h"

namespace {

constexpr const char* kGlyph = "\xF0\x9F\xA7\xBA";  // U+1F9FA basket

// Coverage of a pixel by a rounded square of side n and corner radius r, 4 x 4 samples.
float tile_coverage(int x, int y, int n, float r) {
    int in = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
            const float cx = std::clamp(px, r, n - r), cy = std::clamp(py, r, n - r);
            in += (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
        }
    return in / 16.f;
}

SDL_Surface* icon(SDL_Surface* glyph, int n) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // A sky-blue tile, lighter at the top, so the brown basket stands out at 16 px too.
    auto* px = static_cast<uint32_t*>(out->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float t = static_cast<float>(y) / n;
            const int r = static_cast<int>(160 - 90 * t), g = static_cast<int>(215 - 70 * t),
                      b = static_cast<int>(255 - 25 * t);
            const int a = static_cast<int>(255 * tile_coverage(x, y, n, n * 0.2f) + 0.5f);
            px[y * (out->pitch / 4) + x] = (uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
        }
    const int side = static_cast<int>(n * 0.78f);
    SDL_Rect dst{(n - side) / 2, (n - side) / 2 + n / 40, side, side};
    SDL_SetSurfaceBlendMode(glyph, SDL_BLENDMODE_BLEND);
    // A glyph is wider than tall; it is fitted into the square.
    const float scale =
        std::min(static_cast<float>(side) / glyph->w, static_cast<float>(side) / glyph->h);
    dst.w = static_cast<int>(glyph->w * scale);
    dst.h = static_cast<int>(glyph->h * scale);
    dst.x = (n - dst.w) / 2;
    dst.y = (n - dst.h) / 2 + n / 40;
    SDL_Surface* scaled =
        SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* src = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!scaled || !src || SDL_SoftStretchLinear(src, nullptr, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        SDL_FreeSurface(src);
        SDL_FreeSurface(out);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(scaled, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(scaled, nullptr, out, &dst);
    SDL_FreeSurface(scaled);
    SDL_FreeSurface(src);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font, out;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--font" && i + 1 < argc)
            font = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (std::atoi(a.c_str()) > 0)
            sizes.push_back(std::atoi(a.c_str()));
        else {
            std::fprintf(stderr, "usage: app_icon --font FONT --out DIR SIZE...\n");
            return 2;
        }
    }
    if (font.empty() || out.empty() || sizes.empty()) {
        std::fprintf(stderr, "usage: app_icon --font FONT --out DIR SIZE...\n");
        return 2;
    }
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "app_icon: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* f = TTF_OpenFont(font.c_str(), 109);
    SDL_Surface* glyph =
        f ? TTF_RenderUTF8_Blended(f, kGlyph, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!glyph) {
        std::fprintf(stderr, "app_icon: %s: %s\n", font.c_str(), TTF_GetError());
        return 1;
    }
    int status = 0;
    for (int n : sizes) {
        SDL_Surface* s = icon(glyph, n);
        const std::string path = out + "/" + std::to_string(n) + "x" + std::to_string(n) + ".png";
        std::string why = "no picture";
        if (!s || !tt::sdl::save_png(s, path, why)) {
            std::fprintf(stderr, "app_icon: cannot write %s: %s\n", path.c_str(), why.c_str());
            status = 1;
        }
        SDL_FreeSurface(s);
    }
    SDL_FreeSurface(glyph);
    TTF_CloseFont(f);
    TTF_Quit();
    SDL_Quit();
    return status;
}
