#pragma once
// Subscriptions made in code, as a component listening for the game's state to change.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tt {

// Code-side subscriptions. A listener may disconnect itself or others while the signal is raised.
template <class... Args>
class Signal {
  public:
    using Id = uint64_t;
    Id connect(std::function<void(Args...)> fn) {
        slots_.push_back({++next_, std::make_shared<std::function<void(Args...)>>(std::move(fn))});
        return next_;
    }
    void disconnect(Id id) {
        std::erase_if(slots_, [id](const Slot& s) { return s.id == id; });
    }
    void operator()(Args... args) const {
        auto copy = slots_;  // a listener may change the list
        for (auto& s : copy) {
            bool still = false;
            for (auto& live : slots_) still |= live.id == s.id;
            if (still) (*s.fn)(args...);
        }
    }
    size_t size() const { return slots_.size(); }

  private:
    struct Slot {
        Id id;
        std::shared_ptr<std::function<void(Args...)>> fn;
    };
    std::vector<Slot> slots_;
    Id next_ = 0;
};

}  // namespace tt
