#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include <unistd.h>

#include "platform/sdl/SdlAudio.h"

namespace tt::sdl {
namespace {

ClipTable game_clips() {
    ClipTable t;
    std::ifstream in(TT_SOURCE_DIR "/data/sounds.json");
    const auto doc = nlohmann::json::parse(in);
    for (auto& [name, file] : doc["clips"].items()) {
        ClipDef d{name, file.get<std::string>(), 0.5f};
        if (auto len = clip_length(TT_SOURCE_DIR "/data/" + d.file)) d.length = *len;
        t.add(d);
    }
    return t;
}

// The tests run with SDL_AUDIODRIVER=dummy: a real mixer with no sound card behind it.
class AudioFixture : public ::testing::Test {
  protected:
    void SetUp() override { clips = game_clips(); }
    int32_t clip(const char* name) { return *clips.find(name); }
    ClipTable clips;
    SdlAudio audio;
    std::string warning;
};

TEST_F(AudioFixture, MusicHasOneChannelAndOneShotsOverlap) {
    ASSERT_EQ(std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : ""),
              "dummy");
    ASSERT_TRUE(audio.open(clips, TT_SOURCE_DIR "/data", true, warning)) << warning;
    EXPECT_TRUE(warning.empty()) << warning;
    const uint32_t menu = audio.play(clip("menu_music"), true, 0.5f, true);
    // Long one-shots, so that a slow machine cannot see them end during the test.
    const uint32_t a = audio.play(clip("menu_music"), false, 1, false);
    const uint32_t b = audio.play(clip("shop_music"), false, 1, false);
    EXPECT_NE(menu, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio.playing(menu));
    EXPECT_TRUE(audio.playing(a));
    EXPECT_TRUE(audio.playing(b));
    const uint32_t shop = audio.play(clip("shop_music"), true, 0.5f, true);
    EXPECT_FALSE(audio.playing(menu));  // the new tune replaced the old
    EXPECT_TRUE(audio.playing(shop));
    EXPECT_TRUE(audio.playing(a));  // one-shots are not music
    audio.stop(a);
    EXPECT_FALSE(audio.playing(a));
    EXPECT_TRUE(audio.playing(b));
    audio.stop(0);
    audio.stop(123456);  // unknown voices are ignored
    EXPECT_FALSE(audio.playing(0));
}

TEST_F(AudioFixture, WhenEveryChannelIsBusyTheOldestOneShotGivesWay) {
    ASSERT_TRUE(audio.open(clips, TT_SOURCE_DIR "/data", true, warning)) << warning;
    const uint32_t music = audio.play(clip("shop_music"), true, 1, true);
    std::vector<uint32_t> shots;
    for (int i = 0; i < 20; ++i) shots.push_back(audio.play(clip("coin"), true, 1, false));
    EXPECT_FALSE(audio.playing(shots.front()));
    EXPECT_TRUE(audio.playing(shots.back()));
    EXPECT_TRUE(audio.playing(music));  // the music's channel is never taken
}

TEST_F(AudioFixture, WithoutADeviceVoicesStillLastAsLongAsTheirClips) {
    ASSERT_FALSE(audio.open(clips, TT_SOURCE_DIR "/data", false, warning));
    EXPECT_FALSE(audio.has_device());
    const uint32_t coin = audio.play(clip("coin"), false, 1, false);
    const uint32_t tune = audio.play(clip("menu_music"), true, 1, true);
    EXPECT_TRUE(audio.playing(coin));
    audio.advance(clips.at(clip("coin")).length + 0.01f);
    EXPECT_FALSE(audio.playing(coin));
    EXPECT_TRUE(audio.playing(tune));  // a loop lasts until stopped
    audio.stop(tune);
    EXPECT_FALSE(audio.playing(tune));
}

TEST_F(AudioFixture, ABrokenDeviceOrClipIsSilenceNotACrash) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const bool opened = audio.open(clips, TT_SOURCE_DIR "/data", true, warning);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(warning.empty());
    EXPECT_NE(audio.play(clip("click"), false, 1, false), 0u);

    ClipTable broken;
    broken.add({"gone", "sounds/not-there.wav", 0.5f});
    warning.clear();
    ASSERT_TRUE(audio.open(broken, TT_SOURCE_DIR "/data", true, warning));
    EXPECT_NE(warning.find("not-there"), std::string::npos);
    const uint32_t v = audio.play(0, false, 1, false);
    EXPECT_NE(v, 0u);
    EXPECT_FALSE(audio.playing(v));
    EXPECT_FALSE(audio.playing(audio.play(7, false, 1, false)));  // no such clip
}

