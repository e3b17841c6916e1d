#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/sdl/Letterbox.h"
#include "platform/sdl/Platform.h"
#include "platform/sdl/PngFile.h"

namespace tt::sdl {
namespace {

namespace fs = std::filesystem;

fs::path temp_dir(const std::string& name) {
    const fs::path p =
        fs::temp_directory_path() / ("tt_platform_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// The stage as a PNG, read back.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
    static Shot load(const std::string& path) {
        Shot s;
        std::string why;
        SDL_Surface* c = load_png(path, why);
        if (!c) return s;
        s.w = c->w;
        s.h = c->h;
        s.px.resize(static_cast<size_t>(s.w) * s.h);
        for (int y = 0; y < s.h; ++y)
            std::memcpy(&s.px[static_cast<size_t>(y) * s.w],
                        static_cast<uint8_t*>(c->pixels) + y * c->pitch, s.w * 4u);
        SDL_FreeSurface(c);
        return s;
    }
};

bool near(uint32_t a, uint32_t b, int tol = 12) {
    for (int sh : {16, 8, 0})
        if (std::abs(int(a >> sh & 0xFF) - int(b >> sh & 0xFF)) > tol) return false;
    return true;
}

class PlatformFixture : public ::testing::Test {
  protected:
    void open(int w = 1920, int h = 1080, std::string data = TT_BUILD_DATA) {
        add("white_circle", SpriteDef::Kind::Shape, "circle",
            {{"color", "#ffffff"}, {"shine", false}});
        add("panel", SpriteDef::Kind::Shape, "panel", {{"color", "#ffffff"}, {"radius", 16}});
        add("donut", SpriteDef::Kind::Emoji, "\xF0\x9F\x8D\xA9", {});
        PlatformOptions o;
        o.offscreen = true;
        o.width = w;
        o.height = h;
        o.data_dir = std::move(data);
        log.keep_in_memory(true);
        o.log = &log;
        std::string error;
        ASSERT_TRUE(platform.open(o, sprites, error)) << error;
    }
    void add(const std::string& name, SpriteDef::Kind kind, const std::string& what,
             nlohmann::json params) {
        SpriteDef d;
        d.name = name;
        d.kind = kind;
        d.size = {128, 128};
        (kind == SpriteDef::Kind::Emoji ? d.emoji : d.shape) = what;
        d.params = std::move(params);
        sprites.add(std::move(d));
    }
    int32_t id(const char* name) { return *sprites.find(name); }

    DrawItem& sprite(int32_t sprite, float x, float y, float w, float h, Color c = {}) {
        DrawItem it;
        it.sprite = sprite;
        it.x = x, it.y = y, it.w = w, it.h = h;
        it.color = c;
        list.items.push_back(it);
        return list.items.back();
    }
    DrawItem& text(const std::string* s, float x, float y, float w, float h, TextAlign a) {
        DrawItem it;
        it.kind = DrawItem::Kind::Text;
        it.text = s;
        it.x = x, it.y = y, it.w = w, it.h = h;
        it.font_size = 80;
        it.color = {0, 0, 0, 1};
        it.align = a;
        list.items.push_back(it);
        return list.items.back();
    }
    Shot shot() {
        const std::string path = (dir / "shot.png").string();
        EXPECT_TRUE(platform.save_png(path));
        return Shot::load(path);
    }
    fs::path dir = temp_dir("fixture");
    SpriteTable sprites;
    Platform platform;
    DrawList list;
    Log log;

    void SetUp() override { list.clear = {0, 0, 0, 1}; }
    // A frame that differs from the last one (a list shown already is not drawn again).
    void present_anew() {
        list.clear.b = list.clear.b == 0 ? 0.01f : 0;
        EXPECT_TRUE(platform.present(list));
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST(Letterbox, FitsTheStageAndClampsPointsOnTheBars) {
    struct Case {
        float w, h, scale, ox, oy;
    };
    const Case cases[] = {
        {1920, 1080, 1, 0, 0},
        {1280, 720, 2 / 3.f, 0, 0},
        {1024, 768, 1024 / 1920.f, 0, 96},
        {2560, 1080, 1, 320, 0},
        {1080, 1920, 0.5625f, 0, 656.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Letterbox lb = Letterbox::fit(c.w, c.h);
        EXPECT_NEAR(lb.scale, c.scale, 1e-4);
        EXPECT_NEAR(lb.offset_x, c.ox, 1e-3);
        EXPECT_NEAR(lb.offset_y, c.oy, 1e-3);
        const Vec2 mid = lb.to_stage(c.w / 2, c.h / 2);
        EXPECT_NEAR(mid.x, 960, 1e-2);
        EXPECT_NEAR(mid.y, 540, 1e-2);
        EXPECT_EQ(lb.to_stage(-50, -50), (Vec2{0, 0}));
        EXPECT_EQ(lb.to_stage(c.w + 50, c.h + 50), (Vec2{1920, 1080}));
    }
    EXPECT_EQ(Letterbox::fit(0, 0).scale, 1.f);  // a minimised window divides by nothing
}

void push_mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
        e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = button;
    }
    SDL_PushEvent(&e);
}
void push_finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    SDL_PushEvent(&e);
}
void push_key(SDL_Keycode k, bool repeat = false, bool up = false) {
    SDL_Event e{};
    e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}
void push_type(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

std::string describe(const std::vector<PointerEvent>& events) {
    std::string s;
    for (const auto& e : events) {
        s += e.type == PointerEvent::Type::Down ? "down"
             : e.type == PointerEvent::Type::Up ? "up"
                                                : "move";
        s += " " + std::to_string(e.id) + " " +
             std::to_string(static_cast<int>(std::lround(e.stage.x))) + "," +
             std::to_string(static_cast<int>(std::lround(e.stage.y))) + "; ";
    }
    return s;
}

// A 4:3 output of 1024 x 768: the stage is scaled by 8/15 and has 96-pixel bars above and below.
TEST_F(PlatformFixture, MouseAndFingersBecomeOnePointerInStagePixels) {
    open(1024, 768);
    Input input;
    bool bg = false;
    push_mouse(SDL_MOUSEMOTION, 10, 10);  // no button held: no event
    push_mouse(SDL_MOUSEBUTTONDOWN, 512, 384);
    push_mouse(SDL_MOUSEMOTION, 0, 50);  // onto the top bar: clamps
    push_mouse(SDL_MOUSEBUTTONUP, 0, 50);
    push_mouse(SDL_MOUSEBUTTONDOWN, 100, 100, 0, SDL_BUTTON_RIGHT);  // only the left button
    // What SDL makes up from a touch is ignored; the finger itself counts.
    push_mouse(SDL_MOUSEBUTTONDOWN, 512, 384, SDL_TOUCH_MOUSEID);
    push_finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
    push_finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    push_finger(SDL_FINGERDOWN, 78, 1.0f, 1.0f);  // a second finger gets its own id
    push_finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    push_finger(SDL_FINGERUP, 78, 1.0f, 1.0f);
    push_finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);  // never pressed while we looked
    push_mouse(SDL_MOUSEBUTTONUP, 512, 384, SDL_TOUCH_MOUSEID);
    ASSERT_TRUE(platform.poll(input, bg));
    EXPECT_EQ(describe(input.take_events()),
              "down 0 960,540; move 0 0,0; up 0 0,0; "
              "down 1 480,540; move 1 960,540; down 2 1920,1080; up 1 960,540; up 2 1920,1080; ");
    EXPECT_FALSE(bg);

    // Finger ids are reused once free.
    push_finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    ASSERT_TRUE(platform.poll(input, bg));
    EXPECT_EQ(describe(input.take_events()), "down 1 960,540; ");
}

TEST_F(PlatformFixture, BackKeysBackgroundAndQuit) {
    open(320, 180);
    struct Case {
        SDL_Keycode key;
        bool repeat;
        bool back;
    };
    for (const Case& c : {Case{SDLK_ESCAPE, false, true}, Case{SDLK_AC_BACK, false, true},
                          Case{SDLK_ESCAPE, true, false}, Case{SDLK_SPACE, false, false}}) {
        Input input;
        bool bg = false;
        push_key(c.key, c.repeat);
        ASSERT_TRUE(platform.poll(input, bg));
        input.begin_frame();
        EXPECT_EQ(input.back_key_down(), c.back) << SDL_GetKeyName(c.key) << " repeat " << c.repeat;
    }
    Input input;
    bool bg = false;
    push_mouse(SDL_MOUSEBUTTONDOWN, 160, 90);
    push_type(SDL_APP_WILLENTERBACKGROUND);
    ASSERT_TRUE(platform.poll(input, bg));
    EXPECT_TRUE(bg);
    // A press held while the app leaves would never be released otherwise.
    EXPECT_EQ(describe(input.take_events()), "down 0 960,540; up 0 960,540; ");

    push_type(SDL_QUIT);
    EXPECT_FALSE(platform.poll(input, bg));
}

// The arrows move (and repeat while held); Enter, the keypad's Enter and Space press once per
// push and let go on release, and a press still held is let go when the app leaves.
TEST_F(PlatformFixture, ArrowsMoveAndEnterOrSpacePress) {
    open(320, 180);
    struct Case {
        SDL_Keycode key;
        bool repeat, up;
        const char* seen;
    };
    const Case cases[] = {{SDLK_LEFT, false, false, "left "},
                          {SDLK_RIGHT, true, false, "right "},
                          {SDLK_UP, false, false, "up "},
                          {SDLK_DOWN, false, false, "down "},
                          {SDLK_DOWN, false, true, ""},
                          {SDLK_RETURN, false, false, "press "},
                          {SDLK_RETURN, true, false, ""},
                          {SDLK_SPACE, false, false, ""},  // already held
                          {SDLK_RETURN, false, true, "release "},
                          {SDLK_KP_ENTER, false, false, "press "},
                          {SDLK_KP_ENTER, false, true, "release "},
                          {SDLK_SPACE, false, false, "press "},
                          {SDLK_a, false, false, ""}};
    const char* names[] = {"left ", "right ", "up ", "down ", "press "};
    for (const Case& c : cases) {
        Input input;
        bool bg = false;
        push_key(c.key, c.repeat, c.up);
        ASSERT_TRUE(platform.poll(input, bg));
        input.begin_frame();
        std::string seen;
        for (const KeyEvent& k : input.keys())
            seen += k.key == KeyEvent::Key::Press && !k.down ? "release "
                                                             : names[static_cast<int>(k.key)];
        EXPECT_EQ(seen, c.seen) << SDL_GetKeyName(c.key) << " repeat " << c.repeat << " up "
                                << c.up;
    }
    Input input;
    bool bg = false;
    push_type(SDL_APP_WILLENTERBACKGROUND);
    ASSERT_TRUE(platform.poll(input, bg));
    input.begin_frame();
    ASSERT_EQ(input.keys().size(), 1u);
    EXPECT_FALSE(input.keys()[0].down) << "Space, held since the last case, let go";
}

TEST_F(PlatformFixture, FillsCutSpritesFromTheirOrigin) {
    open();
    const Color red{1, 0, 0, 1};
    sprite(-1, 0, 0, 400, 400, red).fill = FillMethod::Horizontal;
    list.items.back().fill_amount = 0.5f;
    sprite(-1, 500, 0, 400, 400, red).fill = FillMethod::Vertical;
    list.items.back().fill_amount = 0.25f;
    sprite(id("panel"), 1000, 0, 400, 400, red).fill = FillMethod::Radial360;
    list.items.back().fill_amount = 0.25f;
    sprite(id("panel"), 1500, 0, 400, 400, red).fill = FillMethod::Horizontal;
    list.items.back().fill_amount = 0;  // nothing at all
    platform.present(list);
    const Shot s = shot();
    ASSERT_EQ(s.w, 1920);
    struct Probe {
        int x, y;
        bool red;
    };
    const Probe probes[] = {
        {100, 200, true},   {300, 200, false},   // horizontal: the left half
        {700, 350, true},   {700, 100, false},   // vertical: the bottom quarter
        {1300, 100, true},  {1100, 100, false},  // radial: from the top, clockwise, a quarter
        {1300, 300, false}, {1100, 300, false}, {1700, 200, false},
    };
    for (const auto& p : probes)
        EXPECT_EQ(near(s.at(p.x, p.y), 0xFF0000), p.red)
            << p.x << "," << p.y << " = " << std::hex << s.at(p.x, p.y);
}

TEST_F(PlatformFixture, ColourRotationAndOrderAreHonoured) {
    open();
    sprite(id("white_circle"), 100, 100, 200, 200, {0, 0, 1, 1});  // tinted blue
    sprite(-1, 500, 150, 300, 40, {0, 1, 0, 1}).rotation = 90;     // now tall
    sprite(-1, 900, 100, 200, 200, {1, 0, 0, 1});
    sprite(-1, 950, 150, 100, 100, {1, 1, 1, 0.5f});  // on top, half seen
    platform.present(list);
    const Shot s = shot();
    EXPECT_TRUE(near(s.at(200, 200), 0x0000FF));
    EXPECT_TRUE(near(s.at(105, 105), 0x000000));  // outside the circle
    EXPECT_TRUE(near(s.at(650, 60), 0x00FF00));
    EXPECT_TRUE(near(s.at(530, 170), 0x000000));
    EXPECT_TRUE(near(s.at(920, 120), 0xFF0000));
    EXPECT_TRUE(near(s.at(1000, 200), 0xFF8080, 16));
}

// Big opaque panels are copied without blending in their middle; their corners and any
// see-through panel must still blend with what is below.
TEST_F(PlatformFixture, BigPanelsKeepRoundCornersAndSeeThroughOnesBlend) {
    open();
    list.clear = {1, 0, 0, 1};
    sprite(id("panel"), 100, 100, 900, 600, {0, 0, 1, 1});
    sprite(id("panel"), 1100, 100, 700, 600, {0, 0, 1, 0.5f});
    platform.present(list);
    const Shot s = shot();
    EXPECT_TRUE(near(s.at(550, 400), 0x0000FF));
    EXPECT_TRUE(near(s.at(101, 101), 0xFF0000));      // outside the rounded corner
    EXPECT_TRUE(near(s.at(101, 400), 0x0000FF, 60));  // the straight edge is covered
    EXPECT_TRUE(near(s.at(1450, 400), 0x800080, 16));
    EXPECT_TRUE(near(s.at(1101, 101), 0xFF0000));
}

// A pill's round ends are all of its height, so its slices meet with no middle between them:
// drawn taller than its picture, it is still filled across the middle, in every band of rows.
TEST_F(PlatformFixture, APillDrawnTallerThanItsPictureHasNoGapAcrossItsMiddle) {
    add("pill", SpriteDef::Kind::Shape, "panel", {{"color", "#00ff00"}, {"radius", 64}});
    open();
    list.clear = {1, 0, 0, 1};
    sprite(id("pill"), 100, 100, 1200, 331, {1, 1, 1, 1});
    platform.present(list);
    const Shot s = shot();
    for (int y = 110; y < 420; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        ASSERT_TRUE(near(s.at(700, y), 0x00FF00, 40));
        ASSERT_TRUE(near(s.at(120, y > 200 && y < 330 ? y : 265), 0x00FF00, 40));
    }
}

// A dialog growing and turning in is drawn from one copy at its full size while its size keeps
// changing, and from a copy of its own size once it holds still: both show the same thing.
TEST_F(PlatformFixture, AGrowingTurningPanelIsDrawnWhereItIsEveryFrame) {
    open();
    list.clear = {1, 0, 0, 1};
    DrawItem& panel = sprite(id("panel"), 760, 390, 400, 300, {0, 0, 1, 1});
    panel.scale = 0.5f;  // at half its size, the box is already the drawn one
    panel.rotation = 90;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "growing" : "holding still");
        present_anew();
        const Shot s = shot();
        EXPECT_TRUE(near(s.at(960, 540), 0x0000FF));
        EXPECT_TRUE(near(s.at(960, 540 + 180), 0x0000FF)) << "turned: 400 tall";
        EXPECT_TRUE(near(s.at(960 + 180, 540), 0xFF0000)) << "and 300 wide";
        EXPECT_TRUE(near(s.at(960, 540 + 215), 0xFF0000));
    }
}

// A wall of one colour a row (a gradient) is worked out from one column of it, whatever its
// width: every row must still be one colour from edge to edge, and run from top to bottom.
TEST_F(PlatformFixture, AGradientWallIsOneColourARowFromEdgeToEdge) {
    add("wall", SpriteDef::Kind::Shape, "panel",
        {{"color", "#ff0000"}, {"color2", "#0000ff"}, {"radius", 0}});
    open();
    sprite(id("wall"), 0, 0, 1920, 1080);
    sprite(id("wall"), 400, 300, 1000, 400, {0, 1, 0, 0.5f});  // tinted, see-through, on top
    platform.present(list);
    const Shot s = shot();
    for (int y : {2, 200, 540, 900, 1077})
        for (int x : {2, 200, 1917})  // beside the one on top
            EXPECT_EQ(s.at(x, y), s.at(1700, y)) << x << "," << y;
    EXPECT_TRUE(near(s.at(960, 2), 0xFF0000, 24)) << std::hex << s.at(960, 2);
    EXPECT_TRUE(near(s.at(960, 1077), 0x0000FF, 24)) << std::hex << s.at(960, 1077);
    // Tinted green, the red and blue wall is black, half seen: the wall at half its brightness.
    const uint32_t wall = s.at(200, 500), half = (wall >> 1) & 0x7F7F7F;
    EXPECT_TRUE(near(s.at(600, 500), half, 3)) << std::hex << s.at(600, 500) << " " << wall;
}

// The labels of a dialog growing and turning in are scaled and turned with it while it does,
// and drawn at their own size once it holds still: both in the same place.
TEST_F(PlatformFixture, AGrowingTurningDialogsLabelTurnsWithIt) {
    open();
    list.clear = {1, 1, 1, 1};
    const std::string word = "IIIIIIIIIIII";
    DrawItem& label = text(&word, 660, 440, 600, 200, TextAlign::Center);
    label.scale = 0.5f;
    label.rotation = 90;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "growing" : "holding still");
        present_anew();
        const Shot s = shot();
        // Turned a quarter, the row of letters stands upright through the box's centre.
        int x0 = 9999, x1 = -1, y0 = 9999, y1 = -1;
        for (int y = 200; y < 880; ++y)
            for (int x = 500; x < 1420; ++x)
                if (s.at(x, y) < 0x808080) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "no ink";
        EXPECT_NEAR((x0 + x1) / 2.0, 960, 8);
        EXPECT_NEAR((y0 + y1) / 2.0, 540, 8);
        EXPECT_GT(y1 - y0, 3 * (x1 - x0)) << x0 << ".." << x1 << " x " << y0 << ".." << y1;
    }
}

