/*
 * Checks the outcomes of asking a manager class for its Instance: one in the scene is returned, of
 * two the first serves, with none a lasting one is made, and after destruction reads give null.
 * The log is the main evidence beside the returned pointer, since each outcome has its own message
 * or none. SoundManager and GameManager are the subjects, and Eager adds the case of a manager
 * that asks for itself while it wakes.
 */
#include "FrameworkRig.h"

namespace game::fwtest {
namespace {

// Compared with the log as it stands, so the spelling and the double space belong to the expected
// text.
const std::string kTooMany =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
    "Reopenning the scene "
    "might fix it.";
const std::string kSoundGone =
    "[Singleton] Instance 'SoundManager' already destroyed on application quit. Won't create again "
    "- returning null.";

TEST(Singleton, AUniqueInstanceInTheSceneIsFoundSilently) {
    Rig r;
    ASSERT_EQ(r.build(R"({"name": "Main", "objects": [{"name": "Other"},
        {"name": "Sound", "components": [{"type": "SoundManager"}]}]})"),
              "");
    SoundManager* placed = r.e.find_path("/Sound")->get_component<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), placed);
    EXPECT_EQ(SoundManager::Instance(), placed);
    EXPECT_TRUE(r.e.log().lines().empty());
}

TEST(Singleton, WithTwoInTheSceneTheFirstServesAfterOneErrorAndBothStay) {
    Rig r;
    ASSERT_EQ(r.build(R"({"name": "Main", "objects": [
        {"name": "First", "components": [{"type": "SoundManager"}]},
        {"name": "Second", "components": [{"type": "SoundManager"}]}]})"),
              "");
    SoundManager* first = r.e.find_path("/First")->get_component<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(r.e.log().count(kTooMany), 1u);
    EXPECT_TRUE(r.e.log().contains(kTooMany, tt::LogKind::Error));
    EXPECT_EQ(SoundManager::Instance(), first);
    r.frames();
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(r.e.log().lines().size(), 1u) << "later reads write nothing";
    EXPECT_EQ(r.e.count_active<SoundManager>(), 2u);
}

TEST(Singleton, WithNoneAReadMakesOneThatSurvivesSceneLoads) {
    Rig r;
    const std::string empty = R"({"name": "A", "objects": [{"name": "Thing"}]})";
    r.scenes({{"a.json", empty}, {"b.json", R"({"name": "B", "objects": [{"name": "Other"}]})"}});
    ASSERT_EQ(r.load(0), "");
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->object().name(), "(singleton) GameManager");
    EXPECT_TRUE(gm->object().dont_destroy_on_load());
    EXPECT_EQ(gm->initialState, GameState::MainMenuScene) << "no scene data: the defaults";
    const std::string made =
        "[Singleton] An instance of GameManager is needed in the scene, so '(singleton) "
        "GameManager (Object)' was "
        "created with DontDestroyOnLoad.";
    EXPECT_TRUE(r.e.log().contains(made, tt::LogKind::Info));

    // The Ref turns false if the object is destroyed, and the 7 set below would be lost in a
    // replacement, so together they show that the same manager came through the load.
    tt::Ref<tt::Object> kept(&gm->object());
    gm->currentLevel = 7;
    r.e.load_scene(1);
    r.frames(2);
    ASSERT_EQ(r.e.scene_name(), "B");
    ASSERT_TRUE(kept);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(gm->currentLevel, 7);
    EXPECT_EQ(r.e.store().get("UNLOCKED_LEVELS_BEVERAGE"), 1)
        << "the made one starts like a placed one";
    EXPECT_EQ(r.e.log().count(made), 1u);
    EXPECT_EQ(r.e.log().lines().size(), 1u);
}

TEST(Singleton, AfterItsObjectIsDestroyedEveryReadWarnsAndYieldsNone) {
    Rig r;
    ASSERT_EQ(
        r.build(
            R"({"name": "Main", "objects": [{"name": "Sound", "components": [{"type": "SoundManager"}]}]})"),
        "");
    SoundManager* sm = SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    r.e.destroy(r.e.find_path("/Sound"));
    EXPECT_EQ(SoundManager::Instance(), sm)
        << "until the frame ends it still serves, and no stand-in is made";
    r.frames();
    EXPECT_EQ(r.e.find_path("/Sound"), nullptr);
    EXPECT_EQ(r.e.live_object_count(), 0u);
    EXPECT_TRUE(r.e.log().lines().empty());

    EXPECT_EQ(SoundManager::Instance(), nullptr);
    EXPECT_TRUE(r.e.log().contains(kSoundGone, tt::LogKind::Warning));
    // A living component of the right type is present again, yet the lookup still gives null and
    // writes a second warning, so the count is one per read.
    r.e.create_object("Late")->add_component<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), nullptr) << "a new one added later is never taken";
    EXPECT_EQ(r.e.log().count(kSoundGone), 2u);
    EXPECT_EQ(r.e.log().lines().size(), 2u);
    // Called after the log has been counted, so a warning from its own read does not upset the
    // totals above.
    ButtonClick();  // callers get none and go quietly
    EXPECT_TRUE(static_cast<tt::HeadlessAudio&>(r.e.audio()).played.empty());
}

// A manager that reads its own Instance while it wakes, as one made by the lookup does.
class Eager : public Singleton<Eager> {
    TT_COMPONENT(Eager)
  public:
    // Null until awake has run, so a match with made also proves that awake happened.
    Eager* seen = nullptr;
    // Runs while the outer Eager::Instance() is still making the object. The inner call has to
    // return that same object; treating it as absent would start a second one, whose awake would
    // ask again.
    void awake() override { seen = Eager::Instance(); }
};

TEST(Singleton, AManagerMadeByTheLookupMayReadItsOwnInstanceAsItWakes) {
    Rig r;
    ASSERT_EQ(r.build(R"({"name": "Main", "objects": []})"), "");
    Eager* made = Eager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->seen, made);
    EXPECT_EQ(r.e.live_object_count(), 1u) << "one object, not a second stand-in";
    EXPECT_EQ(Eager::Instance(), made);
    // The log holds a single line after three reads, the one inside awake included.
    EXPECT_EQ(r.e.log().lines().size(), 1u);
}

}  // namespace
}  // namespace game::fwtest
