#include <cstdlib>
#include <memory>

#include "app/Bot.h"
#include "app/bots/ChildBot.h"
#include "app/bots/MonkeyBot.h"

namespace app {

std::unique_ptr<Bot> make_bot(const tt::Options& o) {
    if (o.autoplay == "monkey")
        return std::make_unique<bots::MonkeyBot>(o.seed_given ? o.seed : 1, o.events_per_second, o.max_seconds);
    if (o.autoplay == "child" || o.autoplay == "idle") {
        bots::ChildOptions c;
        c.idle = o.autoplay == "idle";
        // Each decision in the log, for finding out why a run went astray.
        const char* trace = std::getenv("TINYTILL_CHILD_TRACE");
        c.trace = trace && *trace && *trace != '0';
        return std::make_unique<bots::ChildBot>(std::move(c));
    }
    return nullptr;
}

}  // namespace app