// The stage is not cleared under a first item that covers it opaquely; its rounded corners must
// still show the stage's colour, not what the frame before left there.
TEST_F(PlatformFixture, AWallCoveringTheStageLeavesNoOldPixelsInItsCorners) {
    open();
    list.clear = {1, 0, 0, 1};
    sprite(-1, 0, 0, 1920, 1080, {0, 1, 0, 1});
    platform.present(list);
    list.items.clear();
    sprite(id("panel"), 0, 0, 1920, 1080, {0, 0, 1, 1});
    platform.present(list);
    const Shot s = shot();
    EXPECT_TRUE(near(s.at(960, 540), 0x0000FF));
    EXPECT_TRUE(near(s.at(1, 1), 0xFF0000)) << std::hex << s.at(1, 1);
    EXPECT_TRUE(near(s.at(1918, 1078), 0xFF0000)) << std::hex << s.at(1918, 1078);
}

TEST_F(PlatformFixture, TextIsAlignedInItsBoxAndVerticallyCentred) {
    open();
    list.clear = {1, 1, 1, 1};
    const std::string word = "HH";
    text(&word, 100, 100, 800, 200, TextAlign::Left);
    text(&word, 100, 400, 800, 200, TextAlign::Right);
    text(&word, 100, 700, 800, 200, TextAlign::Center);
    platform.present(list);
    const Shot s = shot();
    // The ink's horizontal and vertical extent in each box.
    for (int box = 0; box < 3; ++box) {
        int x0 = 9999, x1 = -1, y0 = 9999, y1 = -1;
        for (int y = 100 + box * 300; y < 300 + box * 300; ++y)
            for (int x = 100; x < 900; ++x)
                if (s.at(x, y) < 0x808080) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "no ink in box " << box;
        const int box_mid = 200 + box * 300;
        EXPECT_NEAR((y0 + y1) / 2.0, box_mid, 4) << box;  // capitals centred on the box
        if (box == 0) {
            EXPECT_LT(x0, 120);
        } else if (box == 1) {
            EXPECT_GT(x1, 880);
        } else {
            EXPECT_NEAR((x0 + x1) / 2.0, 500, 4);
        }
    }
}

