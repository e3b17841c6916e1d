#include "Platform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Blend.h"
#include "EmojiAtlas.h"
#include "Letterbox.h"
#include "SdlAudio.h"
#include "Shapes.h"
#include "TextCache.h"

namespace tt::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
// A label not drawn for this many frames (about ten seconds) gives its texture back.
constexpr uint64_t kLabelIdleFrames = 600;

uint8_t byte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f));
}

// Pixel buffers of a megabyte or more come and go at start-up and on every resize; glibc would
// otherwise keep what they leave in its heaps for good.
void keep_big_buffers_apart() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
void give_back_free_memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

uint64_t now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

class SdlBrowser : public Browser {
  public:
    void open(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) != 0)
            std::fprintf(stderr, "warning: cannot open %s: %s\n", url.c_str(), SDL_GetError());
    }
};

class SdlMetrics : public TextMetrics {
  public:
    explicit SdlMetrics(TextCache& cache) : cache_(cache) {}
    float width(const std::string& text, float font_size, bool bold) const override {
        if (font_size <= 0) return 0;
        const int px = std::max(1, static_cast<int>(std::lround(font_size)));
        return cache_.measure(text, px, bold) * font_size / px;
    }

  private:
    TextCache& cache_;
};

class AudioHandle : public AudioOut {
  public:
    explicit AudioHandle(AudioOut& a) : a_(a) {}
    uint32_t play(int32_t clip, bool loop, float volume, bool music) override {
        return a_.play(clip, loop, volume, music);
    }
    void stop(uint32_t voice) override { a_.stop(voice); }
    bool playing(uint32_t voice) const override { return a_.playing(voice); }
    void advance(float dt) override { a_.advance(dt); }
    void speak(std::vector<SpokenClip> parts, float volume) override {
        a_.speak(std::move(parts), volume);
    }
    bool speaking() const override { return a_.speaking(); }

  private:
    AudioOut& a_;
};

class BrowserHandle : public Browser {
  public:
    explicit BrowserHandle(Browser& b) : b_(b) {}
    void open(const std::string& url) override { b_.open(url); }

  private:
    Browser& b_;
};

class MetricsHandle : public TextMetrics {
  public:
    explicit MetricsHandle(const TextMetrics& m) : m_(m) {}
    float width(const std::string& text, float font_size, bool bold) const override {
        return m_.width(text, font_size, bold);
    }

  private:
    const TextMetrics& m_;
};

struct SpriteTex {
    bool made = false;               // made on first use, from what the art workers drew
    SDL_Texture* texture = nullptr;  // owned unless it is the emoji atlas
    bool owned = false;
    SDL_Surface* pixels = nullptr;  // software renderer only: the source of pre-scaled copies
    bool owns_pixels = false;
    std::vector<uint32_t> backing;  // the drawn shape's pixels, which `pixels` points into
    SDL_Rect src{0, 0, 0, 0};
    int tex_w = 0, tex_h = 0;
    int slice[4] = {0, 0, 0, 0};
    bool keep_aspect = false;  // emoji: fitted into the box, never squashed
    bool in_atlas = false;     // its texture is the atlas's
};

// A sprite pre-scaled to the size it is drawn at (software renderer).
struct SizedKey {
    int32_t sprite, w, h, corner;  // corner: the nine-slice scale in thousandths
    uint32_t rgba;                 // the tint, baked into the pixels
    int32_t rotation;              // tenths of a degree, baked too
    bool operator==(const SizedKey&) const = default;
};
struct SizedKeyHash {
    size_t operator()(const SizedKey& k) const {
        uint64_t h = static_cast<uint32_t>(k.sprite);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.w);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.h);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.corner);
        h = h * 0x9E3779B97F4A7C15ull ^ k.rgba;
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.rotation);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
struct SizedTex {
    SDL_Surface* pixels = nullptr;  // composited by hand onto the target
    // When every row is of one colour (walls, skies, the dimming veil: a stage's worth of
    // pixels each), only those colours are kept and `pixels` is null until a screenshot needs it.
    std::vector<uint32_t> rows;
    SDL_Texture* texture = nullptr;  // made only to draw into a render target (screenshots)
    int w = 0, h = 0;
    SDL_Rect opaque{0, 0, 0, 0};   // a part with no transparency at all, copied unblended
    SDL_Rect uniform{0, 0, 0, 0};  // a part of one colour, filled instead of copied
    uint32_t colour = 0;           // that colour
    uint64_t last_used = 0;
    uint32_t frames_used = 1;  // in how many frames it was drawn
    size_t bytes = 0;
};

uint32_t pixel_at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                             y * s->pitch)[x];
}

// The biggest rectangle found around the centre of `s` whose every pixel passes `keep`; empty
// unless it is more than half of the surface (else the extra copies are not worth it).
template <class Keep>
SDL_Rect centred_rect(SDL_Surface* s, Keep&& keep) {
    const int w = s->w, h = s->h;
    const int cx = w / 2, cy = h / 2;
    if (w < 64 || h < 16 || !keep(pixel_at(s, cx, cy))) return {0, 0, 0, 0};
    int y0 = cy, y1 = cy;
    while (y0 > 0 && keep(pixel_at(s, cx, y0 - 1))) --y0;
    while (y1 < h - 1 && keep(pixel_at(s, cx, y1 + 1))) ++y1;
    std::vector<int> left(h), right(h);
    for (int y = y0; y <= y1; ++y) {
        int l = cx, r = cx;
        while (l > 0 && keep(pixel_at(s, l - 1, y))) --l;
        while (r < w - 1 && keep(pixel_at(s, r + 1, y))) ++r;
        left[y] = l;
        right[y] = r;
    }
    // Rounded corners narrow the first and last rows: try leaving a few of them out.
    SDL_Rect best{0, 0, 0, 0};
    for (int k : {0, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256}) {
        const int ya = y0 + k, yb = y1 - k;
        if (ya > yb) break;
        int l = 0, r = w - 1;
        for (int y = ya; y <= yb; ++y) {
            l = std::max(l, left[y]);
            r = std::min(r, right[y]);
        }
        if (r >= l && (r - l + 1) * (yb - ya + 1) > best.w * best.h)
            best = {l, ya, r - l + 1, yb - ya + 1};
    }
    return best.w * best.h * 2 > w * h ? best : SDL_Rect{0, 0, 0, 0};
}

// `src` (ARGB8888) turned clockwise by `degrees` about its centre, into a surface just big
// enough; sampled bilinearly with premultiplied colours, so the edges get no dark fringe.
SDL_Surface* rotated_surface(SDL_Surface* src, float degrees) {
    const float a = degrees * kPi / 180.f, cs = std::cos(a), sn = std::sin(a);
    const int w = src->w, h = src->h;
    const int rw = static_cast<int>(std::ceil(std::fabs(w * cs) + std::fabs(h * sn))) + 2;
    const int rh = static_cast<int>(std::ceil(std::fabs(w * sn) + std::fabs(h * cs))) + 2;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, rw, rh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const auto at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                 y * src->pitch)[x];
    };
    for (int y = 0; y < rh; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < rw; ++x) {
            const float dx = x + 0.5f - rw / 2.f, dy = y + 0.5f - rh / 2.f;
            const float sx = dx * cs + dy * sn + w / 2.f - 0.5f,
                        sy = -dx * sn + dy * cs + h / 2.f - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - x0, fy = sy - y0;
            float acc[4] = {0, 0, 0, 0};  // a, r, g, b premultiplied
            const uint32_t px[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
            const float wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            for (int i = 0; i < 4; ++i) {
                const float pa = (px[i] >> 24) * wt[i];
                acc[0] += pa;
                acc[1] += pa * (px[i] >> 16 & 0xFF);
                acc[2] += pa * (px[i] >> 8 & 0xFF);
                acc[3] += pa * (px[i] & 0xFF);
            }
            if (acc[0] < 0.5f) {
                row[x] = 0;
                continue;
            }
            const auto ch = [&](float v) {
                return static_cast<uint32_t>(std::min(255.f, v / acc[0] + 0.5f));
            };
            row[x] = static_cast<uint32_t>(std::min(255.f, acc[0] + 0.5f)) << 24 |
                     ch(acc[1]) << 16 | ch(acc[2]) << 8 | ch(acc[3]);
        }
    }
    return out;
}

