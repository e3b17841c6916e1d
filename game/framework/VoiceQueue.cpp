#include "game/framework/VoiceQueue.h"

#include <deque>

#include "engine/Engine.h"
#include "engine/FloatChars.h"
#include "game/framework/Voice.h"

namespace game {

namespace {

struct Prompt {
    std::vector<tt::SpokenClip> parts;
    PromptKind kind;
};

struct Queue {
    std::deque<Prompt> waiting;
    bool pumped = false;  // the engine calls pump() once a frame
};

const char* name_of(PromptKind k) {
    switch (k) {
        case PromptKind::Phrase:
            return "phrase";
        case PromptKind::Number:
            return "number";
        case PromptKind::Count:
            return "count";
        case PromptKind::Repeat:
            return "repeat";
    }
    return "?";
}

// "pay 11": the clips' names without their folder and ending.
std::string words_of(const std::vector<tt::SpokenClip>& parts) {
    std::string out;
    for (const tt::SpokenClip& p : parts) {
        const size_t slash = p.file.rfind('/');
        const size_t dot = p.file.rfind('.');
        const size_t from = slash == std::string::npos ? 0 : slash + 1;
        if (!out.empty()) out += ' ';
        out += p.file.substr(
            from, dot == std::string::npos || dot < from ? std::string::npos : dot - from);
    }
    return out;
}

void say_now(tt::Engine& e, Prompt p) {
    float seconds = 0;
    for (const tt::SpokenClip& c : p.parts) seconds += c.length;
    e.audio_log().info(std::string("voice: says ") + name_of(p.kind) + " " + words_of(p.parts) +
                       " (" + tt::shortest_text(seconds) + " s)");
    for (const tt::SpokenClip& c : p.parts)
        e.audio_log().info("clip played: " + c.file.substr(0, c.file.size() - 5));
    e.audio().speak(std::move(p.parts), 1);
}

void pump(tt::Engine& e) {
    Queue& q = e.statics<Queue>();
    if (!VoiceOn(e)) q.waiting.clear();  // switched off while a prompt waited
    if (q.waiting.empty() || e.audio().speaking()) return;
    Prompt next = std::move(q.waiting.front());
    q.waiting.pop_front();
    say_now(e, std::move(next));
}

}  // namespace

void SpeakInTurn(tt::Engine& e, std::vector<tt::SpokenClip> parts, PromptKind kind) {
    if (parts.empty()) return;
    Queue& q = e.statics<Queue>();
    if (!q.pumped) {
        q.pumped = true;
        e.after_audio.push_back([&e] { pump(e); });
    }
    if (q.waiting.empty() && !e.audio().speaking()) {
        say_now(e, {std::move(parts), kind});
        return;
    }
    const std::string words = words_of(parts);
    if (kind == PromptKind::Repeat) {
        e.audio_log().info(std::string("voice: drops repeat ") + words);
        return;
    }
    // The newest phrase or count stands in for an older one of its kind that has not started:
    // the child is on to the next thing, and a number counted is the one reached now.
    if (kind == PromptKind::Phrase || kind == PromptKind::Count) {
        for (auto it = q.waiting.begin(); it != q.waiting.end();) {
            if (it->kind != kind) {
                ++it;
                continue;
            }
            e.audio_log().info(std::string("voice: drops ") + name_of(kind) + " " +
                               words_of(it->parts));
            it = q.waiting.erase(it);
        }
    }
    e.audio_log().info(std::string("voice: waits ") + name_of(kind) + " " + words);
    q.waiting.push_back({std::move(parts), kind});
}

}  // namespace game
