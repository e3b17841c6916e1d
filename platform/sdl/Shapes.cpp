#include "Shapes.h"

// The shape vocabulary. Sizes are the sprite's `size`; lengths in params are pixels of that size.
// Colours are "#rrggbb[aa]" or [r, g, b(, a)]. Every param is optional.
//
//   panel   rounded rectangle, nine-sliced so corners keep their size when drawn bigger.
//           color (white), color2 (vertical gradient to it), radius (32), border, borderWidth
//           (4% of the short side when a border is given), shine (false), label, labelColor,
//           labelSize, bold (true), slice (true; off when a label is drawn)
//   pill    a panel whose radius is half the short side; shine defaults to true
//   circle  ellipse filling the size: color, color2, border, borderWidth, shine (true), label...
//   ring    ellipse outline: color, thickness (12% of the short side)
//   note    banknote: color (green), accent (darker frame, from color), label (the value in big
//           digits), labelColor (white), pattern (0..3: star, diamond, flower, heart; when
//           missing, 1/10/100 star, 2/20 flower, 5/50 diamond, so values differ in shape too)
//   coin    coin with a reeded rim: color (gold), rim (from color), color2 (a centre of
//           another metal), label, labelColor (from rim), ridges (48 grooves; 0 for none),
//           groove (a line round the rim), outline ("round"; "scalloped" with `sides` waves,
//           "notched" with `sides` notches, "curved" a polygon of `sides` (odd) curved sides and
//           the same width every way, "polygon" of `sides` straight ones)
//   star    rounded star: color (gold), border (from color), borderWidth, points (5), inner (0.5),
//           shine (true)
//   belt    conveyor belt with slanted stripes: color, color2 (stripes), stripe (width), slant,
//           radius, frame, frames (4); frame k of n shifts the stripes k/n of a period, so the
//           sprites belt_0..belt_{n-1} played in turn make the belt run
//   shadow  soft ellipse: color (black, alpha 0.3), softness (0.6)
//   bubble  speech bubble: color, border, borderWidth, radius, tail ("left", "center", "right",
//           "none"), tailSize
//   cart    shopping cart (the splash's logo): color (basket), color2 (its holes), frame, grip,
//           wheel
// Notes are rectangles and coins are discs, so the two never look alike even in one colour.

#include <algorithm>
#include <cmath>

