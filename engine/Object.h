#pragma once
// Scene objects and the components that give them behaviour.
//
// Lifecycle, in the order the engine calls it (tests/engine/LifecycleTest.cpp records it):
//   awake      once, when the component first finds its object active (at creation, or at the
//              first activation of an object created inactive); parents before children
//   on_enable  each time the component becomes active and enabled (right after awake the first
//   time) start      once, before the component's first update (in the frame's start phase) update
//   every frame while active and enabled on_disable each time it stops being active and enabled
//   (also just before destruction) on_destroy once, when its object (or the component alone) is
//   removed at the end of a frame
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Fields.h"
#include "Input.h"
#include "Math.h"

namespace tt {

class Engine;
class Object;
class BoxCollider2D;
struct Collision2D;

struct PointerData {
    Vec2 stage;  // stage pixels, origin top-left
    Vec3 world;  // the same point in world units through the main camera
    int32_t id = 0;
};

// Operations a component publishes by name, for bindings and delayed calls.
class Ops {
  public:
    using Plain = std::function<void()>;
    using WithObject = std::function<void(Object*)>;
    using WithString = std::function<void(const std::string&)>;
    enum class Kind : uint8_t { Plain, Object, String };
    struct Op {
        Kind kind;
        Plain plain;
        WithObject with_object;
        WithString with_string;
    };
    void add(std::string name, Plain f) {
        ops_[std::move(name)] = {Kind::Plain, std::move(f), {}, {}};
    }
    void add_object(std::string name, WithObject f) {
        ops_[std::move(name)] = {Kind::Object, {}, std::move(f), {}};
    }
    void add_string(std::string name, WithString f) {
        ops_[std::move(name)] = {Kind::String, {}, {}, std::move(f)};
    }
    const Op* find(const std::string& name) const {
        auto it = ops_.find(name);
        return it == ops_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> names() const;

  private:
    std::unordered_map<std::string, Op> ops_;
};

class Validation;

class Component : public Lifetime {
  public:
    virtual ~Component() = default;
    virtual const char* type_name() const = 0;

    Object& object() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Active in the hierarchy and enabled: the component takes part in the frame.
    bool is_active_and_enabled() const;
    bool destroyed() const { return destroy_pending_; }

    // Scene data and working state, described once.
    virtual void describe(Describer& d) {}
    // Public operations by name.
    virtual void operations(Ops& ops) {}
    // Checked after the scene is loaded and every reference resolved.
    virtual void validate(Validation& v) const {}

    // The lifecycle hooks.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    // Contacts of 2D box colliders: `other` is the collider that touched this object's collider.
    virtual void on_trigger_enter(BoxCollider2D& other) {}
    virtual void on_collision_enter(const Collision2D& collision) {}

    // Pointer events; `handles_pointer` says whether this component takes them, so that a press
    // bubbles from the object hit up to the nearest object that handles pointers.
    virtual bool handles_pointer() const { return false; }
    virtual void on_pointer_down(const PointerData&) {}
    virtual void on_pointer_up(const PointerData&) {}
    virtual void on_pointer_click(const PointerData&) {}
    // Every frame while the pointer that went down on this object is held.
    virtual void on_drag(const PointerData&) {}
    // A press let go where it went down (a tap), asked before on_pointer_up: a handler that
    // answers true with a stage point keeps the press held; the engine then glides it there
    // and lets it go there, so the object sees the drag and the release a finger would give.
    virtual bool on_tap(const PointerData&, Vec2& carry_to) { return false; }

    // Tweens and animations advance in their own phase, after delayed calls and sequences.
    virtual bool is_tweener() const { return false; }
    virtual void tween_step(float scaled_dt, float unscaled_dt) {}
    // A motion that runs until something stops it (a bob, a pulse, a hand's path): decoration,
    // which a window may tick less often or hold still (Engine::set_loop_rate, hold_loops).
    virtual bool loops() const { return false; }
    // A loop that stays where it is (a bob, a beat), which may tick at the low rate; a loop
    // along a path (a hand showing a drag) would jump, and ticks every frame.
    virtual bool loops_in_place() const { return loops(); }

    // Calls a published operation. Returns false when there is none of that name and kind.
    bool call(const std::string& op);
    bool call(const std::string& op, Object* arg);
    bool call(const std::string& op, const std::string& arg);
    const Ops& ops();