// A piece of a link label is laid out by the engine already: even in a box narrower than the
// text it stays on one line.
TEST_F(PlatformFixture, TextMarkedNotToWrapStaysOnOneLine) {
    open();
    list.clear = {1, 1, 1, 1};
    const std::string words = "HH HH HH";
    text(&words, 100, 100, 150, 400, TextAlign::Left);
    text(&words, 1000, 100, 150, 400, TextAlign::Left).wrap = false;
    platform.present(list);
    const Shot s = shot();
    const auto rows_with_ink = [&](int x0, int x1) {
        int rows = 0;
        for (int y = 100; y < 500; ++y) {
            bool ink = false;
            for (int x = x0; x < x1 && !ink; ++x) ink = s.at(x, y) < 0x808080;
            rows += ink;
        }
        return rows;
    };
    const auto right_edge = [&](int x0) {
        int last = -1;
        for (int y = 100; y < 500; ++y)
            for (int x = x0; x < x0 + 800; ++x)
                if (s.at(x, y) < 0x808080) last = std::max(last, x);
        return last;
    };
    EXPECT_GT(rows_with_ink(100, 900), 2 * rows_with_ink(1000, 1800));  // three lines against one
    EXPECT_GT(right_edge(1000), 1000 + 150);                            // runs past its box
    EXPECT_LT(right_edge(100), 100 + 200);
}