namespace tt::sdl {

namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265358979f;

// Points are in canvas pixels with y growing downwards, so a smaller y is higher in the picture.
struct V2 {
    float x, y;
};

// ---- colours ------------------------------------------------------------------------------

Rgba mix(Rgba a, Rgba b, float t) {
    // Alpha is interpolated along with the colour channels, and `t` isn't clamped here: callers
    // whose ratio can leave 0..1 clamp it first, or the mix would run past its end colours.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Rgba lighter(Rgba c, float t) {
    // The white it mixes towards carries the alpha of `c`, so lightening a translucent colour
    // leaves it just as translucent.
    return mix(c, {1, 1, 1, c.a}, t);
}
Rgba darker(Rgba c, float f) {
    // `f` is the share of brightness kept, not the amount taken away: 0.85 is a slight darkening
    // and 0.5 halves the channels. This is the reverse of `lighter`, where a larger `t` changes
    // more.
    return {c.r * f, c.g * f, c.b * f, c.a};
}
Rgba with_alpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}
float luminance(Rgba c) {
    // The weights add up to 1, so white gives 1 and the result can be held against a plain
    // threshold, as `generic_label` does with 0.6.
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

const Rgba kWhite{1, 1, 1, 1};

// ---- params -------------------------------------------------------------------------------

float num(const json& p, const char* key, float fallback) {
    // Parameters that aren't an object, such as null, give the fallback, so a shape can be drawn
    // with no parameters at all. Numbers written as strings aren't parsed and fall back as well.
    if (!p.is_object()) return fallback;
    auto it = p.find(key);
    return it != p.end() && it->is_number() ? it->get<float>() : fallback;
}
bool flag(const json& p, const char* key, bool fallback) {
    if (!p.is_object()) return fallback;
    auto it = p.find(key);
    // Just true and false count: a 0 or 1 in the JSON is a number and yields the fallback.
    return it != p.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
// Lets a label be given as a number as well as a string, so 5 and "5" draw alike. Other kinds,
// such as booleans and arrays, give the fallback.
std::string str(const json& p, const char* key, const std::string& fallback = {}) {
    if (!p.is_object()) return fallback;
    auto it = p.find(key);
    if (it == p.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number()) {
        // `std::to_string` writes six decimals, so the zeros at the end are trimmed and then a
        // bare point: 0.5 goes "0.500000" to "0.5", and 10.0 goes "10.000000" to "10." to "10".
        // The trimming stops at the point, which keeps the zeros of the whole part.
        std::string s = std::to_string(it->get<double>());
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    return fallback;
}
// A colour that can't be parsed looks the same as a missing one. For an optional part such as a
// panel's border, a misspelt colour therefore means the part isn't drawn.
std::optional<Rgba> color_param(const json& p, const char* key) {
    if (!p.is_object()) return std::nullopt;
    auto it = p.find(key);
    return it == p.end() ? std::nullopt : parse_color(*it);
}
Rgba color_or(const json& p, const char* key, Rgba fallback) {
    return color_param(p, key).value_or(fallback);
}

// ---- distances (negative inside) ------------------------------------------------------------

float coverage(float d) {
    // Turns a distance in pixels into the covered share of a pixel, with a ramp one pixel wide
    // centred on the outline: -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0. Distances must be in real
    // pixels near the edge, or edges come out blurred or jagged.
    return std::clamp(0.5f - d, 0.f, 1.f);
}

// `hw` and `hh` are half sizes and must not be negative, since they bound the clamp of `r`. The
// box is shrunk by `r`, measured, and grown again by `r`. With hw 50, hh 30, r 10, the point 50
// right of the centre gives qx 10 and qy -20, so 10 - 10 = 0, on the edge. The square corner (50,
// 30) gives 14.14 - 10 = 4.14, outside the rounding.
float sd_round_box(float px, float py, float cx, float cy, float hw, float hh, float r) {
    r = std::clamp(r, 0.f, std::min(hw, hh));
    const float qx = std::fabs(px - cx) - hw + r, qy = std::fabs(py - cy) - hh + r;
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Close to the true distance near the outline, which is all antialiasing needs.
// Coverage of a rounded box, with the interior (most of a big panel) answered without roots.
float box_coverage(float px, float py, float cx, float cy, float hw, float hh, float r) {
    const float ax = std::fabs(px - cx), ay = std::fabs(py - cy);
    r = std::clamp(r, 0.f, std::min(hw, hh));
    // Two overlapping bars, one cut short by `r` sideways and one cut short vertically, cover the
    // inside except the corner squares. The extra half pixel keeps out the pixels whose coverage
    // is below 1.
    if ((ax < hw - r - 0.5f && ay < hh - 0.5f) || (ax < hw - 0.5f && ay < hh - r - 0.5f))
        return 1.f;
    return coverage(sd_round_box(px, py, cx, cy, hw, hh, r));
}

// Measures how far the scaled point lies from the unit circle and divides by how fast that changes
// per pixel. For a circle this is exact. With rx 100 and ry 50, a point 110 right of the centre
// has k 1.1 and grad 0.01, giving 10 pixels. Both radii must be above zero.
float sd_ellipse(float px, float py, float cx, float cy, float rx, float ry) {
    const float nx = (px - cx) / rx, ny = (py - cy) / ry;
    const float k = std::sqrt(nx * nx + ny * ny);
    // At the very centre the gradient below would be 0 / 0, so the answer is given directly: the
    // nearest outline point is one short radius away.
    if (k < 1e-6f) return -std::min(rx, ry);
    const float gx = nx / rx, gy = ny / ry;
    const float grad = std::sqrt(gx * gx + gy * gy) / k;
    return (k - 1.f) / grad;
}

// Finds the exact distance by taking the nearest point on each edge, and the sign by flipping `s`
// at each edge that a horizontal ray from the point crosses. It works for concave outlines such as
// stars and for either winding. `v` must hold at least one point, and the cost grows with the
// number of edges for each pixel.
float sd_polygon(const std::vector<V2>& v, float px, float py) {
    float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = px - v[i].x, wy = py - v[i].y;
        // `t` is where along the edge the nearest point lies; clamping it to 0..1 makes the end
        // corner the nearest point beyond either end.
        const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // The test takes one end of the edge with `>=` and the other with `<`, so a corner level
        // with the point is counted for one of its two edges rather than for both, which would
        // spoil the sign.
        const bool c1 = py >= v[i].y, c2 = py<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    // Squared distances are compared in the loop, so one root at the end is enough.
    return s * std::sqrt(d);
}

// Distance to a line with round ends, never negative. Subtract half a thickness to get a bar, as
// the cart does. The floor on the squared length lets both ends coincide, which gives the distance
// to a point.
float sd_segment(float px, float py, V2 a, V2 b) {
    const float ex = b.x - a.x, ey = b.y - a.y, wx = px - a.x, wy = py - a.y;
    const float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.f, 1.f);
    const float dx = wx - ex * t, dy = wy - ey * t;
    return std::sqrt(dx * dx + dy * dy);
}

// The signed distance to a convex polygon, cheap where it can be: inside, and far outside, the
// farthest edge line gives it (the true distance outside is never less); only the band just
// outside the corners asks for the exact one.
struct Convex {
    std::vector<V2> v;
    std::vector<V2> n;  // outward unit normals of the edges
    // Offset of each edge line along its normal, so that `n[i] · p - c[i]` is the signed distance
    // of `p` from edge `i`. `n` and `c` are filled together and must stay in step.
    std::vector<float> c;
    // The points must form a convex outline in order, in either direction. Their mean lies inside
    // such an outline, so a normal that points towards it is turned round. This matters for the
    // cart, whose mirrored coordinates reverse the winding.
    explicit Convex(std::vector<V2> pts) : v(std::move(pts)) {
        V2 mid{0, 0};
        for (const V2& p : v) mid = {mid.x + p.x / v.size(), mid.y + p.y / v.size()};
        for (size_t i = 0; i < v.size(); ++i) {
            const V2 a = v[i], b = v[(i + 1) % v.size()];
            const float ex = b.x - a.x, ey = b.y - a.y, len = std::max(std::hypot(ex, ey), 1e-6f);
            V2 nn{ey / len, -ex / len};
            if (nn.x * (mid.x - a.x) + nn.y * (mid.y - a.y) > 0) nn = {-nn.x, -nn.y};
            n.push_back(nn);
            c.push_back(nn.x * a.x + nn.y * a.y);
        }
    }
    // `band` is how far outside the caller still needs a true distance. Outside a square's corner
    // by (1, 1) the edge lines say 1 while the real distance is 1.41, and without the exact value
    // rounded corners would come out square. Past the band the caller's coverage must already be
    // zero.
    float sd(float px, float py, float band) const {
        float d = -1e9f;
        for (size_t i = 0; i < n.size(); ++i) d = std::max(d, n[i].x * px + n[i].y * py - c[i]);
        return d <= 0 || d > band ? d : sd_polygon(v, px, py);
    }
};

// Goes round from the top (y grows downwards, so -90 degrees is up), alternating outer and inner
// radius. Five points give ten corners, 36 degrees apart, with the even indexes at the tips.
std::vector<V2> star_points(float cx, float cy, float outer, float inner, int points) {
    std::vector<V2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = -kPi / 2 + i * kPi / points;
        const float r = i % 2 ? inner : outer;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

// A region in canvas pixels that limits the work of `Canvas::fill`. It may lie partly or wholly
// off the canvas, as `fill` clips it.
struct Box {
    float x0, y0, x1, y1;
};
Box around(float cx, float cy, float rx, float ry) {
    return {cx - rx, cy - ry, cx + rx, cy + ry};
}

// ---- the canvas -----------------------------------------------------------------------------

// Each thread paints on one buffer, kept from shape to shape: a fresh one of a megabyte or more
// comes straight from the system, and each of its pages faults when first touched.
thread_local std::vector<Rgba> t_spare_pixels;
// Up to 256 KB (bigger ones come from the system anyway): the main thread keeps its spare
// for the session.
constexpr size_t kMaxSparePixels = size_t{1} << 14;

// Pixels are stored with colour already multiplied by alpha, while the colours passed in are
// straight. Layers go on in call order, later ones on top, and `finish` reads the result without
// changing it.
class Canvas {
  public:
    // Takes the thread's spare buffer, leaving it empty, so a second canvas alive on the same
    // thread simply allocates its own. `assign` reuses the memory and clears it, which is what
    // keeps the previous shape from showing through.
    Canvas(int w, int h) : w_(w), h_(h), px_(std::move(t_spare_pixels)) {
        px_.assign(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0});
    }
    ~Canvas() {
        // A larger buffer is freed instead, so one big picture doesn't hold its memory for the
        // life of the thread.
        if (px_.capacity() <= kMaxSparePixels) t_spare_pixels = std::move(px_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    int w() const { return w_; }
    int h() const { return h_; }

    // Paints `paint(x, y)` (straight colour) over the canvas, weighted by `cov(x, y)`; both are
    // sampled at pixel centres.
    template <class Cov, class Paint>
    void fill(Cov&& cov, Paint&& paint) {
        fill(Box{0, 0, float(w_), float(h_)}, cov, paint);
    }
    // The same, looking only inside `box` (where the layer can cover anything at all).
    template <class Cov, class Paint>
    void fill(Box box, Cov&& cov, Paint&& paint) {
        // The box is widened by a pixel on each side, since an antialiased edge reaches half a
        // pixel past the outline, and then clipped to the canvas. A box entirely outside leaves
        // the loops with nothing to do.
        const int x0 = std::max(0, static_cast<int>(std::floor(box.x0)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(box.y0)) - 1);
        const int x1 = std::min(w_, static_cast<int>(std::ceil(box.x1)) + 1);
        const int y1 = std::min(h_, static_cast<int>(std::ceil(box.y1)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float fx = x + 0.5f, fy = y + 0.5f;
                const float c = cov(fx, fy);
                // The colour function runs only where something is covered, so it may be costly,
                // but it can't count on being called for each pixel.
                if (c <= 0) continue;
                over(x, y, paint(fx, fy), c);
            }
    }

    // Treats the mask as coverage for one flat colour. Parts that fall off the canvas are dropped,
    // so the offsets may be negative, as they can be for a label wider than its shape.
    void blend_mask(const Mask& m, int ox, int oy, Rgba color) {
        for (int y = 0; y < m.h; ++y) {
            const int ty = oy + y;
            if (ty < 0 || ty >= h_) continue;
            for (int x = 0; x < m.w; ++x) {
                const int tx = ox + x;
                if (tx < 0 || tx >= w_) continue;
                const uint8_t a = m.a[static_cast<size_t>(y) * m.w + x];
                if (a) over(tx, ty, color, a / 255.f);
            }
        }
    }

    // Undoes the premultiplying: half-covered white is held as 0.5 in all four channels and leaves
    // as white with alpha 128. Rounding is to the nearest byte after clamping.
    Image finish() const {
        Image img;
        img.w = w_;
        img.h = h_;
        img.argb.resize(px_.size());
        const auto byte = [](float v) {
            return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
        };
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& p = px_[i];  // premultiplied
            // Without this test an untouched pixel would divide by zero below. Its zero alpha also
            // marks it as one that `bleed_edges` may colour.
            if (p.a <= 0) {
                img.argb[i] = 0;
                continue;
            }
            const float inv = p.a >= 1.f ? 1.f : 1.f / p.a;
            img.argb[i] =
                byte(p.a) << 24 | byte(p.r * inv) << 16 | byte(p.g * inv) << 8 | byte(p.b * inv);
        }
        // Scaling that averages straight colours would mix the black of empty pixels into the edge
        // as a dark fringe, so the colour is spread outwards first.
        bleed_edges(img.argb, w_, h_);
        return img;
    }

  private:
    void over(int x, int y, Rgba c, float cov) {
        const float a = c.a * cov;
        Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
        // At full cover nothing beneath remains, and with alpha 1 the straight and premultiplied
        // colours are the same, so `c` can be stored as it is. This holds as long as colour alphas
        // don't go above 1, which `parse_color` sees to for parameters.
        if (a >= 1.f) {
            d = c;
            return;
        }
        // Source over destination in premultiplied form: white at 0.5 over black at alpha 1 gives
        // 0.5 grey with alpha 1.
        d.r = c.r * a + d.r * (1 - a);
        d.g = c.g * a + d.g * (1 - a);
        d.b = c.b * a + d.b * (1 - a);
        d.a = a + d.a * (1 - a);
    }

    int w_, h_;
    std::vector<Rgba> px_;
};

// ---- labels ---------------------------------------------------------------------------------

struct Ink {
    int x0, y0, x1, y1;  // bounds of the covered pixels, x1 / y1 exclusive
    bool empty() const { return x1 <= x0; }
};

// The bounds start inverted, so a mask without ink comes out with x1 at or below x0, which `empty`
// reports. Values up to 24 of 255 are ignored, so a faint fringe on one side of a glyph doesn't
// pull the label off centre.
Ink ink_of(const Mask& m) {
    Ink ink{m.w, m.h, 0, 0};
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.a[static_cast<size_t>(y) * m.w + x] > 24) {
                ink.x0 = std::min(ink.x0, x);
                ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x + 1);
                ink.y1 = std::max(ink.y1, y + 1);
            }
    return ink;
}

// Thickens a mask into the outline drawn behind a label. The result is larger by `r` on each side,
// so it must be placed `r` further up and left to line up with the original.
Mask dilate(const Mask& m, float radius) {
    const int r = static_cast<int>(std::ceil(radius)), side = 2 * r + 1;
    Mask out{m.w + 2 * r, m.h + 2 * r, {}};
    out.a.assign(static_cast<size_t>(out.w) * out.h, 0);
    std::vector<float> weight(static_cast<size_t>(side) * side);
    // A round brush with a soft rim, built once for the whole mask. For radius 1.5 the weights are
    // 1 at distances 0 and 1, about 0.59 on the diagonal and 0 at distance 2.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            weight[(dy + r) * side + dx + r] =
                std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.f, 1.f);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            float best = 0;
            // Each pixel takes the strongest brushed neighbour rather than the sum, so overlapping
            // strokes don't pile up. The work per pixel grows with the square of the radius.
            for (int dy = -r; dy <= r; ++dy) {
                const int yy = y - r + dy;
                if (yy < 0 || yy >= m.h) continue;
                for (int dx = -r; dx <= r; ++dx) {
                    const int xx = x - r + dx;
                    if (xx < 0 || xx >= m.w) continue;
                    best = std::max(best, m.a[static_cast<size_t>(yy) * m.w + xx] *
                                              weight[(dy + r) * side + dx + r]);
                }
            }
            out.a[static_cast<size_t>(y) * out.w + x] = static_cast<uint8_t>(best);
        }
    return out;
}

// The limits apply to the visible ink and not to the font size. They start out huge, meaning no
// limit, and `px` is an upper bound that `draw_label` lowers to fit.
struct LabelStyle {
    int px = 48;
    bool bold = true;
    float max_w = 1e9f, max_h = 1e9f;
    Rgba color = kWhite;
    std::optional<Rgba> outline;
    float outline_px = 0;
    std::optional<Rgba> shadow;  // drawn below the label, offset by shadow_dy
    float shadow_dy = 0;
};

// Centres the label's ink (not its line box) on (cx, cy): digits sit in the middle of a coin.
void draw_label(Canvas& cv, const LabelPainter* painter, const std::string& text, float cx,
                float cy, LabelStyle st) {
    // Having no painter is allowed and just means no text. Sizes below 4 pixels are skipped as
    // well.
    if (!painter || text.empty() || st.px < 4) return;
    Mask m = painter->paint(text, st.px, st.bold);
    Ink ink = ink_of(m);
    if (ink.empty()) return;
    const float iw = float(ink.x1 - ink.x0), ih = float(ink.y1 - ink.y0);
    const float fit = std::min({1.f, st.max_w / iw, st.max_h / ih});
    // Text that overflows is painted again at a smaller size instead of scaling the mask, which
    // keeps it sharp. Ink 200 wide with room for 150 gives 0.75, so size 48 becomes 36. An
    // overflow of up to about 2% is let through to save the second painting.
    if (fit < 0.98f) {
        const int px = std::max(4, static_cast<int>(st.px * fit));
        m = painter->paint(text, px, st.bold);
        ink = ink_of(m);
        if (ink.empty()) return;
        // The outline shrinks with the text, or it would look too heavy round small letters. `st`
        // is a copy, so the caller's style stays as it was.
        st.outline_px *= fit;
    }
    const int ox = static_cast<int>(std::lround(cx - (ink.x0 + ink.x1) * 0.5f));
    const int oy = static_cast<int>(std::lround(cy - (ink.y0 + ink.y1) * 0.5f));
    if (st.outline && st.outline_px >= 0.5f) {
        // The order is shadow, outline, text, each covering part of the one before. With an
        // outline, the shadow is cast by the thickened mask; one made from the bare text would
        // mostly vanish behind the outline.
        const Mask o = dilate(m, st.outline_px);
        const int r = (o.w - m.w) / 2;
        if (st.shadow)
            cv.blend_mask(o, ox - r, oy - r + static_cast<int>(std::lround(st.shadow_dy)),
                          *st.shadow);
        cv.blend_mask(o, ox - r, oy - r, *st.outline);
    } else if (st.shadow) {
        cv.blend_mask(m, ox, oy + static_cast<int>(std::lround(st.shadow_dy)), *st.shadow);
    }
    cv.blend_mask(m, ox, oy, st.color);
}

// A label on a generic shape: dark on light colours, white with a dark outline on dark ones.
void generic_label(Canvas& cv, const json& p, const LabelPainter* painter, Rgba body, float cx,
                   float cy, float max_w, float max_h) {
    // Only `body` decides between dark and light text, so a panel with a second gradient colour is
    // judged by its first one. `labelColor` overrides the text colour, but the outline still
    // depends on the body alone.
    const std::string text = str(p, "label");
    if (text.empty()) return;
    LabelStyle st;
    st.px = static_cast<int>(num(p, "labelSize", max_h * 0.6f));
    st.bold = flag(p, "bold", true);
    st.max_w = max_w;
    st.max_h = max_h;
    const bool light = luminance(body) > 0.6f;
    st.color = color_or(p, "labelColor", light ? Rgba{0.2f, 0.22f, 0.3f, 1} : kWhite);
    if (!light) {
        st.outline = darker(body, 0.55f);
        st.outline_px = std::max(1.5f, st.px * 0.06f);
    }
    draw_label(cv, painter, text, cx, cy, st);
}

// ---- shapes ---------------------------------------------------------------------------------

// The soft white band across the top of a shape, inside `inside(x, y)` coverage.
template <class Inside>
void shine(Canvas& cv, Inside&& inside, float x0, float y0, float x1, float y1, float strength) {
    // The band is a pill, rounded by half its height, and its white fades downwards from
    // `strength` to 30% of it. Multiplying by `inside` keeps it from spilling over the shape's
    // edge.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    cv.fill(
        Box{x0, y0, x1, y1},
        [&](float x, float y) {
            return inside(x, y) * coverage(sd_round_box(x, y, cx, cy, hw, hh, hh));
        },
        [&](float, float y) {
            const float t = std::clamp((y - y0) / (y1 - y0), 0.f, 1.f);
            return with_alpha(kWhite, strength * (1 - t * 0.7f));
        });
}

