#pragma once
// Which pictures (a label, a scaled sprite) were asked for in the frame before this one too: a
// picture asked for once is most likely a step of something growing or turning, and worth
// drawing from a picture already made rather than making.
#include <cstddef>
#include <unordered_set>

namespace tt::sdl {

class Settled {
  public:
    // Notes `key` as asked for this frame; true if it was asked for in the frame before.
    bool settled(size_t key) {
        now_.insert(key);
        return before_.count(key) != 0;
    }
    void next_frame() {
        before_.swap(now_);
        now_.clear();
    }

  private:
    std::unordered_set<size_t> now_, before_;
};

}  // namespace tt::sdl
