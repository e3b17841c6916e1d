#pragma once
// One shared instance per manager class, found among the loaded objects or made on first use.
// The shared state lives in the engine, so every engine (every test) starts afresh.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace game {

// Active as far as the scene goes. While a scene is being woken, its later objects are not yet
// active in the engine's sense, though they are in the scene; lookups made from an awake must
// still see them, or a manager placed later in the scene would be missed and replaced.
inline bool active_in_scene(const tt::Object& o) {
    for (const tt::Object* p = &o; p; p = p->parent())
        if (!p->active_self()) return false;
    return true;
}

template <class T>
std::vector<T*> all_in_scene(const tt::Engine& e) {
    std::vector<T*> out;
    e.each_object([&](tt::Object& o) {
        if (!active_in_scene(o)) return;
        for (T* t : o.get_components<T>())
            if (t->enabled()) out.push_back(t);
    });
    return out;
}

inline tt::Object* tagged_in_scene(const tt::Engine& e, const std::string& tag) {
    tt::Object* found = nullptr;
    e.each_object([&](tt::Object& o) {
        if (!found && o.tag() == tag && active_in_scene(o)) found = &o;
    });
    return found;
}

template <class T>
class Singleton : public tt::Component {
public:
    struct Shared {
        T* _instance = nullptr;
        std::weak_ptr<char> alive;
        // Re-entrant: a manager created here may read its own Instance while it wakes.
        std::recursive_mutex _lock;
        bool applicationIsQuitting = false;
    };

    static T* Instance() {
        tt::Engine& e = tt::Engine::current();
        Shared& s = shared();
        const std::string name = T::kTypeName;
        if (s.applicationIsQuitting) {
            e.log().warning(
                "[Singleton] Instance '" + name +
                "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(s._lock);
        // One whose destruction is only queued still serves until the frame ends; looking again
        // here would make an empty stand-in that outlives the scene.
        if (s._instance && !s.alive.expired()) return s._instance;
        const std::vector<T*> found = all_in_scene<T>(e);
        s._instance = found.empty() ? nullptr : found.front();
        if (found.size() >= 2) {
            e.log().error(
                "[Singleton] Something went really wrong  - there should never be more than 1 "
                "singleton! Reopenning the scene might fix it.");
        } else if (!s._instance) {
            tt::Object* o = e.create_object("(singleton) " + name);
            s._instance = o->add_component<T>();
            e.dont_destroy_on_load(o);
            e.log().info("[Singleton] An instance of " + name + " is needed in the scene, so '" +
                         o->text_form() + "' was created with DontDestroyOnLoad.");
        }
        s.alive = s._instance ? s._instance->token() : std::weak_ptr<char>{};
        return s._instance;
    }

    // The instance if one is known and alive, without looking or creating (for teardown).
    static T* Existing() {
        Shared& s = shared();
        return s._instance && !s.alive.expired() ? s._instance : nullptr;
    }

    void on_destroy() override { shared().applicationIsQuitting = true; }

protected:
    static Shared& shared() { return tt::Engine::current().statics<Shared>(); }
};

}  // namespace game
