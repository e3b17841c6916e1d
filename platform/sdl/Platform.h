#pragma once
// The SDL2 platform: a window (or an offscreen surface), the letterboxed stage, sprites, text,
// input, sound, the browser and the save folder. The only code of the game that includes SDL.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// On Android (and Windows) SDL renames the app's main() to SDL_main; the header that does it
// must be seen by the file defining main, which includes this one.
#include <SDL_main.h>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Services.h"
#include "engine/Sprites.h"
#include "engine/Strings.h"

namespace tt::sdl {

class FrameLog;

struct PlatformOptions {
    std::string data_dir;
    // No window and no audio device: a software renderer draws onto a surface of
    // width x height, so screenshots work without a display.
    bool offscreen = false;
    int width = 1280, height = 720;
    bool fullscreen = false;  // phones are always full screen
    std::string title = "Tiny Till";
    bool software = false;  // the software renderer even when a hardware one exists
    // The hardware renderer even when its OpenGL is a software rasteriser (llvmpipe, softpipe,
    // swrast), which the game otherwise leaves for its own software drawing.
    bool gpu = false;
    bool vsync = true;
    Log* log = nullptr;  // warnings go here; to standard error without one
    // Sprites (indices into the table) painted before the others: those of the first screen.
    std::vector<int32_t> paint_first;
};

struct PlatformStats {
    size_t labels_cached = 0;
    uint64_t labels_rasterised = 0;  // label textures made since open
    size_t emoji_in_atlas = 0;
    std::string renderer;            // SDL's name of the renderer in use
    int output_w = 0, output_h = 0;  // pixels
};

class Platform {
  public:
    Platform();
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Makes every sprite of `sprites` into a texture. Fails only when there is no way to draw
    // at all (no window, no renderer); missing art falls back with a warning.
    bool open(const PlatformOptions& options, const SpriteTable& sprites, std::string& error);
    // open() in three steps, for a caller that loads its data while the window opens, on a
    // platform not open: on this thread open_window (which starts reading the emoji atlas of
    // options.data_dir), on any thread start_art once (it waits for SDL_Init, which its
    // workers would slow down), and once both have returned, finish_open (also after a failed
    // open_window; warnings reach the log only then). options.paint_first is start_art's.
    bool open_window(const PlatformOptions& options, std::string& error);
    void start_art(const std::string& data_dir, const SpriteTable& sprites,
                   std::vector<int32_t> first);
    void finish_open();
    // Whether the fonts draw every letter of the words, once SDL has started (any thread, before
    // start_art); false with the language file and key of the first letter they lack.
    bool check_letters(const Strings& words, const std::string& data_dir, std::string& error);
    // Starts opening the audio device on a thread and loading the clips (the table is copied);
    // until the device is ready voices are silent but last as long as their clips, and a tune
    // started meanwhile is heard once it is. Returns false when there will be no device at all
    // (offscreen); a device that fails to open is a warning, and the game stays silent.
    bool open_audio(const ClipTable& clips);
    void close();

    // Turns the pending SDL events into engine input: mouse and fingers as one kind of pointer
    // in stage pixels, Escape and the Android back key as the back key. Sets
    // `went_to_background` when the app is about to be suspended (flush the store now).
    // Returns false when the app should quit.
    bool poll(Input& input, bool& went_to_background);

    // Draws the list in order on the letterboxed stage and shows it. Radial fills start at the
    // top and run clockwise; horizontal fills grow from the left, vertical ones from the bottom.
    // A list that would draw what is already shown is not drawn again (unless the window was
    // uncovered, resized or lost its pixels): returns whether a frame was shown.
    bool present(const DrawList& list);

    // The display's refresh rate (60 where the system does not say).
    int display_hz() const;
    // Sleeps until an event arrives or `seconds` have passed.
    void wait_for_event(double seconds);

    // A PNG of what the window (or offscreen surface) shows, at its size in pixels.
    bool save_png(const std::string& path);

    AudioOut& audio();
    Browser& browser();
    const TextMetrics& metrics() const;

    // For the engine's Services, which own their members: handles that forward to this
    // platform's objects. They must not outlive the platform.
    std::unique_ptr<AudioOut> audio_handle();
    std::unique_ptr<Browser> browser_handle();
    std::unique_ptr<TextMetrics> metrics_handle() const;

    // The game's save folder (SDL_GetPrefPath), ending in a separator; empty when there is none.
    static std::string pref_path();

    PlatformStats stats() const;
    // Real time (nanoseconds since the epoch) when the first frame was shown; 0 before that.
    // For measuring from outside: with TT_PRINT_FIRST_FRAME set, the first present prints
    // "first_frame_ns N"; with TT_PRINT_FRAME_TIMES set, see frame_log().
    uint64_t first_present_ns() const;
    // With TT_PRINT_FRAME_TIMES set, the log of what each frame spent its time on (FrameLog.h),
    // for the loop to time its own phases into; null otherwise.
    FrameLog* frame_log();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tt::sdl