// Paints border, body, shine and label in that order. `radius` and `shine_on` are the defaults
// that tell a panel from a pill, and the parameters may override both.
Image panel(int w, int h, const json& p, const LabelPainter* painter, float radius, bool shine_on) {
    Canvas cv(w, h);
    const Rgba body = color_or(p, "color", kWhite);
    const std::optional<Rgba> body2 = color_param(p, "color2");
    const auto border = color_param(p, "border");
    const float short_side = float(std::min(w, h));
    // A square panel without a border (a wall, the dimming veil) fills its picture edge to
    // edge: with the usual one-pixel margin for smooth edges, one covering the stage would
    // leave a thin frame of what lies beneath.
    const float margin = num(p, "radius", radius) <= 0 && !border ? 0.f : 1.f;
    // With a margin of 1 the outermost pixel centres lie half a pixel outside the edge and get
    // coverage 0. With a margin of 0 they lie half a pixel inside and get 1, so the picture is
    // filled right to its rim.
    const float hw = w / 2.f - margin, hh = h / 2.f - margin, cx = w / 2.f, cy = h / 2.f;
    const float r = std::clamp(num(p, "radius", radius), 0.f, std::min(hw, hh));
    const float bw = border ? std::clamp(num(p, "borderWidth", std::max(2.f, short_side * 0.04f)),
                                         0.f, std::min(hw, hh) - 1)
                            : 0.f;
    const auto paint_body = [&](float, float y) {
        return body2 ? mix(body, *body2, std::clamp((y - 1) / (h - 2.f), 0.f, 1.f)) : body;
    };
    // The inner corner is rounded by what the border leaves of the radius, so both curves share a
    // centre and the border keeps its width round the corner. It turns square once the border is
    // as wide as the radius.
    const float ir = std::max(0.f, r - bw);
    const auto inside = [&](float x, float y) {
        return box_coverage(x, y, cx, cy, hw - bw, hh - bw, ir);
    };
    if (bw > 0) {
        // Only the ring outside the body: a see-through body shows no border beneath it.
        cv.fill([&](float x,
                    float y) { return box_coverage(x, y, cx, cy, hw, hh, r) * (1 - inside(x, y)); },
                [&](float, float) { return *border; });
    }
    cv.fill(inside, paint_body);
    if (flag(p, "shine", shine_on)) {
        // The band sits in from the body by 16% of its shorter half size, at least 2 pixels, and
        // further in at the sides when corners are round. A plain 200 by 100 panel with radius 32
        // gets a band from about y 9 to y 43.
        const float m = std::max(2.f, std::min(hw - bw, hh - bw) * 0.16f);
        const float top = cy - (hh - bw) + m;
        shine(cv, inside, cx - (hw - bw) + m + ir * 0.4f, top, cx + (hw - bw) - m - ir * 0.4f,
              top + (hh - bw) * 0.7f, 0.28f);
    }
    // The room for text leaves out the border and part of the corners: 200 by 100 with radius 32
    // and no border allows ink of about 164 by 78.
    generic_label(cv, p, painter, body, cx, cy, (hw - bw - r * 0.3f) * 2 * 0.92f,
                  (hh - bw) * 2 * 0.8f);
    Image img = cv.finish();
    if (flag(p, "slice", true) && str(p, "label").empty()) {
        // The fixed margins must hold the whole corner, border included, plus 2 pixels of smooth
        // edge, since what lies between them is stretched. Radius 32 without a border gives 34.
        // They stop at half the picture, so opposite margins can't overlap.
        const int inset = static_cast<int>(std::ceil(r + bw)) + 2;
        const int sx = std::min(inset, w / 2), sy = std::min(inset, h / 2);
        img.slice[0] = img.slice[2] = sx;
        img.slice[1] = img.slice[3] = sy;
    }
    return img;
}