struct Quad {
    SDL_FRect dst;  // relative to the item's box, output pixels
    float sx, sy, sw, sh;
};

// Where a ray from the centre of a w x h box, at angle `a` clockwise from straight up, leaves it.
SDL_FPoint box_edge(float cx, float cy, float hw, float hh, float a) {
    const float dx = std::sin(a), dy = -std::cos(a);
    const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f;
    const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f;
    const float t = std::min(tx, ty);
    return {cx + dx * t, cy + dy * t};
}

}  // namespace

struct Platform::Impl {
    PlatformOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen target
    SDL_Texture* shot_target = nullptr;
    bool sdl_started = false, ttf_started = false, img_started = false;

    Fonts fonts;
    EmojiAtlas atlas;
    TextCache text{fonts, atlas};
    FontLabelPainter painter{fonts};
    SdlAudio sound;
    SdlBrowser web;
    SdlMetrics measure{text};

    std::vector<SpriteDef> defs;
    std::vector<SpriteTex> sprites;
    bool warned_bad_sprite = false;

    // SDL's software renderer stretches a blended texture through two temporary surfaces on
    // every copy; drawing from copies made at the drawn size keeps each copy a plain blit.
    bool software = false;
    std::unordered_map<SizedKey, SizedTex, SizedKeyHash> sized;
    size_t sized_bytes = 0;
    bool drawing_to_texture = false;  // save_png draws into a target texture
    SDL_Rect clip{0, 0, 0, 0};        // the stage, in output pixels

    uint64_t frame = 0;
    uint64_t first_present = 0;
    bool report_first_frame = false;
    bool report_frame_times = false;
    std::vector<float> draw_ms;  // per frame, drawing and flushing only (no wait for the display)
    std::vector<DrawItem> last_items;
    std::vector<std::string> last_texts;  // the texts of last_items, owned for save_png
    Color last_clear;

    bool mouse_held = false;
    Vec2 mouse_at;
    std::map<SDL_FingerID, std::pair<int32_t, Vec2>> fingers;

    ~Impl() { shutdown(); }

    void warn(const std::string& text) {
        if (options.log)
            options.log->warning(text);
        else
            std::fprintf(stderr, "warning: %s\n", text.c_str());
    }

    void print_frame_times() {
        if (!report_frame_times || draw_ms.empty()) return;
        std::vector<float> t = draw_ms;
        std::sort(t.begin(), t.end());
        std::printf("draw_ms median %.3f p90 %.3f max %.3f frames %zu\n", t[t.size() / 2],
                    t[t.size() * 9 / 10], t.back(), t.size());
        std::fflush(stdout);
        draw_ms.clear();
    }

    void shutdown() {
        print_frame_times();
        art_job.reset();  // before the fonts its workers paint with are closed
        sound.close();
        text.clear();
        free_sprites();
        if (shot_target) SDL_DestroyTexture(shot_target);
        shot_target = nullptr;
        atlas.clear();
        fonts.close_all();
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (ttf_started) TTF_Quit();
        if (img_started) IMG_Quit();
        if (sdl_started) SDL_Quit();
        ttf_started = img_started = sdl_started = false;
    }

    void free_sprites() {
        free_sized();
        for (auto& s : sprites) {
            if (s.owned && s.texture) SDL_DestroyTexture(s.texture);
            if (s.owns_pixels && s.pixels) SDL_FreeSurface(s.pixels);
        }
        sprites.clear();
        atlas_taken = false;
        next_to_take = 0;
    }

