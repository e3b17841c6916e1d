#include "SdlAudio.h"

#include <algorithm>

namespace tt::sdl {

SdlAudio::SdlAudio() : silent_(std::make_unique<HeadlessAudio>(clips_)) {}

SdlAudio::~SdlAudio() {
    close();
}

void SdlAudio::close() {
    if (device_) {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* c : chunks_)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    chunks_.clear();
    std::fill(std::begin(owner_), std::end(owner_), 0u);
    device_ = false;
}

bool SdlAudio::open(const ClipTable& clips, const std::string& data_dir, bool device,
                    std::string& warning) {
    close();
    clips_ = clips;
    silent_ = std::make_unique<HeadlessAudio>(clips_);
    if (!device) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warning = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        warning = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device_ = true;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);  // channel 0 is the music's alone
    for (const ClipDef& def : clips_.all()) {
        Mix_Chunk* c = Mix_LoadWAV((data_dir + "/" + def.file).c_str());
        if (!c) warning += (warning.empty() ? "" : "; ") + def.file + ": " + Mix_GetError();
        chunks_.push_back(c);
    }
    return true;
}

uint32_t SdlAudio::play(int32_t clip, bool loop, float volume, bool music) {
    if (!device_) return silent_->play(clip, loop, volume, music);
    const uint32_t voice = next_++;
    if (clip < 0 || static_cast<size_t>(clip) >= chunks_.size() || !chunks_[clip]) return voice;
    int channel;
    if (music) {
        channel = Mix_PlayChannel(kMusicChannel, chunks_[clip], loop ? -1 : 0);
    } else {
        channel = Mix_PlayChannel(-1, chunks_[clip], loop ? -1 : 0);
        if (channel < 0) {
            // Every one-shot channel busy: the oldest gives way. Counted by our own voice
            // numbers, since SDL_mixer's start times tie within a millisecond.
            int oldest = -1;
            for (int c = kMusicChannel + 1; c < kChannels; ++c)
                if (oldest < 0 || owner_[c] < owner_[oldest]) oldest = c;
            Mix_HaltChannel(oldest);
            channel = Mix_PlayChannel(oldest, chunks_[clip], loop ? -1 : 0);
        }
    }
    if (channel < 0 || channel >= kChannels) return voice;
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    owner_[channel] = voice;
    return voice;
}

void SdlAudio::stop(uint32_t voice) {
    if (!device_) return silent_->stop(voice);
    if (voice == 0) return;
    for (int c = 0; c < kChannels; ++c)
        if (owner_[c] == voice) {
            owner_[c] = 0;
            Mix_HaltChannel(c);
        }
}

bool SdlAudio::playing(uint32_t voice) const {
    if (!device_) return silent_->playing(voice);
    if (voice == 0) return false;
    for (int c = 0; c < kChannels; ++c)
        if (owner_[c] == voice) return Mix_Playing(c) != 0;
    return false;
}

void SdlAudio::advance(float dt) {
    if (!device_) silent_->advance(dt);
}

void SdlAudio::pause_all(bool paused) {
    if (!device_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace tt::sdl
