/*
 * Rounds a draw list to whole output pixels, compares it with the last kept frame and works out
 * which rectangles must be painted again. A frame goes through take(), then set_extent() for its
 * changed items, then dirty(), and last keep(), which makes it the frame the next one is compared
 * with. keep() swaps the buffers, so the new extents have to be read before it.
 */
#include "FrameDiff.h"

#include <algorithm>
#include <cmath>

namespace tt::sdl {

namespace {

int32_t whole(float v) {
    return static_cast<int32_t>(std::lround(v));
}

// Each channel is clamped and rounded, red in the top byte: 0.5 becomes 128. colour_of() gives
// 128/255, which rounds to 128 again, so drawing the rounded colour does not shift it.
uint32_t bytes(const Color& c) {
    const auto b = [](float v) { return static_cast<uint32_t>(std::lround(clamp01(v) * 255.f)); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

Color colour_of(uint32_t rgba) {
    const auto f = [&](int shift) { return float((rgba >> shift) & 0xFF) / 255.f; };
    return {f(24), f(16), f(8), f(0)};
}

bool same_box(const Letterbox& a, const Letterbox& b) {
    return a.scale == b.scale && a.offset_x == b.offset_x && a.offset_y == b.offset_y;
}

SDL_Rect grown(const SDL_Rect& r, int by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

}  // namespace

void pixel_item(const DrawItem& it, const Letterbox& lb, PixelItem& out, DrawItem& drawn) {
    const float s = lb.scale > 0 ? lb.scale : 1;
    out.kind = it.kind;
    out.sprite = it.kind == DrawItem::Kind::Sprite ? it.sprite : -1;
    // Both edges are rounded, not the width, so neighbours that share an edge still meet: at scale
    // 0.5 with no offset, x 3 and w 4 give edges 1.5 and 3.5, rounded to 2 and 4, and an item
    // starting at 7 also starts at 4.
    out.x0 = whole(lb.out_x(it.x));
    out.y0 = whole(lb.out_y(it.y));
    out.x1 = whole(lb.out_x(it.x + it.w));
    out.y1 = whole(lb.out_y(it.y + it.h));
    out.rotation = whole(std::fmod(it.rotation, 360.f) * 10);
    out.scale = whole(it.scale * 1000);
    out.rgba = bytes(it.color);
    out.fill = it.kind == DrawItem::Kind::Sprite ? it.fill : FillMethod::None;
    const float pw = float(out.x1 - out.x0), ph = float(out.y1 - out.y0);
    // The fill's length in pixels, the whole perimeter for a radial one. A horizontal fill of
    // 0.503 on a 200 pixel box is 100.6, kept as 101 and drawn as 0.505.
    const float along = out.fill == FillMethod::Horizontal  ? std::fabs(pw)
                        : out.fill == FillMethod::Vertical  ? std::fabs(ph)
                        : out.fill == FillMethod::Radial360 ? 2 * (std::fabs(pw) + std::fabs(ph))
                                                            : 0;
    out.filled = along > 0 ? whole(clamp01(it.fill_amount) * along) : 0;
    const bool text = it.kind == DrawItem::Kind::Text;
    out.font_px = text ? whole(it.font_size * s) : 0;
    out.align = text ? it.align : TextAlign::Center;
    out.bold = text && it.bold;
    out.wrap = text && it.wrap;
    if (!text || !it.text)
        out.text.clear();
    else if (out.text != *it.text)
        out.text = *it.text;

    drawn = it;
    drawn.x = (float(out.x0) - lb.offset_x) / s;
    drawn.y = (float(out.y0) - lb.offset_y) / s;
    drawn.w = pw / s;
    drawn.h = ph / s;
    drawn.rotation = float(out.rotation) / 10;
    drawn.scale = float(out.scale) / 1000;
    drawn.color = colour_of(out.rgba);
    if (along > 0) drawn.fill_amount = float(out.filled) / along;
    if (text) drawn.font_size = float(out.font_px) / s;
}

bool FrameDiff::take(const DrawList& list, const Letterbox& lb) {
    const size_t n = list.items.size(), m = kept_items_.size();
    lb_ = lb;
    clear_ = list.clear;
    drawn_.clear = list.clear;
    items_.resize(n);
    drawn_.items.resize(n);
    for (size_t i = 0; i < n; ++i) pixel_item(list.items[i], lb, items_[i], drawn_.items[i]);
    extents_.assign(n, SDL_Rect{0, 0, 0, 0});
    changed_.clear();
    gone_.clear();
    comparable_ = kept_ && same_box(lb, kept_lb_) && bytes(list.clear) == bytes(kept_clear_);
    if (!comparable_) {
        for (size_t i = 0; i < n; ++i) changed_.push_back(i);
        return true;
    }
    // The same items at both ends; between them, pairs where as many are left, else all.
    size_t head = 0, tail = 0;
    while (head < n && head < m && items_[head] == kept_items_[head]) ++head;
    // The bounds stop a kept item from matching twice: with A kept and A A new, the head takes the
    // first A and leaves none for the tail.
    while (tail < n - head && tail < m - head && items_[n - 1 - tail] == kept_items_[m - 1 - tail])
        ++tail;
    // Matched items may get no set_extent() before keep(), so their rectangles are carried over
    // for the next comparison.
    for (size_t i = 0; i < head; ++i) extents_[i] = kept_extents_[i];
    for (size_t k = 0; k < tail; ++k) extents_[n - 1 - k] = kept_extents_[m - 1 - k];
    const size_t left_new = n - head - tail, left_old = m - head - tail;
    // With A B D kept and A X Y D new, X and Y are changed and B's rectangle is gone.
    for (size_t k = 0; k < std::max(left_new, left_old); ++k) {
        const size_t i = head + k;
        if (left_new == left_old && items_[i] == kept_items_[i]) {
            extents_[i] = kept_extents_[i];
            continue;
        }
        if (k < left_new) changed_.push_back(i);
        if (k < left_old) gone_.push_back(kept_extents_[i]);
    }
    return !changed_.empty() || !gone_.empty();
}

std::vector<SDL_Rect> FrameDiff::dirty(const SDL_Rect& screen) const {
    std::vector<SDL_Rect> rects;
    const auto add = [&](const SDL_Rect& r) {
        SDL_Rect in;
        if (r.w > 0 && r.h > 0 && SDL_IntersectRect(&r, &screen, &in)) rects.push_back(in);
    };
    for (const SDL_Rect& r : gone_) add(r);
    for (size_t i : changed_) add(extents_[i]);
    // Rectangles that touch or nearly do become one: fewer passes over the list, and an item
    // that moves a little is one rectangle, not two.
    constexpr int kNear = 8;
    // The scan starts over after each merge, because the larger rectangle may now reach one it had
    // missed. A gap of 7 pixels joins two rectangles, a gap of 8 does not.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < rects.size() && !merged; ++a)
            for (size_t b = a + 1; b < rects.size(); ++b) {
                const SDL_Rect near = grown(rects[a], kNear);
                if (!SDL_HasIntersection(&near, &rects[b])) continue;
                SDL_UnionRect(&rects[a], &rects[b], &rects[a]);
                rects.erase(rects.begin() + static_cast<ptrdiff_t>(b));
                merged = true;
                break;
            }
    }
    constexpr size_t kMostRects = 8;
    if (rects.size() > kMostRects) {
        for (size_t i = 1; i < rects.size(); ++i) SDL_UnionRect(&rects[0], &rects[i], &rects[0]);
        rects.resize(1);
    }
    return rects;
}

void FrameDiff::keep() {
    kept_items_.swap(items_);
    kept_extents_.swap(extents_);
    kept_lb_ = lb_;
    kept_clear_ = clear_;
    kept_ = true;
}

}  // namespace tt::sdl
