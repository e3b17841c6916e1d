/*
 * Keeps the table of clips, reads a sound file's length from its headers without decoding it, and
 * plays sound without a device. HeadlessAudio holds numbered voices and a speech queue, runs them
 * down in advance(), and records what was started. AudioSource hands its clip to the engine's
 * audio and keeps the returned voice number, where 0 means none.
 */
#include "Audio.h"

#include <cstdio>
#include <cstring>

#include "AudioSource.h"
#include "Engine.h"
#include "Files.h"

namespace tt {

std::optional<int32_t> ClipTable::find(const std::string& name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

// The id is the position in `defs_`, so entries must keep their order. A name added twice finds
// the newer clip, while the older keeps its id.
int32_t ClipTable::add(ClipDef def) {
    const auto id = static_cast<int32_t>(defs_.size());
    by_name_[def.name] = id;
    defs_.push_back(std::move(def));
    return id;
}

// The length is the data chunk's size over the byte rate: 88200 bytes at 44100 a second make 2 s.
// The format chunk has to come first, since without a rate the data gives no length.
std::optional<float> wav_length(const std::string& path) {
    if (!is_regular(path)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    unsigned char h[12];
    std::optional<float> out;
    if (std::fread(h, 1, 12, f) == 12 && std::memcmp(h, "RIFF", 4) == 0 &&
        std::memcmp(h + 8, "WAVE", 4) == 0) {
        uint32_t byte_rate = 0;
        for (int guard = 0; guard < 64; ++guard) {
            unsigned char ch[8];
            if (std::fread(ch, 1, 8, f) != 8) break;
            const uint32_t size = ch[4] | (ch[5] << 8) | (ch[6] << 16) | (uint32_t(ch[7]) << 24);
            if (std::memcmp(ch, "fmt ", 4) == 0 && size >= 16) {
                unsigned char fmt[16];
                if (std::fread(fmt, 1, 16, f) != 16) break;
                byte_rate = fmt[8] | (fmt[9] << 8) | (fmt[10] << 16) | (uint32_t(fmt[11]) << 24);
                // Skips what a longer format chunk holds past the 16 bytes read, plus the pad byte
                // after an odd size: RIFF chunks start on even offsets.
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

std::optional<float> ogg_length(const std::string& path) {
    if (!is_regular(path)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    // The first page holds the stream's header (its rate, or Opus's pre-skip); the last page's
    // granule position is the count of samples at its end.
    std::vector<unsigned char> head(64), tail;
    head.resize(std::fread(head.data(), 1, head.size(), f));
    long size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // An Ogg page is at most 65307 bytes, so 64 KiB are enough to hold the last one whole.
    const long from = size > 65536 ? size - 65536 : 0;
    if (size > 0 && std::fseek(f, from, SEEK_SET) == 0) {
        tail.resize(static_cast<size_t>(size - from));
        tail.resize(std::fread(tail.data(), 1, tail.size(), f));
    }
    std::fclose(f);
    auto le = [](const unsigned char* p, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
        return v;
    };
    if (head.size() < 28 + 19 || std::memcmp(head.data(), "OggS", 4) != 0) return std::nullopt;
    const unsigned char* packet = head.data() + 27 + head[26];  // after the segment table
    if (packet + 19 > head.data() + head.size()) return std::nullopt;
    double rate = 0, skip = 0;
    if (std::memcmp(packet, "OpusHead", 8) == 0) {
        rate = 48000;  // Opus granules count at 48 kHz whatever the input's rate
        skip = static_cast<double>(le(packet + 10, 2));
    } else if (std::memcmp(packet, "\x01vorbis", 7) == 0) {
        rate = static_cast<double>(le(packet + 12, 4));
    }
    if (rate <= 0 || tail.size() < 27) return std::nullopt;
    // Backwards, so the first hit is the last page. The start leaves room for a 27-byte page
    // header, which keeps the reads at i + 4 and i + 6 inside the tail.
    for (size_t i = tail.size() - 27 + 1; i-- > 0;) {
        if (std::memcmp(tail.data() + i, "OggS", 4) != 0 || tail[i + 4] != 0) continue;
        const auto granule = static_cast<int64_t>(le(tail.data() + i + 6, 8));
        if (granule < 0) continue;  // a page on which no packet ends
        // An Opus granule of 96312 with a pre-skip of 312 leaves 96000 samples, 2 s at 48 kHz; for
        // Vorbis the skip stays 0.
        const double samples = static_cast<double>(granule) - skip;
        if (samples <= 0) break;  // headers and no sound: a file cut short
        return static_cast<float>(samples / rate);
    }
    return std::nullopt;
}

std::optional<float> clip_length(const std::string& path) {
    if (auto len = wav_length(path)) return len;
    return ogg_length(path);
}

// Returns 0 for an id outside the table, which AudioSource takes as no voice. New music drops the
// music voice before it.
uint32_t HeadlessAudio::play(int32_t clip, bool loop, float, bool music) {
    if (clip < 0 || static_cast<size_t>(clip) >= clips_.size()) return 0;
    if (music) std::erase_if(voices_, [](const auto& kv) { return kv.second.music; });
    played.push_back(clips_.at(clip).name);
    const uint32_t id = next_++;
    voices_[id] = {clip, clips_.at(clip).length, loop, music};
    return id;
}

void HeadlessAudio::stop(uint32_t voice) {
    voices_.erase(voice);
}
bool HeadlessAudio::playing(uint32_t voice) const {
    return voices_.count(voice) != 0;
}

// New speech replaces what is left of the old. `said` gets each part at once, even those whose
// turn has not come.
void HeadlessAudio::speak(std::vector<SpokenClip> parts, float) {
    speech_.assign(parts.begin(), parts.end());
    for (auto& p : parts) said.push_back(p.file);
}

void HeadlessAudio::advance(float dt) {
    // Parts end one after the other; the time left over from one goes into the next.
    while (!speech_.empty() && (speech_.front().length -= dt) <= 0) {
        dt = -speech_.front().length;
        speech_.pop_front();
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
        // A loop loses no time here: it lasts until stop() or, if it is music, the next music.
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
    // Stopping first keeps a source to one voice from Play(), and a source without a clip falls
    // silent.
    Stop();
    if (!clip) return;
    // One line per clip, so a run shows what a player heard (and that a muted sound was not).
    engine().audio_log().info("clip played: " + engine().clip_name(clip.id));
    voice_ = engine().audio().play(clip.id, loop, volume, music);
}

void AudioSource::Stop() {
    if (voice_) engine().audio().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return voice_ && engine().audio().playing(voice_);
}

// The voice number is dropped, so Stop() and isPlaying() do not reach this sound.
void AudioSource::PlayOneShot(ClipRef c) {
    if (!c) return;
    engine().audio_log().info("clip played: " + engine().clip_name(c.id));
    engine().audio().play(c.id, false, volume, false);
}

void AudioSource::on_enable() {
    if (playOnAwake) Play();
}

void AudioSource::describe(Describer& d) {
    d("clip", clip)("loop", loop)("music", music)("volume", volume)("playOnAwake", playOnAwake);
}

}  // namespace tt
