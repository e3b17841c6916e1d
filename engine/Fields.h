#pragma once
// Fields are described once per component, in `describe`. The same list drives loading from
// scene data, cloning and dumping the live state, so no field is ever listed twice.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Binding.h"
#include "Math.h"
#include "Ref.h"
#include "Signal.h"

namespace tt {

class Object;
class Component;
class Describer;

// ---- the field visitor ---------------------------------------------------------------------

struct FieldInfo {
    const char* name;
    bool persistent;        // true: scene data, cloned; false: working state, only dumped
    bool required = false;  // a reference or sprite the scene must fill (see Describer::required)
};

class ListAccess {
  public:
    virtual ~ListAccess() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    virtual void visit(size_t i, Describer& d) = 0;  // describes element i under the name ""
};

class RecordAccess {
  public:
    virtual ~RecordAccess() = default;
    virtual void describe(Describer& d) = 0;
};

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void on_int(const FieldInfo&, int32_t&) = 0;
    virtual void on_float(const FieldInfo&, float&) = 0;
    virtual void on_bool(const FieldInfo&, bool&) = 0;
    virtual void on_string(const FieldInfo&, std::string&) = 0;
    virtual void on_vec2(const FieldInfo&, Vec2&) = 0;
    virtual void on_vec3(const FieldInfo&, Vec3&) = 0;
    virtual void on_color(const FieldInfo&, Color&) = 0;
    virtual void on_enum(const FieldInfo&, int32_t&, std::span<const char* const> names) = 0;
    virtual void on_ref(const FieldInfo&, RefBase&) = 0;
    virtual void on_sprite(const FieldInfo&, SpriteRef&) = 0;
    virtual void on_clip(const FieldInfo&, ClipRef&) = 0;
    virtual void on_binding(const FieldInfo&, Binding&) = 0;
    virtual void on_list(const FieldInfo&, ListAccess&) = 0;
    virtual void on_record(const FieldInfo&, RecordAccess&) = 0;
};

// Records (plain structs in lists, such as a link's name and address) describe themselves too.
template <class T>
concept Describable = requires(T t, Describer& d) {
    t.describe(d);
};

class Describer {
  public:
    explicit Describer(FieldVisitor& v, bool persistent = true) : v_(v), persistent_(persistent) {}

    // Scene data: loaded, cloned and dumped.
    template <class T>
    Describer& operator()(const char* name, T& value) {
        visit({name, persistent_}, value);
        return *this;
    }
    // Scene data the component cannot do without: the loader refuses a scene that leaves such a
    // reference or sprite empty, and then runs none of the component's own validate().
    template <class T>
    Describer& required(const char* name, T& value) {
        visit({name, persistent_, true}, value);
        return *this;
    }
    // Working state: dumped only.
    template <class T>
    Describer& state(const char* name, T& value) {
        visit({name, false}, value);
        return *this;
    }
    template <class E>
    Describer& enumeration(const char* name, E& value, std::span<const char* const> names) {
        static_assert(sizeof(E) == sizeof(int32_t));
        v_.on_enum({name, persistent_}, reinterpret_cast<int32_t&>(value), names);
        return *this;
    }
    FieldVisitor& visitor() { return v_; }

    void visit(const FieldInfo& f, int32_t& v) { v_.on_int(f, v); }
    void visit(const FieldInfo& f, float& v) { v_.on_float(f, v); }
    void visit(const FieldInfo& f, bool& v) { v_.on_bool(f, v); }
    void visit(const FieldInfo& f, std::string& v) { v_.on_string(f, v); }
    void visit(const FieldInfo& f, Vec2& v) { v_.on_vec2(f, v); }
    void visit(const FieldInfo& f, Vec3& v) { v_.on_vec3(f, v); }
    void visit(const FieldInfo& f, Color& v) { v_.on_color(f, v); }
    void visit(const FieldInfo& f, RefBase& v) { v_.on_ref(f, v); }
    void visit(const FieldInfo& f, SpriteRef& v) { v_.on_sprite(f, v); }
    void visit(const FieldInfo& f, ClipRef& v) { v_.on_clip(f, v); }
    void visit(const FieldInfo& f, Binding& v) { v_.on_binding(f, v); }
    template <class E>
    requires std::is_enum_v<E>
    void visit(const FieldInfo& f, E& v) {
        static_assert(sizeof(E) == sizeof(int32_t));
        v_.on_enum(f, reinterpret_cast<int32_t&>(v), {});
    }
    template <Describable R>
    void visit(const FieldInfo& f, R& r) {
        struct Access : RecordAccess {
            R& r;
            explicit Access(R& x) : r(x) {}
            void describe(Describer& d) override { r.describe(d); }
        } a(r);
        v_.on_record(f, a);
    }
    template <class T>
    void visit(const FieldInfo& f, std::vector<T>& list) {
        struct Access : ListAccess {
            std::vector<T>& l;
            bool persistent;
            Access(std::vector<T>& x, bool p) : l(x), persistent(p) {}
            size_t size() const override { return l.size(); }
            void resize(size_t n) override { l.resize(n); }
            void visit(size_t i, Describer& d) override { d.visit({"", persistent}, l[i]); }
        } a(list, f.persistent);
        v_.on_list(f, a);
    }
    // Grids such as a basket table are working state: dumped as arrays of arrays.
    template <class T>
    void visit(const FieldInfo& f, std::vector<std::vector<T>>& grid) {
        struct Access : ListAccess {
            std::vector<std::vector<T>>& g;
            explicit Access(std::vector<std::vector<T>>& x) : g(x) {}
            size_t size() const override { return g.size(); }
            void resize(size_t n) override { g.resize(n); }
            void visit(size_t i, Describer& d) override { d.visit({"", false}, g[i]); }
        } a(grid);
        v_.on_list(f, a);
    }

  private:
    FieldVisitor& v_;
    bool persistent_;
};

}  // namespace tt
