// Renders every emoji the game's data names, once, into one PNG atlas and a JSON index, so the
// packaged game needs no emoji font.
//
//   glyph_atlas --font NotoColorEmoji.ttf --out DIR [--size 109] [--cell PX]
//               [--first DATA_DIR] JSON...
//
// From every file with a "sprites" object it takes each sprite's "emoji", the pointing hand of
// "hand" shapes, and the "extra_emoji" list; from every file the emoji inside any string, so
// emoji in texts (scenes, labels) are drawn from the atlas too. Writes DIR/emoji.png and
// DIR/emoji.json
// ({"size": px, "glyphs": {glyph: [x, y, w, h]}}). The same input gives the same bytes.
// With --first the sheet comes in two bands, for a page that downloads the first screen first:
// DIR/emoji.png holds the emoji that DATA_DIR's first scene (in its build.json) and the prefabs
// it takes in name, and any emoji written inside a text; DIR/emoji_2.png the rest; the index lists
// both as "parts".
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/EmojiText.h"
#include "platform/sdl/Shapes.h"

namespace {

// Unfiltered rows at the strongest compression: emoji are flat colour and empty space, for which
// libpng's usual filters make the file a third bigger and the game's start-up decode slower.
bool write_png(const std::string& path, const std::vector<uint32_t>& argb, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {  // libpng reports its errors by jumping here
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    for (int y = 0; y < h; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&argb[static_cast<size_t>(y) * w]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

using nlohmann::json;

struct Glyph {
    std::string text;  // as rendered
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    int x = 0, y = 0;  // place in the atlas
};

bool read_json(const std::string& path, json& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "glyph_atlas: cannot read %s\n", path.c_str());
        return false;
    }
    out = json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        std::fprintf(stderr, "glyph_atlas: %s is not valid JSON\n", path.c_str());
        return false;
    }
    return true;
}

void collect_strings(const json& v, std::map<std::string, std::string>& found) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        for (const auto& run : tt::sdl::split_emoji(s))
            if (run.emoji) found.emplace(tt::sdl::emoji_key(run.text), std::string(run.text));
    } else if (v.is_array() || v.is_object()) {
        for (const auto& child : v) collect_strings(child, found);
    }
}

// Straight-alpha pixels of a rendered glyph, shrunk with a box filter when `cell` asks for it.
bool render(TTF_Font* font, const std::string& text, int cell, Glyph& g) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    std::vector<uint32_t> px(static_cast<size_t>(c->w) * c->h);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * c->w],
                    static_cast<uint8_t*>(c->pixels) + y * c->pitch, c->w * 4);
    SDL_UnlockSurface(c);
    int w = c->w, h = c->h;
    SDL_FreeSurface(c);
    bool any = false;
    for (uint32_t p : px) any |= (p >> 24) != 0;
    if (!any) return false;

    if (cell > 0 && h > cell) {
        const int nw = std::max(1, static_cast<int>(std::lround(double(w) * cell / h))), nh = cell;
        std::vector<uint32_t> out(static_cast<size_t>(nw) * nh);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                const int x0 = x * w / nw, x1 = std::max(x0 + 1, (x + 1) * w / nw);
                const int y0 = y * h / nh, y1 = std::max(y0 + 1, (y + 1) * h / nh);
                double a = 0, r = 0, gr = 0, b = 0;
                int n = 0;
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx, ++n) {
                        const uint32_t p = px[static_cast<size_t>(yy) * w + xx];
                        const double pa = (p >> 24) / 255.0;
                        a += pa;  // colours weighted by alpha, so clear pixels add no black
                        r += pa * (p >> 16 & 0xFF);
                        gr += pa * (p >> 8 & 0xFF);
                        b += pa * (p & 0xFF);
                    }
                const uint32_t oa = static_cast<uint32_t>(std::lround(a / n * 255));
                const auto ch = [&](double v) {
                    return a > 0 ? static_cast<uint32_t>(std::lround(v / a)) : 0u;
                };
                out[static_cast<size_t>(y) * nw + x] = oa << 24 | ch(r) << 16 | ch(gr) << 8 | ch(b);
            }
        px.swap(out);
        w = nw;
        h = nh;
    }
    g.text = text;
    g.w = w;
    g.h = h;
    g.argb = std::move(px);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: glyph_atlas --font FONT --out DIR [--size PX] [--cell PX] "
                 "[--first DATA_DIR] JSON...\n");
    return 2;
}

