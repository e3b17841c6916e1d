#pragma once
// The engine: scenes in build order, the frame, time, the scheduler, pointer routing, 2D
// contacts, and the services behind their interfaces.
//
// The frame, in this fixed order (tests/engine/FrameTest.cpp relies on it):
//   1. input: back key latched for this frame; pointer events routed (down, up, click), then
//      drag calls for every held pointer
//   2. start of every component that became active and enabled since the last frame
//   3. update of every active and enabled component
//   4. delayed calls that fell due, then timed sequences
//   5. tweens and animations advance
//   6. trigger and collision enters for pairs of colliders that began to overlap
//   7. objects and components destroyed during the frame are removed
//   8. a requested scene load happens
// Rendering (build_draw_list) reads the state the frame left.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "Audio.h"
#include "Input.h"
#include "Log.h"
#include "Object.h"
#include "Registry.h"
#include "Render.h"
#include "Scheduler.h"
#include "Services.h"
#include "Sprites.h"
#include "Strings.h"

namespace tt {

class Camera;
class BoxCollider2D;

struct Time {
    double time = 0;  // scaled seconds since start
    double unscaled_time = 0;
    float delta = 0;  // scaled seconds of this frame
    float unscaled_delta = 0;
    float scale = 1;
    uint64_t frame = 0;
};

struct Scene {
    std::string name;
    int32_t build_index = -1;
    std::vector<std::unique_ptr<Object>> roots;
};

// Everything outside the logic. The engine owns headless defaults; a platform swaps in its own.
struct Services {
    Log log;
    // What was heard: one "clip played: NAME" line per clip and spoken part. Kept out of the
    // debug log, whose lines are the game's own.
    Log audio_log;
    EventSink events;
    std::unique_ptr<ProgressStore> store;
    Random random;
    std::unique_ptr<AudioOut> audio;
    std::unique_ptr<Ads> ads;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<TextMetrics> metrics;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this thread; the game's shared instances live in it.
    static Engine& current();
    static Engine* current_or_null();
    // Makes `e` the current engine of the calling thread while it lives: for a thread that
    // works on the engine's behalf (its data loading while the window opens).
    class OnThisThread {
      public:
        explicit OnThisThread(Engine& e);
        ~OnThisThread();
        OnThisThread(const OnThisThread&) = delete;
        OnThisThread& operator=(const OnThisThread&) = delete;

      private:
        Engine* previous_;
    };

    // ---- data ----
    Registry& registry() { return registry_; }
    SpriteTable& sprites() { return sprites_; }
    const SpriteTable& sprites() const { return sprites_; }
    ClipTable& clips() { return clips_; }
    size_t sprites_size() const { return sprites_.size(); }
    const std::string& sprite_name(int32_t id) const { return sprites_.at(id).name; }
    size_t clips_size() const { return clips_.size(); }
    const std::string& clip_name(int32_t id) const { return clips_.at(id).name; }
    nlohmann::json& settings() { return settings_; }
    std::string data_dir;
    // The code of the language the game's words and spoken prompts are in ("en", "de", ...).
    // Set through set_language, which keeps it and the words on screen together.
    std::string language = "en";
    bool voice_muted = false;  // --mute-voice: no spoken prompts, whatever the store says
    // Settings given for one run (--currency, --cents): read in place of the store's key, and
    // never written to it.
    std::map<std::string, int32_t> run_settings;
    // The voice folder is still on its way (a web page loads it while the child plays): a clip
    // not there yet is left unsaid, neither remembered as missing nor warned about.
    bool voice_arriving = false;
    Strings& strings() { return strings_; }
    const Strings& strings() const { return strings_; }
    // Makes `code` the language in use and re-reads every label that names a key, in every
    // loaded scene (screen templates included), at once. False for a code we do not speak.
    bool set_language(const std::string& code);
    // The language of a run once the data is loaded: `code_for_this_run` (--lang) when given,
    // false with `error` when we do not speak it; otherwise the stored "Language" index, and
    // English with a warning line when that index is not one of the list.
    bool start_language(const std::string& code_for_this_run, std::string& error);

    // Runs `f` once at the end of this frame, after the store's write (the frame's flushes are
    // one write at its end): what is written beside the store never runs ahead of it.
    void after_store_write(std::function<void()> f) { after_store_write_.push_back(std::move(f)); }

