#pragma once
// A few threads that make the bands of one big picture at once (a panel's scaled copy for the
// software renderer), so that a screen shown for the first time does not stall its frame. The
// caller makes a band too and returns when all are made. Without threads (the web build) the
// caller makes them all.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tt::sdl {

class Bands {
  public:
    // Up to `helpers` threads beside the caller; they start at the first run with more than
    // one band.
    explicit Bands(unsigned helpers) : helpers_(helpers) {}
    Bands(const Bands&) = delete;
    Bands& operator=(const Bands&) = delete;
    ~Bands();

    // f(from, to) over rows [0, rows) in bands of at least `min_rows`, each band once.
    void run(int rows, int min_rows, const std::function<void(int, int)>& f);
    // Helpers for this machine: one fewer than its cores, at most three.
    static unsigned helpers_for_this_machine();

  private:
    void start();
    void serve();
    void work(std::unique_lock<std::mutex>& hold, uint64_t job);

    unsigned helpers_;
    bool started_ = false;
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_, finished_;
    bool stop_ = false;
    uint64_t job_ = 0;  // bumped for each run
    const std::function<void(int, int)>* f_ = nullptr;
    int rows_ = 0, band_ = 0, bands_ = 0;
    int next_ = 0, done_ = 0;  // bands taken and made
};

}  // namespace tt::sdl