TEST_F(PlatformFixture, LabelsAreRasterisedOnceAndDroppedWhenNoLongerDrawn) {
    open(480, 270);
    const std::string a = "Level 1", b = "Level 2";
    text(&a, 0, 0, 480, 100, TextAlign::Center);
    for (int i = 0; i < 5; ++i) present_anew();
    EXPECT_EQ(platform.stats().labels_rasterised, 1u);
    list.items.back().text = &b;
    platform.present(list);
    EXPECT_EQ(platform.stats().labels_rasterised, 2u);
    EXPECT_EQ(platform.stats().labels_cached, 2u);
    // "Level 1" is no longer drawn; after about ten seconds of frames it is let go.
    for (int i = 0; i < 700; ++i) present_anew();
    EXPECT_EQ(platform.stats().labels_cached, 1u);
    EXPECT_EQ(platform.stats().labels_rasterised, 2u);
}

// A still screen is drawn once: the same list again shows nothing new, and any change (a
// text, a colour, a moved box) is drawn.
TEST_F(PlatformFixture, TheSameListIsNotDrawnAgain) {
    open(480, 270);
    std::string a = "Paused";
    text(&a, 0, 0, 480, 100, TextAlign::Center);
    EXPECT_TRUE(platform.present(list));
    EXPECT_FALSE(platform.present(list));
    std::string copy = a;  // the same words at another address
    list.items.back().text = &copy;
    EXPECT_FALSE(platform.present(list));
    copy = "Paused!";
    EXPECT_TRUE(platform.present(list));
    // A quarter of a stage pixel is no pixel of this output; a whole output pixel is.
    list.items.back().x += 1;
    list.items.back().color.r = 0.001f;
    EXPECT_FALSE(platform.present(list));
    list.items.back().x += 3;
    EXPECT_TRUE(platform.present(list));
    list.clear.r = 0.5f;
    EXPECT_TRUE(platform.present(list));
    EXPECT_FALSE(platform.present(list));
    // A patience bar 120 pixels long: a tick of 0.002 is a quarter of a pixel, ten of them are two.
    DrawItem& bar = sprite(-1, 0, 200, 480, 40, {0, 1, 0, 1});
    bar.fill = FillMethod::Horizontal;
    bar.fill_amount = 0.5f;
    EXPECT_TRUE(platform.present(list));
    list.items.back().fill_amount = 0.502f;
    EXPECT_FALSE(platform.present(list));
    list.items.back().fill_amount = 0.52f;
    EXPECT_TRUE(platform.present(list));
    const Shot s = shot();  // and a screenshot still shows it
    EXPECT_TRUE(near(s.at(5, 260), 0x800000));
}

