// The window and its frame pacing: opens SDL, the window (or an offscreen surface) and its
// renderer, turns SDL's events into input and app changes, presents each frame and measures it.
// Drawing, the software compositor, sprites, input and screenshots each live in their own file.
#include "Platform.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Compositor.h"
#include "EmojiAtlas.h"
#include "FrameDiff.h"
#include "FrameLog.h"
#include "Letterbox.h"
#include "PointerInput.h"
#include "Screenshots.h"
#include "SdlAudio.h"
#include "SpriteCache.h"
#include "StageRenderer.h"
#include "TextCache.h"

namespace tt::sdl {

namespace {

// A label not drawn for this many frames (about ten seconds) gives its texture back.
constexpr uint64_t kLabelIdleFrames = 600;

// Pixel buffers of a megabyte or more come and go at start-up and on every resize; glibc would
// otherwise keep what they leave in its heaps for good. The art workers and the atlas reader
// would each get a heap of their own too, whose leftovers stay for the session: two heaps take
// some 2.5 MB less at the peak, and the workers allocate little outside their big buffers.
void keep_big_buffers_apart() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

// The OpenGL renderer's own name (GL_RENDERER) when `renderer` draws through OpenGL, whose
// context SDL leaves current; empty otherwise.
std::string gl_renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0 ||
        !SDL_GL_GetCurrentContext())
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// An OpenGL drawn by the processor: slower than the game's own software drawing, which only
// redraws what changed, and far hungrier for memory.
bool emulated_gpu(const std::string& gl_renderer) {
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (gl_renderer.find(software) != std::string::npos) return true;
    return false;
}

// A Linux desktop with no GPU device at all: its OpenGL can only be drawn by the processor, and
// finding that out by making a context would load the whole rasteriser (some 70 MB) for nothing.
bool no_gpu_device() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    return !std::filesystem::exists("/dev/dri", ec) &&
           !std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return false;
#endif
}

// Wall-clock time since the epoch, so the first-frame stamp can be compared with one taken in
// another process. Durations in present() use the steady clock instead.
uint64_t now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

class SdlBrowser : public Browser {
  public:
    void open(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) != 0)
            std::fprintf(stderr, "warning: cannot open %s: %s\n", url.c_str(), SDL_GetError());
    }
};

class SdlMetrics : public TextMetrics {
  public:
    explicit SdlMetrics(TextCache& cache) : cache_(cache) {}
    float width(const std::string& text, float font_size, bool bold) const override {
        if (font_size <= 0) return 0;
        // Text is measured at a whole pixel size and the width scaled back: at 20.4 it is measured
        // at 20, and 100 pixels become 102. The lower bound of 1 keeps a size such as 0.3 from
        // rounding to 0 and being divided by.
        const int px = std::max(1, static_cast<int>(std::lround(font_size)));
        return cache_.measure(text, px, bold) * font_size / px;
    }

  private:
    TextCache& cache_;
};

// Lets a caller own an AudioOut through a unique_ptr while the real one stays in Impl. It holds
// only a reference, so it must not be used after the Platform is gone. BrowserHandle and
// MetricsHandle follow the same rule.
class AudioHandle : public AudioOut {
  public:
    explicit AudioHandle(AudioOut& a) : a_(a) {}
    uint32_t play(int32_t clip, bool loop, float volume, bool music) override {
        return a_.play(clip, loop, volume, music);
    }
    void stop(uint32_t voice) override { a_.stop(voice); }
    bool playing(uint32_t voice) const override { return a_.playing(voice); }
    void advance(float dt) override { a_.advance(dt); }
    void speak(std::vector<SpokenClip> parts, float volume) override {
        a_.speak(std::move(parts), volume);
    }
    bool speaking() const override { return a_.speaking(); }

  private:
    AudioOut& a_;
};

class BrowserHandle : public Browser {
  public:
    explicit BrowserHandle(Browser& b) : b_(b) {}
    void open(const std::string& url) override { b_.open(url); }

  private:
    Browser& b_;
};

class MetricsHandle : public TextMetrics {
  public:
    explicit MetricsHandle(const TextMetrics& m) : m_(m) {}
    float width(const std::string& text, float font_size, bool bold) const override {
        return m_.width(text, font_size, bold);
    }

