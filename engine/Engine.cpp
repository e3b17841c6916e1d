/*
 * Runs the game world: it owns the active and the persistent scene, registers their components,
 * and drives both through one frame at a time in step(). A frame lays out canvases, routes input,
 * then runs starts, updates, scheduled work, tweens and contacts, and only after that frees what
 * was destroyed and loads a requested scene. Because callbacks can destroy or create things at
 * nearly any point, destruction is queued, and many loops walk copies guarded by weak life tokens.
 * The camera's view converts between stage pixels and world units, and one visibility walk
 * supplies both hit testing and the draw list, which is built separately from step().
 */
#include "Engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "AudioSource.h"
#include "Physics.h"
#include "Tween.h"
#include "UI.h"

namespace tt {

namespace {
// Each thread has its own current engine. The constructor and OnThisThread both save the earlier
// value and put it back, so engines and guards must end in the reverse order of their beginning.
thread_local Engine* g_current = nullptr;
}

// Needs a current engine on the calling thread; code that may run without one has to ask
// current_or_null() and test the result.
Engine& Engine::current() {
    assert(g_current && "no engine on this thread");
    return *g_current;
}
Engine* Engine::current_or_null() {
    return g_current;
}

Engine::OnThisThread::OnThisThread(Engine& e) : previous_(g_current) {
    g_current = &e;
}
Engine::OnThisThread::~OnThisThread() {
    g_current = previous_;
}

void register_builtin_components(Registry& r);

Engine::Engine() {
    previous_current_ = g_current;
    // The engine becomes current before components are registered and services built, so code run
    // by those steps can already reach it through current().
    g_current = this;
    register_builtin_components(registry_);
    // The clocks capture this and read time_ when called, so the engine must stay at the same
    // address while its logs and events are in use. They give scaled time, which stands still at a
    // scale of 0.
    services_.log.set_clock([this] { return time_.time; });
    services_.audio_log.set_clock([this] { return time_.time; });
    services_.events.set_clock([this] { return time_.time; });
    services_.store = std::make_unique<MemoryStore>(&services_.log);
    services_.audio = std::make_unique<HeadlessAudio>(clips_);
    services_.ads = std::make_unique<EventAds>(services_.events);
    services_.analytics = std::make_unique<EventAnalytics>(services_.events);
    services_.browser = std::make_unique<RecordingBrowser>();
    services_.metrics = std::make_unique<TextMetrics>();
    persistent_.name = "DontDestroyOnLoad";
}

Engine::~Engine() {
    // Scenes go first while every service still exists: behaviours may use them on the way out.
    // The builder may hold scenes built but never loaded.
    scene_builder = nullptr;
    unload_active_scene();
    // destroy_now only runs the callbacks; clear() then drops the owning pointers. Persistent
    // objects go after the active scene, so its behaviours can still reach them while they shut
    // down.
    for (auto it = persistent_.roots.rbegin(); it != persistent_.roots.rend(); ++it)
        destroy_now(it->get());
    persistent_.roots.clear();
    // Cleared after the objects, so work scheduled by a behaviour on its way out goes too. The
    // previous engine becomes current again last, since those behaviours may still call current().
    scheduler_.clear();
    g_current = previous_current_;
}

// ---- components --------------------------------------------------------------------------

namespace {
// Returns the bit of the first matching type, or 0 for a component the engine does not treat
// specially. These bits let has_kind() rule an object out without searching its components.
uint32_t kind_of(Component* c) {
    if (dynamic_cast<Canvas*>(c)) return Object::kCanvas;
    if (dynamic_cast<Rect*>(c)) return Object::kRect;
    if (dynamic_cast<Image*>(c)) return Object::kImage;
    if (dynamic_cast<Text*>(c)) return Object::kText;
    if (dynamic_cast<LinkText*>(c)) return Object::kLinkText;
    if (dynamic_cast<SpriteRenderer*>(c)) return Object::kSpriteRenderer;
    if (dynamic_cast<BoxCollider2D*>(c)) return Object::kCollider;
    if (dynamic_cast<Button*>(c)) return Object::kButton;
    if (dynamic_cast<Camera*>(c)) return Object::kCamera;
    return 0;
}
}  // namespace

// Adds the component to the object's kind bits, to the side lists for colliders, cameras and
// tweeners, and to the table that run_updates walks. unregister_component must undo each of these.
void Engine::register_component(Component* c) {
    const uint32_t kind = kind_of(c);
    c->object().kinds_ |= kind;
    if (kind == Object::kCollider) colliders_.push_back(static_cast<BoxCollider2D*>(c));
    if (kind == Object::kCamera) cameras_.push_back(static_cast<Camera*>(c));
    if (c->is_tweener()) tweeners_.push_back(c);
    // Freed slots are used again before the table grows. If slot 2 of five was freed, the next
    // component takes 2 and the table stays at five, so update order follows slots and not
    // strictly age.
    if (!free_slots_.empty()) {
        c->index_in_engine_ = free_slots_.back();
        free_slots_.pop_back();
        components_[c->index_in_engine_] = c;
    } else {
        c->index_in_engine_ = static_cast<uint32_t>(components_.size());
        components_.push_back(c);
    }
}

void Engine::unregister_component(Component* c) {
    if (c->index_in_engine_ < components_.size() && components_[c->index_in_engine_] == c) {
        // The slot is emptied and not erased: erasing would shift the other components and make
        // their stored indexes wrong, also in the middle of run_updates.
        components_[c->index_in_engine_] = nullptr;
        free_slots_.push_back(c->index_in_engine_);
    }
    c->index_in_engine_ = UINT32_MAX;
    if (const uint32_t kind = kind_of(c)) {
        Object& o = c->object();
        // The bits are rebuilt from the remaining components, because another one of the same kind
        // may still be on the object and simply clearing the bit would hide it.
        o.kinds_ = 0;
        for (auto& other : o.components())
            if (other.get() != c) o.kinds_ |= kind_of(other.get());
        if (kind == Object::kCollider) std::erase(colliders_, static_cast<BoxCollider2D*>(c));
        if (kind == Object::kCamera) std::erase(cameras_, static_cast<Camera*>(c));
    }
    // The raw pointers in the tweener list and the start and destroy queues own nothing, so they
    // must be removed here before the component goes away.
    if (c->is_tweener()) std::erase(tweeners_, c);
    if (c->start_queued_) std::erase(start_queue_, c);
    std::erase(component_destroy_queue_, c);
}

// The two flags keep a component in the queue at most once and refuse it after it has started.
// run_starts clears start_queued_ when it takes the batch.
void Engine::queue_start(Component* c) {
    if (c->started_ || c->start_queued_) return;
    c->start_queued_ = true;
    start_queue_.push_back(c);
}

// ---- objects -----------------------------------------------------------------------------

void Engine::add_root(std::unique_ptr<Object> o, Scene* scene) {
    Scene& s = scene ? *scene : scene_;
    Object* raw = o.get();
    // Slot 2 marks the persistent scene and 1 the active one. The whole subtree gets the mark,
    // since scene_of_root and unload_active_scene decide by it where an object belongs.
    const int32_t slot = &s == &persistent_ ? 2 : 1;
    std::function<void(Object*)> mark = [&](Object* x) {
        x->scene_slot_ = slot;
        for (auto& ch : x->children()) mark(ch.get());
    };
    mark(raw);
    raw->dont_destroy_ = slot == 2;
    // Ownership moves into the scene before refresh_active, so the object is already findable from
    // its scene while its active state is worked out. The raw pointer stays good, as moving a
    // unique_ptr does not move the object.
    s.roots.push_back(std::move(o));
    raw->refresh_active(true);
}

void Engine::attach_roots(std::vector<std::unique_ptr<Object>> roots) {
    // Roots are added in one pass and activated in a second, so when the first is activated its
    // siblings are already in the scene.
    std::vector<std::pair<Object*, std::weak_ptr<char>>> added;
    for (auto& o : roots) {
        std::function<void(Object*)> mark = [&](Object* x) {
            x->scene_slot_ = 1;
            for (auto& ch : x->children()) mark(ch.get());
        };
        mark(o.get());
        added.emplace_back(o.get(), o->token());
        scene_.roots.push_back(std::move(o));
    }
    // Activating one root may free another or give it a parent. The token catches the first case
    // and the parent test the second, where the object is no longer a root to be refreshed.
    for (auto& [o, alive] : added)
        if (!alive.expired() && o->parent() == nullptr) o->refresh_active(true);
}

Scene& Engine::scene_of_root(Object* o) {
    return o->scene_slot_ == 2 ? persistent_ : scene_;
}

// Hands the ownership of a root to the caller, who must store it or let it be freed. Returns null
// when the object is not among the roots of the scene its slot names.
std::unique_ptr<Object> Engine::release_root(Object* o) {
    Scene& s = scene_of_root(o);
    for (auto it = s.roots.begin(); it != s.roots.end(); ++it)
        if (it->get() == o) {
            std::unique_ptr<Object> out = std::move(*it);
            s.roots.erase(it);
            return out;
        }
    return nullptr;
}

// The returned pointer does not own the object: the parent does, or the active scene when no
// parent is given.
Object* Engine::create_object(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    Object* raw = o.get();
    if (parent)
        parent->adopt_child(std::move(o));
    else
        add_root(std::move(o));
    return raw;
}

void Engine::dont_destroy_on_load(Object* o) {
    while (o->parent()) o = o->parent();
    // Whichever object was passed in, the whole tree moves, as the climb above ends at its root. A
    // tree that is already persistent is left alone, so repeated calls do nothing.
    if (o->scene_slot_ == 2) return;
    auto owned = release_root(o);
    if (!owned) return;
    std::function<void(Object*)> mark = [&](Object* x) {
        x->scene_slot_ = 2;
        for (auto& ch : x->children()) mark(ch.get());
    };
    mark(o);
    o->dont_destroy_ = true;
    // From here on unload_active_scene no longer walks over this tree, which is what carries it
    // across scene loads.
    persistent_.roots.push_back(std::move(owned));
}

// Destruction is deferred: the subtree is marked at once, so each_object and walk_visible skip it,
// but the memory stays until flush_destroyed. Null and repeated calls are ignored. Just the object
// passed in is queued, since its children go with it.
void Engine::destroy(Object* o) {
    if (!o || o->destroy_pending_) return;
    std::function<void(Object*)> mark = [&](Object* x) {
        x->destroy_pending_ = true;
        for (auto& c : x->components()) c->destroy_pending_ = true;
        for (auto& ch : x->children()) mark(ch.get());
    };
    mark(o);
    destroy_queue_.push_back(o);
}

void Engine::destroy(Component* c) {
    if (!c || c->destroy_pending_) return;
    c->destroy_pending_ = true;
    component_destroy_queue_.push_back(c);
}

// Runs the farewell callbacks of a whole subtree without freeing anything; the caller drops the
// ownership afterwards. Children are taken last to first.
void Engine::destroy_now(Object* o) {
    // Children first: a behaviour's on_destroy may still look at its parent.
    for (size_t i = o->child_count(); i-- > 0;) destroy_now(o->child(i));
    for (auto& c : o->components()) {
        // The flag is cleared before the call, so on_disable is not signalled twice if the handler
        // leads back here. Every component of the object is disabled before the first on_destroy
        // below.
        if (c->enable_signalled_) {
            c->enable_signalled_ = false;
            c->on_disable();
        }
    }
    for (auto& c : o->components())
        if (c->awoken_) c->on_destroy();
}

void Engine::flush_destroyed() {
    while (!component_destroy_queue_.empty()) {
        Component* c = component_destroy_queue_.front();
        // The entry leaves the queue before its callbacks run, so they may queue more components;
        // the loop then handles those in the same flush.
        component_destroy_queue_.erase(component_destroy_queue_.begin());
        if (c->enable_signalled_) {
            c->enable_signalled_ = false;
            c->on_disable();
        }
        if (c->awoken_) c->on_destroy();
        c->object().remove_component(c);
    }
    while (!destroy_queue_.empty()) {
        std::vector<Object*> batch;
        // Swapping leaves an empty queue for whatever the callbacks destroy next, and the outer
        // loop picks that up before the flush ends.
        batch.swap(destroy_queue_);
        // Keep only the tops: a child of a destroyed object goes with it.
        std::vector<std::pair<Object*, std::weak_ptr<char>>> tops;
        // The tokens are taken for the whole batch before anything is freed. If a parent and its
        // child are both queued and the parent goes first, the child's token has expired and it is
        // skipped; if the child goes first, it is released from the parent and the parent follows.
        for (Object* o : batch) tops.emplace_back(o, o->token());
        for (auto& [o, alive] : tops) {
            if (alive.expired()) continue;
            destroy_now(o);
            // The callbacks just run may themselves have freed the object, so its life is checked
            // again before its parent is read.
            if (alive.expired()) continue;
            std::unique_ptr<Object> owned;
            if (o->parent())
                owned = o->parent()->release_child(o);
            else
                owned = release_root(o);
            owned.reset();
        }
    }
}

// An unknown code returns before the language or a text on screen is touched. Otherwise every
// object not awaiting destruction re-reads its words, inactive ones included, so they are right
// when shown later.
bool Engine::set_language(const std::string& code) {
    if (!strings_.select(code)) return false;
    language = code;
    each_object([&](Object& o) {
        if (o.has_kind(Object::kText))
            for (auto* t : o.get_components<Text>()) t->read_words(strings_);
        if (o.has_kind(Object::kLinkText))
            for (auto* t : o.get_components<LinkText>()) t->read_words(strings_);
    });
    return true;
}

bool Engine::start_language(const std::string& code_for_this_run, std::string& error) {
    // A code given for this run wins over the stored choice and is not written to the store. An
    // unknown one is a failure that lists the known codes, while a bad stored value below merely
    // falls back.
    if (!code_for_this_run.empty()) {
        if (set_language(code_for_this_run)) return true;
        std::string known;
        for (auto& l : strings_.languages()) known += (known.empty() ? "" : ", ") + l.code;
        error = "--lang takes one of " + known + ", not \"" + code_for_this_run + "\"";
        return false;
    }
    // The store holds an index into languages(), and 0 is taken when nothing is stored. With three
    // languages, 2 selects the third, while 3 or -1 logs a warning and selects English.
    const int32_t stored = store().get(kLanguageKey, 0);
    if (stored < 0 || static_cast<size_t>(stored) >= strings_.languages().size()) {
        log().warning("Language " + std::to_string(stored) + " is not one of the " +
                      std::to_string(strings_.languages().size()) + " languages: English instead");
        set_language("en");
        return true;
    }
    set_language(strings_.languages()[static_cast<size_t>(stored)].code);
    return true;
}

// Visits parents before children, the active scene before the persistent one, and skips subtrees
// awaiting destruction. Inactive objects are visited too. The callback must not add or remove
// roots, since that would invalidate the loops over them.
void Engine::each_object(const std::function<void(Object&)>& fn) const {
    std::function<void(Object&)> walk = [&](Object& o) {
        if (o.destroy_pending_) return;
        fn(o);
        for (size_t i = 0; i < o.child_count(); ++i) walk(*o.child(i));
    };
    for (auto& r : scene_.roots) walk(*r);
    for (auto& r : persistent_.roots) walk(*r);
}

// Returns the first match in walk order that is active. The walk cannot be stopped early, so the
// found test keeps later matches from replacing it.
Object* Engine::find_with_tag(const std::string& tag) const {
    Object* found = nullptr;
    each_object([&](Object& o) {
        if (!found && o.active_in_scene() && o.tag() == tag) found = &o;
    });
    return found;
}

// Unlike find_with_tag, this also returns inactive objects.
std::vector<Object*> Engine::find_all_with_tag(const std::string& tag) const {
    std::vector<Object*> out;
    each_object([&](Object& o) {
        if (o.tag() == tag) out.push_back(&o);
    });
    return out;
}

Object* Engine::find_path(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "/Root/a/b" has lost its leading slash by now, so the head is "Root" and the rest "a/b".
    // Without another slash the head is the whole path and the rest is empty.
    const size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const Scene* s : {&scene_, &persistent_})
        for (auto& r : s->roots)
            if (r->name() == head && !r->destroy_pending_)
                return rest.empty() ? r.get() : r->find(rest);
    return nullptr;
}

