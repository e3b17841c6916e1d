#pragma once
// Sound through SDL2_mixer: channel 0 is kept for music (starting a music voice stops the one
// before it), the other channels play one-shots that may overlap; when all are busy the oldest
// one-shot gives way. Without an audio device every call goes to a HeadlessAudio, so voices
// still end when their clip would have.
#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace tt::sdl {

class SdlAudio : public AudioOut {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device (unless `device` is false) and loads every clip of `clips` from
    // `data_dir`. Returns whether sound will be heard; false is not an error for the game.
    bool open(const ClipTable& clips, const std::string& data_dir, bool device,
              std::string& warning);
    void close();
    bool has_device() const { return device_; }

    uint32_t play(int32_t clip, bool loop, float volume, bool music) override;
    void stop(uint32_t voice) override;
    bool playing(uint32_t voice) const override;
    void advance(float dt) override;

    // Stops or resumes everything at once (the app going to the background and back).
    void pause_all(bool paused);

  private:
    static constexpr int kChannels = 16;
    static constexpr int kMusicChannel = 0;

    ClipTable clips_;  // a copy: the fallback keeps a reference to it
    std::unique_ptr<HeadlessAudio> silent_;
    std::vector<Mix_Chunk*> chunks_;
    uint32_t owner_[kChannels] = {};
    uint32_t next_ = 1;
    bool device_ = false;
};

}  // namespace tt::sdl