Image circle(int w, int h, const json& p, const LabelPainter* painter) {
    Canvas cv(w, h);
    const Rgba body = color_or(p, "color", Rgba{1, 0.8f, 0.25f, 1});
    const auto body2 = color_param(p, "color2");
    const auto border = color_param(p, "border");
    const float cx = w / 2.f, cy = h / 2.f, rx = w / 2.f - 1, ry = h / 2.f - 1;
    const float bw =
        border ? std::clamp(num(p, "borderWidth", std::max(2.f, std::min(rx, ry) * 0.08f)), 0.f,
                            std::min(rx, ry) - 1)
               : 0.f;
    // The border is a whole ellipse, and the body painted next covers all but its rim.
    if (bw > 0)
        cv.fill([&](float x, float y) { return coverage(sd_ellipse(x, y, cx, cy, rx, ry)); },
                [&](float, float) { return *border; });
    const auto inside = [&](float x, float y) {
        return coverage(sd_ellipse(x, y, cx, cy, rx - bw, ry - bw));
    };
    cv.fill(inside, [&](float, float y) {
        return body2 ? mix(body, *body2, std::clamp(y / h, 0.f, 1.f)) : body;
    });
    if (flag(p, "shine", true))
        cv.fill(
            around(cx, cy - (ry - bw) * 0.45f, (rx - bw) * 0.62f, (ry - bw) * 0.36f),
            [&](float x, float y) {
                return inside(x, y) * coverage(sd_ellipse(x, y, cx, cy - (ry - bw) * 0.45f,
                                                          (rx - bw) * 0.62f, (ry - bw) * 0.36f));
            },
            [&](float, float y) {
                const float t = std::clamp((y - (cy - ry)) / ry, 0.f, 1.f);
                return with_alpha(kWhite, 0.32f * (1 - t));
            });
    // Half of this box is 0.7 by 0.6 of the radii, and 0.49 + 0.36 is below 1, so its corners stay
    // within the ellipse and so does the text.
    generic_label(cv, p, painter, body, cx, cy, (rx - bw) * 1.4f, (ry - bw) * 1.2f);
    return cv.finish();
}

Image ring(int w, int h, const json& p) {
    Canvas cv(w, h);
    const Rgba c = color_or(p, "color", kWhite);
    const float cx = w / 2.f, cy = h / 2.f, rx = w / 2.f - 1, ry = h / 2.f - 1;
    // The default of 0.24 of the shorter radius is 12% of the short side. The clamp stops the ring
    // at a full disc.
    const float t =
        std::clamp(num(p, "thickness", std::min(rx, ry) * 0.24f), 1.f, std::min(rx, ry));
    cv.fill(
        [&](float x, float y) {
            const float d = sd_ellipse(x, y, cx, cy, rx, ry);
            // Keeps what is inside the outer edge but less than `t` deep. With t 10, a depth of 5
            // gives -5, within the ring, while a depth of 12 gives 2, which is the hole.
            return coverage(std::max(d, -(d + t)));
        },
        [&](float, float) { return c; });
    return cv.finish();
}

// The emblem at the left of a note: each value gets its own figure as well as its own colour.
void note_emblem(Canvas& cv, int pattern, float cx, float cy, float r, Rgba c) {
    switch (pattern % 4) {
        // The star is set slightly low because its top point reaches further from the centre than
        // its two bottom points do.
        case 0: {
            const auto v = star_points(cx, cy + r * 0.08f, r, r * 0.45f, 5);
            cv.fill(
                around(cx, cy, r * 1.1f, r * 1.1f),
                [&](float x, float y) { return coverage(sd_polygon(v, x, y) - r * 0.06f); },
                [&](float, float) { return c; });
            break;
        }
        case 1: {
            const std::vector<V2> v{
                {cx, cy - r}, {cx + r * 0.8f, cy}, {cx, cy + r}, {cx - r * 0.8f, cy}};
            cv.fill(
                around(cx, cy, r * 1.1f, r * 1.1f),
                [&](float x, float y) { return coverage(sd_polygon(v, x, y) - r * 0.05f); },
                [&](float, float) { return c; });
            break;
        }
        case 2: {  // flower: five petals round a centre
            cv.fill(
                around(cx, cy, r * 1.1f, r * 1.1f),
                [&](float x, float y) {
                    float d = std::hypot(x - cx, y - cy) - r * 0.32f;
                    // The petals sit on a circle of 0.58 `r`, the first one straight up. The
                    // smallest of the distances joins petals and centre into one outline with no
                    // seams between them.
                    for (int i = 0; i < 5; ++i) {
                        const float a = -kPi / 2 + i * 2 * kPi / 5;
                        d = std::min(d, std::hypot(x - cx - std::cos(a) * r * 0.58f,
                                                   y - cy - std::sin(a) * r * 0.58f) -
                                            r * 0.36f);
                    }
                    return coverage(d);
                },
                [&](float, float) { return c; });
            break;
        }
        default: {  // heart: two discs over a rounded point
            // The discs are a little closer together than their own width, so they overlap in the
            // middle, and the triangle below them closes the heart.
            const float lr = r * 0.47f;
            const std::vector<V2> tip{{cx - r * 0.86f, cy - r * 0.1f},
                                      {cx + r * 0.86f, cy - r * 0.1f},
                                      {cx, cy + r * 0.85f}};
            cv.fill(
                around(cx, cy, r * 1.1f, r * 1.1f),
                [&](float x, float y) {
                    float d = std::min(std::hypot(x - (cx - lr * 0.95f), y - (cy - r * 0.3f)) - lr,
                                       std::hypot(x - (cx + lr * 0.95f), y - (cy - r * 0.3f)) - lr);
                    d = std::min(d, sd_polygon(tip, x, y) - r * 0.04f);
                    return coverage(d);
                },
                [&](float, float) { return c; });
        }
    }
}

