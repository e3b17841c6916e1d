/*
 * Opens the font files at whatever pixel sizes are asked for and turns texts into cached pictures
 * ready to draw. A request goes from the label cache to the open fonts, then through the line
 * layout, which measures letters with the font and emoji with the atlas, and ends as one white
 * picture plus a list of emoji places. Colour is applied later, either by modulating the white
 * texture or through a small set of copies per colour. Fonts must be found before any size is
 * opened, and the font lock is held around opening, measuring and rendering. Cached labels stay
 * until eviction by frame count or a full clear.
 */
#include "TextCache.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "Blend.h"
#include "EmojiText.h"
#include "Files.h"

namespace tt::sdl {

Fonts::~Fonts() {
    close_all();
}

// Font pointers handed out by get() are dead after this. Entries holding null are remembered
// failures and have nothing to close.
void Fonts::close_all() {
    for (auto& [key, open] : open_)
        if (open.font) TTF_CloseFont(open.font);
    open_.clear();
}

namespace {
// A font file is only known good once FreeType has read it: a damaged one left every label blank.
bool opens(const std::string& path, std::string& why) {
    // A file that simply does not exist is passed over silently; another kind of obstacle, such as
    // a directory of that name, is added to the reason.
    if (std::string kind; !is_regular(path, &kind)) {
        if (kind != std::strerror(ENOENT))
            why += (why.empty() ? "" : "; ") + std::string("the font ") + path + " is " + kind;
        return false;
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), 24);
    if (!f) {
        why += (why.empty() ? "" : "; ") + std::string("the font ") + path + " cannot be opened (" +
               TTF_GetError() + ")";
        return false;
    }
    TTF_CloseFont(f);
    return true;
}
}  // namespace

// Each weight takes the first folder whose file opens, so the regular and bold faces may come from
// different folders. Only the regular one is required: without a bold file, get() makes the bold
// from the regular.
bool Fonts::find(const std::string& data_dir, std::string& error) {
    const std::string dirs[] = {data_dir + "/fonts", "/usr/share/fonts/truetype/andika"};
    // Fonts opened from memory keep reading these strings for as long as they are open, so they
    // must be closed before the strings are cleared.
    close_all();  // they may read the bytes about to go
    regular_.clear();
    bold_.clear();
    regular_bytes_.clear();
    bold_bytes_.clear();
    error.clear();
    std::string passed_over;
    for (const auto& d : dirs) {
        if (regular_.empty() && opens(d + "/Andika-Regular.ttf", passed_over))
            regular_ = d + "/Andika-Regular.ttf";
        if (bold_.empty() && opens(d + "/Andika-Bold.ttf", passed_over))
            bold_ = d + "/Andika-Bold.ttf";
    }
    if (regular_.empty()) {
        error = "no Andika-Regular.ttf that opens in " + dirs[0] + " or " + dirs[1] +
                (passed_over.empty() ? "" : ": " + passed_over);
        return false;
    }
    if (!passed_over.empty())
        error = passed_over + "; using " + regular_ + (bold_.empty() ? "" : " and " + bold_);
    return true;
}

