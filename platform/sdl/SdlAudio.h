#pragma once
// Sound through SDL2_mixer: channel 0 is kept for music (starting a music voice stops the one
// before it), channel 1 for the spoken prompts (each loaded when first said, a few kept), the
// other channels play one-shots that may overlap; when all are busy the oldest
// one-shot gives way. Without an audio device voices are silent but still last as long as their
// clips (loops until stopped), so the game runs the same with or without sound.
//
// Opening a device can take a while (a desktop probes several sound servers), so it may happen
// on a thread: until it is ready voices are silent, and a tune asked for meanwhile starts once
// it is, under the same voice number.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace tt::sdl {

class SdlAudio : public AudioOut {
  public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device (unless `device` is false) and loads every clip of `clips` (copied) from
    // `data_dir`. Returns whether sound will be heard; false is not an error for the game.
    bool open(const ClipTable& clips, const std::string& data_dir, bool device,
              std::string& warning);
    // The same on a thread; `warn` receives problems on this thread, when the open settles.
    void open_in_background(const ClipTable& clips, const std::string& data_dir,
                            std::function<void(const std::string&)> warn);
    // Finishes a background open if it is done (or, with `wait`, once it is). True when no open
    // is pending any more.
    bool settle(bool wait);
    void close();
    bool has_device() const { return state_ == State::Device; }

    uint32_t play(int32_t clip, bool loop, float volume, bool music) override;
    void stop(uint32_t voice) override;
    bool playing(uint32_t voice) const override;
    void advance(float dt) override;
    void speak(std::vector<SpokenClip> parts, float volume) override;
    bool speaking() const override;

    // Stops or resumes everything at once (the app going to the background and back).
    void pause_all(bool paused);
    // Bytes of decoded sound held (the clips and the prompts kept for a repeat).
    size_t bytes() const;

  private:
    static constexpr int kChannels = 16;
    static constexpr int kMusicChannel = 0;
    static constexpr int kVoiceChannel = 1;
    static constexpr size_t kSpokenKept = 24;  // decoded prompts stay loaded for a repeat
    enum class State { Silent, Opening, Device };

    struct Opened {  // what the opening thread hands over
        bool ok = false;
        std::vector<Mix_Chunk*> chunks;
        std::string warning;
    };
    static Opened open_device(const ClipTable& clips, const std::string& data_dir);
    void adopt(Opened&& o);
    void take(Opened&& o);  // with its warning told
    void settle_quietly() const { const_cast<SdlAudio*>(this)->settle(false); }

    // A voice heard by nobody: counts down its clip's length.
    struct Silent {
        float left;
        bool loop, music;
    };

    ClipTable clips_;
    std::string data_dir_;
    State state_ = State::Silent;
    std::vector<Mix_Chunk*> chunks_;
    uint32_t owner_[kChannels] = {};
    std::unordered_map<uint32_t, Silent> silent_;
    struct Pending {
        uint32_t voice = 0;
        int32_t clip = -1;
        bool loop = false;
        float volume = 1;
    } pending_music_;
    uint32_t next_ = 1;

    // The prompt being said: its front part is playing (or, silent, counting down).
    std::deque<SpokenClip> speech_;
    float speech_volume_ = 1;
    bool speech_started_ = false;  // the front part has begun on the device
    std::vector<std::pair<std::string, Mix_Chunk*>> spoken_;  // loaded prompts, newest last
    Mix_Chunk* spoken_chunk(const std::string& file);
    void say_next();
    void free_spoken();

    SDL_Thread* opener_ = nullptr;
    int frames_before_opening_ = 0;  // a page, which has no threads, opens it a frame late
    std::atomic<bool> opened_{false};
    Opened result_;
    std::function<void(const std::string&)> warn_;
};

}  // namespace tt::sdl