  private:
    const TextMetrics& m_;
};

}  // namespace

struct Platform::Impl {
    PlatformOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen target
    bool sdl_started = false, ttf_started = false, img_started = false;
    bool software = false;

    Fonts fonts;
    EmojiAtlas atlas;
    TextCache text{fonts, atlas};
    SdlAudio sound;
    SdlBrowser web;
    SdlMetrics measure{text};
    SpriteCache sprites{fonts, atlas, [this](const std::string& w) { warn(w); }};
    std::unique_ptr<Compositor> compositor;  // software renderer only
    StageRenderer stage{sprites, text, atlas, [this](const std::string& w) { warn(w); }};
    Screenshots shots;
    FrameDiff diff;
    PointerInput pointer;
    std::vector<SpriteDef> defs;
    std::string data_dir = ".";
    std::vector<int32_t> paint_first;

    // While the window opens, the art may be started from another thread: its warnings wait
    // for finish_open, and it waits for SDL_Init.
    std::mutex held_lock;
    std::condition_variable sdl_tried_cv;
    bool holding = false, sdl_tried = false;
    std::vector<std::pair<bool, std::string>> held;  // (a warning?, text)

    uint64_t frame = 0;
    uint64_t first_present = 0;
    bool redraw = true;  // the window's pixels must be drawn again, changed or not
    bool report_first_frame = false;
    bool report_frame_times = false;
    FrameLog frame_log;
    // With TT_PRINT_MEMORY set: the most each part held at any frame, printed at close as
    // "memory_parts_kb sprites N atlas N copies N labels N sound N".
    bool report_memory = false;
    size_t most[5] = {0, 0, 0, 0, 0};

    void note_memory() {
        const size_t atlas_bytes = atlas.bytes();
        const size_t now[5] = {sprites.bytes(), atlas_bytes, compositor ? compositor->bytes() : 0,
                               text.bytes(), sound.bytes()};
        for (int i = 0; i < 5; ++i) most[i] = std::max(most[i], now[i]);
    }

    ~Impl() { shutdown(); }

    void warn(const std::string& text) { say(true, text); }
    void say(bool warning, const std::string& text) {
        {
            std::lock_guard<std::mutex> hold(held_lock);
            if (holding) {
                held.emplace_back(warning, text);
                return;
            }
        }
        if (options.log && warning)
            options.log->warning(text);
        else if (options.log)
            options.log->info(text);
        else if (warning)
            std::fprintf(stderr, "warning: %s\n", text.c_str());
    }

    // Null when frame times are not asked for, which turns the timers given this pointer into
    // no-ops.
    FrameLog* log() { return report_frame_times ? &frame_log : nullptr; }

    void shutdown() {
        if (report_frame_times) frame_log.print_summary();
        if (report_memory && sdl_started) {
            note_memory();
            std::printf("memory_parts_kb sprites %zu atlas %zu copies %zu labels %zu sound %zu\n",
                        most[0] >> 10, most[1] >> 10, most[2] >> 10, most[3] >> 10, most[4] >> 10);
            std::fflush(stdout);
        }
        sprites.clear();  // first: its workers paint with the fonts
        sound.close();
        text.clear();
        stage.attach(nullptr, nullptr);
        compositor.reset();
        shots.drop_target();
        atlas.clear();
        fonts.close_all();
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (ttf_started) TTF_Quit();
#ifdef __EMSCRIPTEN__
        if (img_started) IMG_Quit();
#endif
        if (sdl_started) SDL_Quit();
        ttf_started = img_started = sdl_started = false;
    }

    bool fonts_found = false;
    void find_fonts() {
        if (fonts_found) return;
        fonts_found = true;
        std::string error;
        if (!fonts.find(data_dir, error))
            warn(error + "; texts will not be drawn");
        else if (!error.empty())
            warn(error);
    }

    // Sprites for the output's scale as asked for, before the window is made (present
    // repaints them for the window's own).
    float asked_density() const {
        if (options.fullscreen) return 1;
        return SpriteCache::density_for(
            Letterbox::fit(float(options.width), float(options.height)).scale);
    }
    float output_density() const {
        int w, h;
        output_size(w, h);
        return SpriteCache::density_for(Letterbox::fit(float(w), float(h)).scale);
    }