// Where only some items changed, only their rectangles are drawn again, over the pixels of the
// frame before: the picture must be the one a whole frame draws, after moves, a fill, a turn, a
// text that changed, an item gone and one come.
TEST_F(PlatformFixture, AFrameDrawnWhereItChangedIsTheWholeFrame) {
    open(960, 540);
    list.clear = {0.2f, 0.3f, 0.4f, 1};
    std::string words = "Pay 18";
    sprite(id("panel"), 0, 0, 1920, 1080, {0.9f, 0.9f, 0.8f, 1});
    sprite(id("white_circle"), 300, 200, 240, 240, {0, 0, 1, 1});
    sprite(id("panel"), 200, 600, 600, 60, {1, 0, 0, 1}).fill = FillMethod::Horizontal;
    sprite(id("donut"), 1200, 300, 200, 200).rotation = 12;
    text(&words, 900, 700, 600, 120, TextAlign::Center);
    sprite(-1, 1500, 100, 200, 100, {0, 0.6f, 0, 0.7f});
    const auto whole = [&] {
        // Another clear colour and back: the second frame cannot be drawn from the first.
        const Color was = list.clear;
        list.clear.g += 0.1f;
        EXPECT_TRUE(platform.present(list));
        list.clear = was;
        EXPECT_TRUE(platform.present(list));
        return shot();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a circle bobs", [&] { list.items[1].y += 9; }},
        {"the bar drains", [&] { list.items[2].fill_amount = 0.6f; }},
        {"a turned donut moves", [&] { list.items[3].x -= 10; }},
        {"the words change", [&] { words = "Pay 7"; }},
        {"an item goes", [&] { list.items.erase(list.items.begin() + 1); }},
        {"an item comes",
         [&] {
             sprite(-1, 1400, 650, 300, 300, {1, 1, 0, 0.5f});
         }},
    };
    EXPECT_TRUE(platform.present(list));
    present_anew();  // what turns is drawn from one turned copy once it holds still
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        EXPECT_TRUE(platform.present(list));
        const Shot drawn = shot();
        const Shot full = whole();
        ASSERT_EQ(drawn.px.size(), full.px.size());
        size_t differ = 0;
        for (size_t i = 0; i < drawn.px.size(); ++i) differ += !near(drawn.px[i], full.px[i], 2);
        EXPECT_EQ(differ, 0u);
    }
}