// ---- scenes ------------------------------------------------------------------------------

void Engine::unload_active_scene() {
    // Roots in reverse, so later objects (which may refer to earlier ones) go first.
    for (auto it = scene_.roots.rbegin(); it != scene_.roots.rend(); ++it) destroy_now(it->get());
    // Forget queued destructions of this scene's objects before they are freed.
    destroy_queue_.erase(std::remove_if(destroy_queue_.begin(), destroy_queue_.end(),
                                        [](Object* o) { return o->scene_slot_ != 2; }),
                         destroy_queue_.end());
    // Persistent objects' queued destructions were kept above, because those objects live on and
    // still await their flush. The roots are freed here, after their callbacks have run.
    scene_.roots.clear();
}

bool Engine::load_scene_now(int32_t build_index, std::string& error) {
    // The index and the builder are checked before the unload, so a bad request leaves the present
    // scene in place. A failure inside the builder comes after it, when the old scene is already
    // gone.
    if (build_index < 0 || build_index >= static_cast<int32_t>(build_list.size()) ||
        !scene_builder) {
        error = "no scene with build index " + std::to_string(build_index);
        return false;
    }
    unload_active_scene();
    scene_.build_index = build_index;
    return scene_builder(*this, build_index, error);
}

// Only notes the request, which step() carries out near the end of the frame, outside the loops
// over components. The last call in a frame wins, and a negative index means no request.
void Engine::load_scene(int32_t build_index) {
    pending_load_ = build_index;
}

