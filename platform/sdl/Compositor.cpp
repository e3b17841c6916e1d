#include "Compositor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "Blend.h"

namespace tt::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;

uint32_t pixel_at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                             y * s->pitch)[x];
}

// The biggest rectangle found around the centre of `s` whose every pixel passes `keep`; empty
// unless it is more than half of the surface (else the extra copies are not worth it).
template <class Keep>
SDL_Rect centred_rect(SDL_Surface* s, Bands& bands, Keep&& keep) {
    const int w = s->w, h = s->h;
    const int cx = w / 2, cy = h / 2;
    if (w < 64 || h < 16 || !keep(pixel_at(s, cx, cy), cy)) return {0, 0, 0, 0};
    int y0 = cy, y1 = cy;
    while (y0 > 0 && keep(pixel_at(s, cx, y0 - 1), y0 - 1)) --y0;
    while (y1 < h - 1 && keep(pixel_at(s, cx, y1 + 1), y1 + 1)) ++y1;
    std::vector<int> left(h), right(h);
    bands.run(y1 - y0 + 1, std::max(8, (16 << 10) / w), [&](int from, int to) {
        for (int y = y0 + from; y < y0 + to; ++y) {
            int l = cx, r = cx;
            while (l > 0 && keep(pixel_at(s, l - 1, y), y)) --l;
            while (r < w - 1 && keep(pixel_at(s, r + 1, y), y)) ++r;
            left[y] = l;
            right[y] = r;
        }
    });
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

// The sprite stretched to w x h (its nine slices placed with corner scale k) and tinted, a big
// one in bands on `bands`. Its pixels are `buffer`, which SDL does not clear first on this
// thread: the bands write every pixel anyway.
SDL_Surface* sized_surface(const SpriteTex& st, int w, int h, float k, SDL_Color c, Bands& bands,
                           std::unique_ptr<uint32_t[]>& buffer) {
    buffer.reset(new (std::nothrow) uint32_t[static_cast<size_t>(w) * h]);
    if (!buffer) return nullptr;
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormatFrom(buffer.get(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    struct Piece {
        SDL_Rect src, dst;
    };
    Piece pieces[9];
    int n = 0;
    const auto add = [&](SDL_Rect src, SDL_Rect dst) {
        if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) pieces[n++] = {src, dst};
    };
    if (st.sliced()) {
        const int l = st.slice[0], t = st.slice[1], r = st.slice[2], b = st.slice[3];
        const auto on_copy = [&](int i) { return int(std::lround(st.stage_slice(i) * k)); };
        const int dx[4] = {0, on_copy(0), w - on_copy(2), w};
        const int dy[4] = {0, on_copy(1), h - on_copy(3), h};
        const int sx[4] = {st.src.x, st.src.x + l, st.src.x + st.src.w - r, st.src.x + st.src.w};
        const int sy[4] = {st.src.y, st.src.y + t, st.src.y + st.src.h - b, st.src.y + st.src.h};
        // A source whose slices meet (a pill: its round ends are all of its height) has no
        // middle to stretch: the row or column where they meet stands in for it, else the
        // middle of a taller copy would be left clear.
        const auto span = [](const int* s, const int* d, int i, int lo) {
            const int from = s[i], len = s[i + 1] - s[i];
            if (i == 1 && len <= 0 && d[2] > d[1]) return std::pair{std::max(lo, from - 1), 1};
            return std::pair{from, len};
        };
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const auto [x, sw] = span(sx, dx, i, st.src.x);
                const auto [y, sh] = span(sy, dy, j, st.src.y);
                add({x, y, sw, sh}, {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
            }
    } else {
        add(st.src, {0, 0, w, h});
    }
    const uint32_t tint = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    if (SDL_MUSTLOCK(st.pixels)) SDL_LockSurface(st.pixels);
    const auto* src = static_cast<const uint32_t*>(st.pixels->pixels);
    const int sp = st.pixels->pitch / 4, op = out->pitch / 4;
    auto* dst = static_cast<uint32_t*>(out->pixels);
    // Rows [y0, y1) of the copy; a slice may leave some pixels uncovered, which stay clear.
    const auto band = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) std::fill_n(dst + static_cast<ptrdiff_t>(y) * op, w, 0u);
        for (int i = 0; i < n; ++i) {
            const SDL_Rect& s = pieces[i].src;
            const SDL_Rect& d = pieces[i].dst;
            const int from = std::max(y0, d.y), to = std::min(y1, d.y + d.h);
            if (from >= to) continue;
            stretch_linear(src + static_cast<ptrdiff_t>(s.y) * sp + s.x, sp, s.w, s.h,
                           dst + static_cast<ptrdiff_t>(d.y) * op + d.x, op, d.w, d.h, from - d.y,
                           to - d.y);
        }
        if (tint != 0xFFFFFFFFu)
            multiply_colour(dst + static_cast<ptrdiff_t>(y0) * op, op, w, y1 - y0, tint);
    };
    // Below some 16k pixels a band costs more to hand out than to make.
    bands.run(h, std::max(8, (16 << 10) / std::max(w, 1)), band);
    if (SDL_MUSTLOCK(st.pixels)) SDL_UnlockSurface(st.pixels);
    return out;
}

// The colour of each row of `s`, when each row is all one colour (small copies cost little
// either way, and are not looked at).
bool rows_of_one_colour(const SDL_Surface* s, std::vector<uint32_t>& rows) {
    rows.clear();
    if (s->w < 64) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            y * s->pitch);
        if (std::find_if(row + 1, row + s->w, [&](uint32_t p) { return p != row[0]; }) !=
            row + s->w) {
            rows.clear();
            return false;
        }
        rows.push_back(row[0]);
    }
    return true;
}

