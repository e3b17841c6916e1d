/*
 * Runs the lifecycle of components and keeps the object tree. Activity flows downwards:
 * set_active, set_parent and adopt_child end in refresh_active, which sends awake, on_enable and
 * on_disable to the components and then goes on to the children. A component's enable_signalled_
 * flag pairs each on_enable with one on_disable, whichever of set_enabled, refresh_active or
 * add_component sends it. Hooks may change the tree while it is being walked, so the walks hold
 * lifetime tokens and look at them again after a hook.
 */
#include "Object.h"

#include <algorithm>

#include "Engine.h"

namespace tt {

// The table is a hash map, so the names are sorted to give the same order in every run.
std::vector<std::string> Ops::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : ops_) out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

// ---- Component ---------------------------------------------------------------------------

Engine& Component::engine() const {
    return object_->engine();
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroy_pending_ && object_ && object_->active_in_hierarchy();
}

// Records the wish even when the object is inactive; refresh_active then sends on_enable once the
// object wakes.
void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || !object_->active_in_hierarchy() || destroy_pending_) return;
    if (on && !enable_signalled_) {
        // Set before the hook runs, so a set_enabled(false) from inside on_enable finds it set and
        // sends the matching on_disable.
        enable_signalled_ = true;
        on_enable();
        if (!started_) engine().queue_start(this);
    } else if (!on && enable_signalled_) {
        enable_signalled_ = false;
        on_disable();
    }
}

// Built on first use and kept, so operations() runs once for each component.
const Ops& Component::ops() {
    if (!ops_) {
        ops_ = std::make_unique<Ops>();
        operations(*ops_);
    }
    return *ops_;
}

bool Component::call(const std::string& op) {
    const Ops::Op* o = ops().find(op);
    if (!o || o->kind != Ops::Kind::Plain) return false;
    auto fn = o->plain;  // the call may destroy this component's table
    fn();
    return true;
}

bool Component::call(const std::string& op, Object* arg) {
    const Ops::Op* o = ops().find(op);
    if (!o || o->kind != Ops::Kind::Object) return false;
    auto fn = o->with_object;
    fn(arg);
    return true;
}

bool Component::call(const std::string& op, const std::string& arg) {
    const Ops::Op* o = ops().find(op);
    if (!o || o->kind != Ops::Kind::String) return false;
    auto fn = o->with_string;
    fn(arg);
    return true;
}

void Component::invoke(const std::string& op, float delay) {
    Engine& e = engine();
    e.scheduler().invoke(*this, op, delay, e.scheduler().clock(e.time().time));
}

void Component::cancel_invoke(const std::string& op) {
    engine().scheduler().cancel(*this, op);
}

bool Component::is_invoking(const std::string& op) const {
    return engine().scheduler().pending(*this, op);
}

// ---- Object ------------------------------------------------------------------------------

Object::Object(Engine& engine, std::string name)
    : engine_(&engine), id_(engine.next_object_id()), name_(std::move(name)) {
    engine.object_born();
}

Object::~Object() {
    // Children first, then our components, so nothing outlives what it belongs to.
    children_.clear();
    for (auto& c : components_) engine_->unregister_component(c.get());
    components_.clear();
    engine_->object_died();
}

// A root has no parent to ask, so being in a scene (a slot other than 0) counts as an active
// parent. An object still under construction therefore runs no hooks.
void Object::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : scene_slot_ != 0;
    refresh_active(parent_active);
}

// Works out the new state and stops when it is unchanged, which also spares the whole subtree.
// Components are handled before children, so a parent's awake comes before its children's.
void Object::refresh_active(bool parent_active) {
    const bool now = parent_active && active_self_ && !destroy_pending_;
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    auto life = token();
    // A hook may add or remove components or children: walk snapshots and check liveness.
    std::vector<std::pair<Component*, std::weak_ptr<char>>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.emplace_back(c.get(), c->token());
    for (auto& [c, alive] : comps) {
        // When a hook has switched this object the other way, the nested refresh_active has
        // already dealt with the components, and going on would signal them twice.
        if (alive.expired() || life.expired() || active_in_hierarchy_ != now) break;
        if (c->destroy_pending_) continue;
        if (now) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
                if (alive.expired() || !active_in_hierarchy_) continue;
            }
            if (c->enabled_ && !c->enable_signalled_) {
                c->enable_signalled_ = true;
                c->on_enable();
                if (!c->started_ && !alive.expired()) engine_->queue_start(c);
            }
        } else if (c->enable_signalled_) {
            c->enable_signalled_ = false;
            c->on_disable();
        }
    }
    if (life.expired() || active_in_hierarchy_ != now) return;
    if (!now)
        for (auto& c : components_) engine_->scheduler().end_sequences(*c);
    // Another snapshot, because a hook in one child may move or destroy its siblings; a child that
    // now has another parent is left to that parent.
    std::vector<std::pair<Object*, std::weak_ptr<char>>> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.emplace_back(ch.get(), ch->token());
    for (auto& [ch, alive] : kids) {
        if (alive.expired() || ch->parent_ != this) continue;
        ch->refresh_active(active_in_hierarchy_);
    }
}

