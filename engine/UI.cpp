/*
 * Implements how on-screen components measure their text, choose font sizes, answer the pointer
 * and check their loaded fields. A label's size comes from fit_font_size through a per-label
 * cache; OneSize then hands the smallest size of a group to its labels, and fitted_size applies it
 * as a cap. Link labels are parsed into spans and laid out as positioned pieces, and clicks are
 * tested against those same pieces. Words come from Strings by key through read_words, which
 * replaces the label's text before it is measured.
 */
#include "UI.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "Engine.h"
#include "SceneLoader.h"
#include "Sprites.h"

namespace tt {

namespace {
constexpr const char* kRenderModes[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
constexpr const char* kFillMethods[] = {"None", "Horizontal", "Vertical", "Radial360"};
constexpr const char* kAligns[] = {"Left", "Center", "Right"};
}  // namespace

float TextMetrics::width(const std::string& text, float font_size, bool bold) const {
    // Without fonts: an average glyph is about half as wide as it is tall. UTF-8 continuation
    // bytes do not count as characters.
    size_t chars = 0;
    // Counts bytes that do not have the form 10xxxxxx, so a two-byte letter adds one. Four
    // characters at size 10 measure 20.8, or 22.4 in bold.
    for (unsigned char ch : text) chars += (ch & 0xC0) != 0x80;
    return static_cast<float>(chars) * font_size * (bold ? 0.56f : 0.52f);
}

void Canvas::describe(Describer& d) {
    d("sortingOrder", sortingOrder);
    d.enumeration("renderMode", renderMode, kRenderModes);
}

void Image::describe(Describer& d) {
    d("sprite", sprite)("color", color);
    d.enumeration("fillMethod", fillMethod, kFillMethods);
    d("fillAmount", fill_);
    // Clamped straight after the describer has had access to the field, so a loaded 1.5 is held as
    // 1.
    fill_ = clamp01(fill_);
    d("raycastTarget", raycastTarget)("preserveAspect", preserveAspect);
}

namespace {
std::string number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

// The size test is written as a negated range so that NaN, which fails every comparison, is
// reported too. The text limit counts bytes, not characters.
void check_label(Validation& v, float size, const std::string& text) {
    if (!(size > 0 && size <= kMaxFontSize))
        v.error("fontSize", "expected a size above 0 and at most " + number(kMaxFontSize) +
                                ", found " + number(size));
    if (text.size() > kMaxTextBytes)
        v.error("text", "expected at most " + std::to_string(kMaxTextBytes) + " bytes, found " +
                            std::to_string(text.size()));
}
}  // namespace

// Zero is a valid side, and NaN is rejected by the negated test. Both sides are checked, so one
// run can report two errors.
void Rect::validate(Validation& v) const {
    for (auto [name, side] : {std::pair{"width", width}, std::pair{"height", height}})
        if (!(side >= 0 && side <= kMaxRectSide))
            v.error(name, "expected 0.." + number(kMaxRectSide) + ", found " + number(side));
}

void Text::describe(Describer& d) {
    d("text", text)("key", key)("fontSize", fontSize)("color", color);
    d.enumeration("alignment", alignment, kAligns);
    d("bold", bold)("raycastTarget", raycastTarget)("shrinkToFit", shrinkToFit);
}

namespace {

// An empty key means the label keeps its own text and needs no entry in the language files.
void check_key(const Engine& e, const std::string& key, Validation& v) {
    if (!key.empty() && !e.strings().has(key))
        v.error("key", "expected a key of lang/en.json, found \"" + key + "\"");
}

}  // namespace

void Text::validate(Validation& v) const {
    check_label(v, fontSize, text);
    check_key(engine(), key, v);
}

// The word is copied into text, so after another language is selected this has to run again before
// the label changes.
void Text::read_words(const Strings& strings) {
    if (!key.empty()) text = strings.text(key);
}

// Tries the wanted size, then 6 percent less each time, until the wrapped text fits the box. It
// stops at half the wanted size, where the text may still be too big. A size or box that is not
// positive returns the size unchanged.
float fit_font_size(const TextMetrics& m, const std::string& text, float size, bool bold, float w,
                    float h) {
    if (size <= 0 || w <= 0 || h <= 0) return size;
    // Wrapped as the platform wraps: greedily at spaces, each line measured whole (a lone
    // space may measure nothing).
    auto fits = [&](float s) {
        float lines = 0;
        size_t start = 0;
        // The test includes the end of the text, so empty text counts as one line and a trailing
        // newline adds an empty second one.
        while (start <= text.size()) {
            const size_t nl = std::min(text.find('\n', start), text.size());
            const std::string para = text.substr(start, nl - start);
            std::string line;
            size_t pos = 0;
            ++lines;
            while (pos < para.size()) {
                const size_t sp = std::min(para.find(' ', pos), para.size());
                const std::string word = para.substr(pos, sp - pos);
                // Wrapping cannot help a single word wider than the box, so this size is rejected
                // at once.
                if (m.width(word, s, bold) > w) return false;
                const std::string longer = line.empty() ? word : line + " " + word;
                if (!line.empty() && m.width(longer, s, bold) > w) {
                    ++lines;
                    line = word;
                } else {
                    line = longer;
                }
                pos = sp + 1;
            }
            start = nl + 1;
        }
        // A single line may fill the box: its height is not its line spacing.
        return lines <= 1 ? s <= h : lines * s * 1.3f <= h;
    };
    float s = size;
    while (s > size * 0.5f && !fits(s)) s *= 0.94f;
    // The last step can land below the floor: from 40 the sizes run down to 20.25 and then 19.04,
    // and 20 is returned.
    return std::max(s, size * 0.5f);
}

// A shared size can only lower the label's own: own 30 with shared 24 gives 24, while own 20 stays
// 20. A shared size of 0 means that none is set.
float Text::fitted_size(float w, float h) const {
    const float own = own_fitted_size(w, h);
    return shared_ > 0 ? std::min(own, shared_) : own;
}

void OneSize::update() {
    std::vector<std::pair<Text*, const Rect*>> labels;
    // A few levels down only: a row's labels sit on its buttons, and a scene that nests rows
    // deep inside rows would otherwise walk the whole tree once per row every frame.
    std::function<void(const Object&, int)> take = [&](const Object& o, int depth) {
        // A hidden branch is skipped whole, so a long label nobody sees does not shrink the
        // visible ones.
        if (!o.active_in_hierarchy()) return;
        if (auto* t = o.get_component<Text>())
            if (const Rect* r = o.get_component<Rect>(); r && (!t->key.empty() || t->shrinkToFit))
                labels.push_back({t, r});
        // Starting nodes are taken at depth 1, so the walk covers them, their children and their
        // grandchildren.
        if (depth < 3)
            for (const auto& c : o.children()) take(*c, depth + 1);
    };
    // Without listed members the object's direct children form the group. Empty references in the
    // list are passed over.
    if (members.empty())
        for (const auto& c : object().children()) take(*c, 1);
    for (auto& m : members)
        if (m) take(*m.get(), 1);
    // Compares own_fitted_size, not fitted_size: the latter includes the size shared last time,
    // and the group could then shrink but never grow back.
    float size = kMaxFontSize;
    for (auto& [t, r] : labels) size = std::min(size, t->own_fitted_size(r->width, r->height));
    for (auto& [t, r] : labels) t->share_size(size);
}

// Labels with neither a key nor shrinkToFit keep their fontSize. For the others the fitted size is
// kept between calls, because fitting measures the text again for each size it tries.
float Text::own_fitted_size(float w, float h) const {
    if (key.empty() && !shrinkToFit) return fontSize;
    if (fit_text_ != text || fit_w_ != w || fit_h_ != h || fit_in_ != fontSize) {
        fit_text_ = text, fit_w_ = w, fit_h_ = h, fit_in_ = fontSize;
        fit_out_ = fit_font_size(engine().metrics(), text, fontSize, bold, w, h);
    }
    return fit_out_;
}

void SpriteRenderer::describe(Describer& d) {
    d("sprite", sprite)("color", color)("sortingOrder", sortingOrder);
}

// Converts the sprite's pixels to world units, without the object's scale; no sprite gives a zero
// size.
Vec2 SpriteRenderer::bounds_size() const {
    if (!sprite) return {0, 0};
    const Vec2 px = engine().sprites().at(sprite.id).size;
    return {px.x / SpriteTable::kPixelsPerUnit, px.y / SpriteTable::kPixelsPerUnit};
}

// ---- buttons -----------------------------------------------------------------------------

void Button::describe(Describer& d) {
    d("interactable", interactable)("looksUnlit", looksUnlit)("onClick", onClick)("onRefused",
                                                                                  onRefused);
    d("normalColor", normalColor)("pressedColor", pressedColor)("disabledColor", disabledColor);
}

// Remembers whether the button was interactable when the press began, which is what tint() shows
// until release.
void Button::on_pointer_down(const PointerData&) {
    pressed_ = interactable;
}
void Button::on_pointer_up(const PointerData&) {
    pressed_ = false;
}
// A button that is not interactable still answers, through onRefused; an inactive or disabled one
// raises neither event.
void Button::on_pointer_click(const PointerData&) {
    if (!is_active_and_enabled()) return;
    if (interactable)
        onClick.invoke();
    else
        onRefused.invoke();
}

// looksUnlit changes the colour alone: such a button still raises onClick while interactable. The
// disabled colour wins over the pressed one.
Color Button::tint() const {
    if (!interactable || looksUnlit) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

// ---- link labels -------------------------------------------------------------------------

std::vector<LinkText::Span> LinkText::parse(const std::string& markup) {
    // "Read <link=terms>Terms</link> now" gives three spans: "Read ", "Terms" with the link name
    // terms, and " now". Plain spans have an empty link name.
    std::vector<Span> out;
    size_t i = 0;
    std::string plain;
    // Plain text gathered so far must go out before a link span, or the order of the text would
    // change.
    auto flush = [&] {
        if (!plain.empty()) out.push_back({plain, ""});
        plain.clear();
    };
    while (i < markup.size()) {
        // A tag lacking its ">" or its closing "</link>" falls through and is kept as ordinary
        // characters. The 6 and 7 used below are the lengths of "<link=" and "</link>".
        if (markup.compare(i, 6, "<link=") == 0) {
            const size_t close = markup.find('>', i);
            const size_t end =
                close == std::string::npos ? std::string::npos : markup.find("</link>", close);
            if (close != std::string::npos && end != std::string::npos) {
                std::string name = markup.substr(i + 6, close - i - 6);
                if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
                    name = name.substr(1, name.size() - 2);
                flush();
                out.push_back({markup.substr(close + 1, end - close - 1), name});
                i = end + 7;
                continue;
            }
        }
        plain.push_back(markup[i++]);
    }
    flush();
    return out;
}

// Lays out again only when width, font size or text differ from last time. The returned reference
// shows the new pieces after the next such change.
const std::vector<LinkText::Piece>& LinkText::layout(float box_width) const {
    if (laid_width_ == box_width && laid_size_ == fontSize && laid_text_ == text) return pieces_;
    laid_text_ = text;
    laid_width_ = box_width;
    laid_size_ = fontSize;
    float size = fontSize;
    // Wrapping leaves a piece too wide only when one word exceeds the box, so the font shrinks in
    // proportion. Size 40 with a widest extent of 250 in a box of 200 becomes 40 * 0.8 * 0.99 =
    // 31.68. Half the fontSize is the floor, and height is not considered.
    for (int tries = 0; tries < 12; ++tries) {
        lay_out(box_width, size);
        float widest = 0;
        for (const Piece& p : pieces_) widest = std::max(widest, p.x + p.w);
        if (widest <= box_width || size <= fontSize * 0.5f) break;
        size = std::max(fontSize * 0.5f, size * std::max(0.5f, box_width / widest) * 0.99f);
    }
    return pieces_;
}

void LinkText::lay_out(float box_width, float size) const {
    pieces_.clear();
    // link_at needs the size actually used, which may be smaller than fontSize, to know the line
    // height.
    laid_font_ = size;
    const TextMetrics& m = engine().metrics();
    const float line_h = size * 1.3f;
    // The position carries over from span to span, so a link starts where the plain text before it
    // stopped.
    float x = 0, y = 0;
    // Words wrap as whole words; a link keeps its name on every piece it is broken into.
    for (const Span& span : parse(text)) {
        size_t pos = 0;
        const bool link = !span.link.empty();
        while (pos <= span.text.size()) {
            size_t nl = span.text.find('\n', pos);
            std::string line =
                span.text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            size_t wpos = 0;
            while (wpos < line.size()) {
                size_t sp = line.find(' ', wpos);
                // The word keeps its trailing space, so joined pieces read correctly and the space
                // counts in the width.
                std::string word =
                    line.substr(wpos, sp == std::string::npos ? std::string::npos : sp - wpos + 1);
                wpos = sp == std::string::npos ? line.size() : sp + 1;
                // Link words are measured with bold widths.
                const float w = m.width(word, size, link);
                // A word at the start of a line stays there even when too wide; wrapping it would
                // only add an empty line.
                if (x > 0 && x + w > box_width) {
                    x = 0;
                    y += line_h;
                }
                // Joins words of the same link on the same line into one piece. If float rounding
                // makes the edges differ, a new piece starts there with the same link name, and
                // hit tests still work.
                if (!pieces_.empty() && pieces_.back().link == span.link && pieces_.back().y == y &&
                    pieces_.back().x + pieces_.back().w == x) {
                    pieces_.back().text += word;
                    pieces_.back().w += w;
                } else {
                    pieces_.push_back({word, span.link, x, y, w});
                }
                x += w;
            }
            if (nl == std::string::npos) break;
            x = 0;
            y += line_h;
            pos = nl + 1;
        }
    }
}

// Takes a point measured from the box's top-left corner with y down. Pass the width used for
// drawing, since another one lays the pieces out afresh. Plain text and empty space give an empty
// name.
std::string LinkText::link_at(Vec2 local, float box_width) const {
    const auto& pieces = layout(box_width);
    const float line_h = laid_font_ * 1.3f;
    for (const Piece& p : pieces)
        if (!p.link.empty() && local.x >= p.x && local.x <= p.x + p.w && local.y >= p.y &&
            local.y <= p.y + line_h)
            return p.link;
    return {};
}

void LinkText::on_pointer_click(const PointerData& p) {
    auto* r = object().get_component<Rect>();
    // Without a Rect the box is taken as 400 by 100 around a centred pivot. A local point (0, 50)
    // then maps to (200, 0), the middle of the top edge.
    const float w = r ? r->width : 400, h = r ? r->height : 100;
    const float px = r ? r->pivot.x : 0.5f, py = r ? r->pivot.y : 0.5f;
    // The inverse matrix brings the click into the label's own space, so moved, turned or scaled
    // labels are tested correctly.
    const Vec3 local = object().world_matrix().inverse().apply(p.world);
    // From the pivot to the box's top-left corner, y down.
    const Vec2 box{local.x + px * w, (1 - py) * h - local.y};
    const std::string name = link_at(box, w);
    if (name.empty()) return;
    // Taken before link_clicked because that call may destroy this label; onLinkClick is a member
    // and must not be touched afterwards unless the token is still live. The handler receives a
    // pointer to a local string, valid only during the call.
    auto alive = token();
    link_clicked(name);
    if (!alive.expired()) onLinkClick.invoke(&name);
}

void LinkText::describe(Describer& d) {
    d("text", text)("key", key)("fontSize", fontSize)("color", color)("linkColor", linkColor)(
        "onLinkClick", onLinkClick);
}

void LinkText::validate(Validation& v) const {
    check_label(v, fontSize, text);
    check_key(engine(), key, v);
}

// A changed text no longer matches the one remembered by layout(), so the next call there rebuilds
// the pieces without an explicit reset.
void LinkText::read_words(const Strings& strings) {
    if (!key.empty()) text = strings.text(key);
}

}  // namespace tt
