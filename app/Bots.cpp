#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/Bot.h"
#include "app/bots/ChildBot.h"
#include "app/bots/MonkeyBot.h"
#include "app/bots/ParentBot.h"
#include "app/bots/ToddlerBot.h"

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
    if (o.autoplay == "toddler")
        return std::make_unique<bots::ToddlerBot>(o.seed_given ? o.seed : 1);
    // With a money named for the run, the grown-up opens the corner's money page to look at it.
    if (o.autoplay == "parent") {
        std::vector<std::string> presses;
        if (!o.currency.empty()) presses.push_back("Money");
        // What else to press in the corner, for its screenshots: "Learning,LearningPage/...".
        if (const char* more = std::getenv("TINYTILL_PARENT_PRESSES"))
            for (std::string_view rest = more; !rest.empty();) {
                const size_t comma = rest.find(',');
                presses.emplace_back(rest.substr(0, comma));
                rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
            }
        return std::make_unique<bots::ParentBot>(presses);
    }
    if (o.autoplay == "child" || o.autoplay == "idle") {
        bots::ChildOptions c;
        c.idle = o.autoplay == "idle";
        // The idle child opens the pause dialog and leaves it standing, for its screenshots.
        if (const char* pause = std::getenv("TINYTILL_IDLE_PAUSE"))
            c.pause = c.idle && *pause && *pause != '0';
        c.hands_only = o.hands_only;
        c.errors = o.errors;
        c.seed = o.seed_given ? o.seed : 1;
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
