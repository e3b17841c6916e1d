#pragma once
// Delayed calls of named operations and timed sequences, both in scaled game time and both owned
// by a component: destroying the owner ends them, deactivating its object ends its sequences.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tt {

class Component;

// A list of steps: wait N scaled seconds, or run an action. Steps hand on their left-over time,
// so a chain of waits never drifts and a long frame runs every step that fell due.
class Sequence {
  public:
    Sequence& wait(float seconds);
    Sequence& then(std::function<void()> action);
    bool finished() const { return next_ >= steps_.size(); }
    // Runs due steps with `dt` seconds available; `owner_alive` is asked after every action,
    // since an action may end its own owner. Returns true when the sequence is over.
    bool advance(float& dt, const std::function<bool()>& owner_alive);
    size_t step_count() const { return steps_.size(); }

  private:
    struct Step {
        float wait = 0;
        std::function<void()> action;
    };
    std::vector<Step> steps_;
    size_t next_ = 0;
    float waited_ = 0;
};

class Scheduler {
  public:
    void invoke(Component& owner, const std::string& op, float delay, double now);
    void cancel(const Component& owner, const std::string& op);
    bool pending(const Component& owner, const std::string& op) const;
    void start(Component& owner, Sequence seq, uint64_t frame);
    // Its object was hidden: its sequences are over, even if it is shown again this frame.
    void end_sequences(const Component& owner);

    // Runs every delayed call due by `now` (in due order; a call scheduled by a running call
    // counts from the running call's due time) and then advances the sequences by `dt`.
    void run(double now, float dt, uint64_t frame);
    // The time that "now" means for a call scheduled at this moment.
    double clock(double frame_now) const { return running_ ? running_due_ : frame_now; }
    size_t calls_pending() const { return calls_.size(); }
    size_t sequences_running() const { return sequences_.size(); }
    void clear() {
        calls_.clear();
        sequences_.clear();
    }

  private:
    struct Call {
        Component* owner;
        std::weak_ptr<char> life;
        std::string op;
        double due;
        uint64_t order;
    };
    struct Running {
        Component* owner;
        std::weak_ptr<char> life;
        Sequence seq;
        uint64_t started_frame;
    };
    std::vector<Call> calls_;
    std::vector<Running> sequences_;
    uint64_t order_ = 0;
    bool running_ = false;
    double running_due_ = 0;
};

}  // namespace tt