// Every string of a scene file and of the prefabs it takes in, by their paths under `data_dir`.
bool strings_of_scene(const std::string& data_dir, const std::string& file,
                      std::set<std::string>& seen_files, std::set<std::string>& out);

bool strings_of_value(const std::string& data_dir, const json& v, std::set<std::string>& seen_files,
                      std::set<std::string>& out) {
    bool ok = true;
    if (v.is_string()) {
        out.insert(v.get<std::string>());
    } else if (v.is_object()) {
        for (auto& [key, item] : v.items())
            ok = (key == "prefab" && item.is_string()
                      ? strings_of_scene(data_dir, item.get<std::string>(), seen_files, out)
                      : strings_of_value(data_dir, item, seen_files, out)) &&
                 ok;
    } else if (v.is_array()) {
        for (const auto& item : v) ok = strings_of_value(data_dir, item, seen_files, out) && ok;
    }
    return ok;
}

bool strings_of_scene(const std::string& data_dir, const std::string& file,
                      std::set<std::string>& seen_files, std::set<std::string>& out) {
    if (!seen_files.insert(file).second) return true;
    json doc;
    return read_json(data_dir + "/" + file, doc) &&
           strings_of_value(data_dir, doc, seen_files, out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string font_path, out_dir, first_dir;
    int size = 109, cell = 0;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--font" && has_value)
            font_path = argv[++i];
        else if (a == "--out" && has_value)
            out_dir = argv[++i];
        else if (a == "--size" && has_value)
            size = std::atoi(argv[++i]);
        else if (a == "--cell" && has_value)
            cell = std::atoi(argv[++i]);
        else if (a == "--first" && has_value)
            first_dir = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return usage();
        else
            inputs.push_back(a);
    }
    if (font_path.empty() || out_dir.empty() || inputs.empty() || size <= 0 || cell < 0)
        return usage();

    // key -> text as the data writes it; std::map keeps the atlas the same from run to run.
    std::map<std::string, std::string> wanted;
    std::map<std::string, std::string> sprite_emoji;  // sprite name -> key
    std::set<std::string> first;                      // keys of the first band
    for (size_t f = 0; f < inputs.size(); ++f) {
        json doc;
        if (!read_json(inputs[f], doc)) return 1;
        {
            if (doc.contains("sprites") && doc["sprites"].is_object())
                for (auto& [name, s] : doc["sprites"].items()) {
                    if (!s.is_object()) continue;
                    if (s.contains("emoji") && s["emoji"].is_string()) {
                        const std::string e = s["emoji"].get<std::string>();
                        if (!e.empty()) wanted.emplace(tt::sdl::emoji_key(e), e);
                        if (!e.empty()) sprite_emoji[name] = tt::sdl::emoji_key(e);
                    } else if (s.value("shape", "") == "hand") {
                        wanted.emplace(tt::sdl::emoji_key("\U0001F446"), "\U0001F446");
                        sprite_emoji[name] = tt::sdl::emoji_key("\U0001F446");
                    }
                }
            if (doc.contains("extra_emoji") && doc["extra_emoji"].is_array())
                for (const auto& e : doc["extra_emoji"])
                    if (e.is_string() && !e.get<std::string>().empty())
                        wanted.emplace(tt::sdl::emoji_key(e.get<std::string>()),
                                       e.get<std::string>());
        }
        collect_strings(doc, wanted);
        // Texts may be on any screen, the first one too.
        json texts = doc;
        if (texts.is_object()) {
            texts.erase("sprites");
            texts.erase("extra_emoji");
        }
        std::map<std::string, std::string> in_texts;
        collect_strings(texts, in_texts);
        for (const auto& [key, text] : in_texts) first.insert(key);
    }
    if (first_dir.empty()) {
        first.clear();
    } else {
        json build;
        if (!read_json(first_dir + "/build.json", build)) return 1;
        if (!build.contains("scenes") || !build["scenes"].is_array() || build["scenes"].empty() ||
            !build["scenes"][0].is_string()) {
            std::fprintf(stderr, "glyph_atlas: %s/build.json names no first scene\n",
                         first_dir.c_str());
            return 1;
        }
        std::set<std::string> files, strings;
        if (!strings_of_scene(first_dir, build["scenes"][0].get<std::string>(), files, strings))
            return 1;
        for (const std::string& str : strings)
            if (auto it = sprite_emoji.find(str); it != sprite_emoji.end())
                first.insert(it->second);
    }

    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "glyph_atlas: cannot start SDL_ttf: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(font_path.c_str(), size);
    if (!font) {
        std::fprintf(stderr, "glyph_atlas: %s: %s\n", font_path.c_str(), TTF_GetError());
        return 1;
    }
    std::vector<Glyph> glyphs;
    int missing = 0;
    for (const auto& [key, text] : wanted) {
        Glyph g;
        if (!render(font, text, cell, g)) {
            std::fprintf(stderr, "glyph_atlas: warning: the font has no glyph for \"%s\"\n",
                         text.c_str());
            ++missing;
            continue;
        }
        glyphs.push_back(std::move(g));
    }
    TTF_CloseFont(font);

    // Shelves of equal-height glyphs, in a sheet about as wide as it is tall.
    constexpr int kPad = 2;
    long long area = 0;
    int widest = 1;
    for (const auto& g : glyphs) {
        area += static_cast<long long>(g.w + kPad) * (g.h + kPad);
        widest = std::max(widest, g.w + kPad);
    }
    const int sheet_w = std::clamp(
        static_cast<int>(std::ceil(std::sqrt(double(area)) * 1.05 / 64)) * 64, widest + kPad, 4096);
    std::vector<size_t> order(glyphs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto in_first = [&](size_t i) {
        return first.count(tt::sdl::emoji_key(glyphs[i].text)) > 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (in_first(a) != in_first(b)) return in_first(a);
        return glyphs[a].h > glyphs[b].h;
    });
    const size_t first_count =
        static_cast<size_t>(std::count_if(order.begin(), order.end(), in_first));
    const bool banded = first_count > 0 && first_count < order.size();
    int x = kPad, y = kPad, shelf = 0, band = 0;  // band: the first row of the second part
    for (size_t k = 0; k < order.size(); ++k) {
        Glyph& g = glyphs[order[k]];
        // The second band starts a shelf of its own, a padding further down, so that neither
        // band's bleeding edges reach into the other.
        const bool next_band = banded && k == first_count;
        if (x + g.w + kPad > sheet_w || next_band) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        if (next_band) {
            band = y;
            y += kPad;
        }
        g.x = x;
        g.y = y;
        x += g.w + kPad;
        shelf = std::max(shelf, g.h);
    }
    const int sheet_h = std::max(1, y + shelf + kPad);

    std::vector<uint32_t> sheet(static_cast<size_t>(sheet_w) * sheet_h, 0);
    json index{{"size", size}, {"glyphs", json::object()}};
    for (const auto& g : glyphs) {
        for (int row = 0; row < g.h; ++row)
            std::copy_n(&g.argb[static_cast<size_t>(row) * g.w], g.w,
                        &sheet[static_cast<size_t>(g.y + row) * sheet_w + g.x]);
        index["glyphs"][g.text] = {g.x, g.y, g.w, g.h};
    }
    tt::sdl::bleed_edges(sheet, sheet_w, sheet_h, 2);

    const std::string js = out_dir + "/emoji.json";
    std::vector<std::pair<std::string, int>> parts{{"emoji.png", banded ? band : sheet_h}};
    if (banded) {
        parts.push_back({"emoji_2.png", sheet_h - band});
        index["parts"] = json::array();
        for (const auto& [file, rows] : parts) index["parts"].push_back({file, rows});
    }
    int top = 0;
    for (const auto& [file, rows] : parts) {
        const std::vector<uint32_t> rows_of(
            sheet.begin() + static_cast<ptrdiff_t>(top) * sheet_w,
            sheet.begin() + static_cast<ptrdiff_t>(top + rows) * sheet_w);
        if (!write_png(out_dir + "/" + file, rows_of, sheet_w, rows)) {
            std::fprintf(stderr, "glyph_atlas: cannot write %s/%s\n", out_dir.c_str(),
                         file.c_str());
            return 1;
        }
        top += rows;
    }
    std::ofstream o(js);
    o << index.dump(1) << "\n";
    if (!o) {
        std::fprintf(stderr, "glyph_atlas: cannot write %s\n", js.c_str());
        return 1;
    }
    std::printf("glyph_atlas: %zu emoji in a %d x %d atlas%s%s\n", glyphs.size(), sheet_w, sheet_h,
                banded ? (", the first " + std::to_string(first_count) + " in a band of " +
                          std::to_string(band) + " rows")
                             .c_str()
                       : "",
                missing ? " (some had no glyph)" : "");
    TTF_Quit();
    SDL_Quit();
    return 0;
}