// ---- the frame ---------------------------------------------------------------------------

void Engine::step(float unscaled_dt) {
    // Every flush asked for in the frame becomes one write at its end (a level list whose
    // buttons each flush as they start would otherwise sync the disk once per button).
    ProgressStore& store = *services_.store;
    // release_flushes() near the end of step() must match this call, or the flushes would stay
    // held.
    store.hold_flushes();
    // A negative step counts as zero, so unscaled time cannot run backwards.
    if (unscaled_dt < 0) unscaled_dt = 0;
    time_.unscaled_delta = unscaled_dt;
    // The scale affects delta and time but not their unscaled partners: a step of 0.02 at scale
    // 0.5 adds 0.01 to time and 0.02 to unscaled_time.
    time_.delta = unscaled_dt * time_.scale;
    time_.time += time_.delta;
    time_.unscaled_time += unscaled_dt;
    ++time_.frame;
    // Loops that run in place may step less often than the frame. With a period of 0.1 and frames
    // of 0.04, the sums reach 0.12 on the third frame, which then ticks. The small tolerance lets
    // a float sum just short of the period count. While loops are held, nothing is added.
    loops_tick_ = !loops_held_;
    if (loops_tick_ && loop_period_ > 0) {
        loop_scaled_ += time_.delta;
        loop_unscaled_ += unscaled_dt;
        loops_tick_ = loop_unscaled_ + 1e-6f >= loop_period_;
    }

    input_.begin_frame();
    // Canvases are placed before input, so presses are tested against where the interface stands
    // under the present camera. Later stages build on earlier ones: components start before they
    // update, and contacts see the positions that updates and tweens left.
    layout_canvases();
    route_input();
    run_starts();
    run_updates();
    scheduler_.run(time_.time, time_.delta, time_.frame);
    run_tweens();
    run_contacts();
    // The flush comes after the gameplay callbacks of the frame, so objects they destroyed stay
    // readable until here.
    flush_destroyed();
    audio().advance(unscaled_dt);
    for (auto& f : after_audio) f();
    if (pending_load_ >= 0) {
        const int32_t index = pending_load_;
        // Reset before loading, so a load_scene() call made while the new scene is being built is
        // kept for the next frame.
        pending_load_ = -1;
        std::string error;
        if (!load_scene_now(index, error)) log().error("scene load failed: " + error);
    }
    // Released after a possible scene load, so flushes asked for while loading join the same
    // write.
    store.release_flushes();
    std::vector<std::function<void()>> after;
    // Each of these callbacks runs once, after the write. The swap lets one of them add another,
    // which then waits for the next frame.
    after.swap(after_store_write_);
    for (auto& f : after) f();
}