    void start_art(float density) {
        if (compositor) compositor->clear();
        sprites.start(defs, data_dir, paint_first, density);
    }

    // Once the renderer exists (after start_art): the sprites are made as they are first needed.
    void use_renderer() {
        if (software && !compositor)
            compositor = std::make_unique<Compositor>(renderer, window, surface);
        text.set_renderer(renderer, software);
        text.before_atlas_use([this] { sprites.take_atlas(); });
        sprites.use_renderer(renderer, software);
        stage.attach(renderer, compositor.get());
#ifdef __EMSCRIPTEN__
        stage.defer_hidden_art(true);
#endif
        text.set_log(log());
        sprites.set_log(log());
        stage.set_log(log());
        if (compositor) compositor->set_log(log());
    }

    // Size in output pixels, 0 x 0 when there is no target. On a high-density display this can be
    // larger than window_size, which is in the units of SDL's mouse events: drawing uses this one,
    // input the other.
    void output_size(int& w, int& h) const {
        w = h = 0;
        if (surface) {
            w = surface->w;
            h = surface->h;
        } else if (renderer) {
            SDL_GetRendererOutputSize(renderer, &w, &h);
        }
    }

    void window_size(int& w, int& h) const {
        if (window)
            SDL_GetWindowSize(window, &w, &h);
        else
            output_size(w, h);
    }
};

Platform::Platform() : impl_(std::make_unique<Impl>()) {}
Platform::~Platform() = default;

// Runs the opening steps in order on one thread; a caller may instead call them itself and run
// start_art beside open_window. On failure finish_open still comes before close, so that the held
// warnings, which may explain the failure, are passed on and holding ends.
bool Platform::open(const PlatformOptions& o, const SpriteTable& sprite_table, std::string& error) {
    close();
    if (!open_window(o, error)) {
        finish_open();
        close();
        return false;
    }
    start_art(o.data_dir, sprite_table, o.paint_first);
    finish_open();
    return true;
}

bool Platform::open_window(const PlatformOptions& o, std::string& error) {
    Impl& m = *impl_;
    m.shots.forget();
    m.redraw = true;
    m.options = o;
    m.report_first_frame = std::getenv("TT_PRINT_FIRST_FRAME") != nullptr;
    m.report_frame_times = std::getenv("TT_PRINT_FRAME_TIMES") != nullptr;
    m.report_memory = std::getenv("TT_PRINT_MEMORY") != nullptr;
    {
        std::lock_guard<std::mutex> hold(m.held_lock);
        m.holding = true;
        m.sdl_tried = false;
    }

    // One pointer for touch and mouse: fingers come as finger events, and the mouse events SDL
    // makes up from touches are skipped in poll(); no touches are made up from the mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

#ifdef __EMSCRIPTEN__
    m.img_started = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!m.img_started) m.warn(std::string("SDL_image without PNG: ") + IMG_GetError());
