#include <cstdlib>
#include <memory>

#include "app/Bot.h"
#include "app/bots/ChildBot.h"
#include "app/bots/MonkeyBot.h"
#include "app/bots/ParentBot.h"

namespace app {

std::unique_ptr<Bot> make_bot(const tt::Options& o) {
    if (o.autoplay == "monkey") {
        bots::MonkeyOptions m;
        m.seed = o.seed_given ? o.seed : 1;
        m.events_per_second = o.events_per_second;
        m.stop_at = o.max_seconds;
        // A run of a fixed number of events, whatever game time they take.
        if (const char* n = std::getenv("TINYTILL_MONKEY_EVENTS"))
            m.stop_after = std::strtoull(n, nullptr, 10);
        return std::make_unique<bots::MonkeyBot>(m);
    }
    // With a money named for the run, the grown-up opens the corner's money page to look at it.
    if (o.autoplay == "parent")
        return std::make_unique<bots::ParentBot>(
            o.currency.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Money"});
    if (o.autoplay == "child" || o.autoplay == "idle") {
        bots::ChildOptions c;
        c.idle = o.autoplay == "idle";
        c.hands_only = o.hands_only;
        c.coin_games = o.coin_games;
        using Input = bots::ChildOptions::Input;
        c.input = o.input == "taps"     ? Input::Taps
                  : o.input == "keys"   ? Input::Keys
                  : o.input == "switch" ? Input::Switch
                                        : Input::Drag;
        // Each decision in the log, for finding out why a run went astray.
        const char* trace = std::getenv("TINYTILL_CHILD_TRACE");
        c.trace = trace && *trace && *trace != '0';
        return std::make_unique<bots::ChildBot>(std::move(c));
    }
    return nullptr;
}

}  // namespace app