    // Delayed calls of a named operation, in scaled time, owned by this component.
    void invoke(const std::string& op, float delay);
    void cancel_invoke(const std::string& op);
    bool is_invoking(const std::string& op) const;

    // Engine internals.
    void attach(Object* o) { object_ = o; }
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool enable_signalled_ = false;  // on_enable sent and not yet balanced by on_disable
    bool destroy_pending_ = false;
    bool enabled_ = true;
    uint32_t index_in_engine_ = UINT32_MAX;

  private:
    Object* object_ = nullptr;
    std::unique_ptr<Ops> ops_;
};

// Declares a component's type name for the registry, the dump and component references.
#define TT_COMPONENT(Class)                          \
  public:                                            \
    static constexpr const char* kTypeName = #Class; \
    const char* type_name() const override {         \
        return kTypeName;                            \
    }

class Object : public Lifetime {
  public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Engine& engine() const { return *engine_; }
    uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    // The engine's text form: its name and kind.
    std::string text_form() const { return name_ + " (Object)"; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Switched on, with every parent, in a loaded scene. The same as active_in_hierarchy except
    // while a scene is being woken: its later objects are in place but not yet woken, and lookups
    // made from an earlier object's awake must still find them.
    bool active_in_scene() const {
        for (const Object* p = this; p; p = p->parent_)
            if (!p->active_self_ || p->destroy_pending_) return false;
        return scene_slot_ != 0;
    }
    void set_active(bool on);

    Object* parent() const { return parent_; }
    // Moves this object under `p` (nullptr: a root of its scene). With keep_world the object keeps
    // its world placement.
    void set_parent(Object* p, bool keep_world = true);
    size_t child_count() const { return children_.size(); }
    Object* child(size_t i) const { return children_[i].get(); }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Object* find(std::string_view path) const;
    bool is_descendant_of(const Object* o) const;
    size_t sibling_index() const;

    Vec3 local_position() const { return position_; }
    void set_local_position(Vec3 p) { position_ = p; }
    Vec3 local_scale() const { return scale_; }
    void set_local_scale(Vec3 s) { scale_ = s; }
    Vec3 local_rotation() const { return rotation_; }  // euler degrees; only z turns in 2D
    void set_local_rotation(Vec3 r) { rotation_ = r; }

    Affine local_matrix() const { return Affine::trs(position_, rotation_.z, scale_); }
    Affine world_matrix() const;
    Vec3 world_position() const;
    void set_world_position(Vec3 p);

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) out.push_back(t);
        return out;
    }
    // In this object and all below it, inactive ones included.
    template <class T>
    void each_in_children(const std::function<void(T&)>& fn) const {
        for (auto* t : get_components<T>()) fn(*t);
        for (auto& ch : children_) ch->each_in_children<T>(fn);
    }
    template <class T, class... Args>
    T* add_component(Args&&... args) {
        return static_cast<T*>(add_component(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* add_component(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    size_t component_index(const Component* c) const;

    bool destroyed() const { return destroy_pending_; }
    bool dont_destroy_on_load() const { return dont_destroy_; }

    // Which of the engine's own element kinds this object carries (a cache the frame reads
    // instead of searching its components).
    enum Kind : uint32_t {
        kCanvas = 1,
        kRect = 2,
        kImage = 4,
        kText = 8,
        kLinkText = 16,
        kSpriteRenderer = 32,
        kCollider = 64,
        kButton = 128,
        kCamera = 256,
    };
    bool has_kind(uint32_t k) const { return (kinds_ & k) != 0; }
    uint32_t kinds_ = 0;

    // Engine internals.
    std::unique_ptr<Object> release_child(Object* c);
    void adopt_child(std::unique_ptr<Object> c, size_t at = SIZE_MAX);
    void refresh_active(bool parent_active);
    void remove_component(Component* c);
    bool destroy_pending_ = false;
    bool dont_destroy_ = false;
    int32_t scene_slot_ = 0;

  private:
    Engine* engine_;
    uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 position_{};
    Vec3 scale_{1, 1, 1};
    Vec3 rotation_{};
};

inline std::weak_ptr<char> lifetime_of(const Object* o) {
    return o->token();
}
inline std::weak_ptr<char> lifetime_of(const Component* c) {
    return c->token();
}
inline Object* object_of(const Component* c) {
    return &c->object();
}

template <class T>
bool Ref<T>::assign(Object* o) {
    T* t = o ? o->get_component<T>() : nullptr;
    set(t);
    return t != nullptr || o == nullptr;
}

}  // namespace tt