#endif
    if (TTF_Init() == 0)
        m.ttf_started = true;
    else
        m.warn(std::string("TTF_Init: ") + TTF_GetError());
    keep_big_buffers_apart();
    // The atlas, the longest piece of art and shown by most screens, needs nothing else.
    m.sprites.read_atlas(o.data_dir.empty() ? "." : o.data_dir);
    const auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };

    const Uint32 systems = o.offscreen ? SDL_INIT_EVENTS | SDL_INIT_TIMER
                                       : SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    const bool sdl_ok = SDL_Init(systems) == 0;
    if (!sdl_ok) error = std::string("SDL_Init: ") + SDL_GetError();
    {
        std::lock_guard<std::mutex> hold(m.held_lock);
        m.sdl_started = sdl_ok;
        m.sdl_tried = true;
    }
    m.sdl_tried_cv.notify_all();
    if (!sdl_ok) return false;

    const int w = std::max(1, o.width), h = std::max(1, o.height);
    if (o.offscreen) {
        m.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        m.renderer = m.surface ? SDL_CreateSoftwareRenderer(m.surface) : nullptr;
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
        flags |= SDL_WINDOW_FULLSCREEN;
#else
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#endif
        m.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    w, h, flags);
        if (!m.window) return fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(m.window, 320, 180);
        const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        bool software = o.software || (!o.gpu && asked && SDL_strcasecmp(asked, "software") == 0);
        if (!software && !o.gpu && !asked && no_gpu_device()) {
            m.say(false,
                  "no GPU device (/dev/dri): its OpenGL would be a software rasteriser, drawing "
                  "in software instead (--renderer gpu uses it anyway)");
            software = true;
        }
        if (!software)
            m.renderer = SDL_CreateRenderer(
                m.window, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (const std::string gl = m.renderer && !o.gpu ? gl_renderer_name(m.renderer) : "";
            emulated_gpu(gl)) {
            m.say(false, "the OpenGL renderer is " + gl +
                             ", a software rasteriser: drawing in software instead "
                             "(--renderer gpu uses it anyway)");
            SDL_DestroyRenderer(m.renderer);
            m.renderer = nullptr;
        } else if (!m.renderer && !software) {
            m.warn(std::string("no hardware renderer (") + SDL_GetError() +
                   "), drawing in software");
        }
        if (!m.renderer) {
            // The window's own framebuffer: by default SDL would copy every frame through an
            // OpenGL texture, which on X11 costs more than drawing the frame.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
            if (!m.renderer) {
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
                m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
            }
            // SDL paces a software renderer to the display only when asked after creation.
            if (m.renderer && o.vsync) SDL_RenderSetVSync(m.renderer, 1);
        }
    }
    if (!m.renderer) return fail(std::string("no renderer: ") + SDL_GetError());

    SDL_RendererInfo info;
    m.software =
        SDL_GetRendererInfo(m.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return true;
}

void Platform::start_art(const std::string& data_dir, const SpriteTable& sprite_table,
                         std::vector<int32_t> first) {
    Impl& m = *impl_;
    {
        // The workers would slow SDL_Init down: they start once it is over.
        std::unique_lock<std::mutex> hold(m.held_lock);
        m.sdl_tried_cv.wait(hold, [&m] { return m.sdl_tried; });
        if (!m.sdl_started) return;
    }
    m.data_dir = data_dir.empty() ? "." : data_dir;
    m.paint_first = std::move(first);
    m.defs = sprite_table.all();
    if (m.report_frame_times) {
        std::vector<std::string> names;
        for (const SpriteDef& d : m.defs) names.push_back(d.name);
        m.frame_log.set_sprite_names(std::move(names));
    }
    m.find_fonts();
    // On the loading thread while the window is being made: its renderer is not to be touched.
    m.start_art(m.asked_density());
}

bool Platform::check_letters(const Strings& words, const std::string& data_dir,
                             std::string& error) {
    Impl& m = *impl_;
    {
        std::unique_lock<std::mutex> hold(m.held_lock);
        m.sdl_tried_cv.wait(hold, [&m] { return m.sdl_tried; });
        if (!m.sdl_started) return true;  // nothing will be drawn
    }
    m.data_dir = data_dir.empty() ? "." : data_dir;
    m.find_fonts();
    error = letters_missing(words, m.data_dir + "/lang/", m.fonts);
    return error.empty();
}

void Platform::finish_open() {
    Impl& m = *impl_;
    std::vector<std::pair<bool, std::string>> held;
    {
        std::lock_guard<std::mutex> hold(m.held_lock);
        m.holding = false;
        held.swap(m.held);
    }
    for (const auto& [warning, text] : held) m.say(warning, text);
    if (!m.renderer) return;
    m.use_renderer();
}

// True means that opening has begun in the background, not that a device was found; trouble
// arrives later through warn(), which locks and so can be called from that thread. Offscreen, or
// without SDL, the clips are still handed over, but the result is false.
bool Platform::open_audio(const ClipTable& clips) {
    Impl& m = *impl_;
    if (m.options.offscreen || !m.sdl_started) {
        std::string unused;
        m.sound.open(clips, m.data_dir, false, unused);
        return false;
    }
    // Probing for a sound server can take longer than the whole first frame: it happens on a
    // thread, and the first voices wait for nobody.
    m.sound.open_in_background(clips, m.data_dir, [&m](const std::string& w) { m.warn(w); });
    return true;
}