// The caller holds lock(), since neither the map nor FreeType is guarded here. The pointer stays
// owned by this class and may be closed by a later call that opens another size, so it should not
// be kept past the locked section.
TTF_Font* Fonts::get(bool bold, int px) {
    // Clamped before the key is made, so sizes 0 and 1 share one entry.
    px = std::clamp(px, 1, 1000);
    auto key = std::make_pair(bold, px);
    auto it = open_.find(key);
    if (it != open_.end()) {
        it->second.last_used = ++uses_;
        return it->second.font;
    }
    // A text that grows with a popping dialog asks for a new size every frame, and each open
    // size keeps its own face and glyph caches (a few hundred kilobytes): the sizes not asked
    // for longest are closed. Labels already made do not need their font any more.
    if (open_.size() >= kMaxOpen) {
        auto oldest = std::min_element(open_.begin(), open_.end(), [](auto& a, auto& b) {
            return a.second.last_used < b.second.last_used;
        });
        if (oldest->second.font) TTF_CloseFont(oldest->second.font);
        open_.erase(oldest);
    }
    // The made-up bold is stored under the bold key as a font of its own, so its style does not
    // leak into the regular font of the same size.
    const bool synth = bold && bold_.empty();
    // Each size is a face of its own: read from the file's bytes in memory, not from the disk.
    std::string& bytes = bold && !synth ? bold_bytes_ : regular_bytes_;
    const std::string& path = bold && !synth ? bold_ : regular_;
    if (bytes.empty() && !read_file(path, bytes)) bytes.clear();
    // When the bytes could not be read, SDL_ttf gets a try at the path itself. The 1 lets it free
    // the small reader object when the font closes; the bytes remain ours.
    TTF_Font* f =
        bytes.empty()
            ? TTF_OpenFont(path.c_str(), px)
            : TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                             px);
    if (f) {
        if (synth) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        TTF_SetFontKerning(f, 1);
    }
    open_[key] = {f, ++uses_};  // a failure is remembered too, so it is not retried every frame
    return f;
}

// Takes the font lock itself, and the mutex is not recursive, so a caller must not already hold
// it. Any failure, or an empty text, gives the empty mask.
Mask FontLabelPainter::paint(const std::string& text, int px, bool bold) const {
    std::lock_guard<std::mutex> hold(fonts_.lock());
    Mask m;
    TTF_Font* f = fonts_.get(bold, px);
    if (!f || text.empty()) return m;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return m;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return m;
    m.w = argb->w;
    m.h = argb->h;
    m.a.resize(static_cast<size_t>(m.w) * m.h);
    SDL_LockSurface(argb);
    for (int y = 0; y < m.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        // The glyphs are white, so their shape is wholly in the alpha, the top byte of an ARGB8888
        // pixel.
        for (int x = 0; x < m.w; ++x) m.a[static_cast<size_t>(y) * m.w + x] = row[x] >> 24;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return m;
}

// Called with the font lock held, as it measures with the font. A `wrap` of 0 means no wrapping.
std::vector<TextLine> TextCache::layout(const std::string& text, TTF_Font* font, int px,
                                        float wrap) {
    // The callback is emptied before it runs, so it runs once, and before the first atlas lookup
    // below.
    if (before_atlas_) std::exchange(before_atlas_, nullptr)();
    TextMeasure m;
    m.text = [font](std::string_view s) {
        int w = 0, h = 0;
        const std::string str(s);
        if (TTF_SizeUTF8(font, str.c_str(), &w, &h) != 0) return 0.f;
        return float(w);
    };
    const float eh = emoji_height(px);
    m.emoji = [this, eh, px](std::string_view cluster) -> std::optional<float> {
        const SDL_Rect* r = atlas_.find(cluster);
        if (!r) return std::nullopt;
        // The advance is the picture's width plus 0.12 of the size as padding: a square emoji at
        // 50 px is 56 wide and advances 62. get() draws it 0.06 in, which leaves 3 on either side.
        return eh * r->w / float(r->h) + px * 0.12f;
    };
    return layout_text(text, wrap, m);
}

float TextCache::measure(const std::string& text, int px, bool bold) {
    std::string key = text;
    // The separator keeps the text apart from the size, so "a1" at 2 px and "a" at 12 px get
    // different keys.
    key += '\x1f';
    key += std::to_string(px);
    key += bold ? 'b' : 'r';
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    std::lock_guard<std::mutex> hold(fonts_.lock());
    TTF_Font* font = fonts_.get(bold, px);
    float w = 0;
    if (font)
        for (const auto& line : layout(text, font, px, 0)) w = std::max(w, line.width);
    // Widths are cheap to measure again, so the whole table is dropped past 4096 entries instead
    // of tracking which were used last.
    if (widths_.size() > 4096) widths_.clear();
    widths_.emplace(std::move(key), w);
    return w;
}

// Works in place on 32-bit ARGB8888 pixels. Opaque white would change nothing and returns early.
void multiply_pixels(SDL_Surface* s, SDL_Color c) {
    if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) return;
    SDL_LockSurface(s);
    // The pitch is in bytes and the row step in pixels, hence the division by 4.
    multiply_colour(static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h,
                    uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    SDL_UnlockSurface(s);
}

// Works on a copy, so the white source can be tinted again in another colour. The caller owns the
// texture; null means a step failed.
SDL_Texture* tinted_texture(SDL_Renderer* r, SDL_Surface* src, SDL_Color c) {
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy) return nullptr;
    multiply_pixels(copy, c);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, copy);
    SDL_FreeSurface(copy);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// The label keeps ownership of what is returned, and a later call with a new colour may destroy an