// Money comes in 1-2-5 steps, so the leading digit tells the values of one decade apart:
// 1, 10, 100 get the star, 2, 20 the flower, 5, 50 the diamond. Other labels are hashed.
int default_pattern(const std::string& label) {
    // Only plain digits with no leading zero go by the first digit: "25" gets the flower like "2".
    // Labels such as "007", "2.50" or an empty one are hashed.
    if (!label.empty() && label[0] >= '1' && label[0] <= '9' &&
        label.find_first_not_of("0123456789") == std::string::npos) {
        static constexpr int kByDigit[10] = {0, 0, 2, 3, 3, 1, 0, 2, 3, 1};
        return kByDigit[label[0] - '0'];
    }
    // A fixed hash rather than `std::hash`, so that a label gets the same figure on any platform.
    // The unsigned arithmetic wraps round by definition, which the hash depends on.
    unsigned h = 2166136261u;
    for (unsigned char c : label) h = (h ^ c) * 16777619u;
    return static_cast<int>(h % 4);
}

// Layers go from back to front: dark edge, body, wavy lines, thin frame, disc with its emblem, and
// last the value. The measures are mostly fractions of the height, so a wider note gains room for
// digits rather than larger ornaments.
Image note(int w, int h, const json& p, const LabelPainter* painter) {
    Canvas cv(w, h);
    const Rgba c = color_or(p, "color", Rgba{0.36f, 0.72f, 0.36f, 1});
    const Rgba accent = color_or(p, "accent", darker(c, 0.62f));
    const Rgba label_color = color_or(p, "labelColor", kWhite);
    const std::string label = str(p, "label");
    // A missing pattern reads as -1, and negative values in general hand the choice to the label.
    int pattern = static_cast<int>(num(p, "pattern", -1));
    if (pattern < 0) pattern = default_pattern(label);
    const float cx = w / 2.f, cy = h / 2.f, hw = w / 2.f - 1, hh = h / 2.f - 1;
    const float r = h * 0.09f, b = std::max(2.f, h * 0.045f);

    cv.fill([&](float x, float y) { return box_coverage(x, y, cx, cy, hw, hh, r); },
            [&](float, float) { return accent; });
    const auto inside = [&](float x, float y) {
        return box_coverage(x, y, cx, cy, hw - b, hh - b, std::max(1.f, r - b));
    };
    cv.fill(inside,
            [&](float, float y) { return mix(lighter(c, 0.22f), c, std::clamp(y / h, 0.f, 1.f)); });
    // Fine wavy lines, the mark of paper money.
    const float amp = h * 0.06f, freq = 2 * kPi * 2.5f / w, half = 0.6f + h * 0.005f;
    for (int k = 0; k < 3; ++k) {
        const float base = h * (0.27f + 0.23f * k), phase = k * 1.7f;
        cv.fill(
            Box{0, base - amp - half - 1, float(w), base + amp + half + 1},
            [&](float x, float y) {
                const float f = base + amp * std::sin(x * freq + phase);
                const float slope = amp * freq * std::cos(x * freq + phase);
                // The vertical gap to the curve is divided by its steepness to approximate the
                // distance across the line. Without that the strokes would look thicker where the
                // wave climbs.
                const float d = std::fabs(y - f) / std::sqrt(1 + slope * slope) - half;
                return inside(x, y) * coverage(d);
            },
            [&](float, float) { return with_alpha(kWhite, 0.2f); });
    }
    const float fi = h * 0.1f, ft = std::max(1.5f, h * 0.018f);
    cv.fill(
        [&](float x, float y) {
            // Skips the large middle, where the thin frame can't reach, before the costlier
            // distance is worked out. Taking off `r` as well keeps the rounded corners out of the
            // shortcut.
            if (std::fabs(x - cx) < hw - fi - ft - r && std::fabs(y - cy) < hh - fi - ft - r)
                return 0.f;
            const float d =
                sd_round_box(x, y, cx, cy, hw - fi, hh - fi, std::max(1.f, r - fi * 0.5f));
            return coverage(std::fabs(d) - ft / 2);
        },
        [&](float, float) { return with_alpha(kWhite, 0.5f); });

    const float er = h * 0.29f;
    // The disc keeps clear of the frame, but on narrow notes it moves left with the width. At 200
    // by 100 both terms come to 48.
    const float ex = std::min(w * 0.24f, cx - hw + fi + er + h * 0.08f);
    cv.fill(
        around(ex, cy, er, er),
        [&](float x, float y) { return coverage(std::hypot(x - ex, y - cy) - er); },
        [&](float, float) { return lighter(c, 0.5f); });
    cv.fill(
        around(ex, cy, er + ft, er + ft),
        [&](float x, float y) {
            return coverage(std::fabs(std::hypot(x - ex, y - cy) - er) - ft / 2);
        },
        [&](float, float) { return with_alpha(accent, 0.6f); });
    note_emblem(cv, pattern, ex, cy, er * 0.62f, darker(c, 0.85f));

    // The digits are centred in the space between the disc and the frame, not on the note. At 200
    // by 100 that space runs from 81 to about 187, so the text centres on 134 and may be about 98
    // wide.
    const float lx0 = ex + er + h * 0.04f, lx1 = cx + hw - fi - ft;
    LabelStyle st;
    st.px = static_cast<int>(h * 0.62f);
    st.max_w = (lx1 - lx0) * 0.92f;
    st.max_h = h * 0.6f;
    st.color = label_color;
    st.outline = accent;
    st.outline_px = std::max(1.5f, h * 0.04f);
    st.shadow = with_alpha(darker(accent, 0.6f), 0.5f);
    st.shadow_dy = h * 0.03f;
    draw_label(cv, painter, label, (lx0 + lx1) / 2, cy, st);
    return cv.finish();
}

// A coin's outline as a distance for an outline of radius 1 round (0, 0); negative inside.
// "round" is drawn by its own exact formula in coin(), so the game's own coins stay as they were.
struct Outline {
    enum Kind { Round, Scalloped, Notched, Curved, Polygon } kind = Round;
    int n = 0;
    std::vector<V2> corners;  // Curved: the arcs' centres; Polygon: the corners

    static Outline parse(const json& p) {
        Outline o;
        const std::string k = str(p, "outline", "round");
        o.n = std::clamp(static_cast<int>(num(p, "sides", 7)), 3, 64);
        if (k == "scalloped") o.kind = Scalloped;
        if (k == "notched") o.kind = Notched;
        if (k == "polygon") o.kind = Polygon;
        if (k == "curved") o.kind = Curved, o.n |= 1;  // a curved-sided coin has an odd count
        // Corners from the top; a curved polygon's width is the same 2 every way, so its corners
        // lie a little outside the unit circle and it is moved down to sit in the middle.
        const float rv = o.kind == Curved ? 1 / std::sin((o.n - 1) * kPi / (2 * o.n)) : 1.f;
        const float dy = o.kind == Curved ? rv - 1 : 0;
        for (int i = 0; o.kind == Curved || o.kind == Polygon ? i < o.n : false; ++i) {
            const float a = -kPi / 2 + i * 2 * kPi / o.n + (o.kind == Polygon ? kPi / o.n : 0);
            o.corners.push_back({rv * std::cos(a), rv * std::sin(a) + dy});
        }
        return o;
    }
    float unit(float x, float y) const {
        const float r = std::hypot(x, y);
        switch (kind) {
            case Scalloped: {
                const float a = std::atan2(y, x);
                return r - (1 - 0.045f * (1 - std::cos(n * a)) / 2);
            }
            case Notched: {
                float d = r - 1;
                for (int i = 0; i < n; ++i) {
                    const float a = -kPi / 2 + i * 2 * kPi / n;
                    d = std::max(d, 0.1f - std::hypot(x - std::cos(a), y - std::sin(a)));
                }
                return d;
            }
            case Curved: {
                float d = -1e9f;
                for (const V2& c : corners) d = std::max(d, std::hypot(x - c.x, y - c.y) - 2);
                return d;
            }
            case Polygon:
                return sd_polygon(corners, x, y);
            case Round:
                break;
        }
        return r - 1;
    }
};