void Engine::run_starts() {
    // Starting one component may queue others, and the loop goes on until none are left, so they
    // start before this frame's updates.
    while (!start_queue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(start_queue_);
        for (Component* c : batch) c->start_queued_ = false;
        for (size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            if (c->index_in_engine_ == UINT32_MAX) continue;  // gone meanwhile
            // An inactive component drops out without starting and must be queued again to get its
            // start().
            if (c->started_ || !c->is_active_and_enabled()) continue;
            // Set before the call, so queue_start() refuses the component while its start() is
            // still running.
            c->started_ = true;
            c->start();
        }
    }
}

void Engine::run_updates() {
    // The loop uses indexes because an update may register components and make the table grow,
    // which would invalidate iterators. The count is fixed beforehand, so components put at the
    // end during the pass wait for the next frame.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c || !c->started_ || !c->is_active_and_enabled()) continue;
        c->update();
    }
}

void Engine::run_tweens() {
    // A tween's end event may add or remove tweens: walk a copy, checking each is still there.
    std::vector<std::pair<Component*, std::weak_ptr<char>>> now;
    now.reserve(tweeners_.size());
    for (Component* c : tweeners_)
        if (c->is_active_and_enabled()) now.emplace_back(c, c->token());
    const bool slow = loop_period_ > 0;
    for (auto& [c, alive] : now) {
        if (alive.expired() || !c->is_active_and_enabled()) continue;
        // Holding stops every looping tween. With a period set, loops that run in place also wait
        // for a tick, while other tweens still step each frame.
        if (c->loops() && (loops_held_ || (slow && c->loops_in_place() && !loops_tick_))) continue;
        // A loop that skipped frames gets the time summed since the last tick, such as 0.12 after
        // three frames of 0.04, so it keeps its speed with fewer steps.
        if (slow && c->loops_in_place())
            c->tween_step(loop_scaled_, loop_unscaled_);
        else
            c->tween_step(time_.delta, time_.unscaled_delta);
    }
    // The sums are cleared after the whole walk, as each in-place loop must receive the same full
    // amount.
    if (slow && loops_tick_) loop_scaled_ = loop_unscaled_ = 0;
}

void Engine::run_contacts() {
    // One collider's world box for this frame. The key joins the object id and the component's
    // index, so object 5 with its collider at index 2 gives 5 * 256 + 2 = 1282, and lets contacts
    // be compared between frames without pointers.
    struct Entry {
        BoxCollider2D* c;
        float x0, y0, x1, y1;
        uint64_t key;
    };
    std::vector<Entry> live;
    for (BoxCollider2D* box : colliders_) {
        if (!box->is_active_and_enabled()) continue;
        box->track(time_.delta);
        Entry e{box, 0, 0,
                0,   0, (box->object().id() << 8) | (box->object().component_index(box) & 0xff)};
        box->world_box(e.x0, e.y0, e.x1, e.y1);
        live.push_back(e);
    }
    // Sorted by left edge, the inner loop can stop at the first box that begins at or beyond this
    // one's right edge. With spans 0 to 2, 1 to 3 and 5 to 6, the first is tested against the
    // second only.
    std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.x0 < b.x0; });
    std::unordered_set<PairKey, PairHash> now;
    struct Event {
        BoxCollider2D *a, *b;
        std::weak_ptr<char> la, lb;
    };
    std::vector<Event> began;
    for (size_t i = 0; i < live.size(); ++i) {
        for (size_t j = i + 1; j < live.size() && live[j].x0 < live[i].x1; ++j) {
            const Entry &a = live[i], &b = live[j];
            // Colliders on the same object do not make contact with each other.
            if (&a.c->object() == &b.c->object()) continue;
            // The comparisons are strict, so boxes that merely share an edge do not touch.
            if (!(a.y0 < b.y1 && b.y0 < a.y1 && a.x0 < b.x1 && b.x0 < a.x1)) continue;
            // Smaller key first: the sort may swap two boxes from one frame to the next, and the
            // pair must still be recognised as the same contact.
            PairKey k{std::min(a.key, b.key), std::max(a.key, b.key)};
            now.insert(k);
            if (!contacts_.count(k)) began.push_back({a.c, b.c, a.c->token(), b.c->token()});
        }
    }
    // The set now holds this frame's overlaps. A lasting contact is therefore reported once, and a
    // pair that parts drops out and is reported again when it next meets.
    contacts_.swap(now);
    // Handlers may destroy or hide what they touch: check both ends before each report.
    for (auto& e : began) {
        const bool trigger = e.a->isTrigger || e.b->isTrigger;
        auto report = [&](BoxCollider2D* self, std::weak_ptr<char>& self_life, BoxCollider2D* other,
                          std::weak_ptr<char>& other_life) {
            if (self_life.expired() || other_life.expired()) return;
            // A handler may add or remove components on its own object, so the walk uses a copy
            // and checks each token before calling.
            std::vector<std::pair<Component*, std::weak_ptr<char>>> comps;
            for (auto& c : self->object().components()) comps.emplace_back(c.get(), c->token());
            for (auto& [c, alive] : comps) {
                if (alive.expired() || other_life.expired() || !c->is_active_and_enabled())
                    continue;
                // One trigger among the two is enough for both sides to get the trigger call.
                // Otherwise each side gets the other collider and its own velocity relative to it,
                // so the two reports carry opposite velocities.
                if (trigger)
                    c->on_trigger_enter(*other);
                else
                    c->on_collision_enter({other, self->velocity() - other->velocity()});
            }
        };
        report(e.a, e.la, e.b, e.lb);
        report(e.b, e.lb, e.a, e.la);
    }
}