    static void free_copy(SizedTex& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.pixels) SDL_FreeSurface(t.pixels);
        t.texture = nullptr;
        t.pixels = nullptr;
    }

    void free_sized() {
        for (auto& [k, t] : sized) free_copy(t);
        sized.clear();
        sized_bytes = 0;
    }

    // Drops the copies not drawn lately (at once, for the steps of an animation); when they
    // still take too much memory, the oldest.
    void evict_sized() {
        constexpr uint64_t kIdle = 90;
        constexpr size_t kBudget = 48u << 20;
        for (auto it = sized.begin(); it != sized.end();) {
            const SizedTex& t = it->second;
            const uint64_t idle = animation_step(t.frames_used, t.bytes) ? 1 : kIdle;
            if (frame - it->second.last_used > idle) {
                sized_bytes -= it->second.bytes;
                free_copy(it->second);
                it = sized.erase(it);
            } else {
                ++it;
            }
        }
        while (sized_bytes > kBudget && !sized.empty()) {
            auto oldest = sized.begin();
            for (auto it = sized.begin(); it != sized.end(); ++it)
                if (it->second.last_used < oldest->second.last_used) oldest = it;
            sized_bytes -= oldest->second.bytes;
            free_copy(oldest->second);
            sized.erase(oldest);
        }
    }

    // The sprite stretched to w x h (its nine slices placed with corner scale k) and tinted.
    SDL_Surface* sized_surface(const SpriteTex& st, int w, int h, float k, SDL_Color c) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out) return nullptr;
        SDL_FillRect(out, nullptr, 0);
        const auto stretch = [&](SDL_Rect src, SDL_Rect dst) {
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
            SDL_SoftStretchLinear(st.pixels, &src, out, &dst);
        };
        if (st.slice[0] || st.slice[1] || st.slice[2] || st.slice[3]) {
            const int l = st.slice[0], t = st.slice[1], r = st.slice[2], b = st.slice[3];
            const int dx[4] = {0, int(std::lround(l * k)), w - int(std::lround(r * k)), w};
            const int dy[4] = {0, int(std::lround(t * k)), h - int(std::lround(b * k)), h};
            const int sx[4] = {st.src.x, st.src.x + l, st.src.x + st.src.w - r,
                               st.src.x + st.src.w};
            const int sy[4] = {st.src.y, st.src.y + t, st.src.y + st.src.h - b,
                               st.src.y + st.src.h};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    stretch({sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]},
                            {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
        } else {
            stretch(st.src, {0, 0, w, h});
        }
        multiply_pixels(out, c);
        return out;
    }

    // The cached copy of sprite `index` at w x h, tinted `c` and turned `rotation` degrees (then
    // bigger than w x h).
    SizedTex* sized_copy(int32_t index, int w, int h, float k, SDL_Color c, float rotation) {
        const SpriteTex& st = sprites[index];
        const bool sliced = st.slice[0] || st.slice[1] || st.slice[2] || st.slice[3];
        const uint32_t rgba = uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
        int tenths = static_cast<int>(std::lround(rotation * 10)) % 3600;
        if (tenths < 0) tenths += 3600;
        const SizedKey key{
            index, w, h, sliced ? static_cast<int32_t>(std::lround(k * 1000)) : 0, rgba, tenths};
        auto it = sized.find(key);
        if (it != sized.end()) {
            if (it->second.last_used != frame) ++it->second.frames_used;
            it->second.last_used = frame;
            return &it->second;
        }
        if (!st.pixels || w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
        SDL_Surface* out = sized_surface(st, w, h, k, c);
        if (out && tenths) {
            SDL_Surface* turned = rotated_surface(out, tenths / 10.f);
            SDL_FreeSurface(out);
            out = turned;
        }
        if (!out) return nullptr;
        SizedTex made;
        made.w = out->w;
        made.h = out->h;
        if (!tenths && rows_of_one_colour(out, made.rows)) {
            SDL_FreeSurface(out);
            return keep_rows(key, std::move(made));
        }
        // In software, blending costs several times a plain copy even where nothing shows
        // through, and most big sprites (walls, counters, the dimming veil) are one colour or
        // opaque but for their rounded edges.
        const uint32_t centre = pixel_at(out, out->w / 2, out->h / 2);
        made.uniform = centred_rect(out, [centre](uint32_t p) { return p == centre; });
        made.colour = centre;
        if (!made.uniform.w)
            made.opaque = centred_rect(out, [](uint32_t p) { return p >> 24 == 255; });
        made.pixels = out;
        made.last_used = frame;
        made.bytes = static_cast<size_t>(made.w) * made.h * 4;
        sized_bytes += made.bytes;
        return &(sized[key] = std::move(made));
    }

    // The colour of each row of `s`, when each row is all one colour (small copies cost little
    // either way, and are not looked at).
    static bool rows_of_one_colour(const SDL_Surface* s, std::vector<uint32_t>& rows) {
        rows.clear();
        if (s->w < 64) return false;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            if (std::find_if(row + 1, row + s->w, [&](uint32_t p) { return p != row[0]; }) !=
                row + s->w) {
                rows.clear();
                return false;
            }
            rows.push_back(row[0]);
        }
        return true;
    }

    // A copy kept as row colours (no pixels), opaque where all its rows are.
    SizedTex* keep_rows(const SizedKey& key, SizedTex&& made) {
        if (std::all_of(made.rows.begin(), made.rows.end(),
                        [](uint32_t p) { return p >> 24 == 255; }))
            made.opaque = {0, 0, made.w, made.h};
        made.last_used = frame;
        made.bytes = made.rows.size() * 4;
        sized_bytes += made.bytes;
        return &(sized[key] = std::move(made));
    }

    // The pixels of a copy kept as row colours, made again (for drawing through SDL).
    static bool ensure_pixels(SizedTex& t) {
        if (t.pixels) return true;
        t.pixels = SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!t.pixels) return false;
        for (int y = 0; y < t.h; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t.pixels->pixels) +
                                                    y * t.pixels->pitch),
                        t.w, t.rows[y]);
        return true;
    }

    SDL_Texture* texture_of(const Image& img) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(img.argb.data()), img.w, img.h,
                                               32, img.w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        return t;
    }

    // In software the pixels are kept (not copied) and the texture is made only if a draw needs
    // the original (radial fills): every other draw comes from the pre-scaled copies, and a
    // frame's worth of sprites need not sit in memory twice.
    void image_sprite(SpriteTex& st, Image&& img) {
        if (!software) {
            st.texture = texture_of(img);
            st.owned = st.texture != nullptr;
        } else if (!img.argb.empty()) {
            st.backing = std::move(img.argb);
            st.pixels = SDL_CreateRGBSurfaceWithFormatFrom(st.backing.data(), img.w, img.h, 32,
                                                           img.w * 4, SDL_PIXELFORMAT_ARGB8888);
            st.owns_pixels = st.pixels != nullptr;
        }
        st.src = {0, 0, img.w, img.h};
        st.tex_w = img.w;
        st.tex_h = img.h;
        std::copy(std::begin(img.slice), std::end(img.slice), st.slice);
    }

    // Without the atlas an emoji still shows as something: a circle whose colour comes from
    // the glyph, so different items stay apart.
    void emoji_sprite(SpriteTex& st, const std::string& emoji, Vec2 size) {
        st.keep_aspect = true;
        if (const SDL_Rect* r = atlas.find(emoji)) {
            st.in_atlas = true;
            st.pixels = atlas.pixels();
            if (!st.pixels) st.texture = atlas.texture();
            st.src = *r;
            if (st.pixels) {
                st.tex_w = st.pixels->w;
                st.tex_h = st.pixels->h;
            } else {
                SDL_QueryTexture(st.texture, nullptr, nullptr, &st.tex_w, &st.tex_h);
            }
            return;
        }
        unsigned h = 2166136261u;
        for (unsigned char c : emoji) h = (h ^ c) * 16777619u;
        const float hue = (h % 360) / 60.f;
        const float x = 1 - std::fabs(std::fmod(hue, 2.f) - 1);
        float rgb[3] = {0, 0, 0};
        const int sector = static_cast<int>(hue) % 6;
        const int order[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
        rgb[order[sector][0]] = 1;
        rgb[order[sector][1]] = x;
        const nlohmann::json params{
            {"color", {0.35f + 0.6f * rgb[0], 0.35f + 0.6f * rgb[1], 0.35f + 0.6f * rgb[2]}}};
        const int side = std::max(16, static_cast<int>(std::min(size.x, size.y)));
        image_sprite(st, draw_shape("circle", side, side, params, nullptr));
    }

    // The emoji a sprite shows, when it is one (hands are emoji too).
    static std::optional<std::string> emoji_of(const SpriteDef& def) {
        if (def.kind == SpriteDef::Kind::Emoji) return def.emoji;
        if (def.kind != SpriteDef::Kind::Shape || def.shape != "hand") return std::nullopt;
        const nlohmann::json p = effective_params(def);
        return p.is_object() && p.contains("emoji") && p["emoji"].is_string()
                   ? p["emoji"].get<std::string>()
                   : "\U0001F446";
    }

    // ---- art: drawing shapes and decoding images need no renderer, so worker threads start on
    // them while SDL opens the window. Nobody waits for all of it: a sprite is taken from the
    // workers when it is first drawn (made on the spot if no worker has begun it), and the rest
    // a little each frame after the first, so the first frame waits only for what it shows.

    struct PreparedArt {
        std::vector<Image> shapes;          // per sprite: the drawn shape (w == 0: none)
        std::vector<std::string> warnings;  // per sprite
        std::vector<SDL_Surface*> pngs;     // per sprite: decoded PNG, or null
        AtlasImage atlas;
        std::string atlas_error;
        bool atlas_ok = false;
        ~PreparedArt() {
            for (SDL_Surface* s : pngs)
                if (s) SDL_FreeSurface(s);
        }
    };

    class ArtJob {
      public:
        // Task 0 reads the atlas; task i + 1 makes sprite i.
        ArtJob(const std::vector<SpriteDef>& defs, std::string data_dir,
               const LabelPainter& painter, unsigned threads)
            : defs_(defs),
              data_dir_(std::move(data_dir)),
              painter_(painter),
              tasks_(defs.size() + 1),
              state_(new std::atomic<uint8_t>[tasks_]) {
            art.shapes.assign(defs.size(), Image{});
            art.warnings.assign(defs.size(), std::string{});
            art.pngs.assign(defs.size(), nullptr);
            for (size_t t = 0; t < tasks_; ++t) state_[t].store(kWaiting);
            const auto body = [](void* self) {
                SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
                static_cast<ArtJob*>(self)->run();
                return 0;
            };
            for (unsigned k = 0; k < threads; ++k)
                if (SDL_Thread* t = SDL_CreateThread(body, "tt-art", this)) workers_.push_back(t);
        }
        ArtJob(const ArtJob&) = delete;
        ArtJob& operator=(const ArtJob&) = delete;
        ~ArtJob() {
            next_ = tasks_;  // the workers stop after the task in hand
            for (SDL_Thread* t : workers_) SDL_WaitThread(t, nullptr);
        }

        // On the main thread: returns once task `t` is made, making it here if no worker has
        // begun it.
        void wait_for(size_t t) {
            if (claim(t)) return make(t);
            for (uint8_t s; (s = state_[t].load()) != kMade;) state_[t].wait(s);
        }
        bool made(size_t t) const { return state_[t].load() == kMade; }

        PreparedArt art;  // a task's part is read only once wait_for has returned for it

      private:
        static constexpr uint8_t kWaiting = 0, kMaking = 1, kMade = 2;

        bool claim(size_t t) {
            uint8_t expected = kWaiting;
            return state_[t].compare_exchange_strong(expected, kMaking);
        }
        void run() {
            for (size_t t; (t = next_++) < tasks_;)
                if (claim(t)) make(t);
        }
        void make(size_t t) {
            if (t == 0) {
                art.atlas_ok = EmojiAtlas::read(data_dir_ + "/atlas", art.atlas, art.atlas_error);
            } else {
                make_sprite(t - 1);
            }
            state_[t].store(kMade);
            state_[t].notify_all();
        }
        void make_sprite(size_t i) {
            const SpriteDef& def = defs_[i];
            const int w = std::max(2, static_cast<int>(std::lround(def.size.x)));
            const int h = std::max(2, static_cast<int>(std::lround(def.size.y)));
            if (def.kind == SpriteDef::Kind::Shape && def.shape != "hand") {
                art.shapes[i] =
                    draw_shape(def.shape, w, h, effective_params(def), &painter_, &art.warnings[i]);
            } else if (def.kind == SpriteDef::Kind::Png) {
                const std::string path = data_dir_ + "/" + def.file;
                SDL_Surface* loaded = IMG_Load(path.c_str());
                art.pngs[i] = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0)
                                     : nullptr;
                if (loaded) SDL_FreeSurface(loaded);
                if (!art.pngs[i]) {
                    art.warnings[i] = "cannot load " + path + ": " + IMG_GetError();
                    art.shapes[i] = draw_shape("panel", w, h, {{"color", "#b0b8c4"}}, nullptr);
                }
            }
        }

        const std::vector<SpriteDef>& defs_;
        const std::string data_dir_;
        const LabelPainter& painter_;
        const size_t tasks_;
        std::unique_ptr<std::atomic<uint8_t>[]> state_;
        std::atomic<size_t> next_{0};
        // SDL's own threads: SDL frees what it keeps per thread (its error text) only for those.
        std::vector<SDL_Thread*> workers_;
    };

    std::unique_ptr<ArtJob> art_job;  // until every sprite has been taken from its workers
    bool atlas_taken = false;
    size_t next_to_take = 0;  // sprites before it have all been taken

    // Sprite data may keep its shape's params in a "params" object too.
    static nlohmann::json effective_params(const SpriteDef& def) {
        if (!def.params.is_object() || !def.params.contains("params") ||
            !def.params["params"].is_object())
            return def.params;
        nlohmann::json p = def.params;
        for (auto& [k, v] : def.params["params"].items()) p[k] = v;
        return p;
    }

    static unsigned art_threads() {
        const unsigned n = std::thread::hardware_concurrency();
        return std::clamp(n > 1 ? n - 1 : 1u, 1u, 4u);
    }

    void find_fonts() {
        std::string error;
        if (!fonts.find(options.data_dir, error)) warn(error + "; texts will not be drawn");
    }

    void start_art() {
        art_job.reset();
        free_sprites();
        atlas.clear();
        art_job = std::make_unique<ArtJob>(defs, options.data_dir, painter, art_threads());
    }

    // Once the renderer exists (after start_art): the sprites are made as they are first needed.
    void use_renderer() {
        text.set_renderer(renderer, software);
        text.before_atlas_use([this] { take_atlas(); });
        sprites.resize(defs.size());
    }

    void take_atlas() {
        if (atlas_taken || !art_job) return;
        atlas_taken = true;
        art_job->wait_for(0);
        PreparedArt& art = art_job->art;
        std::string error;
        if (!art.atlas_ok || !atlas.adopt(renderer, std::move(art.atlas), software, error))
            warn((art.atlas_ok ? error : art.atlas_error) +
                 " (run the glyph_atlas build step); emoji are drawn as circles");
        std::vector<std::string> missing;
        for (const SpriteDef& def : defs)
            if (auto emoji = emoji_of(def); emoji && !atlas.find(*emoji)) missing.push_back(*emoji);
        if (!missing.empty()) {
            std::string list;
            for (size_t i = 0; i < missing.size() && i < 12; ++i) list += " " + missing[i];
            if (missing.size() > 12) list += " ...";
            warn(std::to_string(missing.size()) +
                 " emoji are not in the atlas and are drawn as circles:" + list);
        }
    }

    // Sprite `i` as drawn, made now if it was not yet; null when there is no such sprite.
    SpriteTex* sprite_at(int32_t i) {
        if (i < 0 || static_cast<size_t>(i) >= sprites.size()) return nullptr;
        SpriteTex& st = sprites[i];
        if (!st.made) take_sprite(static_cast<size_t>(i));
        return st.texture || st.pixels ? &st : nullptr;
    }

    void take_sprite(size_t i) {
        SpriteTex& st = sprites[i];
        st.made = true;
        const SpriteDef& def = defs[i];
        if (auto emoji = emoji_of(def)) {
            take_atlas();
            emoji_sprite(st, *emoji, def.size);
            return;
        }
        if (!art_job) return;
        art_job->wait_for(i + 1);
        PreparedArt& art = art_job->art;
        if (!art.warnings[i].empty()) warn("sprite " + def.name + ": " + art.warnings[i]);
        if (SDL_Surface* s = art.pngs[i]) {
            st.src = {0, 0, s->w, s->h};
            st.tex_w = s->w;
            st.tex_h = s->h;
            if (software) {
                st.pixels = s;
                st.owns_pixels = true;
                art.pngs[i] = nullptr;
            } else {
                st.texture = SDL_CreateTextureFromSurface(renderer, s);
                st.owned = st.texture != nullptr;
            }
        } else {
            image_sprite(st, std::move(art.shapes[i]));
            art.shapes[i] = Image{};
        }
        if (st.texture && st.owned) {
            SDL_SetTextureBlendMode(st.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(st.texture, SDL_ScaleModeLinear);
        }
    }

    // After the first frame, a little each frame: the sprites the workers have made are taken
    // (a texture upload each, with a GPU), and once all are, the workers are let go and the
    // memory they drew in is handed back.
    void take_made_sprites() {
        if (!art_job || !first_present) return;
        const auto started = std::chrono::steady_clock::now();
        const auto budget = std::chrono::microseconds(1500);
        if (art_job->made(0)) take_atlas();
        for (; next_to_take < sprites.size(); ++next_to_take) {
            if (std::chrono::steady_clock::now() - started > budget) return;
            if (sprites[next_to_take].made) continue;
            if (!art_job->made(next_to_take + 1)) return;
            take_sprite(next_to_take);
        }
        if (!atlas_taken) return;
        art_job.reset();
        give_back_free_memory();
    }

    void output_size(int& w, int& h) const {
        w = h = 0;
        if (surface) {
            w = surface->w;
            h = surface->h;
        } else if (renderer) {
            SDL_GetRendererOutputSize(renderer, &w, &h);
        }
    }

    void window_size(int& w, int& h) const {
        if (window)
            SDL_GetWindowSize(window, &w, &h);
        else
            output_size(w, h);
    }

    // ---- drawing ----

    static void set_mods(SDL_Texture* t, SDL_Color c) {
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
    }

    void draw_quads(const SpriteTex* st, std::vector<Quad>& quads, float bx, float by, float bw,
                    float bh, float rotation, SDL_Color c) {
        if (!st) {
            SDL_SetRenderDrawBlendMode(renderer,
                                       c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        } else {
            set_mods(st->texture, c);
        }
        const float cx = bx + bw / 2, cy = by + bh / 2;
        for (Quad& q : quads) {
            if (q.dst.w <= 0 || q.dst.h <= 0) continue;
            SDL_FRect dst{bx + q.dst.x, by + q.dst.y, q.dst.w, q.dst.h};
            if (rotation == 0) {
                // Whole pixels, so that the nine pieces of a panel meet without seams.
                const float x0 = std::round(dst.x), y0 = std::round(dst.y);
                dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
                if (dst.w <= 0 || dst.h <= 0) continue;
            }
            if (!st) {
                if (rotation == 0) {
                    SDL_RenderFillRectF(renderer, &dst);
                } else {
                    const SDL_FPoint corners[4] = {{dst.x, dst.y},
                                                   {dst.x + dst.w, dst.y},
                                                   {dst.x + dst.w, dst.y + dst.h},
                                                   {dst.x, dst.y + dst.h}};
                    SDL_Vertex v[4];
                    const float a = rotation * kPi / 180.f, cs = std::cos(a), sn = std::sin(a);
                    for (int i = 0; i < 4; ++i) {
                        const float x = corners[i].x - cx, y = corners[i].y - cy;
                        v[i] = {{cx + x * cs - y * sn, cy + x * sn + y * cs}, c, {0, 0}};
                    }
                    const int idx[6] = {0, 1, 2, 0, 2, 3};
                    SDL_RenderGeometry(renderer, nullptr, v, 4, idx, 6);
                }
                continue;
            }
            const SDL_Rect src{static_cast<int>(std::lround(q.sx)),
                               static_cast<int>(std::lround(q.sy)),
                               std::max(1, static_cast<int>(std::lround(q.sw))),
                               std::max(1, static_cast<int>(std::lround(q.sh)))};
            if (rotation == 0) {
                SDL_RenderCopyF(renderer, st->texture, &src, &dst);
            } else {
                const SDL_FPoint centre{cx - dst.x, cy - dst.y};
                SDL_RenderCopyExF(renderer, st->texture, &src, &dst, rotation, &centre,
                                  SDL_FLIP_NONE);
            }
        }
    }

    void draw_radial(const SpriteTex* st, const SDL_FRect& content, float bx, float by, float bw,
                     float bh, float rotation, float amount, SDL_Color c) {
        const float hw = content.w / 2, hh = content.h / 2;
        const float ccx = content.x + hw, ccy = content.y + hh;
        const float end = amount * 2 * kPi;
        const float corner = std::atan2(hw, hh);
        std::vector<float> angles{0.f};
        for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
            if (a < end) angles.push_back(a);
        angles.push_back(end);

        const float rot = rotation * kPi / 180.f, cs = std::cos(rot), sn = std::sin(rot);
        const float bcx = bx + bw / 2, bcy = by + bh / 2;
        const auto vertex = [&](float lx, float ly) {
            SDL_Vertex v;
            const float x = bx + lx - bcx, y = by + ly - bcy;
            v.position = {bcx + x * cs - y * sn, bcy + x * sn + y * cs};
            v.color = c;
            v.tex_coord = {0, 0};
            if (st) {
                const float u = (lx - content.x) / content.w, w = (ly - content.y) / content.h;
                // SDL refuses the whole call for a coordinate a rounding error outside 0..1.
                v.tex_coord = {clamp01((st->src.x + u * st->src.w) / st->tex_w),
                               clamp01((st->src.y + w * st->src.h) / st->tex_h)};
            }
            return v;
        };
        std::vector<SDL_Vertex> verts{vertex(ccx, ccy)};
        for (float a : angles) {
            const SDL_FPoint p = box_edge(ccx, ccy, hw, hh, a);
            verts.push_back(vertex(p.x, p.y));
        }
        std::vector<int> idx;
        for (size_t i = 1; i + 1 < verts.size(); ++i)
            idx.insert(idx.end(), {0, int(i), int(i + 1)});
        if (st) set_mods(st->texture, SDL_Color{255, 255, 255, 255});  // vertex colours tint it
        SDL_RenderGeometry(renderer, st ? st->texture : nullptr, verts.data(), int(verts.size()),
                           idx.data(), int(idx.size()));
    }

    float corner_scale(const SpriteTex& st, float s, float bw, float bh) const {
        const float l = st.slice[0], t = st.slice[1], r = st.slice[2], b = st.slice[3];
        // Corners keep their size on the stage, shrinking only when the box is too small.
        float k = s;
        if (l + r > 0) k = std::min(k, bw / (l + r));
        if (t + b > 0) k = std::min(k, bh / (t + b));
        return k;
    }

    // The surface the software renderer draws into, when we may write it directly.
    SDL_Surface* software_target() {
        if (!software || drawing_to_texture) return nullptr;
        SDL_Surface* s = surface ? surface : (window ? SDL_GetWindowSurface(window) : nullptr);
        if (!s || (s->format->format != SDL_PIXELFORMAT_ARGB8888 &&
                   s->format->format != SDL_PIXELFORMAT_RGB888))
            return nullptr;
        return s;
    }

    // Draws `src` of copy `t` with its top-left at (dx, dy) on `target`, clipped to the stage:
    // its one-coloured or opaque middle (when `use_middle`) filled or copied, the rest blended.
    void composite(SDL_Surface* target, const SizedTex& t, SDL_Rect src, int dx, int dy,
                   bool use_middle) {
        const SDL_Rect placed{dx, dy, src.w, src.h}, bounds{0, 0, target->w, target->h};
        SDL_Rect r;
        if (!SDL_IntersectRect(&placed, &clip, &r) || !SDL_IntersectRect(&r, &bounds, &r)) return;
        src.x += r.x - dx;
        src.y += r.y - dy;
        src.w = r.w;
        src.h = r.h;
        const int ox = r.x - src.x, oy = r.y - src.y;  // copy coordinates to target coordinates
        SDL_RenderFlush(renderer);  // what SDL still holds must be under what comes now
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        if (!t.rows.empty()) {
            const int tp = target->pitch / 4;
            for (int y = src.y; y < src.y + src.h; ++y) {
                uint32_t* row = static_cast<uint32_t*>(target->pixels) + (y + oy) * tp + src.x + ox;
                if (t.rows[y] >> 24 == 255)
                    std::fill_n(row, src.w, t.rows[y]);
                else if (t.rows[y] >> 24)
                    blend_colour(row, tp, src.w, 1, t.rows[y]);
            }
            if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
            return;
        }
        const int tp = target->pitch / 4, sp = t.pixels->pitch / 4;
        auto* tpx = static_cast<uint32_t*>(target->pixels);
        const auto* spx = static_cast<const uint32_t*>(t.pixels->pixels);
        const auto at_target = [&](int x, int y) { return tpx + (y + oy) * tp + x + ox; };
        const auto at_copy = [&](int x, int y) { return spx + y * sp + x; };
        const auto blend = [&](const SDL_Rect& a) {
            if (a.w > 0 && a.h > 0)
                blend_pixels(at_target(a.x, a.y), tp, at_copy(a.x, a.y), sp, a.w, a.h);
        };
        const SDL_Rect middle = t.uniform.w ? t.uniform : t.opaque;
        SDL_Rect m;
        if (!use_middle || !middle.w || !SDL_IntersectRect(&src, &middle, &m)) {
            blend(src);
        } else {
            if (!t.uniform.w) {
                copy_pixels(at_target(m.x, m.y), tp, at_copy(m.x, m.y), sp, m.w, m.h);
            } else if ((t.colour >> 24) == 255) {
                for (int y = 0; y < m.h; ++y) std::fill_n(at_target(m.x, m.y + y), m.w, t.colour);
            } else if (t.colour >> 24) {
                blend_colour(at_target(m.x, m.y), tp, m.w, m.h, t.colour);
            }
            blend({src.x, src.y, src.w, m.y - src.y});                    // above
            blend({src.x, m.y + m.h, src.w, src.y + src.h - m.y - m.h});  // below
            blend({src.x, m.y, m.x - src.x, m.h});                        // left
            blend({m.x + m.w, m.y, src.x + src.w - m.x - m.w, m.h});      // right
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }

    bool draw_sized(const DrawItem& it, const SpriteTex& st, const SDL_FRect& content, float bx,
                    float by, float bw, float bh, float s, float amount, SDL_Color c) {
        const int x0 = static_cast<int>(std::lround(bx + content.x)),
                  y0 = static_cast<int>(std::lround(by + content.y));
        const int w = static_cast<int>(std::lround(bx + content.x + content.w)) - x0;
        const int h = static_cast<int>(std::lround(by + content.y + content.h)) - y0;
        if (w <= 0 || h <= 0) return true;
        // A turned sprite with a fill is rare enough to take SDL's own (slow) path.
        const bool turned = it.rotation != 0;
        if (turned && it.fill != FillMethod::None) return false;
        SizedTex* copy = sized_copy(it.sprite, w, h, corner_scale(st, s, bw, bh), c, it.rotation);
        if (!copy) return false;
        SDL_Rect src{0, 0, w, h}, dst{x0, y0, w, h};
        if (turned) {
            src = {0, 0, copy->w, copy->h};
            dst = {static_cast<int>(std::lround(x0 + w / 2.f - copy->w / 2.f)),
                   static_cast<int>(std::lround(y0 + h / 2.f - copy->h / 2.f)), copy->w, copy->h};
        } else if (it.fill == FillMethod::Horizontal) {
            src.w = dst.w = static_cast<int>(std::lround(w * amount));
        } else if (it.fill == FillMethod::Vertical) {
            const int vis = static_cast<int>(std::lround(h * amount));
            src.y = h - vis;
            dst.y = y0 + h - vis;
            src.h = dst.h = vis;
        }
        if (src.w <= 0 || src.h <= 0) return true;
        if (SDL_Surface* target = software_target()) {
            composite(target, *copy, src, dst.x, dst.y, !turned);
            return true;
        }
        // Drawing into a render target (a screenshot of a software window): through SDL.
        if (!copy->texture) {
            if (!ensure_pixels(*copy)) return false;
            copy->texture = SDL_CreateTextureFromSurface(renderer, copy->pixels);
            if (!copy->texture) return false;
            SDL_SetTextureBlendMode(copy->texture, SDL_BLENDMODE_BLEND);
        }
        set_mods(copy->texture, SDL_Color{255, 255, 255, 255});
        SDL_RenderCopy(renderer, copy->texture, &src, &dst);
        return true;
    }

    // The sprite's full-size texture, made now if only its pixels were kept.
    bool ensure_texture(SpriteTex& st) {
        if (st.texture) return true;
        if (st.in_atlas) return (st.texture = atlas.texture()) != nullptr;
        if (!st.pixels) return false;
        st.texture = SDL_CreateTextureFromSurface(renderer, st.pixels);
        st.owned = st.texture != nullptr;
        if (!st.texture) return false;
        SDL_SetTextureBlendMode(st.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(st.texture, SDL_ScaleModeLinear);
        return true;
    }

    // Whether a box (output pixels), turned about its centre, misses the stage altogether:
    // hidden dialogs wait off stage, and drawing them would cost as much as drawing them on it.
    bool off_stage(float bx, float by, float bw, float bh, float rotation, float margin = 0) const {
        float x0 = bx - margin, y0 = by - margin, x1 = bx + bw + margin, y1 = by + bh + margin;
        if (rotation != 0) {
            const float cx = bx + bw / 2, cy = by + bh / 2;
            const float r = 0.5f * std::sqrt(bw * bw + bh * bh) + margin;
            x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
        }
        return x1 <= clip.x || y1 <= clip.y || x0 >= clip.x + clip.w || y0 >= clip.y + clip.h;
    }

    void draw_sprite(const DrawItem& it, const Letterbox& lb) {
        SpriteTex* st = nullptr;
        if (it.sprite >= 0) {
            st = sprite_at(it.sprite);
            if (!st) {
                if (!warned_bad_sprite)
                    warn("a draw item names sprite " + std::to_string(it.sprite) +
                         ", which does not exist");
                warned_bad_sprite = true;
                return;
            }
        }
        const SDL_Color c{byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
        if (c.a == 0) return;
        const float amount = it.fill == FillMethod::None ? 1.f : clamp01(it.fill_amount);
        if (amount <= 0) return;
        const float s = lb.scale;
        const float bx = lb.out_x(it.x), by = lb.out_y(it.y), bw = it.w * s, bh = it.h * s;
        if (bw <= 0 || bh <= 0 || off_stage(bx, by, bw, bh, it.rotation)) return;

        // The part of the box the sprite covers: all of it, or the emoji's own shape centred.
        SDL_FRect content{0, 0, bw, bh};
        if (st && st->keep_aspect) {
            const float k = std::min(bw / st->src.w, bh / st->src.h);
            content = {(bw - st->src.w * k) / 2, (bh - st->src.h * k) / 2, st->src.w * k,
                       st->src.h * k};
        }
        if (st && software && st->pixels && !(it.fill == FillMethod::Radial360 && amount < 1) &&
            draw_sized(it, *st, content, bx, by, bw, bh, s, amount, c))
            return;
        if (st && !ensure_texture(*st)) return;
        if (it.fill == FillMethod::Radial360 && amount < 1) {
            draw_radial(st, content, bx, by, bw, bh, it.rotation, amount, c);
            return;
        }

        std::vector<Quad> quads;
        const float sx0 = st ? float(st->src.x) : 0, sy0 = st ? float(st->src.y) : 0;
        const float sw = st ? float(st->src.w) : 1, sh = st ? float(st->src.h) : 1;
        if (st && (st->slice[0] || st->slice[1] || st->slice[2] || st->slice[3])) {
            const float l = st->slice[0], t = st->slice[1], r = st->slice[2], b = st->slice[3];
            const float k = corner_scale(*st, s, bw, bh);
            const float dx[4] = {0, l * k, bw - r * k, bw}, dy[4] = {0, t * k, bh - b * k, bh};
            const float ux[4] = {sx0, sx0 + l, sx0 + sw - r, sx0 + sw},
                        uy[4] = {sy0, sy0 + t, sy0 + sh - b, sy0 + sh};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    quads.push_back({{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]},
                                     ux[i],
                                     uy[j],
                                     ux[i + 1] - ux[i],
                                     uy[j + 1] - uy[j]});
        } else {
            quads.push_back({content, sx0, sy0, sw, sh});
        }
        if (it.fill == FillMethod::Horizontal || it.fill == FillMethod::Vertical) {
            // Cut every piece to the visible part of the content, moving its source with it.
            SDL_FRect vis = content;
            if (it.fill == FillMethod::Horizontal)
                vis.w = content.w * amount;
            else {
                vis.y = content.y + content.h * (1 - amount);
                vis.h = content.h * amount;
            }
            for (Quad& q : quads) {
                const float x0 = std::max(q.dst.x, vis.x),
                            x1 = std::min(q.dst.x + q.dst.w, vis.x + vis.w);
                const float y0 = std::max(q.dst.y, vis.y),
                            y1 = std::min(q.dst.y + q.dst.h, vis.y + vis.h);
                if (x1 <= x0 || y1 <= y0) {
                    q.dst.w = 0;
                    continue;
                }
                const float kx = q.sw / q.dst.w, ky = q.sh / q.dst.h;
                q.sx += (x0 - q.dst.x) * kx;
                q.sy += (y0 - q.dst.y) * ky;
                q.sw = (x1 - x0) * kx;
                q.sh = (y1 - y0) * ky;
                q.dst = {x0, y0, x1 - x0, y1 - y0};
            }
        }
        draw_quads(st, quads, bx, by, bw, bh, it.rotation, c);
    }

    void draw_text(const DrawItem& it, const Letterbox& lb) {
        if (!it.text || it.text->empty()) return;
        const SDL_Color c{byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
        if (c.a == 0) return;
        const float s = lb.scale;
        const int px = static_cast<int>(std::lround(it.font_size * s));
        if (px < 2) return;
        const float bx = lb.out_x(it.x), by = lb.out_y(it.y), bw = it.w * s, bh = it.h * s;
        // Text may overflow its box (a long word, many lines): only what is far off is skipped.
        if (off_stage(bx, by, bw, bh, it.rotation, std::max({bw, bh, float(px) * 4}))) return;
        const int wrap = it.wrap && bw > 0 ? static_cast<int>(std::lround(bw)) : 0;
        Label& label = text.get(*it.text, std::min(px, 600), it.bold, wrap, it.align, frame);
        // The rounding of the size undone; when that is a few per cent, the label is drawn at its
        // own size instead, which keeps it sharp and, in software, a plain copy.
        float f = it.font_size * s / std::min(px, 600);
        if (std::fabs(f - 1) < 0.04f) f = 1;
        float ox = it.align == TextAlign::Left    ? bx
                   : it.align == TextAlign::Right ? bx + bw - label.block_w * f
                                                  : bx + (bw - label.block_w * f) / 2;
        float oy = by + bh / 2 - label.visual_h * f / 2 - label.cap_top * f;
        if (it.rotation == 0) {  // whole pixels keep glyphs sharp
            ox = std::round(ox);
            oy = std::round(oy);
        }
        const float cx = bx + bw / 2, cy = by + bh / 2;
        const auto copy = [&](SDL_Texture* t, const SDL_Rect* src, SDL_FRect dst) {
            if (it.rotation == 0) {
                SDL_RenderCopyF(renderer, t, src, &dst);
            } else {
                const SDL_FPoint centre{cx - dst.x, cy - dst.y};
                SDL_RenderCopyExF(renderer, t, src, &dst, it.rotation, &centre, SDL_FLIP_NONE);
            }
        };
        SDL_Color mod;
        if (SDL_Texture* t = text.texture_for(label, c, frame, mod)) {
            set_mods(t, mod);
            copy(t, nullptr, {ox, oy, label.tex_w * f, label.tex_h * f});
        }
        if (!label.emoji.empty() && atlas.texture()) {
            set_mods(atlas.texture(), SDL_Color{255, 255, 255, c.a});  // emoji keep their colours
            for (const auto& e : label.emoji)
                copy(atlas.texture(), &e.src,
                     {ox + e.dst.x * f, oy + e.dst.y * f, e.dst.w * f, e.dst.h * f});
        }
    }

    // Output pixels that `it` will certainly cover opaquely, when it is drawn by hand in
    // software; empty when that is not known.
    SDL_Rect opaque_cover(const DrawItem& it, const Letterbox& lb) {
        const SDL_Rect none{0, 0, 0, 0};
        if (it.kind != DrawItem::Kind::Sprite || it.rotation != 0 || it.fill != FillMethod::None ||
            byte(it.color.a) != 255 || !software_target())
            return none;
        const SpriteTex* found = sprite_at(it.sprite);
        if (!found || !found->pixels || found->keep_aspect) return none;
        const SpriteTex& st = *found;
        const float s = lb.scale, bx = lb.out_x(it.x), by = lb.out_y(it.y), bw = it.w * s,
                    bh = it.h * s;
        const int x0 = static_cast<int>(std::lround(bx)), y0 = static_cast<int>(std::lround(by));
        const int w = static_cast<int>(std::lround(bx + bw)) - x0,
                  h = static_cast<int>(std::lround(by + bh)) - y0;
        if (w <= 0 || h <= 0) return none;
        const SDL_Color c{byte(it.color.r), byte(it.color.g), byte(it.color.b), 255};
        const SizedTex* copy = sized_copy(it.sprite, w, h, corner_scale(st, s, bw, bh), c, 0);
        if (!copy) return none;
        const SDL_Rect m = copy->rows.empty() && copy->uniform.w && (copy->colour >> 24) == 255
                               ? copy->uniform
                               : copy->opaque;
        return m.w ? SDL_Rect{x0 + m.x, y0 + m.y, m.w, m.h} : none;
    }

    void render(const std::vector<DrawItem>& items, Color clear, const Letterbox& lb) {
        SDL_RenderSetClipRect(renderer, nullptr);
        const SDL_Rect stage{static_cast<int>(std::lround(lb.offset_x)),
                             static_cast<int>(std::lround(lb.offset_y)),
                             static_cast<int>(std::lround(kStageWidth * lb.scale)),
                             static_cast<int>(std::lround(kStageHeight * lb.scale))};
        if (stage.x > 0 || stage.y > 0) {
            // The bars: the stage's own colour, a little deeper, so its edge reads as a frame.
            SDL_SetRenderDrawColor(renderer, byte(clear.r * 0.78f), byte(clear.g * 0.78f),
                                   byte(clear.b * 0.82f), 255);
            SDL_RenderClear(renderer);
        }
        clip = stage;
        // The stage's colour, except where the first item (a shop's wall) is about to be opaque.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, byte(clear.r), byte(clear.g), byte(clear.b), 255);
        SDL_Rect hidden{0, 0, 0, 0};
        if (!items.empty() &&
            !SDL_IntersectRect(&stage, &(hidden = opaque_cover(items[0], lb)), &hidden))
            hidden = {0, 0, 0, 0};
        if (!hidden.w) {
            SDL_RenderFillRect(renderer, &stage);
        } else {
            const SDL_Rect around[4] = {
                {stage.x, stage.y, stage.w, hidden.y - stage.y},
                {stage.x, hidden.y + hidden.h, stage.w, stage.y + stage.h - hidden.y - hidden.h},
                {stage.x, hidden.y, hidden.x - stage.x, hidden.h},
                {hidden.x + hidden.w, hidden.y, stage.x + stage.w - hidden.x - hidden.w, hidden.h}};
            for (const SDL_Rect& r : around)
                if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer, &r);
        }
        SDL_RenderSetClipRect(renderer, &stage);
        for (const DrawItem& it : items) {
            if (it.kind == DrawItem::Kind::Sprite)
                draw_sprite(it, lb);
            else
                draw_text(it, lb);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    }

    void push_finger_up_all(Input& input) {
        for (auto& [id, f] : fingers)
            input.push_pointer({PointerEvent::Type::Up, f.first, f.second});
        fingers.clear();
        if (mouse_held) input.push_pointer({PointerEvent::Type::Up, 0, mouse_at});
        mouse_held = false;
    }

    int32_t finger_id(SDL_FingerID f) {
        auto it = fingers.find(f);
        if (it != fingers.end()) return it->second.first;
        int32_t id = 1;  // the mouse is 0; fingers take the smallest free number from 1
        while (std::any_of(fingers.begin(), fingers.end(),
                           [&](auto& kv) { return kv.second.first == id; }))
            ++id;
        fingers[f] = {id, {}};
        return id;
    }
};

Platform::Platform() : impl_(std::make_unique<Impl>()) {}
Platform::~Platform() = default;

bool Platform::open(const PlatformOptions& o, const SpriteTable& sprite_table, std::string& error) {
    Impl& m = *impl_;
    m.shutdown();
    m.options = o;
    if (m.options.data_dir.empty()) m.options.data_dir = ".";
    m.report_first_frame = std::getenv("TT_PRINT_FIRST_FRAME") != nullptr;
    m.report_frame_times = std::getenv("TT_PRINT_FRAME_TIMES") != nullptr;

    // One pointer for touch and mouse: fingers come as finger events, and the mouse events SDL
    // makes up from touches are skipped in poll(); no touches are made up from the mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    // Fonts and images need no window: the shapes are drawn and the atlas read on worker threads
    // while SDL opens the window and its renderer, which takes the longest part of start-up.
    m.img_started = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!m.img_started) m.warn(std::string("SDL_image without PNG: ") + IMG_GetError());
    if (TTF_Init() == 0)
        m.ttf_started = true;
    else
        m.warn(std::string("TTF_Init: ") + TTF_GetError());
    keep_big_buffers_apart();
    m.defs = sprite_table.all();
    m.find_fonts();
    m.start_art();
    const auto fail = [&](std::string why) {
        error = std::move(why);
        m.shutdown();
        return false;
    };

    const Uint32 systems = o.offscreen ? SDL_INIT_EVENTS | SDL_INIT_TIMER
                                       : SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (SDL_Init(systems) != 0) return fail(std::string("SDL_Init: ") + SDL_GetError());
    m.sdl_started = true;

    const int w = std::max(1, o.width), h = std::max(1, o.height);
    if (o.offscreen) {
        m.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        m.renderer = m.surface ? SDL_CreateSoftwareRenderer(m.surface) : nullptr;
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
        flags |= SDL_WINDOW_FULLSCREEN;
#else
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#endif
        m.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    w, h, flags);
        if (!m.window) return fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(m.window, 320, 180);
        const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        const bool software = o.software || (asked && SDL_strcasecmp(asked, "software") == 0);
        if (!software)
            m.renderer = SDL_CreateRenderer(
                m.window, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!m.renderer) {
            if (!software)
                m.warn(std::string("no hardware renderer (") + SDL_GetError() +
                       "), drawing in software");
            // The window's own framebuffer: by default SDL would copy every frame through an
            // OpenGL texture, which on X11 costs more than drawing the frame.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
            if (!m.renderer) {
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
                m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
            }
            // SDL paces a software renderer to the display only when asked after creation.
            if (m.renderer && o.vsync) SDL_RenderSetVSync(m.renderer, 1);
        }
    }
    if (!m.renderer) return fail(std::string("no renderer: ") + SDL_GetError());

    SDL_RendererInfo info;
    m.software =
        SDL_GetRendererInfo(m.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    m.use_renderer();
    return true;
}

bool Platform::open_audio(const ClipTable& clips) {
    Impl& m = *impl_;
    if (m.options.offscreen || !m.sdl_started) {
        std::string unused;
        m.sound.open(clips, m.options.data_dir, false, unused);
        return false;
    }
    // Probing for a sound server can take longer than the whole first frame: it happens on a
    // thread, and the first voices wait for nobody.
    m.sound.open_in_background(clips, m.options.data_dir,
                               [&m](const std::string& w) { m.warn(w); });
    return true;
}

void Platform::close() {
    impl_->shutdown();
}

bool Platform::poll(Input& input, bool& went_to_background) {
    Impl& m = *impl_;
    if (!m.sdl_started) return false;
    int ww = 0, wh = 0;
    m.window_size(ww, wh);
    const Letterbox lb = Letterbox::fit(float(ww), float(wh));
    bool keep_running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keep_running = false;
                break;
            case SDL_APP_TERMINATING:
                went_to_background = true;
                keep_running = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                went_to_background = true;
                m.sound.pause_all(true);
                m.push_finger_up_all(input);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                m.sound.pause_all(false);
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                    input.push_back_key();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                m.mouse_held = true;
                m.mouse_at = lb.to_stage(float(e.button.x), float(e.button.y));
                input.push_pointer({PointerEvent::Type::Down, 0, m.mouse_at});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                m.mouse_at = lb.to_stage(float(e.motion.x), float(e.motion.y));
                if (m.mouse_held) input.push_pointer({PointerEvent::Type::Move, 0, m.mouse_at});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !m.mouse_held)
                    break;
                m.mouse_held = false;
                m.mouse_at = lb.to_stage(float(e.button.x), float(e.button.y));
                input.push_pointer({PointerEvent::Type::Up, 0, m.mouse_at});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const bool known = m.fingers.count(e.tfinger.fingerId) != 0;
                // A finger pressed before we were looking, or a second down for a held one.
                if ((e.type == SDL_FINGERDOWN) == known) break;
                const int32_t id = m.finger_id(e.tfinger.fingerId);
                const Vec2 at = lb.to_stage(e.tfinger.x * ww, e.tfinger.y * wh);
                m.fingers[e.tfinger.fingerId].second = at;
                const auto type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                                  : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                           : PointerEvent::Type::Move;
                input.push_pointer({type, id, at});
                if (e.type == SDL_FINGERUP) m.fingers.erase(e.tfinger.fingerId);
                break;
            }
            case SDL_WINDOWEVENT:
                // A press still held when the window loses focus would never be released.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.push_finger_up_all(input);
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture is gone with the device: make them again.
                m.text.clear();
                if (m.shot_target) SDL_DestroyTexture(m.shot_target);
                m.shot_target = nullptr;
                m.start_art();
                m.use_renderer();
                break;
            default:
                break;
        }
    }
    return keep_running;
}