void Platform::close() {
    impl_->shutdown();
}

bool Platform::poll(Input& input, bool& went_to_background) {
    Impl& m = *impl_;
    if (!m.sdl_started) return false;
    int ww = 0, wh = 0;
    m.window_size(ww, wh);
    const Letterbox lb = Letterbox::fit(float(ww), float(wh));
    bool keep_running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                keep_running = false;
                break;
            case SDL_APP_TERMINATING:
                went_to_background = true;
                keep_running = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                went_to_background = true;
                m.sound.pause_all(true);
                m.pointer.release_all(input);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                m.sound.pause_all(false);
                m.redraw = true;
                break;
            case SDL_WINDOWEVENT:
                // A press still held when the window loses focus would never be released.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.pointer.release_all(input);
                if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST &&
                    e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
                    e.window.event != SDL_WINDOWEVENT_ENTER &&
                    e.window.event != SDL_WINDOWEVENT_LEAVE &&
                    e.window.event != SDL_WINDOWEVENT_MOVED)
                    m.redraw = true;  // shown, uncovered, resized...
                break;
            case SDL_RENDER_TARGETS_RESET:
                m.redraw = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture is gone with the device: make them again.
                m.text.clear();
                m.shots.drop_target();
                m.start_art(m.output_density());
                m.use_renderer();
                m.redraw = true;
                break;
            default:
                m.pointer.handle(e, lb, ww, wh, input);
                break;
        }
    }
    return keep_running;
}

bool Platform::present(const DrawList& list) {
    Impl& m = *impl_;
    if (!m.renderer) return false;
    int w, h;
    m.output_size(w, h);
    const Letterbox lb = Letterbox::fit(float(w), float(h));
    // A window made bigger or smaller: sprites painted for its new scale.
    if (m.sprites.repaint(SpriteCache::density_for(lb.scale))) {
        if (m.compositor) m.compositor->clear();
        m.redraw = true;
    }
    if (m.sprites.take_atlas_parts()) m.redraw = true;
    if (m.redraw) m.diff.forget();
    // Nothing new on the pixels: the display keeps showing the last frame and the processor
    // rests.
    if (!m.diff.take(list, lb)) {
        if (m.report_frame_times) m.frame_log.drop_frame();
        return false;
    }
    m.redraw = false;
    ++m.frame;
    FrameLog* log = m.log();
    const auto started = std::chrono::steady_clock::now();
    if (m.first_present) {
        FrameLog::Timer t(log, FrameLog::Sprites);
        m.sprites.take_made();
    }
    const DrawList& drawn = m.diff.drawn();
    // In software, where the pixels stay between frames (the window's own, or the offscreen
    // surface), only what changed is drawn again and sent to the screen.
    std::vector<SDL_Rect> only;
    const bool pixels_kept = m.compositor && (m.window || m.surface);
    bool whole = !pixels_kept || !m.diff.comparable();
    {
        FrameLog::Timer t(log, FrameLog::Draw);
        if (!whole) {
            for (size_t i : m.diff.changed())
                m.diff.set_extent(i, m.stage.extent(drawn.items[i], lb));
            only = m.diff.dirty({0, 0, w, h});
            int64_t area = 0;
            for (const SDL_Rect& r : only) area += int64_t(r.w) * r.h;
            whole = area * 2 > int64_t(w) * h;
        }
        if (whole) {
            only.clear();
            m.stage.render(drawn.items, drawn.clear, lb, m.frame);
            if (pixels_kept)
                for (size_t i = 0; i < drawn.items.size(); ++i)
                    m.diff.set_extent(i, m.stage.extent(drawn.items[i], lb));
        } else if (!only.empty()) {
            m.stage.render(drawn.items, drawn.clear, lb, m.frame, &only, &m.diff.extents());
        }
    }
    m.diff.keep();
    if (!whole && only.empty()) {  // what changed is off the screen
        if (m.report_frame_times) m.frame_log.drop_frame();
        return false;
    }
    {
        FrameLog::Timer t(log, FrameLog::Flush);
        SDL_RenderFlush(m.renderer);
    }
    const float draw_ms =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    if (m.window) {
        FrameLog::Timer t(log, FrameLog::Present);
        if (!only.empty())
            SDL_UpdateWindowSurfaceRects(m.window, only.data(), static_cast<int>(only.size()));
        else
            SDL_RenderPresent(m.renderer);
    }
    if (!m.first_present) {
        m.first_present = now_ns();
        if (m.report_first_frame) {
            std::printf("first_frame_ns %llu\n", static_cast<unsigned long long>(m.first_present));
            std::fflush(stdout);
        }
    }
    m.shots.keep(drawn);  // save_png may draw the frame again
    if (m.report_memory) m.note_memory();
    {
        FrameLog::Timer t(log, FrameLog::Draw);
        m.text.evict(m.frame, kLabelIdleFrames);
        if (m.compositor) m.compositor->evict();
        m.sprites.pack_idle(m.frame);
    }
    if (log) log->end_frame(m.frame, list.items.size(), double(w) * h, draw_ms);
    return true;
}