// ---- camera and stage --------------------------------------------------------------------

Camera* Engine::main_camera() const {
    // An active camera tagged "MainCamera" wins; failing that, the first active one in
    // registration order serves. Null means there is none, and view_of then keeps its default
    // view.
    Camera* any = nullptr;
    for (Camera* c : cameras_) {
        if (!c->is_active_and_enabled()) continue;
        if (c->object().tag() == "MainCamera") return c;
        if (!any) any = c;
    }
    return any;
}

namespace {
// The camera's centre in world units and half the height it shows. Half the stage height covers
// ortho units, so doubling ortho halves the pixels per unit.
struct View {
    float cx = 0, cy = 0, ortho = 5.4f;
    float px_per_unit() const { return (kStageHeight / 2) / ortho; }
};
View view_of(const Camera* cam) {
    View v;
    if (cam) {
        const Vec3 p = cam->object().world_position();
        v.cx = p.x;
        v.cy = p.y;
        // The lower limit keeps px_per_unit() finite when a camera's size is zero or negative.
        v.ortho = cam->orthographicSize > 1e-4f ? cam->orthographicSize : 1e-4f;
    }
    return v;
}
}  // namespace

// Stage y grows downwards and world y upwards, hence the swapped subtraction. The middle of the
// stage maps to the camera's position, and z is always 0.
Vec3 Engine::stage_to_world(Vec2 s) const {
    const View v = view_of(main_camera());
    const float k = 1.f / v.px_per_unit();
    return {v.cx + (s.x - kStageWidth / 2) * k, v.cy + (kStageHeight / 2 - s.y) * k, 0};
}

// The inverse of stage_to_world for x and y; z is ignored. A change to one of the two must be
// matched in the other.
Vec2 Engine::world_to_stage(Vec3 w) const {
    const View v = view_of(main_camera());
    const float k = v.px_per_unit();
    return {kStageWidth / 2 + (w.x - v.cx) * k, kStageHeight / 2 - (w.y - v.cy) * k};
}

void Engine::layout_canvases() {
    const View v = view_of(main_camera());
    // At this scale one canvas unit equals one stage pixel whatever the camera's zoom, so an
    // interface keeps its size on screen.
    const float s = 1.f / v.px_per_unit();
    for (const Scene* sc : {&scene_, &persistent_})
        for (auto& r : sc->roots) {
            auto* canvas = r->get_component<Canvas>();
            // Only roots are considered, and a canvas that does not follow the camera keeps its
            // own placement. For the others, position, scale and rotation are overwritten each
            // time, so changes made elsewhere do not last.
            if (!canvas || !canvas->enabled() || !canvas->follows_camera()) continue;
            r->set_local_position({v.cx, v.cy, 0});
            r->set_local_scale({s, s, 1});
            r->set_local_rotation({});
        }
}

namespace {

// An object's rectangle, collider or sprite in its own space, with the matrix that places it.
bool local_rect_of(const Object& o, bool prefer_collider, Affine& m, float& lx0, float& ly0,
                   float& lx1, float& ly1) {
    auto collider = [&](const BoxCollider2D& box) {
        Vec2 s = box.size;
        // A collider whose size is zero on both axes takes the size of the object's Rect, if it
        // has one.
        if (s.x == 0 && s.y == 0)
            if (auto* r = o.get_component<Rect>()) s = {r->width, r->height};
        lx0 = box.offset.x - s.x / 2, ly0 = box.offset.y - s.y / 2;
        lx1 = lx0 + s.x, ly1 = ly0 + s.y;
    };
    m = o.world_matrix();
    // Hit tests prefer an enabled collider, so a touch area can differ from what is drawn.
    // Otherwise the Rect is tried first, then the sprite, and a collider last, even a disabled
    // one.
    if (prefer_collider)
        if (auto* box = o.get_component<BoxCollider2D>(); box && box->enabled()) {
            collider(*box);
            return true;
        }
    if (auto* r = o.get_component<Rect>()) {
        // The pivot is a fraction of the size measured from the lower left corner. With width 200
        // and pivot x 0.25, the local span runs from -50 to 150.
        lx0 = -r->pivot.x * r->width, ly0 = -r->pivot.y * r->height;
        lx1 = lx0 + r->width, ly1 = ly0 + r->height;
        return true;
    }
    if (auto* sr = o.get_component<SpriteRenderer>()) {
        const Vec2 b = sr->bounds_size();
        lx0 = -b.x / 2, ly0 = -b.y / 2, lx1 = b.x / 2, ly1 = b.y / 2;
        return true;
    }
    if (auto* box = o.get_component<BoxCollider2D>()) {
        collider(*box);
        return true;
    }
    return false;
}

// The world box of an object's rectangle, collider or sprite.
bool world_box_of(const Object& o, float& x0, float& y0, float& x1, float& y1,
                  bool prefer_collider) {
    Affine m;
    float lx0, ly0, lx1, ly1;
    if (!local_rect_of(o, prefer_collider, m, lx0, ly0, lx1, ly1)) return false;
    // All four corners are needed because a rotated rectangle's extremes can be any of them. The
    // result is upright: a square of side 2 turned by 45 degrees gives a box about 2.83 wide.
    const Vec3 p[4] = {m.apply({lx0, ly0, 0}), m.apply({lx1, ly0, 0}), m.apply({lx0, ly1, 0}),
                       m.apply({lx1, ly1, 0})};
    x0 = x1 = p[0].x;
    y0 = y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return true;
}

// Draw and hit order: interface above world, then sorting order, then hierarchy order.
struct OrderKey {
    // Layer 0 is the world and 1 the interface, so {0, 50, 9} still sorts below {1, 0, 0}. The
    // index settles ties in favour of what the walk reaches later.
    int layer;
    int32_t order;
    uint32_t index;
    bool operator<(const OrderKey& o) const {
        if (layer != o.layer) return layer < o.layer;
        if (order != o.order) return order < o.order;
        return index < o.index;
    }
};

// Visits every shown object in hierarchy order with its draw order and world matrix.
template <class Fn>
void walk_visible(const Engine& e, Fn&& fn) {
    // One counter runs through both scenes, so at equal layer and order persistent objects lie
    // above those of the active scene.
    uint32_t index = 0;
    std::function<void(Object&, bool, int32_t, const Affine&)> walk =
        [&](Object& o, bool ui, int32_t order, const Affine& parent) {
            // Returning here hides the whole subtree, not just the object.
            if (!o.active_in_hierarchy() || o.destroy_pending_) return;
            // Matrices are multiplied on the way down, so each object costs one product and no
            // climb to its root.
            const Affine world = parent * o.local_matrix();
            if (o.has_kind(Object::kCanvas))
                if (auto* c = o.get_component<Canvas>(); c && c->enabled()) {
                    // Layer and order pass down by value, so a nested canvas replaces the order
                    // for its own subtree and leaves its siblings alone.
                    ui = true;
                    order = c->sortingOrder;
                }
            fn(o, OrderKey{ui ? 1 : 0, order, index++}, ui, world);
            for (size_t i = 0; i < o.child_count(); ++i) walk(*o.child(i), ui, order, world);
        };
    const Affine identity;
    for (auto& r : e.active_scene().roots) walk(*r, false, 0, identity);
    for (auto& r : e.persistent_scene().roots) walk(*r, false, 0, identity);
}

// Returns the nearest object, from the hit one upwards, that has an active pointer handler. The
// canvas test follows the handler test, so an object carrying the canvas can still handle the
// press itself.
Object* handler_for(Object* hit) {
    for (Object* o = hit; o; o = o->parent()) {
        for (auto& c : o->components())
            if (c->handles_pointer() && c->is_active_and_enabled()) return o;
        // A canvas is the top of an interface tree: presses do not bubble past it.
        if (o->get_component<Canvas>()) break;
    }
    return nullptr;
}

bool takes_hits(const Object& o) {
    // One test of the kind bits spares most objects the four component lookups below. Images and
    // texts must also ask for hits through raycastTarget, while link texts and colliders need only
    // be enabled.
    if (!o.has_kind(Object::kImage | Object::kText | Object::kLinkText | Object::kCollider))
        return false;
    if (auto* im = o.get_component<Image>(); im && im->enabled() && im->raycastTarget) return true;
    if (auto* t = o.get_component<Text>(); t && t->enabled() && t->raycastTarget) return true;
    if (auto* l = o.get_component<LinkText>(); l && l->enabled()) return true;
    if (auto* b = o.get_component<BoxCollider2D>(); b && b->enabled()) return true;
    return false;
}

}  // namespace