void Platform::present(const DrawList& list) {
    Impl& m = *impl_;
    if (!m.renderer) return;
    ++m.frame;
    int w, h;
    m.output_size(w, h);
    const auto started = std::chrono::steady_clock::now();
    m.take_made_sprites();
    m.render(list.items, list.clear, Letterbox::fit(float(w), float(h)));
    SDL_RenderFlush(m.renderer);
    if (m.report_frame_times && m.draw_ms.size() < 1000000)
        m.draw_ms.push_back(
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
    if (m.window) SDL_RenderPresent(m.renderer);
    if (!m.first_present) {
        m.first_present = now_ns();
        if (m.report_first_frame) {
            std::printf("first_frame_ns %llu\n", static_cast<unsigned long long>(m.first_present));
            std::fflush(stdout);
        }
    }
    // Kept for save_png, which may draw the frame again; the texts are copied because the list
    // only promises them until the next frame is built.
    m.last_items = list.items;
    m.last_clear = list.clear;
    m.last_texts.resize(m.last_items.size());
    for (size_t i = 0; i < m.last_items.size(); ++i) {
        DrawItem& it = m.last_items[i];
        if (it.kind != DrawItem::Kind::Text || !it.text) continue;
        if (m.last_texts[i] != *it.text) m.last_texts[i] = *it.text;
        it.text = &m.last_texts[i];
    }
    m.text.evict(m.frame, kLabelIdleFrames);
    m.evict_sized();
}

bool Platform::save_png(const std::string& path) {
    Impl& m = *impl_;
    if (!m.renderer) return false;
    const int W = static_cast<int>(kStageWidth), H = static_cast<int>(kStageHeight);
    int ow, oh;
    m.output_size(ow, oh);
    // An offscreen surface of the stage's size already holds the frame; anything else is drawn
    // again at the stage's size (a window's back buffer is undefined after it was shown).
    const bool direct = m.surface && ow == W && oh == H;
    if (!direct) {
        if (!m.shot_target)
            m.shot_target = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_TARGET, W, H);
        if (!m.shot_target || SDL_SetRenderTarget(m.renderer, m.shot_target) != 0) {
            m.warn(std::string("screenshot: no render target: ") + SDL_GetError());
            return false;
        }
        m.drawing_to_texture = true;
        m.render(m.last_items, m.last_clear, Letterbox{});
        m.drawing_to_texture = false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = shot && SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           shot->pixels, shot->pitch) == 0;
    if (!direct) SDL_SetRenderTarget(m.renderer, nullptr);
    if (ok) {
        // The stage is opaque; a stray alpha from blending must not make the PNG see-through.
        SDL_LockSurface(shot);
        for (int y = 0; y < H; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < W; ++x) row[x] |= 0xFF000000u;
        }
        SDL_UnlockSurface(shot);
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
        if (!ok) m.warn("screenshot " + path + ": " + IMG_GetError());
    } else {
        m.warn(std::string("screenshot: ") + SDL_GetError());
    }
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

