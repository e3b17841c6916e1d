#include "Bands.h"

#include <algorithm>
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
    for (SDL_Thread* t : threads_) SDL_WaitThread(t, nullptr);
}

void Bands::start() {
    started_ = true;
    for (unsigned i = 0; i < helpers_; ++i) {
        const auto body = [](void* self) {
            static_cast<Bands*>(self)->serve();
            return 0;
        };
        SDL_Thread* t = SDL_CreateThread(body, "tt-bands", this);
        if (!t) break;
        threads_.push_back(t);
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
    if (!started_) start();
    const int most = static_cast<int>(threads_.size()) + 1;
    const int bands = std::clamp(rows / std::max(min_rows, 1), 1, most);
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
