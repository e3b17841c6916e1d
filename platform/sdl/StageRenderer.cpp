/*
 * Draws a list of items (sprites, plain rectangles and labels) in list order through an SDL
 * renderer, taking them from stage to output pixels with a letterbox. render() works out the
 * frame's rectangles, clears what the first item will not surely cover, and runs draw_items()
 * once, or once for each rectangle it was given. An item is placed, clipped and dropped if out of
 * sight, then offered to the software compositor where there is one; SDL draws what that declines.
 * The clip is shared state: use_clip() must run before an item is tested, measured or drawn.
 * extent() and opaque_cover() reuse the same placing, so a change there moves all of them
 * together.
 */
#include "StageRenderer.h"

#include <algorithm>
#include <cmath>

namespace tt::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;

// Clamped before the cast, since a value over 1 would wrap round in eight bits. 0.5 gives 127.5,
// which rounds to 128.
uint8_t byte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f));
}

// SDL keeps these on the texture from one draw to the next, and many items may share a texture, so
// they are set again before a copy rather than put back after it.
void set_mods(SDL_Texture* t, SDL_Color c) {
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
}

// Where a ray from the centre of a w x h box, at angle `a` clockwise from straight up, leaves it.
SDL_FPoint box_edge(float cx, float cy, float hw, float hh, float a) {
    // Output y grows downwards, so straight up is (0, -1), and a quarter turn clockwise gives (1,
    // 0), the right-hand side.
    const float dx = std::sin(a), dy = -std::cos(a);
    // A ray along an axis does not meet the sides parallel to it. The huge distance stands for
    // that without a division by zero, and the other side wins the min: with hw 50, hh 20 and
    // angle 0, tx is 1e9 and ty 20, so the ray leaves 20 above the centre.
    const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f;
    const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f;
    const float t = std::min(tx, ty);
    return {cx + dx * t, cy + dy * t};
}

}  // namespace

// Draws the pieces of one box: their places are relative to the box's corner, their sources in
// texture pixels. A null `st` means a plain fill in colour `c`; otherwise its texture must exist
// already, which draw_sprite() sees to. A piece without width or height is one that was cut away.
void StageRenderer::draw_quads(const SpriteTex* st, std::vector<Quad>& quads, float bx, float by,
                               float bw, float bh, float rotation, SDL_Color c) {
    if (!st) {
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    } else {
        set_mods(st->texture, c);
    }
    // The pieces turn about the middle of the whole box, not each about its own, or a turned panel
    // would come apart.
    const float cx = bx + bw / 2, cy = by + bh / 2;
    for (Quad& q : quads) {
        if (q.dst.w <= 0 || q.dst.h <= 0) continue;
        SDL_FRect dst{bx + q.dst.x, by + q.dst.y, q.dst.w, q.dst.h};
        if (rotation == 0) {
            // Whole pixels, so that the nine pieces of a panel meet without seams.
            const float x0 = std::round(dst.x), y0 = std::round(dst.y);
            // Both edges are rounded, not the width: pieces at 10.4..20.6 and 20.6..30.2 become
            // 10..21 and 21..30, sharing an edge. Rounding the width 10.2 to 10 would leave a gap
            // at 20.
            dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
            if (dst.w <= 0 || dst.h <= 0) continue;
        }
        if (!st) {
            if (rotation == 0) {
                SDL_RenderFillRectF(renderer_, &dst);
            } else {
                const SDL_FPoint corners[4] = {{dst.x, dst.y},
                                               {dst.x + dst.w, dst.y},
                                               {dst.x + dst.w, dst.y + dst.h},
                                               {dst.x, dst.y + dst.h}};
                // SDL fills only upright rectangles, so a turned one goes as two triangles with
                // its corners turned here, clockwise for a positive angle as SDL_RenderCopyExF
                // does.
                SDL_Vertex v[4];
                const float a = rotation * kPi / 180.f, cs = std::cos(a), sn = std::sin(a);
                for (int i = 0; i < 4; ++i) {
                    const float x = corners[i].x - cx, y = corners[i].y - cy;
                    v[i] = {{cx + x * cs - y * sn, cy + x * sn + y * cs}, c, {0, 0}};
                }
                const int idx[6] = {0, 1, 2, 0, 2, 3};
                SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
            }
            continue;
        }
        // At least one source pixel each way: a piece cut down to 0.3 of a pixel would round to an
        // empty source, and SDL would draw nothing for it.
        const SDL_Rect src{static_cast<int>(std::lround(q.sx)), static_cast<int>(std::lround(q.sy)),
                           std::max(1, static_cast<int>(std::lround(q.sw))),
                           std::max(1, static_cast<int>(std::lround(q.sh)))};
        if (rotation == 0) {
            SDL_RenderCopyF(renderer_, st->texture, &src, &dst);
        } else {
            // SDL wants the turning point relative to the piece's own corner, so the shared centre
            // is moved into each piece's terms.
            const SDL_FPoint centre{cx - dst.x, cy - dst.y};
            SDL_RenderCopyExF(renderer_, st->texture, &src, &dst, rotation, &centre, SDL_FLIP_NONE);
        }
    }
}

