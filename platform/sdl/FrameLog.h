#pragma once
// What a frame spent its time on, for finding stutter: with TT_PRINT_FRAME_TIMES set, every
// frame after the first whose work (everything but the present) took over 8 ms prints one line,
// phase by phase, with what was made in it:
//
//   long_frame 407 21.3 ms: update 0.4, layout 0.2, labels 4.1 (2: "12" 40px 3.0, ...),
//     sprites 0.0, copies 9.8 (1: counter 1800x420 9.8), transformed 0.0, draw 6.6, flush 0.1,
//     present 2.0; 94 items, 3.4 screens of pixels
//
// (one line; "transformed" is sprites scaled or turned while drawn, "screens of pixels" what the
// items cover, a measure of a GPU's fill work). At close it prints "draw_ms median ... p90 ...
// p99 ... max ... frames N screens S (first frame F, not counted)" over the frames after the first
// (drawing and flushing only; S the screens of pixels a frame covers on average), as
// bench/screen.sh reads it. The first frame waits for the art, and is timed as the start.
// Off, a phase costs one test of a null pointer. No SDL here: the window loop times its phases
// into it too.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tt::sdl {

class FrameLog {
  public:
    enum Phase {
        Update,
        Layout,
        Labels,
        Sprites,
        Copies,
        Transformed,
        Draw,
        Flush,
        Present,
        kPhases
    };
    static constexpr double kLongMs = 8;

    // Names the sprites in the lines (by their index in the sprite table).
    void set_sprite_names(std::vector<std::string> names) { names_ = std::move(names); }
    const std::string& sprite_name(int32_t index) const;

    // Times a phase from construction to destruction; time spent in timers opened inside it is
    // counted to theirs, not to it. With a null log it does nothing.
    class Timer {
      public:
        Timer(FrameLog* log, Phase phase) : log_(log), phase_(phase) {
            if (log_) log_->open();
        }
        ~Timer() {
            if (log_) log_->close(phase_, what_);
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;
        // What the phase made, for the line (only kept when the log is on).
        void what(const std::string& text) {
            if (log_) what_ = text;
        }
        bool on() const { return log_ != nullptr; }

      private:
        FrameLog* log_;
        Phase phase_;
        std::string what_;
    };

    // Output pixels an item covers (clipped); the line says how many screens' worth.
    void covered(double pixels) { covered_ += pixels; }
    // The frame was drawn: prints its line if it was long. `draw_ms` is drawing and flushing.
    void end_frame(uint64_t frame, size_t items, double screen_pixels, float draw_ms);
    // Nothing was drawn this pass: what was timed is dropped.
    void drop_frame();
    // The close line, then forgets the frames.
    void print_summary();

  private:
    using Clock = std::chrono::steady_clock;
    struct Open {
        Clock::time_point start;
        double inner_ms = 0;
    };
    struct Made {
        std::string what;
        double ms;
    };
    void open() { open_.push_back({Clock::now(), 0}); }
    void close(Phase phase, std::string& what);

    std::vector<Open> open_;
    double ms_[kPhases] = {};
    std::vector<Made> made_[kPhases];
    double covered_ = 0;
    std::vector<float> draw_ms_;  // of every frame after the first
    float first_ms_ = 0;
    double screens_ = 0;  // screens of pixels, summed over the frames
    std::vector<std::string> names_;
};

// A text as a line shows it: quoted, short, on one line.
std::string shown_text(const std::string& text);

}  // namespace tt::sdl
