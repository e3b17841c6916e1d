#include "SdlAudio.h"

#include <algorithm>

#include "Files.h"

namespace tt::sdl {

namespace {

// SDL2_mixer is opened with the device, on the opening thread: with its decoders it brings some
// thirty shared libraries, which would otherwise all be loaded before the first frame.
//
// Every SDL2_mixer function the game calls, named once for the pointers and their lookup.
// Laid out by hand: the formatter does not settle on one layout for this list.
// clang-format off
#define TT_MIXER_FUNCTIONS(X)                                                                 \
    X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(ReserveChannels) X(LoadWAV_RW)           \
    X(FreeChunk) X(PlayChannelTimed) X(HaltChannel) X(Volume) X(Playing) X(Pause) X(Resume)
// clang-format on

struct Mixer {
#define TT_MIXER_POINTER(name) decltype(&Mix_##name) name = nullptr;
    TT_MIXER_FUNCTIONS(TT_MIXER_POINTER)
#undef TT_MIXER_POINTER
    std::string error;  // why it could not be loaded; empty when it was

    int play(int channel, Mix_Chunk* chunk, bool loop) const {
        return PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1);
    }
};

#ifdef __EMSCRIPTEN__
// A page cannot open libraries at run time: the web build links SDL2_mixer.
Mixer load_mixer() {
    Mixer m;
#define TT_MIXER_LINKED(name) m.name = &Mix_##name;
    TT_MIXER_FUNCTIONS(TT_MIXER_LINKED)
#undef TT_MIXER_LINKED
    return m;
}
#else
Mixer load_mixer() {
    static const char* const kNames[] = {
#if defined(_WIN32)
        "SDL2_mixer.dll",
#elif defined(__APPLE__)
        "libSDL2_mixer-2.0.0.dylib",
        "SDL2_mixer.framework/SDL2_mixer",
#else
        "libSDL2_mixer-2.0.so.0",
        "libSDL2_mixer.so",
#endif
    };
    Mixer m;
    void* lib = nullptr;
    for (const char* name : kNames)
        if ((lib = SDL_LoadObject(name))) break;
    if (!lib) {
        m.error = std::string("no SDL2_mixer: ") + SDL_GetError();
        return m;
    }
    bool all = true;
#define TT_MIXER_LOOKUP(name)                                                         \
    m.name = reinterpret_cast<decltype(m.name)>(SDL_LoadFunction(lib, "Mix_" #name)); \
    all = all && m.name;
    TT_MIXER_FUNCTIONS(TT_MIXER_LOOKUP)
#undef TT_MIXER_LOOKUP
    if (!all) m.error = std::string("SDL2_mixer without all it should have: ") + SDL_GetError();
    return m;  // the library stays loaded for the life of the process
}
#endif

#if defined(__linux__) && !defined(__ANDROID__)
// With no sound card, ALSA writes a line of its own for every device SDL tries before the game
// says "no audio device" once; its lines go nowhere instead. SDL opens the same library later.
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* lib = SDL_LoadObject("libasound.so.2");
    if (!lib) return;
    auto set =
        reinterpret_cast<int (*)(Handler)>(SDL_LoadFunction(lib, "snd_lib_error_set_handler"));
    if (set) set(&alsa_quiet);  // the library stays loaded, the handler with it
}
#else
void quiet_alsa() {}
#endif

// Loaded once, by whichever thread first opens a device.
const Mixer& mix() {
    static const Mixer m = load_mixer();
    return m;
}

// A clip, or null with SDL's error set: a FIFO in a clip's place would wait for a writer forever.
Mix_Chunk* load_clip(const std::string& path) {
    if (!regular_or_asset(path)) {
        SDL_SetError("no clip: %s is not a regular file", path.c_str());
        return nullptr;
    }
    return mix().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
}

}  // namespace

SdlAudio::~SdlAudio() {
    close();
}

void SdlAudio::close() {
    settle(true);
    speech_.clear();
    if (state_ == State::Device) {
        mix().HaltChannel(-1);
        free_spoken();
        for (Mix_Chunk* c : chunks_)
            if (c) mix().FreeChunk(c);
        mix().CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    chunks_.clear();
    silent_.clear();
    pending_music_ = {};
    std::fill(std::begin(owner_), std::end(owner_), 0u);
    frames_before_opening_ = 0;
    state_ = State::Silent;
}

SdlAudio::Opened SdlAudio::open_device(const ClipTable& clips, const std::string& data_dir) {
    Opened o;
    if (!mix().error.empty()) {
        o.warning = mix().error;
        return o;
    }
    static const bool quieted = (quiet_alsa(), true);
    (void)quieted;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        o.warning = std::string("no audio: ") + SDL_GetError();
        return o;
    }
    if (mix().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        o.warning = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return o;
    }
    o.ok = true;
    mix().AllocateChannels(kChannels);
    mix().ReserveChannels(2);  // channel 0 is the music's alone, channel 1 the voice's
    for (const ClipDef& def : clips.all()) {
        Mix_Chunk* c = load_clip(data_dir + "/" + def.file);
        if (!c) o.warning += (o.warning.empty() ? "" : "; ") + def.file + ": " + Mix_GetError();
        o.chunks.push_back(c);
    }
    return o;
}

void SdlAudio::adopt(Opened&& o) {
    if (!o.ok) {
        state_ = State::Silent;
        return;
    }
    state_ = State::Device;
    chunks_ = std::move(o.chunks);
    // Voices begun while the device opened were silent; the tune, if still wanted, starts now.
    const Pending p = pending_music_;
    const bool wanted = p.voice && silent_.count(p.voice);
    silent_.clear();
    pending_music_ = {};
    if (wanted && p.clip >= 0 && static_cast<size_t>(p.clip) < chunks_.size() && chunks_[p.clip] &&
        mix().play(kMusicChannel, chunks_[p.clip], p.loop) >= 0) {
        mix().Volume(kMusicChannel,
                     static_cast<int>(std::clamp(p.volume, 0.f, 1.f) * MIX_MAX_VOLUME));
        owner_[kMusicChannel] = p.voice;
    }
}

bool SdlAudio::open(const ClipTable& clips, const std::string& data_dir, bool device,
                    std::string& warning) {
    close();
    clips_ = clips;
    data_dir_ = data_dir;
    if (!device) return false;
    Opened o = open_device(clips_, data_dir_);
    warning = o.warning;
    adopt(std::move(o));
    return state_ == State::Device;
}

void SdlAudio::open_in_background(const ClipTable& clips, const std::string& data_dir,
                                  std::function<void(const std::string&)> warn) {
    close();
    clips_ = clips;
    data_dir_ = data_dir;
    warn_ = std::move(warn);
    opened_ = false;
    state_ = State::Opening;
#ifdef __EMSCRIPTEN__
    // Opening decodes every sound, a third of a page's start: the first picture comes first,
    // and the device opens in the frame after it (the browser lets it sound only after a touch
    // in any case).
    frames_before_opening_ = 2;
    return;
#endif
    const auto body = [](void* self) {
        auto* a = static_cast<SdlAudio*>(self);
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
        a->result_ = open_device(a->clips_, a->data_dir_);
        a->opened_.store(true, std::memory_order_release);
        return 0;
    };
    // An SDL thread, so SDL frees its per-thread error text when the thread ends.
    opener_ = SDL_CreateThread(body, "tt-audio", this);
    if (!opener_) adopt(open_device(clips_, data_dir_));
}

bool SdlAudio::settle(bool wait) {
    if (state_ != State::Opening || !opener_) return true;
    if (!wait && !opened_.load(std::memory_order_acquire)) return false;
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    Opened o = std::move(result_);
    result_ = {};
    take(std::move(o));
    return true;
}

void SdlAudio::take(Opened&& o) {
    if (!o.warning.empty() && warn_) warn_(o.warning + (o.ok ? "" : "; the game stays silent"));
    adopt(std::move(o));
}

uint32_t SdlAudio::play(int32_t clip, bool loop, float volume, bool music) {
    settle(false);
    const uint32_t voice = next_++;
    const bool known = clip >= 0 && static_cast<size_t>(clip) < clips_.size();
    if (state_ != State::Device) {
        if (music) {
            std::erase_if(silent_, [](const auto& kv) { return kv.second.music; });
            pending_music_ = {voice, clip, loop, volume};
        }
        if (known) silent_[voice] = {clips_.at(clip).length, loop, music};
        return voice;
    }
    if (!known || static_cast<size_t>(clip) >= chunks_.size() || !chunks_[clip]) return voice;
    int channel;
    if (music) {
        channel = mix().play(kMusicChannel, chunks_[clip], loop);
    } else {
        channel = mix().play(-1, chunks_[clip], loop);
        if (channel < 0) {
            // Every one-shot channel busy: the oldest gives way. Counted by our own voice
            // numbers, since SDL_mixer's start times tie within a millisecond.
            int oldest = -1;
            for (int c = kVoiceChannel + 1; c < kChannels; ++c)
                if (oldest < 0 || owner_[c] < owner_[oldest]) oldest = c;
            mix().HaltChannel(oldest);
            channel = mix().play(oldest, chunks_[clip], loop);
        }
    }
    if (channel < 0 || channel >= kChannels) return voice;
    mix().Volume(channel, static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    owner_[channel] = voice;
    return voice;
}

void SdlAudio::stop(uint32_t voice) {
    settle(false);
    if (voice == 0) return;
    silent_.erase(voice);
    if (pending_music_.voice == voice) pending_music_ = {};
    if (state_ != State::Device) return;
    for (int c = 0; c < kChannels; ++c)
        if (owner_[c] == voice) {
            owner_[c] = 0;
            mix().HaltChannel(c);
        }
}

bool SdlAudio::playing(uint32_t voice) const {
    settle_quietly();
    if (voice == 0) return false;
    if (state_ != State::Device) return silent_.count(voice) != 0;
    for (int c = 0; c < kChannels; ++c)
        if (owner_[c] == voice) return mix().Playing(c) != 0;
    return false;
}

void SdlAudio::advance(float dt) {
    if (frames_before_opening_ > 0 && --frames_before_opening_ == 0)
        take(open_device(clips_, data_dir_));
    settle(false);
    if (!speech_.empty()) {
        if (state_ == State::Device) {
            if (!speech_started_ || !mix().Playing(kVoiceChannel)) {
                if (speech_started_) speech_.pop_front();
                say_next();
            }
        } else {
            while (!speech_.empty() && (speech_.front().length -= dt) <= 0) {
                dt = -speech_.front().length;
                speech_.pop_front();
            }
        }
    }
    for (auto it = silent_.begin(); it != silent_.end();) {
        it->second.left -= dt;
        if (!it->second.loop && it->second.left <= 0)
            it = silent_.erase(it);
        else
            ++it;
    }
}

void SdlAudio::speak(std::vector<SpokenClip> parts, float volume) {
    settle(false);
    speech_.assign(parts.begin(), parts.end());
    speech_volume_ = volume;
    speech_started_ = false;
    if (state_ == State::Device) {
        mix().HaltChannel(kVoiceChannel);
        say_next();
    }
}

bool SdlAudio::speaking() const {
    settle_quietly();
    return !speech_.empty();
}

// Starts the front part; a part that cannot be loaded is skipped.
void SdlAudio::say_next() {
    speech_started_ = false;
    while (!speech_.empty()) {
        Mix_Chunk* c = spoken_chunk(speech_.front().file);
        if (c && mix().play(kVoiceChannel, c, false) >= 0) {
            mix().Volume(kVoiceChannel,
                         static_cast<int>(std::clamp(speech_volume_, 0.f, 1.f) * MIX_MAX_VOLUME));
            speech_started_ = true;
            return;
        }
        speech_.pop_front();
    }
}

size_t SdlAudio::bytes() const {
    size_t n = 0;
    for (const Mix_Chunk* c : chunks_) n += c ? c->alen : 0;
    for (const auto& [file, c] : spoken_) n += c ? c->alen : 0;
    return n;
}

Mix_Chunk* SdlAudio::spoken_chunk(const std::string& file) {
    for (auto it = spoken_.begin(); it != spoken_.end(); ++it)
        if (it->first == file) {
            auto kept = *it;  // newest last, so the oldest is the one to go
            spoken_.erase(it);
            spoken_.push_back(kept);
            return kept.second;
        }
    Mix_Chunk* c = load_clip(data_dir_ + "/" + file);
    if (!c) {
        if (warn_) warn_(file + ": " + Mix_GetError());
        return nullptr;
    }
    if (spoken_.size() >= kSpokenKept) {
        // Only the voice channel plays these, and it is about to play the new one.
        mix().HaltChannel(kVoiceChannel);
        mix().FreeChunk(spoken_.front().second);
        spoken_.erase(spoken_.begin());
    }
    spoken_.emplace_back(file, c);
    return c;
}

void SdlAudio::free_spoken() {
    for (auto& [file, c] : spoken_) mix().FreeChunk(c);
    spoken_.clear();
}

void SdlAudio::pause_all(bool paused) {
    if (state_ != State::Device) return;
    if (paused)
        mix().Pause(-1);
    else
        mix().Resume(-1);
}

}  // namespace tt::sdl