// Draws a pie-shaped part of the content, clockwise from straight up, as a fan of triangles round
// its centre. For a square content and amount 0.5, `end` is pi and the rim angles are 0, pi/4,
// 3pi/4 and pi: three triangles covering the right half.
void StageRenderer::draw_radial(const SpriteTex* st, const SDL_FRect& content, float bx, float by,
                                float bw, float bh, float rotation, float amount, SDL_Color c) {
    const float hw = content.w / 2, hh = content.h / 2;
    const float ccx = content.x + hw, ccy = content.y + hh;
    const float end = amount * 2 * kPi;
    // The angle from straight up to the top right corner: 45 degrees for a square, wider for a
    // wide box. The other three corners mirror it, and the list below has them in rising order,
    // which the fan relies on.
    const float corner = std::atan2(hw, hh);
    std::vector<float> angles{0.f};
    // A triangle between rim points on two different sides would cut off the corner between them,
    // so the corners already passed become points of their own. The strict comparison keeps `end`
    // from doubling a corner it falls on.
    for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
        if (a < end) angles.push_back(a);
    angles.push_back(end);

    const float rot = rotation * kPi / 180.f, cs = std::cos(rot), sn = std::sin(rot);
    const float bcx = bx + bw / 2, bcy = by + bh / 2;
    // Takes a point relative to the box. Its place is turned about the box's centre, while its
    // texture coordinate comes from the unturned point, so the picture turns with the shape.
    // Coordinates are fractions of the whole texture, hence the division by tex_w and tex_h and
    // not by the size of `src`.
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
    // Vertex 0 is the centre. Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4.
    for (size_t i = 1; i + 1 < verts.size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
    if (st) set_mods(st->texture, SDL_Color{255, 255, 255, 255});  // vertex colours tint it
    SDL_RenderGeometry(renderer_, st ? st->texture : nullptr, verts.data(), int(verts.size()),
                       idx.data(), int(idx.size()));
}

// Whether a box (output pixels), turned about its centre, misses the stage altogether:
// hidden dialogs wait off stage, and drawing them would cost as much as drawing them on it.
bool StageRenderer::off_stage(float bx, float by, float bw, float bh, float rotation,
                              float margin) const {
    float x0 = bx - margin, y0 = by - margin, x1 = bx + bw + margin, y1 = by + bh + margin;
    if (rotation != 0) {
        const float cx = bx + bw / 2, cy = by + bh / 2;
        // Half the diagonal: the circle holds the box however it is turned, 25 for a 30 x 40 box.
        // A turned box that just misses may still be drawn, but one that shows is not dropped.
        const float r = 0.5f * std::sqrt(bw * bw + bh * bh) + margin;
        x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
    }
    // Measured against the current clip_, which for a background includes the margins and for a
    // partial redraw only the rectangle being redrawn.
    return x1 <= clip_.x || y1 <= clip_.y || x0 >= clip_.x + clip_.w || y0 >= clip_.y + clip_.h;
}

// Draws one sprite, or a plain rectangle when the sprite index is negative. The cheap reasons to
// leave come early, though get() has by then made the sprite's art if it was not made yet.
void StageRenderer::draw_sprite(const DrawItem& it, const Letterbox& lb) {
    SpriteTex* st = nullptr;
    if (it.sprite >= 0) {
        st = sprites_.get(it.sprite);
        if (!st) {
            // Warns for the first bad index only; the list is drawn again frame after frame and
            // would repeat it.
            if (!warned_bad_sprite_)
                warn_("a draw item names sprite " + std::to_string(it.sprite) +
                      ", which does not exist");
            warned_bad_sprite_ = true;
            return;
        }
    }
    const SDL_Color c{byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
    if (c.a == 0) return;
    // Without a fill method fill_amount is ignored, so a stray 0 there does not hide the item.
    const float amount = it.fill == FillMethod::None ? 1.f : clamp01(it.fill_amount);
    if (amount <= 0) return;
    const float s = lb.scale;
    float bx, by, bw, bh;
    // box() fills in bx to bh and its result sets clip_, and the off_stage() test after it needs
    // both.
    use_clip(box(it, st, lb, bx, by, bw, bh));
    if (bw <= 0 || bh <= 0 || off_stage(bx, by, bw, bh, it.rotation)) return;
    if (log_) log_->covered(covered(bx, by, bw, bh, amount));

    // The part of the box the sprite covers: all of it, or the emoji's own shape centred.
    SDL_FRect content{0, 0, bw, bh};
    if (st && st->keep_aspect) {
        // The smaller of the two ratios, so the picture fits both ways: a 50 x 50 source in a 100
        // x 50 box has k = 1 and lands 25 from the left.
        const float k = std::min(bw / st->src.w, bh / st->src.h);
        content = {(bw - st->src.w * k) / 2, (bh - st->src.h * k) / 2, st->src.w * k,
                   st->src.h * k};
    }
    // The compositor works from pixels, so plain rectangles and partial radial fills go past it.
    // When draw() returns false the item is still to be drawn, and SDL does it below.
    if (st && compositor_ && st->pixels && !(it.fill == FillMethod::Radial360 && amount < 1) &&
        compositor_->draw(it, *st, content, bx, by, bw, bh, s, amount, c))
        return;
    // Asked for only once the compositor has passed, so a sprite it draws needs no texture made
    // here.
    if (st && !sprites_.ensure_texture(*st)) return;
    // A radial fill that is complete goes on below as an ordinary picture, slices included. A
    // partial one stretches the whole source over the content and ignores the slices.
    if (it.fill == FillMethod::Radial360 && amount < 1) {
        draw_radial(st, content, bx, by, bw, bh, it.rotation, amount, c);
        return;
    }

    std::vector<Quad> quads;
    // A plain rectangle gets a dummy 1 x 1 source so that the cutting below works for it too;
    // draw_quads() ignores it.
    const float sx0 = st ? float(st->src.x) : 0, sy0 = st ? float(st->src.y) : 0;
    const float sw = st ? float(st->src.w) : 1, sh = st ? float(st->src.h) : 1;
    if (st && st->sliced()) {
        const float l = st->slice[0], t = st->slice[1], r = st->slice[2], b = st->slice[3];
        // corner_scale() is in output pixels to a stage pixel, the slices are in the sprite's own
        // pixels, and dividing by the density joins the two. With density 0.5, a slice of 10 and
        // scale 2, k is 4 and the corner 40 output pixels. In a box too small for its corners they
        // shrink until they meet, and the middle pieces have no size left.
        const float k = st->corner_scale(s, bw, bh) / st->density;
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
            // Vertical fills rise from the bottom: with a height of 100 and amount 0.3 the part
            // from 70 to 100 shows. Horizontal ones grow from the left.
            vis.y = content.y + content.h * (1 - amount);
            vis.h = content.h * amount;
        }
        for (Quad& q : quads) {
            const float x0 = std::max(q.dst.x, vis.x),
                        x1 = std::min(q.dst.x + q.dst.w, vis.x + vis.w);
            const float y0 = std::max(q.dst.y, vis.y),
                        y1 = std::min(q.dst.y + q.dst.h, vis.y + vis.h);
            if (x1 <= x0 || y1 <= y0) {
                // Zero width marks the piece as cut away for draw_quads(). Leaving here also keeps
                // pieces that had no size from the divisions below.
                q.dst.w = 0;
                continue;
            }
            // Source pixels to an output pixel of this piece. A piece 40 wide from 20 source
            // pixels has kx 0.5; cut to 30 wide it keeps 15 of them, so the picture is uncovered
            // and not squeezed.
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

// Where a label goes: which picture of it, its scale and its top-left in output pixels. With
// `settle`, a growing label that was asked for the frame before too is taken as settled.
bool StageRenderer::place_text(const DrawItem& it, const Letterbox& lb, bool settle,
                               TextPlace& place) {
    if (!it.text || it.text->empty() || byte(it.color.a) == 0) return false;
    const float s = lb.scale;
    // The size in output pixels. Under 2 the text is dropped, and above 600 the label is made at
    // 600 and drawn enlarged through `f`.
    const int px = static_cast<int>(std::lround(it.font_size * s));
    if (px < 2) return false;
    const float bx = lb.out_x(it.x), by = lb.out_y(it.y), bw = it.w * s, bh = it.h * s;
    // Text may overflow its box (a long word, many lines): only what is far off is skipped.
    if (off_stage(bx, by, bw, bh, it.rotation, std::max({bw, bh, float(px) * 4}))) return false;
    int size = std::min(px, 600);
    int wrap = it.wrap && bw > 0 ? static_cast<int>(std::lround(bw)) : 0;
    // A text growing or shrinking with its dialog would need a new label every frame: while its
    // size keeps changing, the label made at the dialog's full size is drawn scaled.
    const size_t key =
        std::hash<std::string>()(*it.text) ^ (size_t(size) << 1) ^ (size_t(wrap) << 12);
    // The key holds the size in pixels, so it repeats from one frame to the next only when the
    // size has stopped changing. Scales close to 1 need no help, and those near 0 are left out
    // because the size is divided by the scale below. With `settle` false steps_ is not asked, so
    // measuring in extent() does not count as a drawing.
    const bool growing =
        it.scale > 0.05f && std::fabs(it.scale - 1) > 0.01f && (!settle || !steps_.settled(key));
    if (growing) {
        // Undoes the dialog's scale: font size 20 at scale 0.5 and stage scale 2 asks for a label
        // of 80, and `f` becomes 40 / 80 = 0.5. The wrap width is undone likewise, so lines break
        // where they will at full size.
        size = std::clamp(static_cast<int>(std::lround(it.font_size / it.scale * s)), 2, 600);
        if (wrap) wrap = static_cast<int>(std::lround(bw / it.scale));
    }
    Label& label = text_.get(*it.text, size, it.bold, wrap, it.align, frame_);
    // The rounding of the size undone; when that is a few per cent, the label is drawn at its
    // own size instead, which keeps it sharp and, in software, a plain copy.
    float f = it.font_size * s / size;
    // 20.4 wanted from a label of 20 gives 1.02 and is taken as 1, while 4.4 from a label of 4
    // gives 1.1 and stays scaled.
    if (std::fabs(f - 1) < 0.04f) f = 1;
    float ox = it.align == TextAlign::Left    ? bx
               : it.align == TextAlign::Right ? bx + bw - label.block_w * f
                                              : bx + (bw - label.block_w * f) / 2;
    // Centres the visible height, not the whole picture, whose first cap_top rows are above it.
    // With a box 40 high, visual_h 20, cap_top 5 and f 1, the picture starts 5 below the box's top
    // and the letters fill 10 to 30.
    float oy = by + bh / 2 - label.visual_h * f / 2 - label.cap_top * f;
    if (it.rotation == 0) {  // whole pixels keep glyphs sharp
        ox = std::round(ox);
        oy = std::round(oy);
    }
    // The label is borrowed from the text cache. The turning point is the centre of the item's
    // box, not of the text, which may be aligned to one side.
    place = {&label, f, ox, oy, bx + bw / 2, by + bh / 2, growing};
    return true;
}

void StageRenderer::draw_text(const DrawItem& it, const Letterbox& lb) {
    TextPlace place;
    if (!place_text(it, lb, true, place)) return;
    const SDL_Color c{byte(it.color.r), byte(it.color.g), byte(it.color.b), byte(it.color.a)};
    Label& label = *place.label;
    const float f = place.f, ox = place.ox, oy = place.oy;
    const bool growing = place.growing;
    const float cx = place.cx, cy = place.cy;
    // Shared by the letters and the emoji, so that both turn about the box's centre and stay
    // together.
    const auto copy = [&](SDL_Texture* t, const SDL_Rect* src, SDL_FRect dst) {
        if (it.rotation == 0) {
            SDL_RenderCopyF(renderer_, t, src, &dst);
        } else {
            const SDL_FPoint centre{cx - dst.x, cy - dst.y};
            SDL_RenderCopyExF(renderer_, t, src, &dst, it.rotation, &centre, SDL_FLIP_NONE);
        }
    };
    if (log_) log_->covered(covered(ox, oy, label.tex_w * f, label.tex_h * f, 1));
    SDL_Color mod;
    // Three ways, each tried when the one before does not apply or returns false: a growing label
    // scaled by the compositor, an upright one at its own size blended by it, and last a texture
    // through SDL. In the second, place_text() has rounded ox and oy already, so the casts lose
    // nothing.
    if (growing && compositor_ && label.pixels &&
        compositor_->draw_label(label.pixels, c, {ox, oy, label.tex_w * f, label.tex_h * f},
                                it.rotation, cx, cy)) {
        // drawn by hand
    } else if (it.rotation == 0 && f == 1 && compositor_ && label.pixels &&
               compositor_->draw_glyphs(label.pixels, c, static_cast<int>(ox),
                                        static_cast<int>(oy))) {
        // blended by hand from the white glyphs
    } else if (SDL_Texture* t = text_.texture_for(label, c, frame_, mod)) {
        set_mods(t, mod);
        copy(t, nullptr, {ox, oy, label.tex_w * f, label.tex_h * f});
    }
    // Emoji are not part of the label's picture and are copied over it whichever way the letters
    // went. One whose atlas texture is not to be had yet is left out of this frame.
    for (const auto& e : label.emoji) {
        SDL_Rect from;
        if (SDL_Texture* t = atlas_.texture_of(e.src, from)) {
            set_mods(t, SDL_Color{255, 255, 255, c.a});  // emoji keep their colours
            copy(t, &from, {ox + e.dst.x * f, oy + e.dst.y * f, e.dst.w * f, e.dst.h * f});
        }
    }
}

// A background (a sprite or plain rectangle as wide or as tall as the stage) reaches on to the
// screen's edges when the screen is of another shape, on each side where it meets the stage's
// edge; everything else keeps to the stage, so the controls stay inside it. Sets the item's box
// in output pixels and returns the part of the screen it may cover.
SDL_Rect StageRenderer::box(const DrawItem& it, const SpriteTex* st, const Letterbox& lb, float& bx,
                            float& by, float& bw, float& bh) const {
    const float s = lb.scale;
    bx = lb.out_x(it.x), by = lb.out_y(it.y), bw = it.w * s, bh = it.h * s;
    SDL_Rect clip = stage_;
    // Turned, filled and aspect-keeping items stay on the stage: stretching the box would change
    // their angle's centre, their filled share or their place.
    if (it.rotation != 0 || it.fill != FillMethod::None || (st && st->keep_aspect)) return clip;
    constexpr float kEdge = 1;  // stage pixels
    const bool wide = it.x <= kEdge && it.x + it.w >= kStageWidth - kEdge;
    const bool tall = it.y <= kEdge && it.y + it.h >= kStageHeight - kEdge;
    // A stage-wide dialog waiting below the stage would pass the test for `wide` and then show in
    // the margin, so the box must overlap the stage as well.
    const bool meets_stage =
        it.x < kStageWidth && it.x + it.w > 0 && it.y < kStageHeight && it.y + it.h > 0;
    if ((!wide && !tall) || !meets_stage) return clip;
    // Stretches one axis of the box and of the clip. For a stage at 100..500 on a screen of
    // 0..600, a box touching both edges goes from 100, length 400, to 0, length 600. The old ends
    // are read first because the start moves, and min and max keep a box that already reaches
    // further from shrinking.
    const auto reach = [](float& b0, float& len, int& c0, int& clen, bool at_start, bool at_end,
                          int screen0, int screen_len) {
        const float b1 = b0 + len;
        const int c1 = c0 + clen;
        if (at_start) b0 = std::min(b0, float(screen0)), c0 = screen0;
        len = (at_end ? std::max(b1, float(screen0 + screen_len)) : b1) - b0;
        clen = (at_end ? screen0 + screen_len : c1) - c0;
    };
    reach(bx, bw, clip.x, clip.w, it.x <= kEdge, it.x + it.w >= kStageWidth - kEdge, screen_.x,
          screen_.w);
    reach(by, bh, clip.y, clip.h, it.y <= kEdge, it.y + it.h >= kStageHeight - kEdge, screen_.y,
          screen_.h);
    return clip;
}

// Output pixels a box covers within the clip, for the frame log (turns left out).
double StageRenderer::covered(float bx, float by, float bw, float bh, float amount) const {
    // Uses clip_, so use_clip() must have run for this item. The amount scales the whole overlap,
    // which is an estimate when the clip cuts a partly filled box.
    const float x0 = std::max(bx, float(clip_.x)), y0 = std::max(by, float(clip_.y));
    const float x1 = std::min(bx + bw, float(clip_.x + clip_.w)),
                y1 = std::min(by + bh, float(clip_.y + clip_.h));
    return x1 > x0 && y1 > y0 ? double(x1 - x0) * (y1 - y0) * amount : 0;
}

void StageRenderer::use_clip(const SDL_Rect& clip) {
    clip_ = clip;
    // Drawing a rectangle again: nothing outside it.
    if (limit_.w > 0 && !SDL_IntersectRect(&clip, &limit_, &clip_))
        clip_ = {limit_.x, limit_.y, 0, 0};
    // applied_clip_ is what SDL and the compositor were last given here, so neighbours with the
    // same clip cost no call. Code that sets SDL's clip directly makes it stale, and draw_items()
    // resets it for that reason.
    if (SDL_RectEquals(&clip_, &applied_clip_)) return;
    applied_clip_ = clip_;
    SDL_RenderSetClipRect(renderer_, &clip_);
    if (compositor_) compositor_->set_clip(clip_);
}

void StageRenderer::frame_rects(const Letterbox& lb) {
    stage_ = {static_cast<int>(std::lround(lb.offset_x)),
              static_cast<int>(std::lround(lb.offset_y)),
              static_cast<int>(std::lround(kStageWidth * lb.scale)),
              static_cast<int>(std::lround(kStageHeight * lb.scale))};
    // The margins are equal on both sides, so the screen is the stage and twice the offset: offset
    // 240 and a stage 1440 wide give 1920.
    screen_ = {0, 0, static_cast<int>(std::lround(2 * lb.offset_x + kStageWidth * lb.scale)),
               static_cast<int>(std::lround(2 * lb.offset_y + kStageHeight * lb.scale))};
}

// The output pixels an item may touch, empty when it draws nothing. It may be too large but not
// too small, because draw_items() skips items by it. It overwrites stage_, screen_ and clip_, and
// may make the label or sprite it measures.
SDL_Rect StageRenderer::extent(const DrawItem& it, const Letterbox& lb) {
    const SDL_Rect none{0, 0, 0, 0};
    frame_rects(lb);
    clip_ = stage_;
    // The box turned about its centre, a pixel more all round for rounding and smoothing.
    const auto bounds = [](float x, float y, float w, float h, float degrees, float cx, float cy) {
        float x0 = x, y0 = y, x1 = x + w, y1 = y + h;
        if (degrees != 0) {  // as far as its farthest corner, any way round
            // Text need not be centred on its turning point, so the circle takes the farthest
            // corner: the larger distance each way.
            const float r = std::hypot(std::max(std::fabs(x0 - cx), std::fabs(x1 - cx)),
                                       std::max(std::fabs(y0 - cy), std::fabs(y1 - cy)));
            x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
        }
        // Rounded outwards, then 2 more on each side: 10.3..20.6 becomes 8..23, a width of 15.
        const int ix = static_cast<int>(std::floor(std::min(x0, x1))) - 2,
                  iy = static_cast<int>(std::floor(std::min(y0, y1))) - 2;
        return SDL_Rect{ix, iy, static_cast<int>(std::ceil(std::max(x0, x1))) + 2 - ix,
                        static_cast<int>(std::ceil(std::max(y0, y1))) + 2 - iy};
    };
    SDL_Rect r, out;
    if (it.kind == DrawItem::Kind::Text) {
        TextPlace p;
        if (!place_text(it, lb, false, p)) return none;
        r = bounds(p.ox, p.oy, p.label->tex_w * p.f, p.label->tex_h * p.f, it.rotation, p.cx, p.cy);
        // Emoji are placed apart from the label's picture and could stick out of it, so their
        // boxes are added.
        for (const auto& e : p.label->emoji) {
            const SDL_Rect er = bounds(p.ox + e.dst.x * p.f, p.oy + e.dst.y * p.f, e.dst.w * p.f,
                                       e.dst.h * p.f, it.rotation, p.cx, p.cy);
            SDL_UnionRect(&r, &er, &r);
        }
        return SDL_IntersectRect(&r, &stage_, &out) ? out : none;
    }
    const SpriteTex* st = it.sprite >= 0 ? sprites_.get(it.sprite) : nullptr;
    // The same cases that draw_sprite() leaves without drawing; the two must agree.
    if ((it.sprite >= 0 && !st) || byte(it.color.a) == 0) return none;
    if (it.fill != FillMethod::None && clamp01(it.fill_amount) <= 0) return none;
    float bx, by, bw, bh;
    const SDL_Rect clip = box(it, st, lb, bx, by, bw, bh);
    if (bw <= 0 || bh <= 0) return none;
    r = bounds(bx, by, bw, bh, it.rotation, bx + bw / 2, by + bh / 2);
    return SDL_IntersectRect(&r, &clip, &out) ? out : none;
}

// Output pixels that `it` will certainly cover opaquely, when it is drawn by hand in
// software; empty when that is not known.
SDL_Rect StageRenderer::opaque_cover(const DrawItem& it, const Letterbox& lb) {
    const SDL_Rect none{0, 0, 0, 0};
    // Each of these could let the background through or leave the item to SDL. A wrong yes would
    // leave part of the screen uncleared, so doubt means none.
    if (it.kind != DrawItem::Kind::Sprite || it.rotation != 0 || it.fill != FillMethod::None ||
        byte(it.color.a) != 255 || !compositor_)
        return none;
    // A plain rectangle's negative index finds no sprite, so it counts as not known too.
    const SpriteTex* found = sprites_.get(it.sprite);
    if (!found || !found->pixels || found->keep_aspect) return none;
    const SpriteTex& st = *found;
    const float s = lb.scale;
    float bx, by, bw, bh;
    use_clip(box(it, &st, lb, bx, by, bw, bh));
    // Edges rounded as in draw_quads(), so the cover is reckoned on the pixels the box will take.
    const int x0 = static_cast<int>(std::lround(bx)), y0 = static_cast<int>(std::lround(by));
    const int w = static_cast<int>(std::lround(bx + bw)) - x0,
              h = static_cast<int>(std::lround(by + bh)) - y0;
    if (w <= 0 || h <= 0) return none;
    const SDL_Color c{byte(it.color.r), byte(it.color.g), byte(it.color.b), 255};
    return compositor_->opaque_cover(it.sprite, st, x0, y0, w, h, st.corner_scale(s, bw, bh), c);
}

// Marks sprites whose art is not made yet and which lie wholly under something opaque drawn later,
// so that a frame need not wait for art nobody would see. Goes from the last item, the topmost, to
// the first, so covers_ holds only boxes above the current item. All of it is in stage pixels.
void StageRenderer::find_hidden_art(const std::vector<DrawItem>& items) {
    hidden_.assign(items.size(), false);
    covers_.clear();
    for (size_t i = items.size(); i-- > 0;) {
        const DrawItem& it = items[i];
        if (it.kind != DrawItem::Kind::Sprite) continue;
        if (it.sprite >= 0 && !sprites_.made(it.sprite)) {
            // A turned box within the circle round it.
            const float reach = it.rotation == 0 ? 0 : std::hypot(it.w, it.h) / 2;
            const float x0 = reach ? it.x + it.w / 2 - reach : it.x,
                        y0 = reach ? it.y + it.h / 2 - reach : it.y;
            const float x1 = reach ? x0 + 2 * reach : it.x + it.w,
                        y1 = reach ? y0 + 2 * reach : it.y + it.h;
            // One cover must hold the whole box; two that do so only together are not noticed,
            // which costs a little work but hides nothing wrongly.
            for (const SDL_FRect& c : covers_)
                if (x0 >= c.x && y0 >= c.y && x1 <= c.x + c.w && y1 <= c.y + c.h) {
                    hidden_[i] = true;
                    break;
                }
            // A hidden sprite adds no cover of its own, as it lies inside one already.
            if (hidden_[i]) continue;
        }
        if (it.rotation != 0 || it.fill != FillMethod::None || byte(it.color.a) != 255) continue;
        const size_t from = covers_.size();
        if (it.sprite >= 0)
            sprites_.opaque_parts(it.sprite, it.w, it.h, covers_);
        else if (it.w > 2 && it.h > 2)  // a plain rectangle: its own box, but for the rounding
            covers_.push_back({1, 1, it.w - 2, it.h - 2});
        // opaque_parts() gives boxes relative to the sprite, so only those added for this item are
        // moved to its place on the stage.
        for (size_t k = from; k < covers_.size(); ++k) {
            covers_[k].x += it.x;
            covers_[k].y += it.y;
        }
    }
}

void StageRenderer::draw_items(const std::vector<DrawItem>& items, const Letterbox& lb,
                               const std::vector<SDL_Rect>* extents) {
    // A rectangle no clip can equal, so the first use_clip() reaches SDL, whose clip render() has
    // changed behind its back.
    applied_clip_ = {-1, -1, -1, -1};
    const bool skip_hidden = defer_hidden_art_ && !extents;
    if (skip_hidden) find_hidden_art(items);
    for (size_t i = 0; i < items.size(); ++i) {
        // extents[i] belongs to items[i], which is why render() compares the two sizes first.
        if (extents && !SDL_HasIntersection(&(*extents)[i], &limit_)) continue;
        if (skip_hidden && hidden_[i]) continue;
        const DrawItem& it = items[i];
        if (it.kind == DrawItem::Kind::Sprite) {
            draw_sprite(it, lb);
        } else {
            use_clip(stage_);
            draw_text(it, lb);
        }
    }
}

void StageRenderer::render(const std::vector<DrawItem>& items, Color clear, const Letterbox& lb,
                           uint64_t frame, const std::vector<SDL_Rect>* only,
                           const std::vector<SDL_Rect>* extents) {
    // Drawing the same frame number again does not count as a step, or a label still growing would
    // seem settled.
    if (frame != frame_) steps_.next_frame();
    frame_ = frame;
    limit_ = {0, 0, 0, 0};
    SDL_RenderSetClipRect(renderer_, nullptr);
    frame_rects(lb);
    clip_ = stage_;
    if (compositor_) compositor_->begin_frame(frame, stage_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, byte(clear.r), byte(clear.g), byte(clear.b), 255);
    if (only && extents && extents->size() == items.size()) {
        // Each rectangle is cleared and the list drawn again with limit_ holding it in. The clip
        // is lifted first, since the last item of the previous round left its own and the fill
        // would be cut to it.
        for (const SDL_Rect& r : *only) {
            limit_ = {0, 0, 0, 0};
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, byte(clear.r), byte(clear.g), byte(clear.b), 255);
            SDL_RenderFillRect(renderer_, &r);
            limit_ = r;
            draw_items(items, lb, extents);
        }
        // Put back so that later clips are not narrowed to the last rectangle.
        limit_ = {0, 0, 0, 0};
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // The stage's colour, except where the first item (a shop's wall) is about to be opaque.
    // The margins round the stage, if the screen has another shape, show the stage's colour
    // too, and the backgrounds reach into them.
    const SDL_Rect all = screen_;
    SDL_Rect hidden{0, 0, 0, 0};
    // opaque_cover() also makes the first sprite, so find_hidden_art() will not skip it and leave
    // the uncleared part unpainted.
    if (!items.empty() && !SDL_IntersectRect(&all, &(hidden = opaque_cover(items[0], lb)), &hidden))
        hidden = {0, 0, 0, 0};
    // opaque_cover() set SDL's clip to the first item's, which could cut the fills below.
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!hidden.w) {
        SDL_RenderFillRect(renderer_, &all);
    } else {
        // Above and below at full width, then left and right only as high as the cover, so no
        // pixel is filled twice. A cover of 80 x 60 at (10, 20) on a 100 x 100 screen leaves two
        // strips of 100 x 20 and two of 10 x 60.
        const SDL_Rect around[4] = {
            {all.x, all.y, all.w, hidden.y - all.y},
            {all.x, hidden.y + hidden.h, all.w, all.y + all.h - hidden.y - hidden.h},
            {all.x, hidden.y, hidden.x - all.x, hidden.h},
            {hidden.x + hidden.w, hidden.y, all.x + all.w - hidden.x - hidden.w, hidden.h}};
        for (const SDL_Rect& r : around)
            if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
    }
    draw_items(items, lb, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace tt::sdl