bool Engine::stage_box(const Object& o, float& x, float& y, float& w, float& h) const {
    float x0, y0, x1, y1;
    if (!world_box_of(o, x0, y0, x1, y1, false)) return false;
    // With y flipped, the world's upper left corner (x0, y1) becomes the stage box's origin, which
    // keeps width and height positive.
    const Vec2 a = world_to_stage({x0, y1, 0}), b = world_to_stage({x1, y0, 0});
    x = a.x, y = a.y, w = b.x - a.x, h = b.y - a.y;
    return true;
}

bool Engine::stage_rect(const Object& o, StageRect& out) const {
    Affine m;
    float lx0, ly0, lx1, ly1;
    if (!local_rect_of(o, false, m, lx0, ly0, lx1, ly1)) return false;
    // Unlike stage_box, this keeps the rectangle's own size and gives its angle separately, so a
    // rotated object is measured without the growth of an upright box.
    out.centre = world_to_stage(m.apply({(lx0 + lx1) / 2, (ly0 + ly1) / 2, 0}));
    const float k = view_of(main_camera()).px_per_unit();
    out.w = (lx1 - lx0) * m.scale_x() * k;
    out.h = (ly1 - ly0) * m.scale_y() * k;
    out.angle = m.rotation_deg();
    return true;
}

