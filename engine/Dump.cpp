// The live scenes as JSON, for debugging and for tests and tools (format in DESIGN.md).
#include "Dump.h"

#include "Engine.h"

namespace tt {

// The loop climbs from the object to its root and puts each name in front, so the root's name ends
// up first. Null gives an empty string, which is how on_binding writes a call whose target or
// argument refers to nothing.
std::string path_of(const Object* o) {
    if (!o) return {};
    std::string p;
    for (const Object* x = o; x; x = x->parent()) p = "/" + x->name() + p;
    return p;
}

namespace {

nlohmann::json color_json(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Writes the fields a Describer reports into out_, keyed by field name. It keeps references to the
// engine and the JSON value, so both must outlive it, and it reads the values without changing
// them.
class DumpVisitor : public FieldVisitor {
  public:
    DumpVisitor(const Engine& e, nlohmann::json& out) : e_(e), out_(out) {}
    void on_int(const FieldInfo& f, int32_t& v) override { put(f, v); }
    void on_float(const FieldInfo& f, float& v) override { put(f, v); }
    void on_bool(const FieldInfo& f, bool& v) override { put(f, v); }
    void on_string(const FieldInfo& f, std::string& v) override { put(f, v); }
    void on_vec2(const FieldInfo& f, Vec2& v) override { put(f, nlohmann::json{v.x, v.y}); }
    void on_vec3(const FieldInfo& f, Vec3& v) override { put(f, nlohmann::json{v.x, v.y, v.z}); }
    void on_color(const FieldInfo& f, Color& v) override { put(f, color_json(v)); }
    void on_enum(const FieldInfo& f, int32_t& v, std::span<const char* const> names) override {
        // The test for a negative value comes first because the cast would turn it into a huge
        // index. With three names, 2 gives the third name and 3 is written as the number itself.
        if (v >= 0 && static_cast<size_t>(v) < names.size())
            put(f, names[static_cast<size_t>(v)]);
        else
            put(f, v);
    }
    void on_ref(const FieldInfo& f, RefBase& r) override {
        if (Object* o = r.object())
            put(f, path_of(o));
        else
            put(f, nullptr);
    }
    void on_sprite(const FieldInfo& f, SpriteRef& s) override {
        // An id is looked up only while it lies inside the engine's table; an unset or
        // out-of-range one becomes null. on_clip works the same way.
        if (s && static_cast<size_t>(s.id) < e_.sprites_size())
            put(f, e_.sprite_name(s.id));
        else
            put(f, nullptr);
    }
    void on_clip(const FieldInfo& f, ClipRef& c) override {
        if (c && static_cast<size_t>(c.id) < e_.clips_size())
            put(f, e_.clip_name(c.id));
        else
            put(f, nullptr);
    }
    void on_binding(const FieldInfo& f, Binding& b) override {
        nlohmann::json arr = nlohmann::json::array();
        for (auto& call : b.calls) {
            nlohmann::json c{{"target", path_of(call.target.get())}, {"op", call.op}};
            // "component" and "arg" appear only when the call has them, so a reader must treat a
            // missing key as not set.
            if (!call.component.empty()) c["component"] = call.component;
            if (call.arg == BoundCall::Arg::Object) c["arg"] = path_of(call.object_arg.get());
            if (call.arg == BoundCall::Arg::String) c["arg"] = call.string_arg;
            arr.push_back(c);
        }
        put(f, arr);
    }
    void on_list(const FieldInfo& f, ListAccess& l) override {
        nlohmann::json arr = nlohmann::json::array();
        for (size_t i = 0; i < l.size(); ++i) {
            // The slot starts as null and put() turns it into an object at the first field, so an
            // element that reports no field stays null in the array.
            nlohmann::json slot;
            DumpVisitor inner(e_, slot);
            Describer d(inner);
            l.visit(i, d);
            arr.push_back(slot.is_object() && slot.contains("") ? slot[""] : slot);
        }
        put(f, arr);
    }
    void on_record(const FieldInfo& f, RecordAccess& r) override {
        // Starting from an object makes a record without fields come out as {} and not as null.
        nlohmann::json rec = nlohmann::json::object();
        DumpVisitor inner(e_, rec);
        Describer d(inner);
        r.describe(d);
        put(f, rec);
    }

  private:
    template <class T>
    void put(const FieldInfo& f, T&& v) {
        if (!out_.is_object()) out_ = nlohmann::json::object();
        out_[f.name] = std::forward<T>(v);
    }
    const Engine& e_;
    nlohmann::json& out_;
};

// Recurses through the live children; a destroyed child is left out with its whole subtree. The
// position is the local one, while "stage" is in stage pixels and is missing when stage_rect finds
// no rectangle, sprite or collider to measure.
nlohmann::json dump_object(const Engine& e, const Object& o) {
    nlohmann::json j;
    j["name"] = o.name();
    j["id"] = o.id();
    j["tag"] = o.tag();
    j["active"] = o.active_self();
    const Vec3 p = o.local_position();
    j["position"] = {p.x, p.y, p.z};
    // Where it is drawn, for measuring what a finger meets.
    if (Engine::StageRect r; e.stage_rect(o, r))
        j["stage"] = {
            {"centre", {r.centre.x, r.centre.y}}, {"size", {r.w, r.h}}, {"angle", r.angle}};
    nlohmann::json comps = nlohmann::json::array();
    for (auto& c : o.components()) {
        nlohmann::json fields = nlohmann::json::object();
        DumpVisitor v(e, fields);
        Describer d(v);
        c->describe(d);
        comps.push_back({{"type", c->type_name()}, {"enabled", c->enabled()}, {"fields", fields}});
    }
    j["components"] = comps;
    nlohmann::json kids = nlohmann::json::array();
    for (auto& ch : o.children())
        if (!ch->destroyed()) kids.push_back(dump_object(e, *ch));
    j["children"] = kids;
    return j;
}

}  // namespace

// Gives the same "fields" value that dump_object writes for a component, without its type and
// enabled flag.
nlohmann::json dump_component_fields(const Engine& e, Component& c) {
    nlohmann::json fields = nlohmann::json::object();
    DumpVisitor v(e, fields);
    Describer d(v);
    c.describe(d);
    return fields;
}

nlohmann::json Engine::dump() const {
    nlohmann::json scenes = nlohmann::json::array();
    auto one = [&](const Scene& s) {
        nlohmann::json objs = nlohmann::json::array();
        for (auto& r : s.roots)
            if (!r->destroyed()) objs.push_back(dump_object(*this, *r));
        scenes.push_back({{"name", s.name}, {"buildIndex", s.build_index}, {"objects", objs}});
    };
    // The active scene comes first and the persistent one second, the order in which the engine's
    // own searches walk them.
    one(scene_);
    one(persistent_);
    nlohmann::json touch = nlohmann::json::array();
    // The list keeps the order of touchables(), frontmost first. Without a handler, "handler" is
    // null and "path" falls back to the object that was hit.
    for (const Touchable& t : touchables())
        touch.push_back({{"object", t.object->id()},
                         {"handler", t.handler ? nlohmann::json(t.handler->id()) : nullptr},
                         {"path", path_of(t.handler ? t.handler : t.object)},
                         {"box", {t.x, t.y, t.w, t.h}}});
    return {{"time", time_.time},
            {"timeScale", time_.scale},
            {"scenes", scenes},
            {"touchables", touch}};
}

}  // namespace tt
