// Cloning: the source's fields are read onto a tape in describe order and written back into
// the fresh components in the same order. References into the copied subtree are remapped.
#include <unordered_map>
#include <variant>

#include "Engine.h"

namespace tt {

namespace {

// A reference as the source holds it. A null component means the reference is to the object alone.
// The pointers are remapped on reading, not here.
struct RefValue {
    Object* object;
    Component* component;
};
// Goes on the tape ahead of a list's elements, so the reader can size its own list before visiting
// them.
struct ListMark {
    size_t size;
};
using TapeValue = std::variant<int32_t, float, bool, std::string, Vec2, Vec3, Color, RefValue,
                               SpriteRef, ClipRef, Binding, ListMark>;

// Flattens one component onto the tape. Enums travel as int32_t, and a field that is not
// persistent leaves no entry, neither for itself nor for what a list or record holds.
class TapeWriter : public FieldVisitor {
  public:
    explicit TapeWriter(std::vector<TapeValue>& t) : tape_(t) {}
    void on_int(const FieldInfo& f, int32_t& v) override { put(f, v); }
    void on_float(const FieldInfo& f, float& v) override { put(f, v); }
    void on_bool(const FieldInfo& f, bool& v) override { put(f, v); }
    void on_string(const FieldInfo& f, std::string& v) override { put(f, v); }
    void on_vec2(const FieldInfo& f, Vec2& v) override { put(f, v); }
    void on_vec3(const FieldInfo& f, Vec3& v) override { put(f, v); }
    void on_color(const FieldInfo& f, Color& v) override { put(f, v); }
    void on_enum(const FieldInfo& f, int32_t& v, std::span<const char* const>) override {
        put(f, v);
    }
    void on_ref(const FieldInfo& f, RefBase& r) override {
        put(f, RefValue{r.object(), r.component()});
    }
    void on_sprite(const FieldInfo& f, SpriteRef& v) override { put(f, v); }
    void on_clip(const FieldInfo& f, ClipRef& v) override { put(f, v); }
    void on_binding(const FieldInfo& f, Binding& v) override { put(f, v); }
    void on_list(const FieldInfo& f, ListAccess& l) override {
        if (!f.persistent) return;
        tape_.emplace_back(ListMark{l.size()});
        Describer d(*this);
        for (size_t i = 0; i < l.size(); ++i) l.visit(i, d);
    }
    // No mark is needed: the record's fields follow straight on, and the reader descends into the
    // same record at the same point.
    void on_record(const FieldInfo& f, RecordAccess& r) override {
        if (!f.persistent) return;
        Describer d(*this);
        r.describe(d);
    }

  private:
    template <class T>
    void put(const FieldInfo& f, const T& v) {
        if (f.persistent) tape_.emplace_back(v);
    }
    std::vector<TapeValue>& tape_;
};

// Consumes the tape by position, with no field names to check, so source and copy must describe
// the same persistent fields in the same order. One field skipped on one side only would shift the
// values after it.
class TapeReader : public FieldVisitor {
  public:
    TapeReader(const std::vector<TapeValue>& t,
               const std::unordered_map<const Object*, Object*>& map)
        : tape_(t), map_(map) {}
    void on_int(const FieldInfo& f, int32_t& v) override { take(f, v); }
    void on_float(const FieldInfo& f, float& v) override { take(f, v); }
    void on_bool(const FieldInfo& f, bool& v) override { take(f, v); }
    void on_string(const FieldInfo& f, std::string& v) override { take(f, v); }
    void on_vec2(const FieldInfo& f, Vec2& v) override { take(f, v); }
    void on_vec3(const FieldInfo& f, Vec3& v) override { take(f, v); }
    void on_color(const FieldInfo& f, Color& v) override { take(f, v); }
    void on_enum(const FieldInfo& f, int32_t& v, std::span<const char* const>) override {
        take(f, v);
    }
    void on_sprite(const FieldInfo& f, SpriteRef& v) override { take(f, v); }
    void on_clip(const FieldInfo& f, ClipRef& v) override { take(f, v); }
    void on_ref(const FieldInfo& f, RefBase& r) override {
        if (!f.persistent) return;
        const RefValue v = std::get<RefValue>(tape_[pos_++]);
        remap(v, r);
    }
    void on_binding(const FieldInfo& f, Binding& b) override {
        if (!f.persistent) return;
        b = std::get<Binding>(tape_[pos_++]);
        // The calls just copied still hold the source's pointers. A target or argument inside the
        // copied subtree is switched to its counterpart; one outside it, or null, stays as copied.
        for (auto& call : b.calls) {
            if (Object* t = mapped(call.target.get())) call.target.assign(t);
            if (Object* a = mapped(call.object_arg.get())) call.object_arg.assign(a);
        }
    }
    void on_list(const FieldInfo& f, ListAccess& l) override {
        if (!f.persistent) return;
        // Must come before the loop, which runs to l.size(): a source list of 3 makes the copy's
        // list 3 long, whatever length the fresh component began with.
        l.resize(std::get<ListMark>(tape_[pos_++]).size);
        Describer d(*this);
        for (size_t i = 0; i < l.size(); ++i) l.visit(i, d);
    }
    void on_record(const FieldInfo& f, RecordAccess& r) override {
        if (!f.persistent) return;
        Describer d(*this);
        r.describe(d);
    }

