/*
 * Drives the sound manager in a headless engine and checks what it starts, stops and leaves alone.
 * A fixture builds a JSON scene, runs it, and keeps pointers to the manager and to the two sources
 * it controls. Tests then ask for sounds by direct calls, through button bindings in the scene
 * data, or by enabling an object. Results are read in two ways: isPlaying on the sources shows the
 * present state, while the headless audio's played list keeps the clips started so far, in order.
 */
#include "FrameworkRig.h"
#include "engine/AudioSource.h"
#include "engine/UI.h"

namespace game::fwtest {
namespace {

// The sound manager's object carries its own source (the one-shots) beside the music and the
// toggled loop; two buttons bind the toggle by clip name.
const char* kSoundScene = R"({"name": "Main", "objects": [
    {"name": "Sound", "components": [
        {"type": "AudioSource"},
        {"type": "SoundManager", "fields": {"Looper": "Music", "OneShotLooper": "Loop",
            "BGz": ["menu_music", "shop_music"], "Buttons": ["click"], "Sparkle": "sparkle"}}],
     "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "fields": {"loop": true, "music": true}}]},
        {"name": "Loop", "components": [{"type": "AudioSource", "fields": {"loop": true}}]}]},
    {"name": "NoteToggle", "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "/Sound", "op": "PlayToggleForOneShotSloop", "arg": "note"}]}}]},
    {"name": "Misspelt", "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "/Sound", "op": "PlayToggleForOneShotSloop", "arg": "nope"}]}}]},
    {"name": "Chime", "active": false, "components": [
        {"type": "AudioSource"}, {"type": "SoundControl", "fields": {"_audio": ".", "_audioClip": "sparkle"}}]}]})";

// The raw pointers borrow from the scene held by r, so they are good only while that rig and its
// objects live. SetUp fills them after the scene is built and run.
struct Sound : ::testing::Test {
    Rig r;
    SoundManager* sm = nullptr;
    tt::AudioSource* loop = nullptr;
    tt::AudioSource* music = nullptr;
    void SetUp() override {
        ASSERT_EQ(r.build(kSoundScene), "");
        r.frames();
        sm = SoundManager::Instance();
        loop = r.e.find_path("/Sound/Loop")->get_component<tt::AudioSource>();
        music = r.e.find_path("/Sound/Music")->get_component<tt::AudioSource>();
    }
    tt::HeadlessAudio& audio() { return static_cast<tt::HeadlessAudio&>(r.e.audio()); }
    // The name must belong to a known clip, because the lookup result is dereferenced without a
    // check.
    tt::ClipRef clip(const std::string& name) { return {*r.e.clips().find(name)}; }
    void press(const std::string& button) {
        r.e.find_path(button)->get_component<tt::Button>()->onClick.invoke();
    }
};

TEST_F(Sound, ToggleStartsTheClipThenStopsItAndWithNoneOnlyStops) {
    sm->PlayToggleForOneShotSloop(clip("note"));
    EXPECT_TRUE(loop->isPlaying());
    r.frames(60);
    EXPECT_TRUE(loop->isPlaying()) << "the toggled sound loops until toggled off";
    sm->PlayToggleForOneShotSloop(clip("note"));
    EXPECT_FALSE(loop->isPlaying());
    sm->PlayToggleForOneShotSloop({});
    EXPECT_FALSE(loop->isPlaying()) << "none never starts anything";
    // One entry after three calls: looping for 60 frames does not record the clip again, and
    // neither the stop nor the empty clip adds a start.
    EXPECT_EQ(audio().played, (Lines{"note"}));

    press("/NoteToggle");  // the same through a binding in the scene data
    EXPECT_TRUE(loop->isPlaying());
    sm->PlayToggleForOneShotSloop({});
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(audio().played, (Lines{"note", "note"}));

    press("/Misspelt");
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(r.last_error(), "SoundManager: no clip named \"nope\" to toggle");
    // Still the two starts from before, so the unknown name was reported without starting a sound.
    EXPECT_EQ(audio().played.size(), 2u);
}

TEST_F(Sound, OneShotsInQuickSuccessionOverlapOnTheManagersOwnSource) {
    // No frame runs between the two requests, so both voices are still sounding when they are
    // counted.
    sm->PlayOneShots(clip("click"));
    ButtonClick();  // the first of Buttons
    EXPECT_EQ(audio().played, (Lines{"click", "click"}));
    EXPECT_EQ(audio().voices_playing(), 2u) << "the second does not cut the first";
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_FALSE(music->isPlaying());
    r.frames(30);
    EXPECT_EQ(audio().voices_playing(), 0u) << "each plays once";
}

TEST_F(Sound, BackgroundSetsTheLooperClipAndStartsItAfresh) {
    sm->PlayBackGround(0);
    sm->PlayBackGround(1);
    EXPECT_EQ(music->clip.id, clip("shop_music").id);
    EXPECT_TRUE(music->isPlaying());
    // Two starts but one voice: shop_music replaced menu_music on the music source instead of
    // joining it, unlike the one-shots.
    EXPECT_EQ(audio().voices_playing(), 1u);
    sm->PlayBackGround(2);  // not in BGz: nothing changes
    EXPECT_EQ(music->clip.id, clip("shop_music").id);
    EXPECT_EQ(audio().played, (Lines{"menu_music", "shop_music"}));
}

TEST_F(Sound, SoundControlPlaysItsClipEachTimeItsObjectIsEnabled) {
    tt::Object* chime = r.e.find_path("/Chime");
    EXPECT_TRUE(audio().played.empty()) << "hidden at load: nothing yet";
    // The count is read after the object is hidden again, so round 2 must give exactly 2: enabling
    // adds one play and disabling adds none.
    for (int shown = 1; shown <= 3; ++shown) {
        chime->set_active(true);
        r.frames();
        chime->set_active(false);
        r.frames();
        EXPECT_EQ(audio().count("sparkle"), static_cast<size_t>(shown));
    }
}

}  // namespace
}  // namespace game::fwtest