std::vector<Engine::Touchable> Engine::touchables() const {
    std::vector<std::pair<OrderKey, Touchable>> found;
    // Uses the same walk, tests and boxes as pointer_target, so the list agrees with what a press
    // would meet.
    walk_visible(*this, [&](Object& o, OrderKey key, bool, const Affine&) {
        if (!takes_hits(o)) return;
        float x0, y0, x1, y1;
        if (!world_box_of(o, x0, y0, x1, y1, true)) return;
        const Vec2 a = world_to_stage({x0, y1, 0}), b = world_to_stage({x1, y0, 0});
        found.push_back({key, {&o, handler_for(&o), a.x, a.y, b.x - a.x, b.y - a.y}});
    });
    // The operands are swapped to sort in descending order, frontmost first.
    std::stable_sort(found.begin(), found.end(),
                     [](auto& l, auto& r) { return r.first < l.first; });
    std::vector<Touchable> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// Finds the frontmost object under the point, then its handler. If that object has no handler the
// result is null, even when one with a handler lies beneath, so it blocks the press. hit_out still
// gets the object itself.
Object* Engine::pointer_target(Vec2 stage, Object** hit_out) const {
    const Vec3 w = stage_to_world(stage);
    Object* best = nullptr;
    OrderKey best_key{-1, 0, 0};
    walk_visible(*this, [&](Object& o, OrderKey key, bool, const Affine&) {
        if (!takes_hits(o)) return;
        float x0, y0, x1, y1;
        if (!world_box_of(o, x0, y0, x1, y1, true)) return;
        if (w.x < x0 || w.x > x1 || w.y < y0 || w.y > y1) return;
        // The greatest key wins, the same order in which build_draw_list puts items on top. Box
        // edges count as inside.
        if (!best || best_key < key) {
            best = &o;
            best_key = key;
        }
    });
    if (hit_out) *hit_out = best;
    return best ? handler_for(best) : nullptr;
}

void Engine::route_input() {
    auto handlers = [](Object* o) {
        // A handler may destroy its own object or its neighbours, so components are copied with
        // their tokens, and send() checks each just before calling it.
        std::vector<std::pair<Component*, std::weak_ptr<char>>> out;
        for (auto& c : o->components())
            if (c->handles_pointer()) out.emplace_back(c.get(), c->token());
        return out;
    };
    auto send = [&](Object* o, const PointerData& p, void (Component::*fn)(const PointerData&)) {
        for (auto& [c, alive] : handlers(o))
            if (!alive.expired() && c->is_active_and_enabled()) (c->*fn)(p);
    };
    // The release of a press, at `at`: the up, then a click when it ends on the object it began.
    auto release = [&](const Ref<Object>& pressed, const PointerData& pd) {
        Object* target = pressed.get();
        if (!target) return;
        send(target, pd, &Component::on_pointer_up);
        // on_pointer_up may have destroyed, moved or hidden the target, so it is looked up afresh.
        // A click also needs the pointer to be over something that leads to the same handler
        // object.
        if (pressed.get() && pointer_target(pd.stage) == target && target->active_in_hierarchy())
            send(target, pd, &Component::on_pointer_click);
    };
    for (const PointerEvent& ev : input_.take_events()) {
        // A filter that returns true takes the event: neither the pointer position nor the presses
        // change.
        if (pointer_filter && pointer_filter(ev)) continue;
        PointerData pd{ev.stage, stage_to_world(ev.stage), ev.id};
        switch (ev.type) {
            case PointerEvent::Type::Down: {
                input_.note_position(ev.stage, true);
                // A press left over from the same pointer is dropped without an up. Carried ones
                // stay, since they no longer depend on the finger.
                std::erase_if(presses_,
                              [&](const Press& p) { return p.pointer == ev.id && !p.carried; });
                Object* target = pointer_target(ev.stage);
                if (!target) break;
                // Already on its way to its place: a second press does not catch it.
                if (std::any_of(presses_.begin(), presses_.end(),
                                [&](const Press& p) { return p.target.get() == target; }))
                    break;
                // Reached only when no press has this target, so an object has at most one press
                // at a time. The searches by target further down rely on that.
                Press press;
                press.pointer = ev.id;
                press.target = Ref<Object>(target);
                press.down_at = ev.stage;
                presses_.push_back(press);
                send(target, pd, &Component::on_pointer_down);
                break;
            }
            case PointerEvent::Type::Move:
                // Moves only record the position. on_drag is sent after all events, once per frame
                // and press, however many moves arrived.
                input_.note_position(ev.stage, input_.pointer_held());
                break;
            case PointerEvent::Type::Up: {
                input_.note_position(ev.stage, false);
                auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) {
                    return p.pointer == ev.id && !p.carried;
                });
                if (it == presses_.end()) break;
                Object* target = it->target.get();
                const Vec2 d = ev.stage - it->down_at;
                // Squared lengths are compared to avoid a root: a shift of (3, 4) counts as 25
                // against the square of kTapSlop. A longer shift is a drag and goes straight to
                // the release.
                if (target && d.x * d.x + d.y * d.y <= kTapSlop * kTapSlop) {
                    Vec2 to;
                    bool carry = false;
                    // The first handler whose on_tap returns true claims the tap and supplies the
                    // destination; the rest are not asked.
                    for (auto& [c, alive] : handlers(target))
                        if (!carry && !alive.expired() && c->is_active_and_enabled())
                            carry = c->on_tap(pd, to);
                    if (carry && it->target.get()) {
                        // The press stays in the list and gets no up yet. The code after the event
                        // loop moves it from here to its destination and releases it there.
                        it->carried = true;
                        it->from = ev.stage;
                        it->to = to;
                        it->carried_for = 0;
                        break;
                    }
                }
                // The press is copied and erased before its handlers run, so they find it already
                // ended.
                Ref<Object> pressed = it->target;
                presses_.erase(it);
                release(pressed, pd);
                break;
            }
        }
    }
    // Drags follow the pointer that pressed; a carried press follows its glide.
    auto held = presses_;
    std::vector<Ref<Object>> arrived;
    bool carrying = false;
    for (auto& p : held) {
        Object* target = p.target.get();
        if (!target || !target->active_in_hierarchy()) {
            // A carried press gets no further pointer event that could end it, so it is removed
            // here when its target is gone or hidden. An ordinary press waits for its own up.
            if (p.carried)
                std::erase_if(presses_,
                              [&](const Press& q) { return q.target.get() == p.target.get(); });
            continue;
        }
        Vec2 s = input_.pointer_position();
        if (p.carried) {
            carrying = true;
            auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& q) {
                return q.target.get() == p.target.get();
            });
            if (it == presses_.end()) continue;
            it->carried_for += time_.unscaled_delta;
            const float t = std::min(it->carried_for / kCarrySeconds, 1.f);
            // Eases in and out: t = 0.25 gives about 0.16, 0.5 gives 0.5, and 1 gives exactly the
            // destination.
            const float eased = t * t * (3 - 2 * t);
            s = p.from + (p.to - p.from) * eased;
            // After arriving, the object rests for kCarryRestSeconds, still receiving on_drag at
            // its destination because t is capped at 1.
            if (it->carried_for >= kCarrySeconds + kCarryRestSeconds) {
                arrived.push_back(it->target);
                presses_.erase(it);
            }
        }
        send(target, PointerData{s, stage_to_world(s), p.pointer}, &Component::on_drag);
    }
    // Releases wait until each press has had its last on_drag. The destination and pointer id come
    // from the held copy, as the press itself has already been erased.
    for (auto& r : arrived)
        for (auto& p : held)
            if (p.target.get() == r.get())
                release(r, PointerData{p.to, stage_to_world(p.to), p.pointer});
    // Checked against presses_ again, because the last carried press may have ended in this very
    // pass.
    input_.note_carrying(carrying && std::any_of(presses_.begin(), presses_.end(),
                                                 [](const Press& p) { return p.carried; }));
}

// ---- drawing -----------------------------------------------------------------------------