TEST_F(AudioFixture, ATuneAskedForWhileTheDeviceOpensStartsOnceItIsReady) {
    std::vector<std::string> warnings;
    audio.open_in_background(clips, TT_SOURCE_DIR "/data",
                             [&](const std::string& w) { warnings.push_back(w); });
    const uint32_t first = audio.play(clip("menu_music"), true, 1, true);
    const uint32_t tune = audio.play(clip("shop_music"), true, 1, true);  // replaces the first
    const uint32_t click = audio.play(clip("click"), false, 1, false);
    EXPECT_FALSE(audio.playing(first));
    EXPECT_TRUE(audio.playing(tune));
    EXPECT_NE(click, tune);
    ASSERT_TRUE(audio.settle(true));
    EXPECT_TRUE(audio.has_device());
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(audio.playing(tune));  // the same voice, now heard
    audio.stop(tune);
    EXPECT_FALSE(audio.playing(tune));

    // A tune stopped before the device was ready stays stopped.
    audio.open_in_background(clips, TT_SOURCE_DIR "/data", nullptr);
    const uint32_t gone = audio.play(clip("menu_music"), true, 1, true);
    audio.stop(gone);
    ASSERT_TRUE(audio.settle(true));
    EXPECT_FALSE(audio.playing(gone));
}

TEST_F(AudioFixture, SpokenPromptsHaveAChannelOfTheirOwnAndANewOneCutsTheOldOff) {
    ASSERT_TRUE(audio.open(clips, TT_SOURCE_DIR "/data", true, warning)) << warning;
    const uint32_t music = audio.play(clip("shop_music"), true, 1, true);
    std::vector<uint32_t> shots;
    for (int i = 0; i < 20; ++i) shots.push_back(audio.play(clip("coin"), true, 1, false));
    audio.speak({{"voice/en/change.opus", 1.f}, {"voice/en/3.opus", 0.5f}}, 1);
    EXPECT_TRUE(audio.speaking());
    EXPECT_TRUE(audio.playing(music));
    EXPECT_TRUE(audio.playing(shots.back()));
    // Every one-shot channel busy: a new effect takes the oldest one-shot's, never the voice's.
    const uint32_t more = audio.play(clip("coin"), true, 1, false);
    EXPECT_TRUE(audio.playing(more));
    EXPECT_TRUE(audio.speaking());
    audio.speak({{"voice/en/7.opus", 0.5f}}, 1);
    EXPECT_TRUE(audio.speaking());
    audio.speak({{"voice/en/no-such-clip.opus", 0.5f}}, 1);  // skipped, not a crash
    EXPECT_FALSE(audio.speaking());
    EXPECT_TRUE(audio.playing(music));
}

TEST_F(AudioFixture, WithoutADevicePromptsLastAsLongAsTheirParts) {
    ASSERT_FALSE(audio.open(clips, TT_SOURCE_DIR "/data", false, warning));
    audio.speak({{"voice/en/11.opus", 0.5f}, {"voice/en/16.opus", 0.5f}}, 1);
    audio.advance(0.75f);
    EXPECT_TRUE(audio.speaking());  // into the second part
    audio.advance(0.3f);
    EXPECT_FALSE(audio.speaking());
    audio.speak({{"voice/en/11.opus", 0.5f}}, 1);
    audio.speak({}, 1);
    EXPECT_FALSE(audio.speaking());
}