// Refuses a move to the same parent, to itself or below itself, since the last two would make a
// cycle that owns itself. The world matrix is taken before the object is detached, while its old
// parents still count.
void Object::set_parent(Object* p, bool keep_world) {
    if (p == parent_ || p == this || (p && p->is_descendant_of(this))) return;
    const Affine world = world_matrix();
    std::unique_ptr<Object> self;
    if (parent_)
        self = parent_->release_child(this);
    else if (scene_slot_ != 0)
        self = engine_->release_root(this);
    else
        return;  // not in a scene: the builder owns it
    // Solves parent * local = world for local. Under a parent at x 10 with scale 2, an object at
    // world x 14 gets local x 2.
    if (keep_world) {
        const Affine local = (p ? p->world_matrix().inverse() : Affine{}) * world;
        position_ = {local.tx, local.ty, local.tz};
        const float sx = local.scale_x(), sy = local.scale_y();
        scale_ = {sx, sy, scale_.z};
        rotation_.z = local.rotation_deg();
    }
    if (p)
        p->adopt_child(std::move(self));
    else
        engine_->add_root(std::move(self));
}

std::unique_ptr<Object> Object::release_child(Object* c) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == c) {
            std::unique_ptr<Object> out = std::move(*it);
            children_.erase(it);
            out->parent_ = nullptr;
            return out;
        }
    }
    return nullptr;
}

// Takes ownership and inserts at the given place, or at the end when the place is past it, as the
// default SIZE_MAX is.
void Object::adopt_child(std::unique_ptr<Object> c, size_t at) {
    Object* raw = c.get();
    raw->parent_ = this;
    if (at >= children_.size())
        children_.push_back(std::move(c));
    else
        children_.insert(children_.begin() + static_cast<long>(at), std::move(c));
    // The whole subtree takes this object's slot before refresh_active runs, so hooks already see
    // the right scene.
    if (scene_slot_ != 0 || raw->scene_slot_ != 0) {
        std::function<void(Object*)> mark = [&](Object* o) {
            o->scene_slot_ = scene_slot_;
            for (auto& ch : o->children_) mark(ch.get());
        };
        mark(raw);
    }
    raw->refresh_active(active_in_hierarchy_);
}

// An empty path gives the object itself, and empty parts are skipped, so "a//b" equals "a/b". ".."
// climbs one level and gives nullptr above a root. Among equal names the first child not awaiting
// destruction wins.
Object* Object::find(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const Object* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part && !ch->destroy_pending_) {
                next = ch.get();
                break;
            }
        cur = next;
    }
    return const_cast<Object*>(cur);
}

// An object counts as its own descendant.
bool Object::is_descendant_of(const Object* o) const {
    for (const Object* p = this; p; p = p->parent_)
        if (p == o) return true;
    return false;
}

size_t Object::sibling_index() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return i;
    return 0;
}

// Computed anew on each call by walking to the root, so a change to a parent needs no notice to
// its children.
Affine Object::world_matrix() const {
    Affine m = local_matrix();
    for (const Object* p = parent_; p; p = p->parent_) m = p->local_matrix() * m;
    return m;
}

Vec3 Object::world_position() const {
    const Affine m = world_matrix();
    return {m.tx, m.ty, m.tz};
}

// For a root, local and world are the same. Under a parent with zero scale the inverse is all
// zero, and local x and y become 0.
void Object::set_world_position(Vec3 p) {
    if (!parent_) {
        position_ = p;
        return;
    }
    const Affine inv = parent_->world_matrix().inverse();
    position_ = inv.apply(p);
}

// On an active object awake and on_enable run before this returns; on an inactive one they wait
// for refresh_active. The component is registered and in the list first, so its own awake can find
// it.
Component* Object::add_component(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->attach(this);
    components_.push_back(std::move(c));
    engine_->register_component(raw);
    if (active_in_hierarchy_) {
        auto alive = raw->token();
        raw->awoken_ = true;
        raw->awake();
        if (!alive.expired() && raw->enabled_ && active_in_hierarchy_ && !raw->enable_signalled_) {
            raw->enable_signalled_ = true;
            raw->on_enable();
            if (!alive.expired()) engine_->queue_start(raw);
        }
    }
    return raw;
}

size_t Object::component_index(const Component* c) const {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i].get() == c) return i;
    return SIZE_MAX;
}

// Unregisters before erasing, because erasing destroys the component and the engine must not keep
// its pointer. Sends no hooks.
void Object::remove_component(Component* c) {
    for (auto it = components_.begin(); it != components_.end(); ++it)
        if (it->get() == c) {
            engine_->unregister_component(c);
            components_.erase(it);
            return;
        }
}

}  // namespace tt
