#pragma once
// The order in which spoken prompts are heard. A number the child must use (a price, the bill,
// the amount paid, the change) is never cut: what comes while it is said waits for its end, or
// is dropped when it only says again what a tap asked for. Nothing reads a random number,
// schedules a call or touches the store, so a level runs the same spoken or silent.
//
// The audio log ("--audio-log") holds the queue's own lines beside the clips:
//   "voice: says <kind> <clips...> (<seconds> s)"   a prompt starts
//   "voice: waits <kind> <clips...>"                 it waits for the one being said
//   "voice: drops <kind> <clips...>"                 it is dropped (a repeat, or a newer one of
//                                                    its kind took its place in the wait)
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace tt {
class Engine;
}

namespace game {

enum class PromptKind {
    Phrase,  // waits its turn; a newer phrase takes the place of one still waiting
    Number,  // a number the child must use: never cut, never dropped
    Count,   // the change counted up: never cut; the newest count takes the place of a waiting one
    Repeat,  // said again on a tap: dropped when anything is being said or waits
};

// Says the parts now, or as soon as what is being said has ended (what waits is forgotten when
// the voice is switched off meanwhile).
void SpeakInTurn(tt::Engine& e, std::vector<tt::SpokenClip> parts, PromptKind kind);

}  // namespace game
