#include "Audio.h"

#include <cstdio>
#include <cstring>

#include "AudioSource.h"
#include "Engine.h"

namespace tt {

std::optional<int32_t> ClipTable::find(const std::string& name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

int32_t ClipTable::add(ClipDef def) {
    const auto id = static_cast<int32_t>(defs_.size());
    by_name_[def.name] = id;
    defs_.push_back(std::move(def));
    return id;
}

std::optional<float> wav_length(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    unsigned char h[12];
    std::optional<float> out;
    if (std::fread(h, 1, 12, f) == 12 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0) {
        uint32_t byte_rate = 0;
        for (int guard = 0; guard < 64; ++guard) {
            unsigned char ch[8];
            if (std::fread(ch, 1, 8, f) != 8) break;
            const uint32_t size = ch[4] | (ch[5] << 8) | (ch[6] << 16) | (uint32_t(ch[7]) << 24);
            if (std::memcmp(ch, "fmt ", 4) == 0 && size >= 16) {
                unsigned char fmt[16];
                if (std::fread(fmt, 1, 16, f) != 16) break;
                byte_rate = fmt[8] | (fmt[9] << 8) | (fmt[10] << 16) | (uint32_t(fmt[11]) << 24);
                std::fseek(f, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR);
            } else if (std::memcmp(ch, "data", 4) == 0) {
                if (byte_rate) out = static_cast<float>(size) / static_cast<float>(byte_rate);
                break;
            } else {
                std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR);
            }
        }
    }
    std::fclose(f);
    return out;
}

uint32_t HeadlessAudio::play(int32_t clip, bool loop, float, bool music) {
    if (clip < 0 || static_cast<size_t>(clip) >= clips_.size()) return 0;
    if (music)
        std::erase_if(voices_, [](const auto& kv) { return kv.second.music; });
    played.push_back(clips_.at(clip).name);
    const uint32_t id = next_++;
    voices_[id] = {clip, clips_.at(clip).length, loop, music};
    return id;
}

void HeadlessAudio::stop(uint32_t voice) { voices_.erase(voice); }
bool HeadlessAudio::playing(uint32_t voice) const { return voices_.count(voice) != 0; }

void HeadlessAudio::advance(float dt) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->second.loop && (it->second.left -= dt) <= 0)
            it = voices_.erase(it);
        else
            ++it;
    }
}

size_t HeadlessAudio::count(const std::string& clip) const {
    size_t n = 0;
    for (auto& p : played) n += p == clip;
    return n;
}

// ---- audio sources -----------------------------------------------------------------------

void AudioSource::Play() {
    Stop();
    if (!clip) return;
    // One line per clip, so a run's log shows what a player heard (and that a muted sound was not).
    engine().log().info("clip played: " + engine().clip_name(clip.id));
    voice_ = engine().audio().play(clip.id, loop, volume, music);
}

void AudioSource::Stop() {
    if (voice_) engine().audio().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && engine().audio().playing(voice_); }

void AudioSource::PlayOneShot(ClipRef c) {
    if (!c) return;
    engine().log().info("clip played: " + engine().clip_name(c.id));
    engine().audio().play(c.id, false, volume, false);
}

void AudioSource::on_enable() {
    if (playOnAwake) Play();
}

void AudioSource::describe(Describer& d) {
    d("clip", clip)("loop", loop)("music", music)("volume", volume)("playOnAwake", playOnAwake);
}

}  // namespace tt