// The committed files decoded by the SDL2_mixer the game loads, at the files' own format.
class Decoder {
  public:
    Decoder() {
        lib_ = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!lib_) return;
        open_ = reinterpret_cast<decltype(open_)>(SDL_LoadFunction(lib_, "Mix_OpenAudio"));
        close_ = reinterpret_cast<decltype(close_)>(SDL_LoadFunction(lib_, "Mix_CloseAudio"));
        load_ = reinterpret_cast<decltype(load_)>(SDL_LoadFunction(lib_, "Mix_LoadWAV_RW"));
        free_ = reinterpret_cast<decltype(free_)>(SDL_LoadFunction(lib_, "Mix_FreeChunk"));
        ok_ = open_ && close_ && load_ && free_ && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
              open_(22050, AUDIO_S16LSB, 1, 1024) == 0;
    }
    ~Decoder() {
        if (ok_) {
            close_();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    bool ok() const { return ok_; }
    // Mono 16-bit samples at 22050 Hz; empty when the file does not decode.
    std::vector<int16_t> decode(const std::string& path) const {
        std::vector<int16_t> out;
        Mix_Chunk* c = load_(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!c) return out;
        const auto* s = reinterpret_cast<const int16_t*>(c->abuf);
        out.assign(s, s + c->alen / 2);
        free_(c);
        return out;
    }

  private:
    void* lib_ = nullptr;
    int (*open_)(int, Uint16, int, int) = nullptr;
    void (*close_)() = nullptr;
    Mix_Chunk* (*load_)(SDL_RWops*, int) = nullptr;
    void (*free_)(Mix_Chunk*) = nullptr;
    bool ok_ = false;
};

size_t file_size(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
}

// Lengths read from a file's header and last page, and nothing from a file cut short or not
// audio at all (a headless run then counts its default length).
TEST(ClipLength, ReadsWavOpusAndVorbisAndNothingFromABrokenFile) {
    namespace fs = std::filesystem;
    const std::string data = TT_SOURCE_DIR "/data/";
    EXPECT_NEAR(clip_length(data + "sounds/click.wav").value_or(0), 0.06f, 0.01f);
    EXPECT_NEAR(clip_length(data + "sounds/menu_music.ogg").value_or(0), 12.8f, 1e-3f);
    const auto seven = clip_length(data + "voice/en/7.opus");
    ASSERT_TRUE(seven);
    EXPECT_GT(*seven, 0.3f);
    EXPECT_LT(*seven, 1.5f);

    std::ifstream in(data + "voice/en/7.opus", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path cut = fs::temp_directory_path() / ("tt_cut_" + std::to_string(::getpid()));
    for (size_t keep : {size_t(0), size_t(20), size_t(50), whole.size() / 2}) {
        std::ofstream(cut, std::ios::binary) << whole.substr(0, keep);
        const auto len = clip_length(cut.string());
        if (keep < 100) {
            EXPECT_FALSE(len) << keep;
        } else if (len) {
            EXPECT_LE(*len, *seven) << keep;  // the last whole page of what is left
        }
    }
    std::ofstream(cut, std::ios::binary) << std::string(4096, 'x');
    EXPECT_FALSE(clip_length(cut.string()));
    fs::remove(cut);
    EXPECT_FALSE(clip_length(data + "voice/en/no-such.opus"));
}

// The committed sounds: what the game names exists and decodes, is small, and the tunes loop
// cleanly.
TEST(GameSounds, ClipsAreSmallAndTheTunesLoopWithoutAClick) {
    const ClipTable clips = game_clips();
    for (const char* name :
         {"click", "scan", "sparkle", "coin", "note", "level_complete", "menu_music", "shop_music"})
        EXPECT_TRUE(clips.find(name).has_value()) << name;
    Decoder mixer;
    ASSERT_TRUE(mixer.ok()) << SDL_GetError();
    size_t bytes = 0;
    for (const ClipDef& c : clips.all()) {
        SCOPED_TRACE(c.name);
        const std::string path = TT_SOURCE_DIR "/data/" + c.file;
        bytes += file_size(path);
        if (c.file.ends_with(".wav")) {
            SDL_AudioSpec wav_format;
            Uint8* buf = nullptr;
            Uint32 len = 0;
            ASSERT_NE(SDL_LoadWAV(path.c_str(), &wav_format, &buf, &len), nullptr)
                << SDL_GetError();
            EXPECT_EQ(wav_format.format, AUDIO_S16LSB);
            EXPECT_EQ(wav_format.channels, 1);
            EXPECT_EQ(wav_format.freq, 22050);
            SDL_FreeWAV(buf);
        }
        const std::vector<int16_t> s = mixer.decode(path);
        const size_t n = s.size();
        ASSERT_GT(n, 100u);
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 8000) << "too quiet";
        EXPECT_NEAR(c.length, n / 22050.f, 2e-3);  // what a headless run counts is what is heard
        if (c.name.ends_with("music")) {
            EXPECT_TRUE(c.file.ends_with(".ogg"));
            EXPECT_GE(c.length, 8.f);
            EXPECT_LE(c.length, 16.f);
            // Looping joins the last sample to the first: the end is silent and the start is the
            // first note's attack, which the codec spreads over a few samples (under -27 dB).
            EXPECT_LT(std::abs(int(s[n - 1])), 330);
            EXPECT_LT(std::abs(int(s[n - 1]) - int(s[0])), 1500);
        }
    }
    EXPECT_LT(bytes, 400u << 10);
}

// The spoken prompts: every language has every clip English has (and may have more: a number's
// own form before a feminine noun), each one decodes, its length read from the file is what
// plays, and all of them together stay small.
TEST(GameSounds, EveryLanguageSpeaksEveryPromptInLittleSpace) {
    namespace fs = std::filesystem;
    const fs::path voice = TT_SOURCE_DIR "/data/voice";
    std::set<std::string> english;
    for (auto& f : fs::directory_iterator(voice / "en")) english.insert(f.path().filename());
    for (const char* name : {"1", "100", "h1", "t1", "welcome", "pay", "change", "well_done",
                             "try_again", "goal", "coins", "eur", "gbp_1", "usd_c1", "and"})
        EXPECT_TRUE(english.count(std::string(name) + ".opus")) << name;
    Decoder mixer;
    ASSERT_TRUE(mixer.ok()) << SDL_GetError();
    std::ifstream in(TT_SOURCE_DIR "/data/lang/languages.json");
    const auto langs = nlohmann::json::parse(in)["languages"];
    ASSERT_GE(langs.size(), 4u);
    size_t bytes = 0;
    for (auto& l : langs) {
        const std::string code = l["code"];
        SCOPED_TRACE(code);
        std::set<std::string> names;
        for (auto& f : fs::directory_iterator(voice / code)) names.insert(f.path().filename());
        for (const std::string& name : english) EXPECT_TRUE(names.count(name)) << name;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const std::string path = (voice / code / name).string();
            bytes += file_size(path);
            const auto len = clip_length(path);
            ASSERT_TRUE(len.has_value());
            EXPECT_GT(*len, 0.2f);
            EXPECT_LT(*len, 4.f);
            EXPECT_NEAR(*len, mixer.decode(path).size() / 22050.f, 2e-3);
        }
    }
    EXPECT_LT(bytes, 1200u << 10);
}

}  // namespace
}  // namespace tt::sdl