  private:
    // std::get throws if the entry is of another type, so a mismatch between types stops the
    // clone; two swapped fields of one type would go unnoticed.
    template <class T>
    void take(const FieldInfo& f, T& v) {
        if (f.persistent) v = std::get<T>(tape_[pos_++]);
    }
    Object* mapped(Object* o) const {
        if (!o) return nullptr;
        auto it = map_.find(o);
        return it == map_.end() ? nullptr : it->second;
    }
    void remap(const RefValue& v, RefBase& r) {
        Object* inside = mapped(v.object);
        if (!inside) {
            // Points outside the copy: keep pointing at the original.
            if (v.component)
                r.assign_component(v.component);
            else
                r.assign(v.object);
            return;
        }
        if (v.component) {
            const size_t idx = v.object->component_index(v.component);
            if (idx < inside->components().size()) {
                r.assign_component(inside->components()[idx].get());
                return;
            }
        }
        // Reached by plain object references, and by a component whose index lies past the end of
        // the copy's components.
        r.assign(inside);
    }
    const std::vector<TapeValue>& tape_;
    const std::unordered_map<const Object*, Object*>& map_;
    size_t pos_ = 0;
};

// Builds the tree without field values and notes each source and copy component in pairs. Fields
// have to wait because a reference may name an object visited later, and the map is complete only
// when the outermost call returns.
std::unique_ptr<Object> copy_tree(Engine& e, const Object& src,
                                  std::unordered_map<const Object*, Object*>& map,
                                  std::vector<std::pair<Component*, Component*>>& pairs) {
    auto dst = std::make_unique<Object>(e, src.name());
    map[&src] = dst.get();
    dst->set_tag(src.tag());
    dst->set_local_position(src.local_position());
    dst->set_local_scale(src.local_scale());
    dst->set_local_rotation(src.local_rotation());
    if (!src.active_self()) dst->set_active(false);
    for (auto& c : src.components()) {
        if (c->destroyed()) continue;
        auto fresh = e.registry().create(c->type_name());
        if (!fresh) continue;  // a type made in code only: nothing to copy it from
        fresh->enabled_ = c->enabled();
        Component* raw = dst->add_component(std::move(fresh));
        pairs.emplace_back(c.get(), raw);
    }
    // A destroyed child is left out with its whole subtree, so references to it find no map entry
    // and keep their original target.
    for (auto& ch : src.children())
        if (!ch->destroyed()) dst->adopt_child(copy_tree(e, *ch, map, pairs));
    return dst;
}

}  // namespace

// Copies the tree, then the fields, and attaches the copy last, so the parent or the root list
// receives it with its fields written. The returned pointer does not own the object.
Object* Engine::instantiate(const Object& original, Object* parent) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;
    std::unique_ptr<Object> copy = copy_tree(*this, original, map, pairs);
    for (auto& [from, to] : pairs) {
        // Each pair gets its own tape and reader, so reading starts at entry 0 for each component.
        std::vector<TapeValue> tape;
        TapeWriter w(tape);
        Describer dw(w);
        from->describe(dw);
        TapeReader r(tape, map);
        Describer dr(r);
        to->describe(dr);
    }
    copy->set_name(original.name() + "(Clone)");
    Object* raw = copy.get();
    if (parent)
        parent->adopt_child(std::move(copy));
    else
        add_root(std::move(copy));
    return raw;
}

}  // namespace tt
