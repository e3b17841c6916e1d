// Draws one hand-made frame with every kind of draw item through the SDL platform, offscreen,
// and writes it as a PNG; with --frames N it also times present() over N frames.
//
//   sdl_demo [--data DIR] [--out FILE.png] [--width W --height H] [--frames N]
//            [--window [--software] [--no-vsync]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/Platform.h"

#ifndef TT_DEMO_DATA
// Fallback for builds that don't define their own path. It is relative, so it depends on the
// directory the program is started from, and --data overrides it.
#define TT_DEMO_DATA "data"
#endif

namespace {

using tt::Color;
using tt::DrawItem;
using tt::DrawList;

// Splits 0xRRGGBB into channels from 0 to 1: 0x87CFEB gives 135/255, 207/255 and 235/255, about
// 0.53, 0.81 and 0.92. Alpha is separate and not part of the number.
Color hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, a};
}

// Gathers one frame's draw items in call order. It only borrows the sprite table, and its text
// items point into its own strings, so it has to stay alive, and not be copied, until the list has
// been presented.
struct Scene {
    const tt::SpriteTable& sprites;
    DrawList list;
    std::vector<std::string> texts;  // reserved up front: items point into it

    // A name the table doesn't know becomes -1, the same value rect() sets for an item without a
    // sprite.
    int32_t id(const char* name) const { return sprites.find(name).value_or(-1); }

    // The returned reference lets the caller set fill or rotation on the stored item. It holds
    // only until the next item is added, since push_back may move the whole list.
    DrawItem& sprite(const char* name, float x, float y, float w, float h, Color c = {}) {
        DrawItem it;
        it.sprite = id(name);
        it.x = x, it.y = y, it.w = w, it.h = h;
        it.color = c;
        list.items.push_back(it);
        return list.items.back();
    }
    DrawItem& rect(float x, float y, float w, float h, Color c) {
        DrawItem& it = sprite("", x, y, w, h, c);
        // Overrides whatever the lookup gave, so a plain rectangle never depends on the table.
        it.sprite = -1;
        return it;
    }
    DrawItem& text(std::string s, float x, float y, float w, float h, float size, Color c,
                   tt::TextAlign align = tt::TextAlign::Center, bool bold = false) {
        // The string is stored before its address is taken. If this push_back had to grow the
        // vector, the pointers in earlier text items would dangle.
        texts.push_back(std::move(s));
        DrawItem it;
        it.kind = DrawItem::Kind::Text;
        it.text = &texts.back();
        it.x = x, it.y = y, it.w = w, it.h = h;
        it.font_size = size;
        it.color = c;
        it.align = align;
        it.bold = bold;
        list.items.push_back(it);
        return list.items.back();
    }
};

// Places everything in a 1920 by 1080 space: the floor, for one, spans 1920 across and 700 + 380 =
// 1080 down. Backgrounds are added before what lies on them, so the order of calls matters.
void build(Scene& s, int belt_frame) {
    // Must come before the first text() call. A scene with more than 64 texts needs a larger
    // number here, or the item pointers break.
    s.texts.reserve(64);
    s.list.clear = hex(0x87CFEB);
    const Color white{1, 1, 1, 1}, ink = hex(0x2E3A59);

    // Floor and counter.
    s.rect(0, 700, 1920, 380, hex(0xF3E3C3));
    s.sprite("panel_sky", 40, 36, 1840, 130);
    s.text("Tiny Till \xE2\xAD\x90 Shop", 40, 36, 1840, 130, 84, ink, tt::TextAlign::Center, true);

    // The conveyor with items riding it.
    const std::string belt = "belt_" + std::to_string(belt_frame % 4);
    // The remainder keeps the name within belt_0 to belt_3, so belt_frame 5 shows belt_1.
    s.sprite(belt.c_str(), 80, 560, 1100, 110);
    const char* items[] = {"soda", "donut", "burger", "fries", "juice"};
    for (int i = 0; i < 5; ++i) {
        // Items start at 130, 330, 530, 730 and 930; the last ends at 1100, inside the belt's
        // right edge at 1180.
        const float x = 130 + i * 200;
        s.sprite("shadow", x + 10, 620, 150, 40);
        s.sprite(items[i], x, 440, 170, 170);
    }

    // A customer with a speech bubble that holds emoji inside the text.
    s.sprite("girl", 1350, 250, 260, 260);
    s.sprite("bubble", 1560, 190, 320, 210);
    s.text("I want \xF0\x9F\x8D\xA9 and \xF0\x9F\xA5\xA4!", 1580, 200, 280, 150, 46, ink);

    // Patience: a horizontal bar and a radial timer.
    s.sprite("panel", 1350, 540, 420, 56, hex(0xDDE6EE));
    // Same rectangle as the pale track just added, so the unfilled part shows the track. At 0.62
    // the fill covers about 260 of the 420 units.
    DrawItem& bar = s.sprite("panel", 1350, 540, 420, 56, hex(0x63C75A));
    bar.fill = tt::FillMethod::Horizontal;
    bar.fill_amount = 0.62f;
    s.sprite("ring", 1790, 520, 96, 96, hex(0xDDE6EE));
    DrawItem& timer = s.sprite("ring", 1790, 520, 96, 96, hex(0xFF8A3D));
    timer.fill = tt::FillMethod::Radial360;
    timer.fill_amount = 0.7f;

    // The money tray: notes and coins.
    s.sprite("panel", 60, 740, 1060, 300, hex(0xFFFFFF));
    s.sprite("note_10", 90, 770, 300, 150);
    s.sprite("note_20", 420, 770, 300, 150);
    DrawItem& tilted = s.sprite("note_50", 750, 790, 300, 150);
    tilted.rotation = -8;
    s.sprite("coin_1", 120, 930, 100, 100);
    s.sprite("coin_2", 250, 925, 110, 110);
    s.sprite("coin_5", 390, 920, 120, 120);
    s.text("Change: 3", 560, 940, 500, 80, 56, ink, tt::TextAlign::Left, true);

    // Stars, a button with the pointing hand, a wallet and a lock.
    s.sprite("panel", 1180, 680, 700, 360, hex(0xFFF8E6));
    s.sprite("star", 1250, 700, 150, 150);
    s.sprite("star", 1455, 690, 170, 170);
    s.sprite("star_empty", 1680, 700, 150, 150);
    s.sprite("button_green", 1300, 890, 340, 120);
    s.text("Play", 1300, 890, 340, 120, 64, white, tt::TextAlign::Center, true);
    DrawItem& hand = s.sprite("hand", 1600, 940, 120, 120);
    hand.rotation = -20;
    s.sprite("wallet", 1220, 880, 90, 90);
    s.sprite("lock", 1750, 900, 100, 100, Color{1, 1, 1, 0.85f});

    // Wrapping and alignment.
    s.text("Drag every note onto its place on the tray, then give the change with coins.", 1180,
           180, 160, 330, 30, ink, tt::TextAlign::Left);
    s.text("right", 80, 680, 300, 50, 34, hex(0x8B5E34), tt::TextAlign::Right);
}