// A text growing with its dialog makes a label at a new size every frame; those are not kept.
TEST_F(PlatformFixture, LabelsOfAGrowingTextGoAlmostAtOnce) {
    open(1920, 1080);
    const std::string t = "Well done!";
    text(&t, 0, 0, 1920, 400, TextAlign::Center);
    for (int i = 0; i < 40; ++i) {
        list.items.back().font_size = 120.f + 2 * i;  // big labels, a size more each frame
        platform.present(list);
    }
    for (int i = 0; i < 5; ++i) present_anew();
    EXPECT_EQ(platform.stats().labels_rasterised, 40u);
    EXPECT_EQ(platform.stats().labels_cached, 1u);
}

TEST_F(PlatformFixture, MetricsMeasureAndAgreeWithTheirHandle) {
    open(320, 180);
    const TextMetrics& m = platform.metrics();
    const float one = m.width("Hello", 48, false);
    EXPECT_GT(one, 48);
    EXPECT_NEAR(m.width("Hello", 96, false), 2 * one, 4);
    EXPECT_GT(m.width("Hello Hello", 48, false), 2 * one);
    EXPECT_GT(m.width("Hello", 48, true), one);
    EXPECT_GT(m.width("\xF0\x9F\x8D\xA9", 48, false), 30);  // an emoji from the atlas
    EXPECT_EQ(m.width("", 48, false), 0);
    EXPECT_EQ(m.width("Hello", 0, false), 0);
    EXPECT_EQ(platform.metrics_handle()->width("Hello", 48, false), one);
}