void Engine::build_draw_list(DrawList& out) {
    out.clear_items();
    // Repeated here because the camera may have moved since the frame's layout, which would leave
    // the interface drawn off its place.
    layout_canvases();
    const Camera* cam = main_camera();
    // Without an active camera the list keeps the clear colour it had.
    if (cam) out.clear = cam->background;
    const View v = view_of(cam);
    const float k = v.px_per_unit();
    struct Pending {
        OrderKey key;
        DrawItem item;
    };
    std::vector<Pending> items;
    walk_visible(*this, [&](Object& o, OrderKey key, bool ui, const Affine& m) {
        auto place = [&](DrawItem& d, float lx0, float ly0, float lw, float lh) {
            // The centre goes through the full matrix, and an unrotated box is then built around
            // it; the renderer gets the angle separately. The angle changes sign because stage y
            // points down.
            const Vec3 c = m.apply({lx0 + lw / 2, ly0 + lh / 2, 0});
            const float w = lw * m.scale_x() * k, h = lh * m.scale_y() * k;
            const Vec2 s{kStageWidth / 2 + (c.x - v.cx) * k, kStageHeight / 2 - (c.y - v.cy) * k};
            d.x = s.x - w / 2, d.y = s.y - h / 2, d.w = w, d.h = h;
            d.rotation = -m.rotation_deg();
            d.scale = ui ? m.scale_y() * k : 1;
        };
        if (!o.has_kind(Object::kImage | Object::kText | Object::kLinkText |
                        Object::kSpriteRenderer))
            return;
        Rect* r = o.has_kind(Object::kRect) ? o.get_component<Rect>() : nullptr;
        // Without a Rect, content is laid out in a 100 by 100 box around the object's origin,
        // unless an image below takes its sprite's size.
        float lx0 = -50, ly0 = -50, lw = 100, lh = 100;
        if (r)
            lx0 = -r->pivot.x * r->width, ly0 = -r->pivot.y * r->height, lw = r->width,
            lh = r->height;
        if (auto* sr =
                o.has_kind(Object::kSpriteRenderer) ? o.get_component<SpriteRenderer>() : nullptr;
            sr && sr->enabled()) {
            DrawItem d;
            const Vec2 b = sr->bounds_size();
            place(d, -b.x / 2, -b.y / 2, b.x, b.y);
            d.sprite = sr->sprite.id;
            d.color = sr->color;
            // Inside a canvas the sprite follows the canvas's order; in the world its own
            // sortingOrder counts, with the hierarchy index settling ties.
            items.push_back({ui ? key : OrderKey{0, sr->sortingOrder, key.index}, d});
        }
        if (auto* im = o.has_kind(Object::kImage) ? o.get_component<Image>() : nullptr;
            im && im->enabled()) {
            DrawItem d;
            if (!r && im->sprite) {
                const Vec2 sz = sprites_.at(im->sprite.id).size;
                lx0 = -sz.x / 2, ly0 = -sz.y / 2, lw = sz.x, lh = sz.y;
            }
            place(d, lx0, ly0, lw, lh);
            d.sprite = im->sprite.id;
            d.color = im->color;
            if (o.has_kind(Object::kButton))
                if (auto* b = o.get_component<Button>(); b && b->enabled())
                    d.color = d.color * b->tint();
            d.fill = im->fillMethod;
            d.fill_amount = im->fillAmount();
            // A nearly transparent image is not drawn but can still take presses, since takes_hits
            // does not look at colour.
            if (d.color.a > 0.001f) items.push_back({key, d});
            if (const SpriteDef* def = im->sprite ? &sprites_.at(im->sprite.id) : nullptr;
                def && !def->label_key.empty() && d.color.a > 0.001f) {
                // The picture's words, in the language in use, in the picture's own proportions.
                DrawItem label = d;
                label.kind = DrawItem::Kind::Text;
                label.sprite = -1;
                label.fill = FillMethod::None;
                label.text = &strings_.text(def->label_key);
                // Only the picture's alpha reaches the words: they fade with it, but a button's
                // tint does not colour them.
                label.color = def->label_color * Color{1, 1, 1, d.color.a};
                label.bold = true;
                // For a 300 by 100 picture drawn 50 high, px is 0.5. The inset is 100 * 0.2 * 0.5
                // = 10 stage pixels a side, and the room is 300 - 40 = 260 picture pixels, or 130
                // on the stage, which is the 150 drawn less both insets.
                const float px = d.h / def->size.y;  // stage pixels per picture pixel
                const float inset = def->size.y * 0.2f * px;
                const float room = def->size.x - def->size.y * 0.4f;
                float fit =
                    fit_font_size(metrics(), *label.text, def->label_size, true, room, def->size.y);
                // The size is also fitted to a second text under the same limits and the smaller
                // one taken, so labels that name each other can share one size.
                if (!def->label_size_with.empty())
                    fit =
                        std::min(fit, fit_font_size(metrics(), strings_.text(def->label_size_with),
                                                    def->label_size, true, room, def->size.y));
                label.font_size = px * fit;
                label.x += inset, label.w -= 2 * inset;
                items.push_back({key, label});
            }
        }
        if (auto* t = o.has_kind(Object::kText) ? o.get_component<Text>() : nullptr;
            t && t->enabled() && !t->text.empty()) {
            DrawItem d;
            d.kind = DrawItem::Kind::Text;
            place(d, lx0, ly0, lw, lh);
            // The item points at the component's own string, so the list must be used before that
            // text changes or the object is freed.
            d.text = &t->text;
            d.color = t->color;
            // The size is fitted in local units against the unscaled box, then brought to stage
            // pixels with the same factor as the box's height.
            d.font_size = t->fitted_size(lw, lh) * m.scale_y() * k;
            d.align = t->alignment;
            d.bold = t->bold;
            items.push_back({key, d});
        }
        if (auto* l = o.has_kind(Object::kLinkText) ? o.get_component<LinkText>() : nullptr;
            l && l->enabled()) {
            const float sc = m.scale_y() * k;
            for (const auto& piece : l->layout(lw)) {
                DrawItem d;
                d.kind = DrawItem::Kind::Text;
                const float line_h = l->laid_size() * 1.3f;
                place(d, lx0 + piece.x, ly0 + lh - piece.y - line_h, piece.w, line_h);
                d.text = &piece.text;
                d.color = piece.link.empty() ? l->color : l->linkColor;
                d.font_size = l->laid_size() * sc;
                d.align = TextAlign::Left;
                d.bold = !piece.link.empty();
                // layout() has already broken the text into placed pieces, and wrapping again
                // would shift them.
                d.wrap = false;
                items.push_back({key, d});
            }
        }
    });
    // The sort must be stable: items of one object can share a key and have to keep the order they
    // were added in, so that a picture's label stays above the picture.
    std::stable_sort(items.begin(), items.end(),
                     [](const Pending& a, const Pending& b) { return a.key < b.key; });
    out.items.reserve(items.size());
    for (auto& p : items) out.items.push_back(p.item);
}

}  // namespace tt