// older tint. Callers must apply `modulate` as well, because only it tells whether the colour is
// already in the pixels.
SDL_Texture* TextCache::texture_for(Label& label, SDL_Color c, uint64_t frame,
                                    SDL_Color& modulate) {
    if (!tint_in_pixels_ || !label.pixels) {
        modulate = c;
        return label.texture;
    }
    modulate = SDL_Color{255, 255, 255, 255};
    const uint32_t key = uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
    for (auto& t : label.tints)
        if (t.rgba == key) {
            t.last_used = frame;
            return t.texture;
        }
    // A few colours per label (a fade passes through many): the least recently drawn goes.
    constexpr size_t kTints = 4;
    if (label.tints.size() >= kTints) {
        auto oldest = std::min_element(label.tints.begin(), label.tints.end(),
                                       [](auto& a, auto& b) { return a.last_used < b.last_used; });
        SDL_DestroyTexture(oldest->texture);
        label.tints.erase(oldest);
    }
    FrameLog::Timer timer(log_, FrameLog::Labels);
    if (timer.on()) timer.what("tint of " + shown_text(label.text));
    SDL_Texture* t = tinted_texture(renderer_, label.pixels, c);
    if (!t) {
        modulate = c;
        return label.texture;
    }
    label.tints.push_back({key, t, frame});
    return t;
}

// Resetting to a fresh Label nulls the pointers, so freeing the same label twice does no harm.
void TextCache::free_label(Label& l) {
    if (l.texture) SDL_DestroyTexture(l.texture);
    if (l.pixels) SDL_FreeSurface(l.pixels);
    for (auto& t : l.tints) SDL_DestroyTexture(t.texture);
    l = Label{};
}