// On a screen of another shape the stage keeps its 16:9 middle; the margins show the stage's
// colour, backgrounds (as wide or as tall as the stage) reach into them on the sides where they
// meet the stage's edge, and everything else keeps to the stage. Screenshots are what the
// screen shows, at its size.
TEST_F(PlatformFixture, BackgroundsReachIntoTheMarginsAndScreenshotsAreWhatTheScreenShows) {
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{2400, 1080}, Case{1000, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        open(c.w, c.h);
        list.items.clear();
        list.clear = {1, 0, 0, 1};
        sprite(-1, 0, 600, 1920, 480, {0, 1, 0, 1});    // a counter along the bottom
        sprite(-1, 0, 0, 100, 100, {0, 0, 1, 1});       // a control in the corner
        sprite(-1, 0, 2000, 1920, 1080, {1, 1, 0, 1});  // a veil waiting below the stage
        platform.present(list);
        const Shot s = shot();
        ASSERT_EQ(s.w, c.w);
        ASSERT_EQ(s.h, c.h);
        const Letterbox lb = Letterbox::fit(float(c.w), float(c.h));
        const auto at = [&](float x, float y) { return s.at(int(x), int(y)); };
        EXPECT_TRUE(near(at(lb.out_x(50), lb.out_y(50)), 0x0000FF));
        EXPECT_TRUE(near(at(lb.out_x(960), lb.out_y(300)), 0xFF0000));
        EXPECT_TRUE(near(at(1, c.h - 2), 0x00FF00)) << "the counter reaches the corner";
        EXPECT_TRUE(near(at(c.w - 2, lb.out_y(700)), 0x00FF00));
        // Beside the control, in the margin: it does not reach there.
        EXPECT_TRUE(near(at(lb.offset_x > 0 ? 1 : lb.out_x(50), lb.offset_y > 0 ? 1 : lb.out_y(50)),
                         0xFF0000));
        EXPECT_TRUE(near(at(1, 1), 0xFF0000)) << "the margin is the stage's colour";
        platform.close();
    }
}