    // ---- scenes ----
    // Scene files in build order, as loaded from build.json (paths relative to data_dir).
    std::vector<std::string> build_list;
    // A scene builder turns a build index into objects (the scene loader sets one up).
    std::function<bool(Engine&, int32_t build_index, std::string& error)> scene_builder;
    // More checks of a data folder, run when it loads after its own files and scenes passed
    // (the game's, across files); each gives false with the error lines.
    std::vector<std::function<bool(Engine&, std::string& error)>> data_checks;
    // Called once a frame, after the audio has moved on (the game's voice starts what waited).
    std::vector<std::function<void()>> after_audio;
    bool load_scene_now(int32_t build_index, std::string& error);
    void load_scene(int32_t build_index);  // at the end of the current frame
    Scene& active_scene() { return scene_; }
    const Scene& active_scene() const { return scene_; }
    const Scene& persistent_scene() const { return persistent_; }
    int32_t loaded_build_index() const { return scene_.build_index; }
    const std::string& scene_name() const { return scene_.name; }
    bool scene_load_pending() const { return pending_load_ >= 0; }

    // ---- objects ----
    Object* create_object(std::string name, Object* parent = nullptr);
    // A copy of `original`'s subtree with the current state of every component, named after it
    // with "(Clone)"; references inside the subtree point at the copies. With `parent` nullptr
    // the copy is a root of the active scene. The copy is placed at the original's local place.
    Object* instantiate(const Object& original, Object* parent = nullptr);
    void destroy(Object* o);
    void destroy(Component* c);
    void dont_destroy_on_load(Object* o);
    // Lookups across loaded scenes, hierarchy order, of objects active in the scene (see
    // Object::active_in_scene).
    Object* find_with_tag(const std::string& tag) const;
    std::vector<Object*> find_all_with_tag(const std::string& tag) const;
    Object* find_path(std::string_view absolute_path) const;  // "/Root/a/b" or "Root/a/b"
    template <class T>
    T* find_first() const {
        T* found = nullptr;
        each_object([&](Object& o) {
            if (found || !o.active_in_scene()) return;
            for (auto* t : o.get_components<T>())
                if (t->enabled()) {
                    found = t;
                    return;
                }
        });
        return found;
    }
    template <class T>
    size_t count_active() const {
        size_t n = 0;
        each_object([&](Object& o) {
            if (!o.active_in_scene()) return;
            for (auto* t : o.get_components<T>()) n += t->enabled();
        });
        return n;
    }
    void each_object(const std::function<void(Object&)>& fn) const;
    size_t live_object_count() const { return live_objects_; }
    size_t live_component_count() const { return components_.size() - free_slots_.size(); }

    // ---- time ----
    const Time& time() const { return time_; }
    void set_time_scale(float s) { time_.scale = s < 0 ? 0 : s; }
    float time_scale() const { return time_.scale; }

    // ---- the frame ----
    void step(float unscaled_dt);
    // Looping motions (Component::loops) are decoration: a window ticks those that stay in
    // place `hz` times a second instead of every frame, each tick with all the time since the
    // last (so they keep their pace), and may hold every loop still while nobody touches. A
    // screen where only they move is then drawn a few times a second, or not at all. Headless
    // runs leave both off: every loop ticks every frame.
    void set_loop_rate(float hz) { loop_period_ = hz > 0 ? 1 / hz : 0; }
    float loop_rate() const { return loop_period_ > 0 ? 1 / loop_period_ : 0; }
    void hold_loops(bool held) { loops_held_ = held; }
    bool loops_held() const { return loops_held_; }
    // Whether the loops that stay in place move in this frame; a behaviour that loops by
    // itself (a hand's beat) moves only then too.
    bool loops_tick() const { return loops_tick_; }
    void build_draw_list(DrawList& out);
    Input& input() { return input_; }
    // Sees every pointer event before it is routed; true keeps it from the scene (a one-switch
    // player's tap anywhere is the switch, not a touch on what lies there).
    std::function<bool(const PointerEvent&)> pointer_filter;
    Scheduler& scheduler() { return scheduler_; }

    // ---- camera ----
    Camera* main_camera() const;
    Vec3 stage_to_world(Vec2 stage) const;
    Vec2 world_to_stage(Vec3 world) const;
    // The stage box of an object's rectangle or collider, when it has one.
    bool stage_box(const Object& o, float& x, float& y, float& w, float& h) const;
    // The same rectangle as drawn, before its turn: its middle and size on the stage, and the
    // turn in degrees (counter-clockwise as seen), so a tilted key is not measured by its box.
    struct StageRect {
        Vec2 centre;
        float w = 0, h = 0, angle = 0;
    };
    bool stage_rect(const Object& o, StageRect& out) const;

