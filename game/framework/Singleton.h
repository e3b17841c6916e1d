#pragma once
// One shared instance per manager class, found among the loaded objects or made on first use.
// The shared state lives in the engine, so every engine (every test) starts afresh.
#include <memory>
#include <mutex>
#include <string>

#include "engine/Engine.h"

namespace game {

inline constexpr const char* kTooManySingletons =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
    "Reopenning the scene might fix it.";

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
        s._instance = e.find_first<T>();
        if (e.count_active<T>() >= 2) {
            e.log().error(kTooManySingletons);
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

    // The instance as `Instance` gives it when one is in the loaded scenes; none otherwise, and
    // nothing is made. For callers a stand-in would harm: a sound manager made for a click on
    // the splash has no clips, and as the one instance it would silence the whole session.
    static T* InScene() {
        if (T* known = Existing()) return known;
        if (shared().applicationIsQuitting || !tt::Engine::current().template find_first<T>())
            return nullptr;
        return Instance();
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