TEST_F(PlatformFixture, MissingAtlasAndPngFallBackWithWarnings) {
    const fs::path empty = temp_dir("no_atlas");  // no atlas, no fonts: the system's Andika
    SpriteDef png;
    png.name = "photo";
    png.kind = SpriteDef::Kind::Png;
    png.file = "missing.png";
    sprites.add(png);
    open(1920, 1080, empty.string());
    sprite(id("donut"), 100, 100, 200, 200);
    sprite(id("photo"), 400, 100, 200, 200);
    sprite(9999, 0, 0, 10, 10);  // no such sprite: skipped with a warning, once
    sprite(9999, 0, 0, 10, 10);
    platform.present(list);
    // Art is made as it is first drawn, so its warnings come with the first frame.
    EXPECT_TRUE(log.contains("atlas", LogKind::Warning));
    EXPECT_TRUE(log.contains("missing.png", LogKind::Warning));
    const Shot s = shot();
    EXPECT_FALSE(near(s.at(200, 200), 0x000000));
    EXPECT_FALSE(near(s.at(500, 200), 0x000000));
    EXPECT_EQ(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [](const LogLine& l) { return l.text.find("9999") != std::string::npos; }),
        1);
    fs::remove_all(empty);
}

TEST(PlatformPaths, PrefPathIsAFolderOfTheGame) {
    const fs::path home = temp_dir("xdg");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string p = Platform::pref_path();
    EXPECT_NE(p.find("TinyTill"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(p));
    fs::remove_all(home);
}

TEST(SdlDemo, WritesAStageSizedPictureThatIsNotBlank) {
    const fs::path d = temp_dir("demo");
    const std::string png = (d / "demo.png").string();
    const std::string cmd = std::string(TT_SDL_DEMO) + " --data " TT_BUILD_DATA " --out " + png +
                            " > " + (d / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Shot s = Shot::load(png);
    ASSERT_EQ(s.w, 1920);
    ASSERT_EQ(s.h, 1080);
    std::set<uint32_t> colours(s.px.begin(), s.px.end());
    EXPECT_GT(colours.size(), 2000u);  // shapes, emoji and antialiased text, not a flat fill
    const uint32_t sky = s.at(5, 300);
    const auto sky_pixels =
        std::count_if(s.px.begin(), s.px.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == sky; });
    EXPECT_LT(sky_pixels, static_cast<long>(s.px.size() / 2));
    fs::remove_all(d);
}

}  // namespace
}  // namespace tt::sdl