    // ---- services ----
    Services& services() { return services_; }
    Log& log() { return services_.log; }
    Log& audio_log() { return services_.audio_log; }
    ProgressStore& store() { return *services_.store; }
    Random& random() { return services_.random; }
    AudioOut& audio() { return *services_.audio; }
    Ads& ads() { return *services_.ads; }
    Analytics& analytics() { return *services_.analytics; }
    Browser& browser() { return *services_.browser; }
    const TextMetrics& metrics() const { return *services_.metrics; }
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Per-engine storage of what the game keeps "once per process" (shared instances).
    template <class T>
    T& statics() {
        auto& slot = statics_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

    // A press let go within this many stage pixels of where it went down is a tap.
    static constexpr float kTapSlop = 16;
    // How a tap's carried press moves: the glide, then a rest on the place before the release
    // (the contact is made there first, as under a finger that pauses before it lifts).
    static constexpr float kCarrySeconds = 0.35f;
    static constexpr float kCarryRestSeconds = 0.1f;

    // Hit test: the object under a stage point that takes pointer events (after bubbling), or
    // nullptr. `hit` receives the object actually under the point.
    Object* pointer_target(Vec2 stage, Object** hit = nullptr) const;
    // Objects that could be touched, topmost first (for bots and debugging).
    struct Touchable {
        Object* object;   // the object drawn under the point
        Object* handler;  // where the press goes
        float x, y, w, h;
    };
    std::vector<Touchable> touchables() const;

    // Dump of the live scenes as JSON (see DESIGN.md).
    nlohmann::json dump() const;

    // Engine internals used by Object and Component.
    void register_component(Component* c);
    void unregister_component(Component* c);
    void queue_start(Component* c);
    void object_born() { ++live_objects_; }
    void object_died() { --live_objects_; }
    uint64_t next_object_id() { return ++object_ids_; }
    void add_root(std::unique_ptr<Object> o, Scene* scene = nullptr);
    // Adds several roots to the active scene, all in place before any of them wakes.
    void attach_roots(std::vector<std::unique_ptr<Object>> roots);
    std::unique_ptr<Object> release_root(Object* o);
    Scene& scene_of_root(Object* o);

  private:
    void route_input();
    void run_starts();
    void run_updates();
    void run_tweens();
    void run_contacts();
    void flush_destroyed();
    void destroy_now(Object* o);
    void unload_active_scene();
    void layout_canvases();

    Registry registry_;
    SpriteTable sprites_;
    Strings strings_;
    std::vector<std::function<void()>> after_store_write_;
    ClipTable clips_;
    nlohmann::json settings_ = nlohmann::json::object();
    Services services_;
    Scene scene_;
    Scene persistent_;  // "DontDestroyOnLoad"
    int32_t pending_load_ = -1;
    Time time_;
    float loop_period_ = 0;
    bool loops_held_ = false;
    bool loops_tick_ = true;
    float loop_scaled_ = 0, loop_unscaled_ = 0;  // time the in-place loops have yet to take
    Input input_;
    Scheduler scheduler_;
    std::vector<Component*> components_;
    std::vector<uint32_t> free_slots_;
    // Kept apart so the frame does not search every component for them.
    std::vector<Component*> tweeners_;
    std::vector<BoxCollider2D*> colliders_;
    std::vector<Camera*> cameras_;
    std::vector<Component*> start_queue_;
    std::vector<Object*> destroy_queue_;
    std::vector<Component*> component_destroy_queue_;
    struct Press {
        int32_t pointer;
        Ref<Object> target;
        Vec2 down_at;
        // After a tap a handler asked for: the press glides from `from` to `to`, then rests.
        bool carried = false;
        Vec2 from, to;
        float carried_for = 0;
    };

    std::vector<Press> presses_;
    struct PairKey {
        uint64_t a, b;
        friend bool operator==(PairKey, PairKey) = default;
    };
    struct PairHash {
        size_t operator()(PairKey k) const { return std::hash<uint64_t>()(k.a * 1000003u ^ k.b); }
    };
    std::unordered_set<PairKey, PairHash> contacts_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> statics_;
    size_t live_objects_ = 0;
    uint64_t object_ids_ = 0;
    bool quit_requested_ = false;
    Engine* previous_current_ = nullptr;
};

}  // namespace tt