Image coin(int w, int h, const json& p, const LabelPainter* painter) {
    Canvas cv(w, h);
    const Rgba c = color_or(p, "color", Rgba{0.96f, 0.77f, 0.26f, 1});
    const Rgba rim = color_or(p, "rim", darker(c, 0.74f));
    const auto centre = color_param(p, "color2");
    const Rgba label_color = color_or(p, "labelColor", darker(rim, 0.5f));
    const int ridges = std::clamp(static_cast<int>(num(p, "ridges", 48)), 0, 400);
    const float d = float(std::min(w, h)), cx = w / 2.f, cy = h / 2.f, R = d / 2 - 1;
    const Outline outline = Outline::parse(p);
    // The outline at radius r, in pixels.
    const auto sd = [&](float x, float y, float r) {
        if (outline.kind == Outline::Round) return std::hypot(x - cx, y - cy) - r;
        return outline.unit((x - cx) / r, (y - cy) / r) * r;
    };

    const auto disc = [&](float x, float y) { return coverage(sd(x, y, R)); };
    cv.fill(disc,
            [&](float, float y) { return mix(lighter(rim, 0.2f), darker(rim, 0.85f), y / h); });
    if (ridges) {  // the reeded edge: fine grooves across the rim
        cv.fill(
            [&](float x, float y) {
                if (sd(x, y, R * 0.8f) < 0) return 0.f;  // the face covers it
                const float a = std::atan2(y - cy, x - cx) / (2 * kPi) * ridges;
                const float groove = std::fabs(a - std::round(a)) * (2 * kPi * R / ridges);
                return disc(x, y) * coverage(groove - std::max(0.6f, d * 0.008f));
            },
            [&](float, float) { return with_alpha(darker(rim, 0.7f), 0.45f); });
    }
    const float rf = R * 0.83f;
    if (flag(p, "groove", false)) {  // a line round the smooth edge
        const float t = std::max(1.2f, d * 0.018f);
        cv.fill(
            [&](float x, float y) { return coverage(std::fabs(sd(x, y, (R + rf) / 2)) - t / 2); },
            [&](float, float) { return with_alpha(darker(rim, 0.6f), 0.8f); });
    }
    const auto face = [&](float x, float y) { return coverage(sd(x, y, rf)); };
    const auto metal = [&](Rgba m) {
        return [&, m](float x, float y) {
            const float t = std::clamp(((x - cx) + (y - cy)) / (4 * rf) + 0.5f, 0.f, 1.f);
            return mix(lighter(m, 0.35f), darker(m, 0.88f), t);
        };
    };
    cv.fill(face, metal(c));
    if (centre) {
        const float rc = rf * 0.72f;
        cv.fill([&](float x, float y) { return coverage(std::hypot(x - cx, y - cy) - rc); },
                metal(*centre));
    } else {
        const float t = std::max(1.2f, d * 0.016f);
        cv.fill(
            [&](float x, float y) {
                const float d = sd(x, y, rf * 0.88f);
                return std::fabs(d) > t ? 0.f : coverage(std::fabs(d) - t / 2);
            },
            [&](float, float) { return with_alpha(rim, 0.55f); });
    }
    LabelStyle st;
    st.px = static_cast<int>(d * 0.5f);
    st.max_w = rf * 1.4f;
    st.max_h = rf * 1.05f;
    st.color = label_color;
    st.shadow = with_alpha(kWhite, 0.55f);  // reads as stamped into the metal
    st.shadow_dy = std::max(1.f, d * 0.014f);
    draw_label(cv, painter, str(p, "label"), cx, cy, st);
    cv.fill(
        around(cx - rf * 0.22f, cy - rf * 0.5f, rf * 0.55f, rf * 0.28f),
        [&](float x, float y) {
            return face(x, y) * coverage(sd_ellipse(x, y, cx - rf * 0.22f, cy - rf * 0.5f,
                                                    rf * 0.55f, rf * 0.28f));
        },
        [&](float, float) { return with_alpha(kWhite, 0.26f); });
    return cv.finish();
}

Image star(int w, int h, const json& p) {
    Canvas cv(w, h);
    const Rgba c = color_or(p, "color", Rgba{1, 0.8f, 0.16f, 1});
    const Rgba border = color_or(p, "border", darker(c, 0.78f));
    const int points = std::clamp(static_cast<int>(num(p, "points", 5)), 3, 12);
    const float inner = std::clamp(num(p, "inner", 0.5f), 0.15f, 0.95f);
    const float d = float(std::min(w, h)), round = d * 0.05f;
    const float bw = std::clamp(num(p, "borderWidth", d * 0.055f), 0.f, d * 0.2f);
    // Rounding grows the star outwards by `round`, so the points are drawn that much shorter. At
    // 100 pixels the radius is 44 and the rounding 5, which puts the tips at 49, a pixel short of
    // the picture's edge.
    const float ro = d / 2 - 1 - round;
    // The outer points reach lower than the top point; centre the figure's height in the box.
    const float bottom = ro * std::cos(kPi / points);
    const float cx = w / 2.f, cy = h / 2.f + (ro - bottom) / 2;
    const auto v = star_points(cx, cy, ro, ro * inner, points);
    const auto sd = [&](float x, float y) { return sd_polygon(v, x, y) - round; };
    if (bw > 0)
        cv.fill([&](float x, float y) { return coverage(sd(x, y)); },
                [&](float, float) { return border; });
    // Adding `bw` to the distance moves the outline inwards, leaving a band of the border colour
    // showing round the star.
    const auto inside = [&](float x, float y) { return coverage(sd(x, y) + bw); };
    cv.fill(inside, [&](float, float y) {
        return mix(lighter(c, 0.3f), c, std::clamp((y - (cy - ro)) / (2 * ro), 0.f, 1.f));
    });
    if (flag(p, "shine", true))
        cv.fill(
            around(cx, cy - ro * 0.35f, ro * 0.45f, ro * 0.3f),
            [&](float x, float y) {
                return inside(x, y) *
                       coverage(sd_ellipse(x, y, cx, cy - ro * 0.35f, ro * 0.45f, ro * 0.3f));
            },
            [&](float, float) { return with_alpha(kWhite, 0.3f); });
    return cv.finish();
}

Image belt(int w, int h, const json& p) {
    Canvas cv(w, h);
    const Rgba c = color_or(p, "color", Rgba{0.32f, 0.35f, 0.42f, 1});
    const Rgba c2 = color_or(p, "color2", Rgba{0.44f, 0.48f, 0.56f, 1});
    const float stripe = std::max(2.f, num(p, "stripe", h * 0.45f));
    const float slant = num(p, "slant", 0.5f);
    const int frames = std::max(1, static_cast<int>(num(p, "frames", 4)));
    const int frame = static_cast<int>(num(p, "frame", 0));
    // The doubled remainder brings negative frame numbers into range: with 4 frames, -1 becomes 3.
    // With a stripe of 20 the period is 40, and frame 1 shifts by 10. Frame 4 equals frame 0, so
    // the loop closes without a jump.
    const float period = stripe * 2,
                offset = period * float(((frame % frames) + frames) % frames) / frames;
    const float cx = w / 2.f, cy = h / 2.f, hw = w / 2.f - 1, hh = h / 2.f - 1;
    const float r = std::clamp(num(p, "radius", h * 0.22f), 0.f, std::min(hw, hh));
    const float lip = std::max(2.f, h * 0.1f);
    const auto body = [&](float x, float y) { return box_coverage(x, y, cx, cy, hw, hh, r); };
    cv.fill(body, [&](float, float) { return c; });
    const float k = std::sqrt(1 + slant * slant);
    cv.fill(
        Box{0, lip, float(w), h - lip},
        [&](float x, float y) {
            if (y < lip || y > h - lip) return 0.f;
            // `u` is the position within one period, shifted by row to make the stripes slant.
            // `fmod` keeps the sign of its input, so negative results are moved up by a period.
            float u = std::fmod(x + slant * (y - cy) - offset, period);
            if (u < 0) u += period;
            const float d1 = std::fabs(u - stripe / 2) - stripe / 2;
            // The second distance is to the same stripe one period on. Without it the stripe's
            // left edge would lose its smoothing where `u` wraps: with period 40, u 39.9 is 19.9
            // from the first copy but 0.1 from the next.
            const float d2 = std::fabs(u - period - stripe / 2) - stripe / 2;
            // `u` is measured along the row, so dividing by `k` turns it into the distance across
            // the slanted edge and keeps the smoothing one pixel wide.
            return body(x, y) * coverage(std::min(d1, d2) / k);
        },
        [&](float, float) { return c2; });
    cv.fill(
        Box{0, 0, float(w), lip + 1},
        [&](float x, float y) { return body(x, y) * coverage(y - lip); },
        [&](float, float) { return lighter(c, 0.3f); });
    cv.fill(
        Box{0, h - lip - 1, float(w), float(h)},
        [&](float x, float y) { return body(x, y) * coverage(h - lip - y); },
        [&](float, float) { return darker(c, 0.7f); });
    return cv.finish();
}