Label& TextCache::get(const std::string& text, int px, bool bold, int wrap_px, TextAlign align,
                      uint64_t frame) {
    std::string key = text;
    key += '\x1f';
    key += std::to_string(px);
    key += bold ? 'b' : 'r';
    key += std::to_string(wrap_px);
    key += static_cast<char>('0' + static_cast<int>(align));
    auto it = labels_.find(key);
    if (it != labels_.end()) {
        // Counts frames and not calls: a label fetched three times in one frame adds one. evict()
        // uses the count to tell animation steps from lasting labels.
        if (it->second.last_used != frame) ++it->second.frames_used;
        it->second.last_used = frame;
        return it->second;
    }
    // Stored before anything can fail, so a text that cannot be rendered is kept as a blank label
    // and not tried again each frame. The reference stays valid as the map grows, until evict() or
    // clear() removes the label.
    Label& label = labels_[key];
    label.last_used = frame;
    label.text = text;
    ++rasterised_;
    FrameLog::Timer timer(log_, FrameLog::Labels);
    if (timer.on()) timer.what(shown_text(text) + " " + std::to_string(px) + "px");
    std::lock_guard<std::mutex> hold(fonts_.lock());
    TTF_Font* font = fonts_.get(bold, px);
    if (!font || !renderer_) return label;

    const auto lines = layout(text, font, px, float(wrap_px));
    const int ascent = TTF_FontAscent(font), height = TTF_FontHeight(font);
    // Andika's own line skip (1.6 em) leaves room for stacked accents; our texts have none, and
    // wrapped lines read better closer.
    const int skip =
        std::max(1, std::min(TTF_FontLineSkip(font), static_cast<int>(std::lround(px * 1.3f))));
    int minx, maxx, miny, cap = 0, adv;
    // The height of a capital H stands for the capitals; a font that cannot tell it gets 0.7 of
    // the size.
    if (TTF_GlyphMetrics32(font, 'H', &minx, &maxx, &miny, &cap, &adv) != 0 || cap <= 0)
        cap = static_cast<int>(px * 0.7f);
    for (const auto& l : lines) label.block_w = std::max(label.block_w, l.width);
    const int n = static_cast<int>(lines.size());
    label.cap_top = float(ascent - cap);
    // From the first line's capitals to the last baseline: three lines with a skip of 52 and
    // capitals of 28 give 2 * 52 + 28 = 132. The texture is taller, as it also holds accents and
    // descenders.
    label.visual_h = float((n - 1) * skip + cap);
    label.tex_w = std::max(1, static_cast<int>(std::ceil(label.block_w)) + 2);
    label.tex_h = std::max(1, (n - 1) * skip + height);
    // No label is ever seen larger than the screen it is drawn on: what lies past that is cut,
    // so a long text at a big size costs a screenful and not the device's memory.
    const int side = largest_side();
    label.tex_w = std::min(label.tex_w, side);
    label.tex_h = std::min(label.tex_h, side);

    SDL_Surface* surface = nullptr;
    const float eh = emoji_height(px);
    for (int i = 0; i < n; ++i) {
        const TextLine& line = lines[i];
        // Lines are placed within the widest one: with a block of 200 and a line of 120, left
        // starts at 0, right at 80 and centre at 40.
        const float lx = align == TextAlign::Left    ? 0.f
                         : align == TextAlign::Right ? label.block_w - line.width
                                                     : (label.block_w - line.width) / 2;
        for (const TextPiece& p : line.pieces) {
            if (p.emoji) {
                const SDL_Rect* r = atlas_.find(p.text);
                if (!r) continue;
                const float ew = eh * r->w / float(r->h);
                // Emoji are centred on the capitals, half their height above the baseline. With a
                // skip of 52, ascent of 44 and capitals of 28, the second line's baseline is 96
                // and the centre 82.
                const float centre = float(i * skip + ascent) - cap * 0.5f;
                label.emoji.push_back(
                    {*r, SDL_FRect{lx + p.x + px * 0.06f, centre - eh / 2, ew, eh}});
                continue;
            }
            // Blank runs draw nothing; skipping them keeps a text of emoji and spaces from costing
            // a texture.
            if (p.text.find_first_not_of(' ') == std::string::npos) continue;
            SDL_Surface* run =
                TTF_RenderUTF8_Blended(font, p.text.c_str(), SDL_Color{255, 255, 255, 255});
            if (!run) continue;
            // Made only when the first run of letters turns up, so a label of emoji alone has no
            // picture.
            if (!surface) {
                surface = SDL_CreateRGBSurfaceWithFormat(0, label.tex_w, label.tex_h, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
                if (!surface) {
                    SDL_FreeSurface(run);
                    break;
                }
                // Transparent white, so filtering at the glyphs' edges blends towards white.
                SDL_FillRect(surface, nullptr, 0x00FFFFFF);
            }
            // White over transparent white stays white, so blending keeps the glyphs' alpha
            // exactly and lets a line's descenders overlap the next line's empty top.
            SDL_SetSurfaceBlendMode(run, SDL_BLENDMODE_BLEND);
            SDL_Rect dst{static_cast<int>(std::lround(lx + p.x)), i * skip, run->w, run->h};
            SDL_BlitSurface(run, nullptr, surface, &dst);
            SDL_FreeSurface(run);
        }
    }
    // The label takes over the surface when tinting in pixels; otherwise it is freed once its
    // pixels are in the texture.
    if (surface) {
        // Tinting in pixels draws from copies made per colour: no white texture beside them.
        if (tint_in_pixels_) {
            label.pixels = surface;
        } else {
            label.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
        }
        if (label.texture) {
            SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(label.texture, SDL_ScaleModeLinear);
        }
    }
    return label;
}

int TextCache::largest_side() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    // A 1280 by 720 output gives 2560. Without a renderer the size reads as 0 and the lower bound
    // of 1024 applies.
    return std::clamp(2 * std::max(w, h), 1024, kMaxLabelSide);
}

