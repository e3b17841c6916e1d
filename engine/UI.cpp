#include "UI.h"

#include <cstdio>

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
    fill_ = clamp01(fill_);
    d("raycastTarget", raycastTarget)("preserveAspect", preserveAspect);
}

namespace {
std::string number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

void check_label(Validation& v, float size, const std::string& text) {
    if (!(size > 0 && size <= kMaxFontSize))
        v.error("fontSize", "expected a size above 0 and at most " + number(kMaxFontSize) + ", found " + number(size));
    if (text.size() > kMaxTextBytes)
        v.error("text", "expected at most " + std::to_string(kMaxTextBytes) + " bytes, found " +
                            std::to_string(text.size()));
}
}  // namespace

void Rect::validate(Validation& v) const {
    for (auto [name, side] : {std::pair{"width", width}, std::pair{"height", height}})
        if (!(side >= 0 && side <= kMaxRectSide))
            v.error(name, "expected 0.." + number(kMaxRectSide) + ", found " + number(side));
}

void Text::validate(Validation& v) const { check_label(v, fontSize, text); }
void LinkText::validate(Validation& v) const { check_label(v, fontSize, text); }

void Text::describe(Describer& d) {
    d("text", text)("fontSize", fontSize)("color", color);
    d.enumeration("alignment", alignment, kAligns);
    d("bold", bold)("raycastTarget", raycastTarget);
}

void SpriteRenderer::describe(Describer& d) {
    d("sprite", sprite)("color", color)("sortingOrder", sortingOrder);
}

Vec2 SpriteRenderer::bounds_size() const {
    if (!sprite) return {0, 0};
    const Vec2 px = engine().sprites().at(sprite.id).size;
    return {px.x / SpriteTable::kPixelsPerUnit, px.y / SpriteTable::kPixelsPerUnit};
}

// ---- buttons -----------------------------------------------------------------------------

void Button::describe(Describer& d) {
    d("interactable", interactable)("onClick", onClick)("onRefused", onRefused);
    d("normalColor", normalColor)("pressedColor", pressedColor)("disabledColor", disabledColor);
}

void Button::on_pointer_down(const PointerData&) { pressed_ = interactable; }
void Button::on_pointer_up(const PointerData&) { pressed_ = false; }
void Button::on_pointer_click(const PointerData&) {
    if (!is_active_and_enabled()) return;
    if (interactable)
        onClick.invoke();
    else
        onRefused.invoke();
}

Color Button::tint() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

// ---- link labels -------------------------------------------------------------------------

std::vector<LinkText::Span> LinkText::parse(const std::string& markup) {
    std::vector<Span> out;
    size_t i = 0;
    std::string plain;
    auto flush = [&] {
        if (!plain.empty()) out.push_back({plain, ""});
        plain.clear();
    };
    while (i < markup.size()) {
        if (markup.compare(i, 6, "<link=") == 0) {
            const size_t close = markup.find('>', i);
            const size_t end = close == std::string::npos ? std::string::npos : markup.find("</link>", close);
            if (close != std::string::npos && end != std::string::npos) {
                std::string name = markup.substr(i + 6, close - i - 6);
                if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'')) name = name.substr(1, name.size() - 2);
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

const std::vector<LinkText::Piece>& LinkText::layout(float box_width) const {
    if (laid_width_ == box_width && laid_size_ == fontSize && laid_text_ == text) return pieces_;
    pieces_.clear();
    laid_text_ = text;
    laid_width_ = box_width;
    laid_size_ = fontSize;
    const TextMetrics& m = engine().metrics();
    const float line_h = fontSize * 1.3f;
    float x = 0, y = 0;
    // Words wrap as whole words; a link keeps its name on every piece it is broken into.
    for (const Span& span : parse(text)) {
        size_t pos = 0;
        const bool link = !span.link.empty();
        while (pos <= span.text.size()) {
            size_t nl = span.text.find('\n', pos);
            std::string line = span.text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            size_t wpos = 0;
            while (wpos < line.size()) {
                size_t sp = line.find(' ', wpos);
                std::string word = line.substr(wpos, sp == std::string::npos ? std::string::npos : sp - wpos + 1);
                wpos = sp == std::string::npos ? line.size() : sp + 1;
                const float w = m.width(word, fontSize, link);
                if (x > 0 && x + w > box_width) {
                    x = 0;
                    y += line_h;
                }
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
    return pieces_;
}

std::string LinkText::link_at(Vec2 local, float box_width) const {
    const float line_h = fontSize * 1.3f;
    for (const Piece& p : layout(box_width))
        if (!p.link.empty() && local.x >= p.x && local.x <= p.x + p.w && local.y >= p.y && local.y <= p.y + line_h)
            return p.link;
    return {};
}

void LinkText::on_pointer_click(const PointerData& p) {
    auto* r = object().get_component<Rect>();
    const float w = r ? r->width : 400, h = r ? r->height : 100;
    const float px = r ? r->pivot.x : 0.5f, py = r ? r->pivot.y : 0.5f;
    const Vec3 local = object().world_matrix().inverse().apply(p.world);
    // From the pivot to the box's top-left corner, y down.
    const Vec2 box{local.x + px * w, (1 - py) * h - local.y};
    const std::string name = link_at(box, w);
    if (name.empty()) return;
    auto alive = token();
    link_clicked(name);
    if (!alive.expired()) onLinkClick.invoke(&name);
}

void LinkText::describe(Describer& d) {
    d("text", text)("fontSize", fontSize)("color", color)("linkColor", linkColor)("onLinkClick", onLinkClick);
}

}  // namespace tt