Image soft_shadow(int w, int h, const json& p) {
    Canvas cv(w, h);
    const Rgba c = color_or(p, "color", Rgba{0, 0, 0, 0.3f});
    const float soft = std::clamp(num(p, "softness", 0.6f), 0.01f, 1.f);
    const float cx = w / 2.f, cy = h / 2.f, rx = w / 2.f - 1, ry = h / 2.f - 1;
    cv.fill(
        [&](float x, float y) {
            const float nx = (x - cx) / rx, ny = (y - cy) / ry;
            const float k = std::sqrt(nx * nx + ny * ny);
            // Full strength holds out to 1 - `soft` of the radius, then an S-shaped curve takes it
            // to zero at the rim with no visible start or end. With 0.6 the fade runs from 0.4 of
            // the radius outwards. The lower bound on `soft` avoids a division by zero.
            const float t = std::clamp((1 - k) / soft, 0.f, 1.f);
            return t * t * (3 - 2 * t);
        },
        [&](float, float) { return c; });
    return cv.finish();
}

Image bubble(int w, int h, const json& p) {
    Canvas cv(w, h);
    const Rgba body = color_or(p, "color", kWhite);
    const Rgba border = color_or(p, "border", Rgba{0.78f, 0.83f, 0.9f, 1});
    const std::string tail = str(p, "tail", "left");
    const float ts = tail == "none" ? 0.f : std::clamp(num(p, "tailSize", h * 0.2f), 0.f, h * 0.5f);
    // The body takes the top of the picture and leaves `ts` below it for the tail. At height 100
    // with the default tail of 20, the half height is 39 and the body spans 1 to 79.
    const float bh = (h - ts) / 2.f - 1, hw = w / 2.f - 1, cx = w / 2.f, cy = 1 + bh;
    const float r = std::clamp(num(p, "radius", std::min(hw, bh) * 0.45f), 0.f, std::min(hw, bh));
    const float bw =
        std::clamp(num(p, "borderWidth", std::max(2.f, std::min(w, h) * 0.03f)), 0.f, bh * 0.5f);
    // An unrecognised `tail` value counts as "left", both here and in the lean.
    const float tx = tail == "right" ? w * 0.72f : tail == "center" ? w * 0.5f : w * 0.28f;
    const float lean = tail == "right" ? ts * 0.35f : tail == "center" ? 0.f : -ts * 0.35f;
    // The tail's base starts inside the body, above its lower edge, so the two overlap and no gap
    // opens between them.
    const std::vector<V2> tri{{tx - ts * 0.55f, cy + bh - r * 0.5f - 1},
                              {tx + ts * 0.55f, cy + bh - r * 0.5f - 1},
                              {tx + lean, h - 1.5f}};
    const auto sd = [&](float x, float y) {
        float d = sd_round_box(x, y, cx, cy, hw, bh, r);
        // The smaller distance joins body and tail into one outline, so the border runs round
        // both. A bubble without a tail leaves the triangle out, as it would have shrunk to a
        // line.
        if (ts > 0) d = std::min(d, sd_polygon(tri, x, y));
        return d;
    };
    if (bw > 0)
        cv.fill([&](float x, float y) { return coverage(sd(x, y)); },
                [&](float, float) { return border; });
    cv.fill([&](float x, float y) { return coverage(sd(x, y) + bw); },
            [&](float, float) { return body; });
    return cv.finish();
}

// Drawn at the size it is shown, the splash's logo stays sharp where the emoji, a small bitmap,
// went soft when scaled up.
Image cart(int w, int h, const json& p) {
    Canvas cv(w, h);
    const Rgba body = color_or(p, "color", Rgba{1, 0.36f, 0.55f, 1});
    const Rgba holes = color_or(p, "color2", lighter(body, 0.62f));
    const Rgba frame = color_or(p, "frame", Rgba{0.36f, 0.42f, 0.5f, 1});
    const Rgba grip = color_or(p, "grip", Rgba{0.2f, 0.56f, 0.9f, 1});
    const Rgba tyre = color_or(p, "wheel", Rgba{0.22f, 0.25f, 0.29f, 1});
    // A square figure centred in the picture; (u, v) run 0..1 across it from the handle's side,
    // which is on the right, as on the game's other carts.
    const float d = std::max(2.f, std::min(w, h) - 2.f), ox = (w - d) / 2, oy = (h - d) / 2;
    // `u` is mirrored: 0 is the right edge and 1 the left. Boxes built from two such points must
    // therefore sort their corners, as `box` does.
    const auto at = [&](float u, float v) { return V2{ox + (1 - u) * d, oy + v * d}; };
    const auto box = [&](V2 a, V2 b, float pad) {
        return Box{std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::max(a.x, b.x) + pad,
                   std::max(a.y, b.y) + pad};
    };
    const auto bar = [&](V2 a, V2 b, float half, Rgba c) {
        cv.fill(
            box(a, b, half + 1),
            [&](float x, float y) { return coverage(sd_segment(x, y, a, b) - half); },
            [&](float, float) { return c; });
    };
    const float thick = d * 0.034f;
    // The frame: from the handle down along the basket's back to the bar the wheels hang on.
    const V2 handle = at(0.2f, 0.19f), foot = at(0.34f, 0.75f), toe = at(0.86f, 0.75f);
    bar(handle, foot, thick, frame);
    // The basket, a trapezoid with rounded corners, lighter at the top, and its grid of holes.
    const Convex basket({at(0.25f, 0.29f), at(0.96f, 0.29f), at(0.86f, 0.65f), at(0.35f, 0.65f)});
    const float round = d * 0.03f, rim = d * 0.026f;
    // The band is the rounding plus a pixel: beyond it the coverage is zero, so the cheaper
    // edge-line distance will do.
    const auto sd_basket = [&](float x, float y) { return basket.sd(x, y, round + 1) - round; };
    // The basket's top edge is its widest, so its two ends and the y of the bottom edge bound the
    // whole trapezoid.
    const Box around_basket = box(basket.v[0], {basket.v[1].x, basket.v[2].y}, round + 2);
    cv.fill(
        around_basket, [&](float x, float y) { return coverage(sd_basket(x, y)); },
        [&](float, float) { return darker(body, 0.72f); });
    const float top = basket.v[0].y, depth = basket.v[2].y - top;
    cv.fill(
        around_basket, [&](float x, float y) { return coverage(sd_basket(x, y) + rim); },
        [&](float, float y) {
            return mix(lighter(body, 0.25f), body, std::clamp((y - top) / depth, 0.f, 1.f));
        });
    const V2 tl = at(0.3f, 0.335f), tr = at(0.91f, 0.335f), br = at(0.83f, 0.605f),
             bl = at(0.38f, 0.605f);
    // Maps a unit square onto the grid's trapezoid, first along the top and bottom edges by `u`
    // and then between them by `v`. The holes thus lean with the basket's sides and narrow towards
    // the bottom.
    const auto inner = [&](float u, float v) {
        const V2 a{tl.x + (tr.x - tl.x) * u, tl.y + (tr.y - tl.y) * u};
        const V2 b{bl.x + (br.x - bl.x) * u, bl.y + (br.y - bl.y) * u};
        return V2{a.x + (b.x - a.x) * v, a.y + (b.y - a.y) * v};
    };
    constexpr int kColumns = 4, kRows = 2;
    const float gu = 0.025f, gv = 0.05f, hole_round = d * 0.012f;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            // `gu` and `gv` are taken from both sides of a cell, leaving bars twice as wide
            // between holes. The first column runs from 0.025 to 0.225.
            const float u0 = float(col) / kColumns + gu, u1 = float(col + 1) / kColumns - gu;
            const float v0 = float(row) / kRows + gv, v1 = float(row + 1) / kRows - gv;
            const Convex hole({inner(u0, v0), inner(u1, v0), inner(u1, v1), inner(u0, v1)});
            // Starts inside out, so the first corner sets the bounds.
            Box around_hole{1e9f, 1e9f, -1e9f, -1e9f};
            for (const V2& c : hole.v)
                around_hole = {std::min(around_hole.x0, c.x - 2), std::min(around_hole.y0, c.y - 2),
                               std::max(around_hole.x1, c.x + 2),
                               std::max(around_hole.y1, c.y + 2)};
            cv.fill(
                around_hole,
                [&](float x, float y) { return coverage(hole.sd(x, y, 1) + hole_round); },
                [&](float, float) { return holes; });
        }
    // The bar under the basket, the wheels' stems, the wheels, and last the handle's grip.
    bar(foot, toe, thick, frame);
    // Each wheel is a stem, then a tyre over its lower end, then a hub. They come after the lower
    // bar so that the stems join it without a gap.
    for (float u : {0.42f, 0.79f}) {
        const V2 c = at(u, 0.86f);
        bar(at(u, 0.75f), c, thick * 0.7f, frame);
        const float r = d * 0.075f;
        cv.fill(
            around(c.x, c.y, r + 1, r + 1),
            [&](float x, float y) { return coverage(sd_ellipse(x, y, c.x, c.y, r, r)); },
            [&](float, float) { return tyre; });
        cv.fill(
            around(c.x, c.y, r * 0.45f + 1, r * 0.45f + 1),
            [&](float x, float y) {
                return coverage(sd_ellipse(x, y, c.x, c.y, r * 0.4f, r * 0.4f));
            },
            [&](float, float) {
                return Rgba{0.8f, 0.83f, 0.87f, 1};
            });
    }
    bar(at(0.07f, 0.19f), handle, thick * 1.5f, grip);
    return cv.finish();
}

}  // namespace