// Stops at the first fault, checking each language's own name before its texts. Takes the font
// lock itself, so the caller must not hold it.
std::string letters_missing(const Strings& words, const std::string& lang_dir, Fonts& fonts) {
    std::lock_guard<std::mutex> hold(fonts.lock());
    TTF_Font* faces[] = {fonts.get(false, 32), fonts.get(true, 32)};
    if (!faces[0]) return {};  // no font at all: said once, and no text is drawn
    std::map<uint32_t, bool> known;
    const auto drawn = [&](uint32_t cp) {
        // Each code point is looked up once and the answer kept. It starts as true and both faces
        // must confirm it, so a letter the regular has and the bold lacks counts as missing.
        auto [it, fresh] = known.emplace(cp, true);
        if (fresh)
            for (TTF_Font* f : faces) it->second = it->second && f && TTF_GlyphIsProvided32(f, cp);
        return it->second;
    };
    // An emoji is drawn from the atlas, or as a circle when the atlas lacks it.
    const auto first_missing = [&](const std::string& text) -> std::optional<uint32_t> {
        for (const TextRun& run : split_emoji(text))
            if (!run.emoji)
                for (uint32_t cp : code_points(run.text))
                    if (cp != '\n' && !drawn(cp)) return cp;
        return std::nullopt;
    };
    const auto say = [](const std::string& file, const std::string& what, uint32_t cp) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", cp);
        return file + ": " + what + ": expected letters the fonts have, found " + hex +
               ", which neither Andika nor its bold draws";
    };
    for (size_t i = 0; i < words.languages().size(); ++i) {
        const Language& lang = words.languages()[i];
        if (auto cp = first_missing(lang.name))
            return say(lang_dir + "languages.json", "/languages/" + std::to_string(i) + "/name",
                       *cp);
        for (const auto& [key, text] : words.table(i))
            if (auto cp = first_missing(text))
                return say(lang_dir + lang.code + ".json", "key \"" + key + "\"", *cp);
    }
    return {};
}

// With a `max_idle` of 300, a 200 by 100 label takes 80000 bytes; if drawn in only 3 frames it
// counts as an animation step and waits one frame. Last used in frame 10, it survives frame 11 and
// goes in frame 12. `frame` must not lie before a label's last use, as the subtraction is unsigned
// and would wrap to a huge idle time.
void TextCache::evict(uint64_t frame, uint64_t max_idle) {
    for (auto it = labels_.begin(); it != labels_.end();) {
        const Label& l = it->second;
        const size_t bytes = static_cast<size_t>(l.tex_w) * l.tex_h * 4;
        const uint64_t idle = idle_frames(l.frames_used, bytes, max_idle);
        if (frame - it->second.last_used > idle) {
            free_label(it->second);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

// Counts the pictures actually held, 4 bytes a pixel: the white surface, the white texture and one
// per tint. A label of emoji alone has a size but counts as nothing.
size_t TextCache::bytes() const {
    size_t n = 0;
    for (const auto& [key, l] : labels_) {
        const size_t one = size_t(l.tex_w) * l.tex_h * 4;
        n += (l.pixels ? one : 0) + (l.texture ? one : 0) + l.tints.size() * one;
    }
    return n;
}

// Must run while the renderer still exists, because SDL destroys a renderer's textures along with
// it. The widths go too, so texts are measured afresh afterwards.
void TextCache::clear() {
    for (auto& [key, label] : labels_) free_label(label);
    labels_.clear();
    widths_.clear();
}

}  // namespace tt::sdl