// The pixels of a copy kept as row colours, made again (for drawing through SDL).
bool ensure_pixels(SizedTex& t) {
    if (t.pixels) return true;
    t.pixels = SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!t.pixels) return false;
    for (int y = 0; y < t.h; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(t.pixels->pixels) +
                                                y * t.pixels->pitch),
                    t.w, t.rows[y]);
    return true;
}

void free_copy(SizedTex& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.pixels) SDL_FreeSurface(t.pixels);
    t.texture = nullptr;
    t.pixels = nullptr;
    t.buffer.reset();
}

}  // namespace

size_t SizedKeyHash::operator()(const SizedKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.sprite);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.w);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.h);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.corner);
    h = h * 0x9E3779B97F4A7C15ull ^ k.rgba;
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.rotation);
    return static_cast<size_t>(h ^ (h >> 29));
}

void Compositor::clear() {
    for (auto& [k, t] : sized_) free_copy(t);
    sized_.clear();
    sized_bytes_ = 0;
    one_colour_rows_.clear();
}

bool Compositor::one_colour_rows(int32_t index, const SpriteTex& st) {
    if (index < 0) return false;
    if (static_cast<size_t>(index) >= one_colour_rows_.size())
        one_colour_rows_.resize(static_cast<size_t>(index) + 1, kUnknown);
    int8_t& known = one_colour_rows_[static_cast<size_t>(index)];
    if (known == kUnknown) {
        known = 1;
        for (int y = st.src.y; known && y < st.src.y + st.src.h; ++y) {
            const uint32_t first = pixel_at(st.pixels, st.src.x, y);
            for (int x = st.src.x + 1; x < st.src.x + st.src.w; ++x)
                if (pixel_at(st.pixels, x, y) != first) {
                    known = 0;
                    break;
                }
        }
    }
    return known == 1;
}