// Returns 2, so a bad command line can be told apart from a failure while running, which returns
// 1.
int usage() {
    std::fprintf(stderr,
                 "usage: sdl_demo [--data DIR] [--out FILE.png] [--width W --height H] [--frames N]"
                 " [--window [--software] [--no-vsync]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tt::sdl::PlatformOptions o;
    o.data_dir = TT_DEMO_DATA;
    o.offscreen = true;
    o.width = 1920;
    o.height = 1080;
    std::string out = "sdl_demo.png";
    // Kept at 1 or more by the option parsing, so there is a last frame to save even with --frames
    // 0.
    int frames = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // False for the last argument, so an option that lacks its value falls through to usage().
        const bool v = i + 1 < argc;
        if (a == "--data" && v)
            o.data_dir = argv[++i];
        else if (a == "--out" && v)
            out = argv[++i];
        else if (a == "--width" && v)
            o.width = std::atoi(argv[++i]);
        else if (a == "--height" && v)
            o.height = std::atoi(argv[++i]);
        else if (a == "--frames" && v)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--window")
            o.offscreen = false;
        else if (a == "--no-vsync")
            o.vsync = false;
        else if (a == "--software")
            o.software = true;
        else
            return usage();
    }

    tt::SpriteTable sprites;
    std::ifstream in(o.data_dir + "/sprites.json");
    std::string error;
    // With exceptions off, unreadable input gives a discarded value and leaves error empty, which
    // selects the "not valid JSON" message below.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !sprites.load(doc, error)) {
        std::fprintf(stderr, "sdl_demo: %s/sprites.json: %s\n", o.data_dir.c_str(),
                     error.empty() ? "not valid JSON" : error.c_str());
        return 1;
    }
    // Started after the sprite table is loaded, so the open time leaves out parsing sprites.json.
    const auto t0 = std::chrono::steady_clock::now();
    tt::sdl::Platform platform;
    if (!platform.open(o, sprites, error)) {
        std::fprintf(stderr, "sdl_demo: %s\n", error.c_str());
        return 1;
    }
    const double open_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        tt::Input input;
        bool background = false;
        if (!platform.poll(input, background)) break;
        Scene s{sprites, {}, {}};
        // The belt picture changes every 8 frames: frames 0 to 7 use belt_0, 8 to 15 belt_1, and
        // frame 32 starts over.
        build(s, f / 8);
        // Only present() is timed; polling, building the scene and saving the PNG stay outside.
        const auto a = std::chrono::steady_clock::now();
        platform.present(s.list);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                .count());
        if (f == frames - 1 && !platform.save_png(out)) {
            std::fprintf(stderr, "sdl_demo: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    // Sorted so that the middle element is the median, which one slow frame barely shifts. With an
    // even count it is the upper of the two middle values.
    std::sort(times.begin(), times.end());
    const auto st = platform.stats();
    std::printf("renderer %s, output %dx%d, open %.1f ms, present median %.2f ms over %zu frames\n",
                st.renderer.c_str(), st.output_w, st.output_h, open_ms, times[times.size() / 2],
                times.size());
    std::printf("labels cached %zu, rasterised %llu, emoji in atlas %zu, wrote %s\n",
                st.labels_cached, static_cast<unsigned long long>(st.labels_rasterised),
                st.emoji_in_atlas, out.c_str());
    return 0;
}