AudioOut& Platform::audio() {
    return impl_->sound;
}
Browser& Platform::browser() {
    return impl_->web;
}
const TextMetrics& Platform::metrics() const {
    return impl_->measure;
}

std::unique_ptr<AudioOut> Platform::audio_handle() {
    return std::make_unique<AudioHandle>(impl_->sound);
}
std::unique_ptr<Browser> Platform::browser_handle() {
    return std::make_unique<BrowserHandle>(impl_->web);
}
std::unique_ptr<TextMetrics> Platform::metrics_handle() const {
    return std::make_unique<MetricsHandle>(impl_->measure);
}

std::string Platform::pref_path() {
    char* p = SDL_GetPrefPath("TinyTill", "TinyTill");
    if (!p) return {};
    std::string out(p);
    SDL_free(p);
    return out;
}

PlatformStats Platform::stats() const {
    const Impl& m = *impl_;
    PlatformStats s;
    s.labels_cached = m.text.size();
    s.labels_rasterised = m.text.rasterised();
    s.emoji_in_atlas = m.atlas.size();
    SDL_RendererInfo info;
    if (m.renderer && SDL_GetRendererInfo(m.renderer, &info) == 0) s.renderer = info.name;
    m.output_size(s.output_w, s.output_h);
    return s;
}

uint64_t Platform::first_present_ns() const {
    return impl_->first_present;
}

}  // namespace tt::sdl
