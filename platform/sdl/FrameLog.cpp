/*
 * Adds up the time of nested phases for one frame, prints a line when the frame was long, and sums
 * up the drawing times at close. Timers push onto a stack and close() pops it, so they must end in
 * the reverse order of their opening. end_frame() or drop_frame() then clears the totals for the
 * next frame.
 */
#include "FrameLog.h"

#include <algorithm>
#include <cstdio>

namespace tt::sdl {

namespace {

constexpr const char* kPhaseNames[FrameLog::kPhases] = {
    "update", "layout", "labels", "sprites", "copies", "transformed", "draw", "flush", "present"};
// The costliest few of a phase are named; the rest counted.
constexpr size_t kNamed = 4;

}  // namespace

std::string shown_text(const std::string& text) {
    std::string out = "\"";
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Only bytes that begin a UTF-8 character are counted, so the cut falls before the 25th
        // character and does not split one.
        if ((c & 0xC0) != 0x80 && ++chars > 24) {
            out += "...";
            break;
        }
        out += c == '\n' ? ' ' : c == '"' ? '\'' : static_cast<char>(c);
    }
    return out + "\"";
}

const std::string& FrameLog::sprite_name(int32_t index) const {
    static const std::string none = "(no sprite)";
    return index >= 0 && static_cast<size_t>(index) < names_.size() ? names_[index] : none;
}

void FrameLog::close(Phase phase, std::string& what) {
    const Open o = open_.back();
    open_.pop_back();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - o.start).count();
    ms_[phase] += ms - o.inner_ms;
    // The parent is charged the full time, nested timers included, so it subtracts each stretch
    // once: a 10 ms phase holding a 4 ms timer counts 6 ms for itself.
    if (!open_.empty()) open_.back().inner_ms += ms;
    if (!what.empty()) made_[phase].push_back({std::move(what), ms - o.inner_ms});
}

void FrameLog::drop_frame() {
    std::fill(std::begin(ms_), std::end(ms_), 0.0);
    for (auto& m : made_) m.clear();
    covered_ = 0;
}

void FrameLog::end_frame(uint64_t frame, size_t items, double screen_pixels, float draw_ms) {
    // The first frame waits for the art by design, and is timed as the start.
    if (frame <= 1)
        first_ms_ = draw_ms;
    else if (draw_ms_.size() < 1000000)
        draw_ms_.push_back(draw_ms);
    if (screen_pixels > 0) screens_ += covered_ / screen_pixels;
    double work = 0;
    for (int p = 0; p < kPhases; ++p)
        if (p != Present) work += ms_[p];
    // The first frame waits for the art by design; it is measured from outside.
    if (work > kLongMs && frame > 1) {
        std::string line;
        // Only numbers and the short phase names go through this buffer; the texts of what was
        // made can be long and are appended to the string directly.
        char buf[96];
        for (int p = 0; p < kPhases; ++p) {
            std::snprintf(buf, sizeof buf, "%s%s %.1f", p ? ", " : "", kPhaseNames[p], ms_[p]);
            line += buf;
            auto& made = made_[p];
            if (made.empty()) continue;
            // Reordering in place does no harm, as drop_frame() empties these lists below.
            std::sort(made.begin(), made.end(),
                      [](const Made& a, const Made& b) { return a.ms > b.ms; });
            std::snprintf(buf, sizeof buf, " (%zu:", made.size());
            line += buf;
            for (size_t i = 0; i < made.size() && i < kNamed; ++i) {
                std::snprintf(buf, sizeof buf, " %.1f", made[i].ms);
                line += (i ? ", " : " ") + made[i].what + buf;
            }
            line += made.size() > kNamed ? ", ...)" : ")";
        }
        std::printf("long_frame %llu %.1f ms: %s; %zu items, %.1f screens of pixels\n",
                    static_cast<unsigned long long>(frame), work, line.c_str(), items,
                    screen_pixels > 0 ? covered_ / screen_pixels : 0.0);
        std::fflush(stdout);
    }
    drop_frame();
}

void FrameLog::print_summary() {
    // With no frames there is no last element to read and nothing to divide by.
    if (draw_ms_.empty()) return;
    std::vector<float> t = draw_ms_;
    std::sort(t.begin(), t.end());
    // Percentiles are picked by index without interpolation: 200 frames give the sorted entries
    // 100, 180 and 198.
    std::printf(
        "draw_ms median %.3f p90 %.3f p99 %.3f max %.3f frames %zu screens %.1f (first frame %.3f, "
        "not counted)\n",
        t[t.size() / 2], t[t.size() * 9 / 10], t[t.size() * 99 / 100], t.back(), t.size(),
        screens_ / t.size(), first_ms_);
    std::fflush(stdout);
    // A second call then prints nothing, as when the platform is closed and later destroyed.
    draw_ms_.clear();
    screens_ = 0;
}

}  // namespace tt::sdl
