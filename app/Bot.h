#pragma once
// Players that are not people: they see what is on screen and act through the pointer and the
// back key, before every frame.
#include <memory>
#include <string>

#include "engine/CommandLine.h"
#include "engine/Engine.h"

namespace app {

class Bot {
  public:
    virtual ~Bot() = default;
    // Called before each frame; queues input on the engine.
    virtual void before_frame(tt::Engine& e) = 0;
    // Called after each frame (the monkey checks the game's invariants here).
    virtual void after_frame(tt::Engine& e) {}
    virtual bool done() const { return false; }
    virtual int status() const { return 0; }
};

// nullptr for an unknown mode.
std::unique_ptr<Bot> make_bot(const tt::Options& options);

}  // namespace app
