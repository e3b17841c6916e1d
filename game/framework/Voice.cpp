#include "game/framework/Voice.h"

#include <charconv>
#include <set>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/UI.h"
#include "game/framework/GameManager.h"
#include "game/framework/Money.h"
#include "game/framework/StoreKeys.h"

namespace game {

namespace {

// What the voice has learnt in this engine: the length of each file it has looked at (none when
// it is missing), and the languages already warned about.
struct Spoken {
    std::unordered_map<std::string, std::optional<float>> lengths;
    // Holds language names and also "en/<name>" keys for clips missing in English.
    std::set<std::string> warned;
};

const std::optional<float>& length_of(tt::Engine& e, const std::string& file) {
    auto& lengths = e.statics<Spoken>().lengths;
    auto it = lengths.find(file);
    if (it == lengths.end()) {
        std::optional<float> len = tt::clip_length(e.data_dir + "/" + file);
        static const std::optional<float> not_yet;
        if (!len && e.voice_arriving) return not_yet;
        it = lengths.emplace(file, len).first;
    }
    return it->second;
}

}  // namespace

std::vector<std::string> NumberClips(int32_t n) {
    std::vector<std::string> out;
    if (n <= 0 || n >= 10000) return out;
    if (n >= 1000) {
        out.push_back("t" + std::to_string(n / 1000));
        n %= 1000;
    }
    // Strictly above 100, so 100 stays the single clip "100" and 1100 gives "t1" "100". 200 gives
    // only "h2", as nothing is left over.
    if (n > 100) {
        out.push_back("h" + std::to_string(n / 100));
        n %= 100;
    }
    if (n > 0) out.push_back(std::to_string(n));
    return out;
}

bool VoiceOn() {
    return VoiceOn(tt::Engine::current());
}

bool VoiceOn(tt::Engine& e) {
    return !e.voice_muted && GameManager::stored(e.store(), keys::kVoiceOn) != 0;
}

void Say(const std::vector<std::string>& names, PromptKind kind) {
    if (names.empty() || !VoiceOn()) return;
    tt::Engine& e = tt::Engine::current();
    const std::string lang = e.language.empty() ? "en" : e.language;
    std::vector<tt::SpokenClip> parts;
    for (const std::string& name : names) {
        std::string file = "voice/" + lang + "/" + name + ".opus";
        const std::optional<float>* len = &length_of(e, file);
        if (!*len && e.voice_arriving) continue;
        if (!*len && lang != "en") {
            if (e.statics<Spoken>().warned.insert(lang).second)
                e.log().warning("voice: no \"" + name + "\" in data/voice/" + lang +
                                ", said in English (and so for any other missing there)");
            file = "voice/en/" + name + ".opus";
            len = &length_of(e, file);
        }
        if (!*len) {
            if (e.statics<Spoken>().warned.insert("en/" + name).second)
                e.log().warning("voice: no clip data/" + file);
            continue;
        }
        parts.push_back({file, **len});
    }
    SpeakInTurn(e, std::move(parts), kind);
}

void SayNumber(int32_t n, PromptKind kind) {
    Say(NumberClips(n), kind);
}

void SayWith(const std::string& phrase, const std::vector<int32_t>& numbers, PromptKind kind) {
    std::vector<std::string> names{phrase};
    for (int32_t n : numbers)
        for (auto& c : NumberClips(n)) names.push_back(std::move(c));
    Say(names, kind);
}

void SayNumberOnTap::on_pointer_click(const tt::PointerData&) {
    // The number is the first label under this object that reads as one.
    std::vector<tt::Object*> todo{&object()};
    while (!todo.empty()) {
        tt::Object* o = todo.back();
        todo.pop_back();
        if (auto* t = o->get_component<tt::Text>()) {
            int32_t n = 0;
            const std::string& s = t->text;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc() && end == s.data() + s.size() && n > 0) {
                SayNumber(n, PromptKind::Repeat);
                return;
            }
            // An amount of a real currency ("€2.50") is said as the money says it.
            tt::Engine& e = engine();
            const Currency& money = MoneyInUse(e);
            if (auto v = money.real() ? ReadAmount(s, money, e.language) : std::nullopt;
                v && *v > 0) {
                Say(AmountClips(*v, money, e.language), PromptKind::Repeat);
                return;
            }
        }
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            todo.push_back(it->get());
    }
}

}  // namespace game
