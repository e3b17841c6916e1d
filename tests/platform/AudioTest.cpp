#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/sdl/SdlAudio.h"

namespace tt::sdl {
namespace {

ClipTable game_clips() {
    ClipTable t;
    std::ifstream in(TT_SOURCE_DIR "/data/sounds.json");
    const auto doc = nlohmann::json::parse(in);
    for (auto& [name, file] : doc["clips"].items()) {
        ClipDef d{name, file.get<std::string>(), 0.5f};
        if (auto len = wav_length(TT_SOURCE_DIR "/data/" + d.file)) d.length = *len;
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

// The committed sounds: what the game names exists, is small, and the tunes loop cleanly.
TEST(GameSounds, ClipsAreSmallPcmAndTheTunesLoopWithoutAClick) {
    const ClipTable clips = game_clips();
    for (const char* name :
         {"click", "scan", "sparkle", "coin", "note", "level_complete", "menu_music", "shop_music"})
        EXPECT_TRUE(clips.find(name).has_value()) << name;
    size_t bytes = 0;
    for (const ClipDef& c : clips.all()) {
        SCOPED_TRACE(c.name);
        const std::string path = TT_SOURCE_DIR "/data/" + c.file;
        SDL_AudioSpec wav_format;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &wav_format, &buf, &len), nullptr) << SDL_GetError();
        EXPECT_EQ(wav_format.format, AUDIO_S16LSB);
        EXPECT_EQ(wav_format.channels, 1);
        EXPECT_EQ(wav_format.freq, 22050);
        bytes += len;
        const auto* s = reinterpret_cast<const int16_t*>(buf);
        const size_t n = len / 2;
        ASSERT_GT(n, 100u);
        int peak = 0;
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(s[i])));
        EXPECT_GT(peak, 8000) << "too quiet";
        EXPECT_NEAR(c.length, n / 22050.f, 1e-3);
        if (c.name.ends_with("music")) {
            EXPECT_GE(c.length, 8.f);
            EXPECT_LE(c.length, 16.f);
            // Looping joins the last sample to the first: both ends must be near silence.
            EXPECT_LT(std::abs(int(s[0])), 330);
            EXPECT_LT(std::abs(int(s[n - 1])), 330);
            EXPECT_LT(std::abs(int(s[n - 1]) - int(s[0])), 330);
        }
        SDL_FreeWAV(buf);
    }
    EXPECT_LT(bytes, 2u << 20);
}

}  // namespace
}  // namespace tt::sdl