// Returns nothing for input it can't read, and callers then use their own default. Named colours
// aren't known; a string has to start with '#'.
std::optional<Rgba> parse_color(const nlohmann::json& v) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.empty() || s[0] != '#') return std::nullopt;
        std::string hex = s.substr(1);
        // The short form doubles each digit: "f80" becomes "ff8800".
        if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // `std::stoi` throws on text that doesn't start with a number and ignores what follows
        // one, so the digits are checked beforehand.
        if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        const auto part = [&](size_t i) {
            return std::stoi(hex.substr(i, 2), nullptr, 16) / 255.f;
        };
        return Rgba{part(0), part(2), part(4), hex.size() == 8 ? part(6) : 1.f};
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        bool bytes = false;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return std::nullopt;
            c[i] = v[i].get<float>();
            // One component above 1 marks the whole array as 0..255: [255, 128, 0] is orange,
            // while [1, 1, 1] is white and not nearly black.
            bytes |= c[i] > 1.f;
        }
        if (bytes) {
            // Stops at the given components, so an alpha that was left out stays 1 and isn't
            // divided.
            for (size_t i = 0; i < v.size(); ++i) c[i] /= 255.f;
        }
        for (float& x : c) x = std::clamp(x, 0.f, 1.f);
        return Rgba{c[0], c[1], c[2], c[3]};
    }
    return std::nullopt;
}

Image draw_shape(const std::string& shape, int w, int h, const nlohmann::json& params,
                 const LabelPainter* labels, std::string* warning) {
    // The lower limit keeps half sizes less the one-pixel margin from going negative, and the
    // upper one bounds the memory a request can take.
    w = std::clamp(w, 2, 4096);
    h = std::clamp(h, 2, 4096);
    if (shape == "panel") return panel(w, h, params, labels, 32, false);
    if (shape == "pill") return panel(w, h, params, labels, std::min(w, h) / 2.f, true);
    if (shape == "circle") return circle(w, h, params, labels);
    if (shape == "ring") return ring(w, h, params);
    if (shape == "note") return note(w, h, params, labels);
    if (shape == "coin") return coin(w, h, params, labels);
    if (shape == "star") return star(w, h, params);
    if (shape == "belt") return belt(w, h, params);
    if (shape == "shadow") return soft_shadow(w, h, params);
    if (shape == "bubble") return bubble(w, h, params);
    if (shape == "cart") return cart(w, h, params);
    if (warning) *warning = "unknown shape \"" + shape + "\", drawn as a grey panel";
    return panel(w, h, json{{"color", "#b0b8c4"}}, nullptr, 16, false);
}

// As panel() paints it: opaque colours, and past the rounded corners, the seam inside the
// border and a few pixels of smoothing and filtering, opaque throughout.
OpaqueInside opaque_inside(const std::string& shape, int w, int h, const nlohmann::json& p) {
    constexpr int kSmallest = 16;
    if (shape != "panel" || w < kSmallest || h < kSmallest) return {};
    w = std::min(w, 4096);
    h = std::min(h, 4096);
    const Rgba body = color_or(p, "color", kWhite);
    const std::optional<Rgba> body2 = color_param(p, "color2"), border = color_param(p, "border");
    if (body.a < 1 || (body2 && body2->a < 1) || (border && border->a < 1)) return {};
    const float hw = w / 2.f - 1, hh = h / 2.f - 1;
    const float r = std::clamp(num(p, "radius", 32), 0.f, std::min(hw, hh));
    const float bw = border
                         ? std::clamp(num(p, "borderWidth", std::max(2.f, std::min(w, h) * 0.04f)),
                                      0.f, std::min(hw, hh) - 1)
                         : 0.f;
    OpaqueInside o;
    o.corner = std::max(r, bw) + 4;
    o.edge = bw + 4;
    if (2 * o.corner >= std::min(w, h)) return {};
    if (flag(p, "slice", true) && str(p, "label").empty()) {
        const int inset = static_cast<int>(std::ceil(r + bw)) + 2;
        o.slice_x = std::min(inset, w / 2);
        o.slice_y = std::min(inset, h / 2);
    }
    return o;
}

// Gives transparent pixels the average colour of their coloured neighbours while their alpha stays
// 0, moving outwards one pixel per pass. `argb` must hold `w` times `h` straight-colour pixels;
// pixels that aren't fully transparent don't change.
void bleed_edges(std::vector<uint32_t>& argb, int w, int h, int passes) {
    // Kept apart from the alpha, because a pixel filled by an earlier pass counts as coloured
    // although its alpha is still 0.
    std::vector<uint8_t> known(argb.size());
    for (size_t i = 0; i < argb.size(); ++i) known[i] = (argb[i] >> 24) != 0;
    std::vector<size_t> newly;
    for (int pass = 0; pass < passes; ++pass) {
        newly.clear();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (known[i]) continue;
                uint32_t r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        const size_t j = static_cast<size_t>(yy) * w + xx;
                        if (!known[j]) continue;
                        r += argb[j] >> 16 & 0xFF;
                        g += argb[j] >> 8 & 0xFF;
                        b += argb[j] & 0xFF;
                        ++n;
                    }
                // No coloured neighbour yet, so the pixel waits for a later pass; this also avoids
                // dividing by zero.
                if (!n) continue;
                argb[i] = (r / n) << 16 | (g / n) << 8 | (b / n);  // alpha stays 0
                newly.push_back(i);
            }
        // Nothing was added, so further passes wouldn't add anything either: the picture is
        // filled, or it was wholly transparent from the start.
        if (newly.empty()) break;
        // Marked only after the full scan. Marking them at once would let colour run right and
        // down across the picture within a single pass, following the scan order.
        for (size_t i : newly) known[i] = 1;
    }
}

}  // namespace tt::sdl
