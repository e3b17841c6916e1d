#pragma once
// Sound clips (data/sounds.json) and the audio device interface.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tt {

struct ClipDef {
    std::string name;
    std::string file;     // relative to the data folder
    float length = 0.5f;  // seconds, read from the file's header when it can be
};

class ClipTable {
  public:
    std::optional<int32_t> find(const std::string& name) const;
    const ClipDef& at(int32_t id) const { return defs_.at(static_cast<size_t>(id)); }
    int32_t add(ClipDef def);
    size_t size() const { return defs_.size(); }
    const std::vector<ClipDef>& all() const { return defs_; }

  private:
    std::vector<ClipDef> defs_;
    std::unordered_map<std::string, int32_t> by_name_;
};

// Length in seconds of a PCM WAV file, if its header can be read.
std::optional<float> wav_length(const std::string& path);
// Length in seconds of an Ogg Opus or Ogg Vorbis file, from its last page.
std::optional<float> ogg_length(const std::string& path);
// Either, by what the file starts with.
std::optional<float> clip_length(const std::string& path);

// One part of a spoken prompt: a file relative to the data folder, and how long it speaks.
struct SpokenClip {
    std::string file;
    float length = 0;
};

// The device. Voices are numbered by the device; 0 is never a voice.
class AudioOut {
  public:
    virtual ~AudioOut() = default;
    // `music` voices share the one music channel: starting one stops the other.
    virtual uint32_t play(int32_t clip, bool loop, float volume, bool music) = 0;
    virtual void stop(uint32_t voice) = 0;
    virtual bool playing(uint32_t voice) const = 0;
    // Called once a frame with unscaled time, so a headless device can end voices.
    virtual void advance(float dt) {}
    // Says the parts one after the other on a channel of their own, so music and effects play
    // on; a new prompt cuts off one still being said.
    virtual void speak(std::vector<SpokenClip> parts, float volume) = 0;
    virtual bool speaking() const = 0;
};

// No device: voices last as long as their clip, looping ones until stopped. Keeps a record of
// what was played, for tests.
class HeadlessAudio : public AudioOut {
  public:
    explicit HeadlessAudio(const ClipTable& clips) : clips_(clips) {}
    uint32_t play(int32_t clip, bool loop, float volume, bool music) override;
    void stop(uint32_t voice) override;
    bool playing(uint32_t voice) const override;
    void advance(float dt) override;
    void speak(std::vector<SpokenClip> parts, float volume) override;
    bool speaking() const override { return !speech_.empty(); }

    std::vector<std::string> played;  // clip names, in order of play
    std::vector<std::string> said;    // spoken files, in order of being asked for
    size_t count(const std::string& clip) const;
    size_t voices_playing() const { return voices_.size(); }

  private:
    struct Voice {
        int32_t clip;
        float left;
        bool loop;
        bool music;
    };
    const ClipTable& clips_;
    std::unordered_map<uint32_t, Voice> voices_;
    uint32_t next_ = 1;
    std::deque<SpokenClip> speech_;  // the front is being said; its length counts down
};

}  // namespace tt