// Falls back to 60 when there is no window or the display does not tell its rate. Reported rates
// are kept within 24 to 500, so 1000 becomes 500.
int Platform::display_hz() const {
    const Impl& m = *impl_;
    SDL_DisplayMode mode;
    const int display = m.window ? SDL_GetWindowDisplayIndex(m.window) : -1;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return std::clamp(mode.refresh_rate, 24, 500);
    return 60;
}

void Platform::wait_for_event(double seconds) {
    if (!impl_->sdl_started || seconds <= 0) return;
    // The event stays queued for poll().
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(seconds, 10.0) * 1000));
}

bool Platform::save_png(const std::string& path) {
    Impl& m = *impl_;
    int w, h;
    m.output_size(w, h);
    // Draws the kept list once more, with the compositor told for just that time that it draws to
    // a texture. It passes the current frame number without raising it, so saving does not count
    // as a new frame. It captures locals by reference and is valid only during this call.
    const auto redraw = [&](const std::vector<DrawItem>& items, Color clear) {
        if (m.compositor) m.compositor->set_drawing_to_texture(true);
        m.stage.render(items, clear, Letterbox::fit(float(w), float(h)), m.frame);
        if (m.compositor) m.compositor->set_drawing_to_texture(false);
    };
    return m.shots.save(path, m.renderer, m.surface, w, h, redraw,
                        [&m](const std::string& w) { m.warn(w); });
}

AudioOut& Platform::audio() {
    return impl_->sound;
}
Browser& Platform::browser() {
    return impl_->web;
}
const TextMetrics& Platform::metrics() const {
    return impl_->measure;
}

// Each call makes a new handle onto the same sound object, so voices started through one can be
// stopped through another.
std::unique_ptr<AudioOut> Platform::audio_handle() {
    return std::make_unique<AudioHandle>(impl_->sound);
}
std::unique_ptr<Browser> Platform::browser_handle() {
    return std::make_unique<BrowserHandle>(impl_->web);
}
std::unique_ptr<TextMetrics> Platform::metrics_handle() const {
    return std::make_unique<MetricsHandle>(impl_->measure);
}

// SDL creates the folder if needed and allocates the string, which must go back through SDL_free.
// An empty result means there is no such folder to write to.
std::string Platform::pref_path() {
    char* p = SDL_GetPrefPath("TinyTill", "TinyTill");
    if (!p) return {};
    std::string out(p);
    SDL_free(p);
    return out;
}

PlatformStats Platform::stats() const {
    const Impl& m = *impl_;
    PlatformStats s;
    s.labels_cached = m.text.size();
    s.labels_rasterised = m.text.rasterised();
    s.emoji_in_atlas = m.atlas.size();
    SDL_RendererInfo info;
    // Without a renderer the name keeps its default, and the output size below comes back as 0 x
    // 0.
    if (m.renderer && SDL_GetRendererInfo(m.renderer, &info) == 0) s.renderer = info.name;
    m.output_size(s.output_w, s.output_h);
    return s;
}

// Zero until the first frame has been drawn.
uint64_t Platform::first_present_ns() const {
    return impl_->first_present;
}

// May be null; FrameLog::Timer accepts that, but other uses must test it first.
FrameLog* Platform::frame_log() {
    return impl_->log();
}

}  // namespace tt::sdl
