#pragma once
// The spoken prompts for a child who cannot read yet: numbers and a few phrases, from
// data/voice/<language>/<name>.opus. Saying something only plays sound: it reads no random
// number, schedules nothing and writes nothing to the store, so a level runs the same spoken or
// silent.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "game/framework/VoiceQueue.h"

namespace game {

// The clips that say n: one clip up to 100, above that its thousands, its hundreds and the rest
// ("h1" "73" for 173, "t1" "h7" "50" for 1750). Nothing for 0 or less, or from 10000 on.
std::vector<std::string> NumberClips(int32_t n);

// Whether prompts are heard: the store's "VoiceOn" (1 when missing) and no --mute-voice.
bool VoiceOn();
bool VoiceOn(tt::Engine& e);

// Says the named clips one after the other, in turn with what is being said (VoiceQueue.h). A
// clip missing in the current language is said in English (with a warning, once per language).
void Say(const std::vector<std::string>& names, PromptKind kind = PromptKind::Phrase);
void SayNumber(int32_t n, PromptKind kind = PromptKind::Number);
// A phrase followed by numbers, e.g. SayWith("change", {3}).
void SayWith(const std::string& phrase, const std::vector<int32_t>& numbers,
             PromptKind kind = PromptKind::Number);

// On a label showing a number (a price, the bill, the change): a tap says the number again.
class SayNumberOnTap : public tt::Component {
    TT_COMPONENT(SayNumberOnTap)
  public:
    bool handles_pointer() const override { return true; }
    void on_pointer_click(const tt::PointerData&) override;
};

}  // namespace game