void Compositor::evict() {
    constexpr uint64_t kIdle = 90;
    // About a screen's worth of copies beside those of this frame: the ones a screen left
    // behind, kept 60 s when long drawn, were a second screen's worth and more.
    const SDL_Surface* out = target();
    const size_t budget = std::max<size_t>(size_t{2} << 20, out ? size_t(out->w) * out->h * 4 : 0);
    for (auto it = sized_.begin(); it != sized_.end();) {
        const SizedTex& t = it->second;
        const uint64_t idle = idle_frames(t.frames_used, t.bytes, kIdle);
        if (frame_ - it->second.last_used > idle) {
            sized_bytes_ -= it->second.bytes;
            free_copy(it->second);
            it = sized_.erase(it);
        } else {
            ++it;
        }
    }
    // The least lately drawn first, never one this frame drew: it would be made again at once.
    while (sized_bytes_ > budget) {
        auto oldest = sized_.end();
        for (auto it = sized_.begin(); it != sized_.end(); ++it)
            if (it->second.last_used != frame_ &&
                (oldest == sized_.end() || it->second.last_used < oldest->second.last_used))
                oldest = it;
        if (oldest == sized_.end()) break;
        sized_bytes_ -= oldest->second.bytes;
        free_copy(oldest->second);
        sized_.erase(oldest);
    }
}

