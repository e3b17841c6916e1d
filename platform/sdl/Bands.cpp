#include "Bands.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace tt::sdl {

unsigned Bands::helpers_for_this_machine() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::min(n > 1 ? n - 1 : 0u, 3u);
}

Bands::~Bands() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

// Plain threads: SDL's wait until each has started, which took 5-7 ms in a first frame while
// the art workers were busy. The bands call nothing of SDL.
void Bands::start() {
    started_ = true;
    for (unsigned i = 0; i < helpers_; ++i) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;  // no threads here: the caller makes every band
        }
    }
}

// Takes bands of job `job` until none is left; called and returns with `hold` locked. Only the
// band itself is made unlocked.
void Bands::work(std::unique_lock<std::mutex>& hold, uint64_t job) {
    while (job_ == job && next_ < bands_) {
        const int from = next_++ * band_, to = std::min(rows_, from + band_);
        const auto* f = f_;
        hold.unlock();
        (*f)(from, to);
        hold.lock();
        if (++done_ == bands_) finished_.notify_all();
    }
}

void Bands::serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return stop_ || job_ != seen; });
        if (stop_) return;
        seen = job_;
        work(hold, seen);
    }
}

void Bands::run(int rows, int min_rows, const std::function<void(int, int)>& f) {
    if (rows <= 0) return;
    const int wanted = std::clamp(rows / std::max(min_rows, 1), 1, static_cast<int>(helpers_) + 1);
    if (wanted > 1 && !started_) start();
    const int bands = std::min(wanted, static_cast<int>(threads_.size()) + 1);
    if (bands == 1) {
        f(0, rows);
        return;
    }
    std::unique_lock<std::mutex> hold(lock_);
    f_ = &f;
    rows_ = rows;
    band_ = (rows + bands - 1) / bands;
    bands_ = (rows + band_ - 1) / band_;
    next_ = done_ = 0;
    const uint64_t job = ++job_;
    wake_.notify_all();
    work(hold, job);
    finished_.wait(hold, [&] { return done_ == bands_; });
    f_ = nullptr;
}

}  // namespace tt::sdl