// The cached copy of sprite `index` at w x h, tinted `c` and turned `rotation` degrees (then
// bigger than w x h).
SizedTex* Compositor::copy_of(int32_t index, const SpriteTex& st, int w, int h, float k,
                              SDL_Color c, float rotation) {
    const uint32_t rgba = uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
    int tenths = static_cast<int>(std::lround(rotation * 10)) % 3600;
    if (tenths < 0) tenths += 3600;
    const SizedKey key{
        index, w, h, st.sliced() ? static_cast<int32_t>(std::lround(k * 1000)) : 0, rgba, tenths};
    auto it = sized_.find(key);
    if (it != sized_.end()) {
        if (it->second.last_used != frame_) ++it->second.frames_used;
        it->second.last_used = frame_;
        return &it->second;
    }
    if (!st.pixels || w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
    ++made_;
    FrameLog::Timer timer(log_, FrameLog::Copies);
    if (timer.on())
        timer.what(log_->sprite_name(index) + " " + std::to_string(w) + "x" + std::to_string(h) +
                   (tenths ? " turned" : ""));
    SizedTex made;
    // A sprite of one colour a row (a wall's gradient, the dimming veil) is still one colour a
    // row at any width: one column of it is worked out, not a stage's worth of pixels.
    // Its first column is that of a copy as narrow as its side slices allow.
    const int narrow = st.sliced() ? static_cast<int>(std::lround(st.stage_slice(0) * k)) +
                                         static_cast<int>(std::lround(st.stage_slice(2) * k)) + 1
                                   : 1;
    if (!tenths && w >= 64 && narrow < w && one_colour_rows(index, st)) {
        std::unique_ptr<uint32_t[]> buffer;
        if (SDL_Surface* column = sized_surface(st, narrow, h, k, c, bands_, buffer)) {
            made.w = w;
            made.h = h;
            for (int y = 0; y < h; ++y) made.rows.push_back(pixel_at(column, 0, y));
            SDL_FreeSurface(column);
            return keep_rows(key, std::move(made));
        }
    }
    std::unique_ptr<uint32_t[]> buffer;
    SDL_Surface* out = sized_surface(st, w, h, k, c, bands_, buffer);
    if (out && tenths) {
        SDL_Surface* turned = rotated_surface(out, tenths / 10.f);
        SDL_FreeSurface(out);
        buffer.reset();
        out = turned;
    }
    if (!out) return nullptr;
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
    made.uniform = centred_rect(out, bands_, [centre](uint32_t p, int) { return p == centre; });
    made.colour = centre;
    if (!made.uniform.w)
        made.opaque = centred_rect(out, bands_, [](uint32_t p, int) { return p >> 24 == 255; });
    // A gradient's middle, opaque and one colour a row: turned, it is drawn from the rows'
    // colours, not sampled all over a copy bigger than the cache.
    if (!made.uniform.w && !tenths) {
        const int cx = out->w / 2;
        made.row_middle = centred_rect(out, bands_, [out, cx](uint32_t p, int y) {
            return p >> 24 == 255 && p == pixel_at(out, cx, y);
        });
        for (int y = made.row_middle.y; y < made.row_middle.y + made.row_middle.h; ++y)
            made.middle_rows.push_back(pixel_at(out, cx, y));
    }
    made.pixels = out;
    made.buffer = std::move(buffer);
    made.last_used = frame_;
    made.bytes = static_cast<size_t>(made.w) * made.h * 4;
    sized_bytes_ += made.bytes;
    return &(sized_[key] = std::move(made));
}

// A copy kept as row colours (no pixels), opaque where all its rows are.
SizedTex* Compositor::keep_rows(const SizedKey& key, SizedTex&& made) {
    if (std::all_of(made.rows.begin(), made.rows.end(), [](uint32_t p) { return p >> 24 == 255; }))
        made.opaque = {0, 0, made.w, made.h};
    made.last_used = frame_;
    made.bytes = made.rows.size() * 4;
    sized_bytes_ += made.bytes;
    return &(sized_[key] = std::move(made));
}

// The surface the software renderer draws into, when we may write it directly.
SDL_Surface* Compositor::target() {
    if (drawing_to_texture_) return nullptr;
    SDL_Surface* s = offscreen_ ? offscreen_ : (window_ ? SDL_GetWindowSurface(window_) : nullptr);
    if (!s || (s->format->format != SDL_PIXELFORMAT_ARGB8888 &&
               s->format->format != SDL_PIXELFORMAT_RGB888))
        return nullptr;
    return s;
}

// Draws `src` of copy `t` with its top-left at (dx, dy) on `target`, clipped to the stage:
// its one-coloured or opaque middle (when `use_middle`) filled or copied, the rest blended.
void Compositor::composite(SDL_Surface* target, const SizedTex& t, SDL_Rect src, int dx, int dy,
                           bool use_middle) {
    const SDL_Rect placed{dx, dy, src.w, src.h}, bounds{0, 0, target->w, target->h};
    SDL_Rect r;
    if (!SDL_IntersectRect(&placed, &clip_, &r) || !SDL_IntersectRect(&r, &bounds, &r)) return;
    src.x += r.x - dx;
    src.y += r.y - dy;
    src.w = r.w;
    src.h = r.h;
    const int ox = r.x - src.x, oy = r.y - src.y;  // copy coordinates to target coordinates
    SDL_RenderFlush(renderer_);  // what SDL still holds must be under what comes now
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    if (!t.rows.empty()) {
        const int tp = target->pitch / 4;
        for (int y = src.y; y < src.y + src.h; ++y) {
            uint32_t* row = static_cast<uint32_t*>(target->pixels) + (y + oy) * tp + src.x + ox;
            if (t.rows[y] >> 24 == 255)
                fill_pixels(row, tp, src.w, 1, t.rows[y]);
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
            fill_pixels(at_target(m.x, m.y), tp, m.w, m.h, t.colour);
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

bool Compositor::draw(const DrawItem& it, const SpriteTex& st, const SDL_FRect& content, float bx,
                      float by, float bw, float bh, float s, float amount, SDL_Color c) {
    const int x0 = static_cast<int>(std::lround(bx + content.x)),
              y0 = static_cast<int>(std::lround(by + content.y));
    const int w = static_cast<int>(std::lround(bx + content.x + content.w)) - x0;
    const int h = static_cast<int>(std::lround(by + content.y + content.h)) - y0;
    if (w <= 0 || h <= 0) return true;
    // A turned sprite with a fill is rare enough to take SDL's own (slow) path.
    const bool turned = it.rotation != 0;
    if (turned && it.fill != FillMethod::None) return false;
    // Something growing or turning (a dialog popping up) would need a new copy every frame:
    // while it does, it is drawn from one copy at its full size, scaled and turned here.
    const bool scaled = it.scale > 0.02f && std::fabs(it.scale - 1) > 0.001f;
    if ((scaled || turned) && it.fill == FillMethod::None) {
        const size_t key = SizedKeyHash()(
            SizedKey{it.sprite, w, h, 0, 0, static_cast<int32_t>(std::lround(it.rotation * 10))});
        if (!steps_.settled(key) && draw_transformed(it, st, content, bx, by, bw, bh, s, c))
            return true;
    }
    SizedTex* copy = copy_of(it.sprite, st, w, h, st.corner_scale(s, bw, bh), c, it.rotation);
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
    if (SDL_Surface* t = target()) {
        composite(t, *copy, src, dst.x, dst.y, !turned);
        return true;
    }
    // Drawing into a render target (a screenshot of a software window): through SDL.
    if (!copy->texture) {
        if (!ensure_pixels(*copy)) return false;
        copy->texture = SDL_CreateTextureFromSurface(renderer_, copy->pixels);
        if (!copy->texture) return false;
        SDL_SetTextureBlendMode(copy->texture, SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureColorMod(copy->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(copy->texture, 255);
    SDL_RenderCopy(renderer_, copy->texture, &src, &dst);
    return true;
}

bool Compositor::draw_transformed(const DrawItem& it, const SpriteTex& st, const SDL_FRect& content,
                                  float bx, float by, float bw, float bh, float s, SDL_Color c) {
    SDL_Surface* t = target();
    if (!t) return false;
    FrameLog::Timer timer(log_, FrameLog::Transformed);
    if (timer.on())
        timer.what(log_->sprite_name(it.sprite) + " " + std::to_string(int(content.w)) + "x" +
                   std::to_string(int(content.h)));
    const float a = it.scale > 0.02f ? it.scale : 1;
    // The copy at full size, and where its centre goes.
    const float bw0 = bw / a, bh0 = bh / a;
    const int W = static_cast<int>(std::lround(content.w / a)),
              H = static_cast<int>(std::lround(content.h / a));
    if (W <= 0 || H <= 0) return true;
    SizedTex* copy = copy_of(it.sprite, st, W, H, st.corner_scale(s, bw0, bh0), c, 0);
    if (!copy) return false;
    const float ox = content.x + content.w / 2 - bw / 2, oy = content.y + content.h / 2 - bh / 2;
    const auto* src =
        copy->rows.empty() ? static_cast<const uint32_t*>(copy->pixels->pixels) : nullptr;
    // Its opaque middle, or its one-coloured one when that is opaque.
    SDL_Rect solid = copy->opaque;
    uint32_t solid_colour = 0;
    const uint32_t* solid_rows = nullptr;
    if (copy->uniform.w) {
        solid = copy->colour >> 24 == 255 ? copy->uniform : SDL_Rect{0, 0, 0, 0};
        solid_colour = copy->colour;
    } else if (copy->row_middle.w) {
        solid = copy->row_middle;
        solid_rows = copy->middle_rows.data();
    }
    blit_transformed(t, src, src ? copy->pixels->pitch / 4 : 0, copy->rows.data(), W, H, a,
                     it.rotation, bx + bw / 2, by + bh / 2, ox, oy, false, SDL_Color{}, solid,
                     solid_colour, solid_rows);
    return true;
}

// Pixels W x H (`src`, or else one colour a row in `rows`), scaled by `a`, their centre at
// (ox, oy) from (cx, cy), turned by `degrees` about (cx, cy); sampled at the nearest pixel, or
// with `tint_glyphs` taken as white glyphs drawn in `tint`. Where the samples fall inside
// `solid` (opaque) they are copied, or filled with `solid_colour` when it is not 0.
void Compositor::blit_transformed(SDL_Surface* t, const uint32_t* src, int sp, const uint32_t* rows,
                                  int W, int H, float a, float degrees, float cx, float cy,
                                  float ox, float oy, bool tint_glyphs, SDL_Color tint,
                                  SDL_Rect solid, uint32_t solid_colour,
                                  const uint32_t* solid_rows) {
    const float rad = degrees * kPi / 180.f, cs = std::cos(rad), sn = std::sin(rad);
    // The box the turned copy covers, clipped.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const float u : {-0.5f, 0.5f})
        for (const float v : {-0.5f, 0.5f}) {
            const float px = ox + u * W * a, py = oy + v * H * a;
            const float qx = cx + px * cs - py * sn, qy = cy + px * sn + py * cs;
            x0 = std::min(x0, qx), x1 = std::max(x1, qx), y0 = std::min(y0, qy),
            y1 = std::max(y1, qy);
        }
    const SDL_Rect bounds{0, 0, t->w, t->h};
    SDL_Rect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
               static_cast<int>(std::ceil(x1) - std::floor(x0)),
               static_cast<int>(std::ceil(y1) - std::floor(y0))};
    if (!SDL_IntersectRect(&r, &clip_, &r) || !SDL_IntersectRect(&r, &bounds, &r)) return;
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(t)) SDL_LockSurface(t);
    row_.resize(static_cast<size_t>(r.w));
    const int tp = t->pitch / 4;
    const float du = cs / a, dv = -sn / a;  // per target pixel to the right
    // The span of a row whose samples fall inside [0, n): from i0 up to (not including) i1.
    const auto span = [](float start, float step, int n, int& i0, int& i1) {
        if (std::fabs(step) < 1e-6f) {
            if (start < 0 || start >= n) i1 = i0;
            return;
        }
        float lo = (0 - start) / step, hi = (n - start) / step;
        if (lo > hi) std::swap(lo, hi);
        i0 = std::max(i0, static_cast<int>(std::ceil(lo)));
        i1 = std::min(i1, static_cast<int>(std::ceil(hi)));
    };
    const bool glyphs = tint_glyphs;
    const int32_t fdu = static_cast<int32_t>(du * 65536), fdv = static_cast<int32_t>(dv * 65536);
    for (int y = r.y; y < r.y + r.h; ++y) {
        // The copy's point under the centre of the row's first pixel (turned back, unscaled).
        const float qx = r.x + 0.5f - cx, qy = y + 0.5f - cy;
        const float u = (qx * cs + qy * sn - ox) / a + W / 2.f;
        const float v = (-qx * sn + qy * cs - oy) / a + H / 2.f;
        int i0 = 0, i1 = r.w;
        span(u, du, W, i0, i1);
        span(v, dv, H, i0, i1);
        if (i1 <= i0) continue;
        // Where the samples fall in the solid part, a pixel in from its edges against
        // rounding: copied or filled there, not blended.
        int j0 = i0, j1 = i0;
        if (solid.w > 0) {
            j0 = i0, j1 = i1;
            span(u - solid.x, du, solid.w, j0, j1);
            span(v - solid.y, dv, solid.h, j0, j1);
            ++j0, --j1;
            if (j1 <= j0) j0 = j1 = i0;
        }
        // In 16.16 fixed point, kept a hair inside the copy at the span's ends.
        int32_t fu = static_cast<int32_t>((u + i0 * du) * 65536),
                fv = static_cast<int32_t>((v + i0 * dv) * 65536);
        const int32_t umax = W * 65536 - 1, vmax = H * 65536 - 1;
        const auto sample = [&](int from, int to, uint32_t* out) {
            for (int i = from; i < to; ++i, fu += fdu, fv += fdv) {
                const int iu = std::clamp(fu, 0, umax) >> 16, iv = std::clamp(fv, 0, vmax) >> 16;
                *out++ = src ? src[iv * sp + iu] : rows[iv];
            }
        };
        uint32_t* line = static_cast<uint32_t*>(t->pixels) + y * tp + r.x;
        const auto blended = [&](int from, int to) {
            if (to <= from) return;
            if (glyphs) {
                // White glyphs: their coverage sampled between pixels, so the letters keep
                // smooth edges while they turn; the colour is the tint's.
                const uint32_t rgb = uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b;
                const auto alpha = [&](int x, int y) -> uint32_t {
                    return x < 0 || y < 0 || x >= W || y >= H ? 0 : src[y * sp + x] >> 24;
                };
                for (int i = from; i < to; ++i, fu += fdu, fv += fdv) {
                    const int32_t x = fu - 32768, y = fv - 32768;
                    const int x0 = x >> 16, y0 = y >> 16;
                    const uint32_t fx = (x >> 8) & 0xFF, fy = (y >> 8) & 0xFF;
                    const uint32_t top = alpha(x0, y0) * (256 - fx) + alpha(x0 + 1, y0) * fx;
                    const uint32_t bottom =
                        alpha(x0, y0 + 1) * (256 - fx) + alpha(x0 + 1, y0 + 1) * fx;
                    const uint32_t a8 = (top * (256 - fy) + bottom * fy + 32768) >> 16;
                    row_[static_cast<size_t>(i - from)] = (a8 * tint.a / 255) << 24 | rgb;
                }
            } else {
                sample(from, to, row_.data());
            }
            blend_pixels(line + from, tp, row_.data(), 0, to - from, 1);
        };
        blended(i0, j0);
        if (j1 > j0) {
            if (solid_colour) {
                fill_pixels(line + j0, tp, j1 - j0, 1, solid_colour);
                fu += fdu * (j1 - j0), fv += fdv * (j1 - j0);
            } else if (solid_rows) {
                for (int i = j0; i < j1; ++i, fu += fdu, fv += fdv) {
                    const int iv = std::clamp(fv, 0, vmax) >> 16;
                    line[i] = solid_rows[std::clamp(iv - solid.y, 0, solid.h - 1)];
                }
            } else {
                sample(j0, j1, line + j0);
            }
        }
        blended(j1 > j0 ? j1 : i0, i1);
    }
    if (SDL_MUSTLOCK(t)) SDL_UnlockSurface(t);
}

bool Compositor::draw_label(SDL_Surface* white, SDL_Color c, const SDL_FRect& dst, float degrees,
                            float cx, float cy) {
    SDL_Surface* t = target();
    if (!t || !white || white->format->format != SDL_PIXELFORMAT_ARGB8888 || white->w <= 0 ||
        white->h <= 0 || dst.w <= 0)
        return false;
    FrameLog::Timer timer(log_, FrameLog::Transformed);
    if (timer.on())
        timer.what("label " + std::to_string(white->w) + "x" + std::to_string(white->h));
    const float a = dst.w / white->w;
    if (SDL_MUSTLOCK(white)) SDL_LockSurface(white);
    blit_transformed(t, static_cast<const uint32_t*>(white->pixels), white->pitch / 4, nullptr,
                     white->w, white->h, a, degrees, cx, cy, dst.x + dst.w / 2 - cx,
                     dst.y + dst.h / 2 - cy, true, c, SDL_Rect{0, 0, 0, 0}, 0, nullptr);
    if (SDL_MUSTLOCK(white)) SDL_UnlockSurface(white);
    return true;
}

bool Compositor::draw_glyphs(SDL_Surface* white, SDL_Color c, int x, int y) {
    SDL_Surface* t = target();
    if (!t || !white || white->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    const SDL_Rect placed{x, y, white->w, white->h}, bounds{0, 0, t->w, t->h};
    SDL_Rect r;
    if (!SDL_IntersectRect(&placed, &clip_, &r) || !SDL_IntersectRect(&r, &bounds, &r)) return true;
    SDL_RenderFlush(renderer_);  // what SDL still holds must be under what comes now
    if (SDL_MUSTLOCK(t)) SDL_LockSurface(t);
    if (SDL_MUSTLOCK(white)) SDL_LockSurface(white);
    const int tp = t->pitch / 4, sp = white->pitch / 4;
    blend_tinted(static_cast<uint32_t*>(t->pixels) + r.y * tp + r.x, tp,
                 static_cast<const uint32_t*>(white->pixels) + (r.y - y) * sp + (r.x - x), sp, r.w,
                 r.h, uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    if (SDL_MUSTLOCK(white)) SDL_UnlockSurface(white);
    if (SDL_MUSTLOCK(t)) SDL_UnlockSurface(t);
    return true;
}

SDL_Rect Compositor::opaque_cover(int32_t index, const SpriteTex& st, int x0, int y0, int w, int h,
                                  float k, SDL_Color c) {
    const SDL_Rect none{0, 0, 0, 0};
    if (!target()) return none;
    const SizedTex* copy = copy_of(index, st, w, h, k, c, 0);
    if (!copy) return none;
    const SDL_Rect m = copy->rows.empty() && copy->uniform.w && (copy->colour >> 24) == 255
                           ? copy->uniform
                           : copy->opaque;
    return m.w ? SDL_Rect{x0 + m.x, y0 + m.y, m.w, m.h} : none;
}

}  // namespace tt::sdl
