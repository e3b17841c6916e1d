// Reading a component's fields from scene data: each field its description names, checked
// against its kind (numbers, vectors, colours, references, sprites, clips, lists, records and
// bound calls), and every key it does not know reported.
#include "FieldReader.h"

#include <climits>
#include <cmath>
#include <set>

#include "Audio.h"
#include "Engine.h"
#include "JsonPointer.h"
#include "Object.h"
#include "SceneLoader.h"

namespace tt {

using nlohmann::json;

// On failure `out` is left untouched, so a caller can keep its earlier value. `fill_z` also
// decides what a lone number means: 2 with `fill_z` 1 gives (2, 2, 2), a uniform value, while 2
// with `fill_z` 0 gives (2, 2, 0).
bool read_vec3(const json& v, Vec3& out, float fill_z) {
    if (v.is_number()) {
        const float f = v.get<float>();
        out = {f, f, fill_z == 1 ? f : fill_z};
        return true;
    }
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
    // Every element is checked before any is converted, because `get<float>()` throws on a value
    // that is not a number.
    for (auto& x : v)
        if (!x.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : fill_z};
    return true;
}

namespace {

// Keys that start with an underscore are notes in the data: they are exempt from the unknown-key
// errors, both in field objects and in bound calls.
bool comment(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

// Works in one of two modes. With `obj_` set, a field is looked up by its name; with `value_` set,
// the reader stands for a single list element and the name is ignored. Lists and records are read
// by nested readers that extend the JSON pointer, so an error names the exact spot. Errors go to
// the host and reading carries on, so one pass can report several.
class Reader : public FieldVisitor {
  public:
    Reader(FieldReaderHost& im, Object* owner, const json* obj, const json* value, std::string file,
           std::string ptr)
        : im_(im),
          owner_(owner),
          obj_(obj),
          value_(value),
          file_(std::move(file)),
          ptr_(std::move(ptr)) {}
    // Names found in `obj_`, whether or not their values were good. `report_unknown` takes every
    // other key for a mistake, so it must run after the description has been walked.
    std::set<std::string> used;

    void on_int(const FieldInfo& f, int32_t& v) override {
        with(f, [&](const json& j, const std::string& p) {
            // The range is tested at 64 bits before narrowing, so 3000000000 is refused instead of
            // wrapping. A number written as 3.0 is a float to the JSON library and is refused too.
            if (j.is_number_integer() && j.get<int64_t>() >= INT32_MIN &&
                j.get<int64_t>() <= INT32_MAX)
                v = static_cast<int32_t>(j.get<int64_t>());
            else
                bad(p, "a 32-bit integer", j);
        });
    }
    void on_float(const FieldInfo& f, float& v) override {
        with(f, [&](const json& j, const std::string& p) {
            if (j.is_number() && std::isfinite(j.get<double>()))
                v = j.get<float>();
            else
                bad(p, "a number", j);
        });
    }
    void on_bool(const FieldInfo& f, bool& v) override {
        with(f, [&](const json& j, const std::string& p) {
            if (j.is_boolean())
                v = j.get<bool>();
            else
                bad(p, "a boolean", j);
        });
    }
    void on_string(const FieldInfo& f, std::string& v) override {
        with(f, [&](const json& j, const std::string& p) {
            if (j.is_string())
                v = j.get<std::string>();
            else
                bad(p, "a string", j);
        });
    }
    void on_vec2(const FieldInfo& f, Vec2& v) override {
        with(f, [&](const json& j, const std::string& p) {
            if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
                v = {j[0].get<float>(), j[1].get<float>()};
            else
                bad(p, "[x, y]", j);
        });
    }
    void on_vec3(const FieldInfo& f, Vec3& v) override {
        with(f, [&](const json& j, const std::string& p) {
            Vec3 x;
            // The lone number is ruled out first because `read_vec3` would accept it: 5 would
            // become (5, 5, 0). Two elements give z = 0.
            if (!j.is_number() && read_vec3(j, x, 0))
                v = x;
            else
                bad(p, "[x, y] or [x, y, z]", j);
        });
    }
    void on_color(const FieldInfo& f, Color& v) override {
        with(f, [&](const json& j, const std::string& p) {
            if (!read_color(j, v))
                bad(p, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] within 0..1", j);
        });
    }
    // Accepts a name or its index. The position in `names` is stored as the enum's value, so the
    // names must stand in the order of the enumerators, counting from 0.
    void on_enum(const FieldInfo& f, int32_t& v, std::span<const char* const> names) override {
        with(f, [&](const json& j, const std::string& p) {
            if (j.is_string()) {
                for (size_t i = 0; i < names.size(); ++i)
                    if (j.get<std::string>() == names[i]) {
                        v = static_cast<int32_t>(i);
                        return;
                    }
                std::string all;
                for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
                bad(p, "one of " + all, j);
            } else if (j.is_number_integer() && j.get<int64_t>() >= 0 &&
                       (names.empty() || j.get<int64_t>() < static_cast<int64_t>(names.size())) &&
                       j.get<int64_t>() <= INT32_MAX) {
                v = static_cast<int32_t>(j.get<int64_t>());
            } else {
                bad(p, names.empty() ? "an enumeration value" : "a name or index within range", j);
            }
        });
    }
    void on_ref(const FieldInfo& f, RefBase& r) override {
        with(f, [&](const json& j, const std::string& p) {
            // An explicit null empties the reference, whereas leaving the key out keeps whatever
            // the component already held.
            if (j.is_null()) {
                r.reset();
                return;
            }
            if (!j.is_string()) return bad(p, "a path to an object", j);
            // The path is looked up right here and not retried later, so the target must already
            // be findable when the fields are read.
            Object* o = im_.resolve(owner_, j.get<std::string>());
            if (!o)
                return im_.fail(
                    file_, p, "expected an object at \"" + j.get<std::string>() + "\", found none");
            // The object exists but does not provide the type this reference wants; the message
            // names that type to tell the case apart from a wrong path.
            if (!r.assign(o))
                im_.fail(file_, p,
                         std::string("expected an object with a ") + r.wanted_type() + " at \"" +
                             j.get<std::string>() + "\", found none");
        });
    }
    void on_sprite(const FieldInfo& f, SpriteRef& s) override {
        with(f, [&](const json& j, const std::string& p) {
            if (j.is_null()) {
                s = {};
                return;
            }
            // The type test guards `get<std::string>()`, which throws on other kinds. A value that
            // is not a string and a name that is not found therefore end in the same error.
            auto id =
                j.is_string() ? im_.engine().sprites().find(j.get<std::string>()) : std::nullopt;
            if (id)
                s.id = *id;
            else
                bad(p, "a sprite named in sprites.json", j);
        });
    }
    void on_clip(const FieldInfo& f, ClipRef& c) override {
        with(f, [&](const json& j, const std::string& p) {
            if (j.is_null()) {
                c = {};
                return;
            }
            auto id =
                j.is_string() ? im_.engine().clips().find(j.get<std::string>()) : std::nullopt;
            if (id)
                c.id = *id;
            else
                bad(p, "a clip named in sounds.json", j);
        });
    }
    void on_binding(const FieldInfo& f, Binding& b) override {
        with(f, [&](const json& j, const std::string& p) {
            if (!j.is_array()) return bad(p, "an array of calls", j);
            // The data replaces earlier calls instead of adding to them. A faulty entry is
            // reported and left out, so of three entries with a bad middle one, two calls remain
            // and the last moves to index 1.
            b.calls.clear();
            for (size_t i = 0; i < j.size(); ++i) read_call(j[i], p + "/" + std::to_string(i), b);
        });
    }
    void on_list(const FieldInfo& f, ListAccess& l) override {
        with(f, [&](const json& j, const std::string& p) {
            if (!j.is_array()) return bad(p, "an array", j);
            // Sized before the loop because `visit(i)` indexes straight into the list. Unlike a
            // bad call, a bad element keeps its slot, and elements that were already there keep
            // any value the data does not set.
            l.resize(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                // Elements are described under the name "", which no key lookup could serve, so
                // the element itself is handed over as `value_`. If it is a record, `on_record`
                // then opens an object reader on it.
                Reader inner(im_, owner_, nullptr, &j[i], file_, p + "/" + std::to_string(i));
                Describer d(inner);
                l.visit(i, d);
            }
        });
    }
    void on_record(const FieldInfo& f, RecordAccess& r) override {
        with(f, [&](const json& j, const std::string& p) {
            if (!j.is_object()) return bad(p, "an object", j);
            // A fresh reader gives the record its own `used` set, so a key known to the outer
            // object does not excuse the same key in here.
            Reader inner(im_, owner_, &j, nullptr, file_, p);
            Describer d(inner);
            r.describe(d);
            inner.report_unknown("record");
        });
    }

    void report_unknown(const std::string& what) {
        // A reader for a single list element has no keys of its own to check.
        if (!obj_) return;
        for (auto& [key, v] : obj_->items())
            if (!used.count(key) && !comment(key))
                im_.fail(file_, ptr_ + "/" + escape_token(key),
                         "expected a field of " + what + ", found \"" + key + "\"");
    }

  private:
    // The common gate of the `on_` methods: finds the field's JSON value and its pointer, then
    // calls `fn` with both. An absent key is no error; `fn` is not called and the field keeps its
    // default.
    template <class Fn>
    void with(const FieldInfo& f, Fn fn) {
        // Working state is never loaded. Its name is not marked as used either, so scene data that
        // sets it gets an unknown-field error.
        if (!f.persistent) return;
        if (value_) return fn(*value_, ptr_);
        // The `contains` test must come first: `obj_` is const, and the JSON library's const
        // `operator[]` must not be given a missing key.
        if (!obj_ || !obj_->contains(f.name)) return;
        used.insert(f.name);
        fn((*obj_)[f.name], ptr_ + "/" + escape_token(f.name));
    }
    void bad(const std::string& p, const std::string& expected, const json& found) {
        im_.fail(file_, p, "expected " + expected + ", found " + describe_value(found));
    }
    // Writes `c` only once the whole value has passed, so a bad colour leaves the field as it was.
    static bool read_color(const json& j, Color& c) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
            // Each digit is checked because `std::stoi` is more lenient: it would take "+f" or "
            // f" as 15.
            for (size_t i = 1; i < s.size(); ++i)
                if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
            // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because the
            // string has only seven characters.
            auto hex = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f; };
            c = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
            return true;
        }
        if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
        // Starts at 1 so that a three-element array comes out opaque.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            v[i] = j[i].get<float>();
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well.
            if (!(v[i] >= 0 && v[i] <= 1)) return false;
        }
        c = {v[0], v[1], v[2], v[3]};
        return true;
    }
    // Builds the call in a local and appends it only at the end, so every early return drops the
    // whole call. The order matters: the target gives the components to search, and the operation
    // found there decides which argument is allowed.
    void read_call(const json& j, const std::string& p, Binding& b) {
        if (!j.is_object() || !j.contains("op") || !j["op"].is_string())
            return bad(p, "{\"target\": path, \"op\": name}", j);
        // A stray key is reported but does not stop the call from being read.
        for (auto& [key, v] : j.items())
            if (key != "target" && key != "op" && key != "component" && key != "arg" &&
                key != "forward" && !comment(key))
                im_.fail(file_, p + "/" + escape_token(key),
                         "expected target, op, component, arg or forward, found \"" + key + "\"");
        BoundCall call;
        call.op = j["op"].get<std::string>();
        const std::string target =
            j.contains("target") && j["target"].is_string() ? j["target"].get<std::string>() : ".";
        Object* t = im_.resolve(owner_, target);
        if (!t)
            return im_.fail(file_, p + "/target",
                            "expected an object at \"" + target + "\", found none");
        call.target.assign(t);
        if (j.contains("component")) {
            if (!j["component"].is_string())
                return bad(p + "/component", "a component type", j["component"]);
            call.component = j["component"].get<std::string>();
        }
        const Ops::Op* op = nullptr;
        // The first component that has the operation wins. "component" narrows the search to one
        // type, which is how data picks between two components sharing an operation name.
        for (auto& c : t->components()) {
            if (!call.component.empty() && call.component != c->type_name()) continue;
            if ((op = c->ops().find(call.op))) break;
        }
        if (!op) {
            // Lists the operations that would have matched, under the same component filter as the
            // search, so the message shows the valid choices.
            std::string known;
            for (auto& c : t->components())
                if (call.component.empty() || call.component == c->type_name())
                    for (auto& n : c->ops().names()) known += (known.empty() ? "" : ", ") + n;
            return im_.fail(
                file_, p + "/op",
                "expected an operation of \"" + t->name() + "\"" +
                    (known.empty() ? std::string(" (it has none)") : " (" + known + ")") +
                    ", found \"" + call.op + "\"");
        }
        // Checked before `j.value("forward", false)`, which throws when the key is there with
        // another type.
        if (j.contains("forward") && !j["forward"].is_boolean())
            return bad(p + "/forward", "a boolean", j["forward"]);
        const bool forward = j.value("forward", false);
        switch (op->kind) {
            case Ops::Kind::Plain:
                if (j.contains("arg") || forward)
                    return im_.fail(file_, p, "expected no argument for \"" + call.op + "\"");
                call.arg = BoundCall::Arg::None;
                break;
            case Ops::Kind::Object:
                call.arg = BoundCall::Arg::Object;
                // The argument is optional for this kind: without one the call is kept with
                // `object_arg` unset.
                if (j.contains("arg")) {
                    if (!j["arg"].is_string())
                        return bad(p + "/arg", "a path to an object", j["arg"]);
                    Object* a = im_.resolve(owner_, j["arg"].get<std::string>());
                    if (!a)
                        return im_.fail(file_, p + "/arg",
                                        "expected an object at \"" + j["arg"].get<std::string>() +
                                            "\", found none");
                    call.object_arg.assign(a);
                }
                break;
            case Ops::Kind::String:
                // A forwarded call takes its string when it is fired, so none is required here;
                // without `forward`, a string in the data is mandatory.
                if (forward) {
                    call.arg = BoundCall::Arg::Forwarded;
                } else {
                    // The null default gives the error something to describe when "arg" is missing
                    // altogether.
                    if (!j.contains("arg") || !j["arg"].is_string())
                        return bad(p + "/arg", "a string argument", j.value("arg", json()));
                    call.arg = BoundCall::Arg::String;
                    call.string_arg = j["arg"].get<std::string>();
                }
                break;
        }
        b.calls.push_back(std::move(call));
    }

    FieldReaderHost& im_;
    Object* owner_;
    // Borrowed from the caller's JSON, which must outlive the reader. Nested readers set exactly
    // one of the two; if both are null, nothing is read and nothing reported.
    const json* obj_;
    const json* value_;
    std::string file_, ptr_;
};

// The references and sprites a description marks required, found empty.
class MissingRequired : public FieldVisitor {
  public:
    explicit MissingRequired(Validation& v) : v_(v) {}
    bool any = false;
    void on_ref(const FieldInfo& f, RefBase& r) override {
        if (f.required && !r.object()) miss(f, "expected a reference, found none");
    }
    void on_sprite(const FieldInfo& f, SpriteRef& s) override {
        if (f.required && !s) miss(f, "expected a sprite, found none");
    }
    // The visitor interface is pure virtual, so the kinds that cannot be required still need empty
    // bodies. Lists and records are not entered, so a required field inside one is not checked
    // here.
    void on_int(const FieldInfo&, int32_t&) override {}
    void on_float(const FieldInfo&, float&) override {}
    void on_bool(const FieldInfo&, bool&) override {}
    void on_string(const FieldInfo&, std::string&) override {}
    void on_vec2(const FieldInfo&, Vec2&) override {}
    void on_vec3(const FieldInfo&, Vec3&) override {}
    void on_color(const FieldInfo&, Color&) override {}
    void on_enum(const FieldInfo&, int32_t&, std::span<const char* const>) override {}
    void on_clip(const FieldInfo&, ClipRef&) override {}
    void on_binding(const FieldInfo&, Binding&) override {}
    void on_list(const FieldInfo&, ListAccess&) override {}
    void on_record(const FieldInfo&, RecordAccess&) override {}

  private:
    void miss(const FieldInfo& f, const char* message) {
        v_.error(f.name, message);
        any = true;
    }
    Validation& v_;
};

}  // namespace

bool report_missing_required(Validation& v, Component& component) {
    // Looks at the component's present values, not at the JSON, so it only makes sense once the
    // fields have been read. It changes none of them.
    MissingRequired missing(v);
    Describer d(missing);
    component.describe(d);
    return missing.any;
}

void read_fields(FieldReaderHost& host, Component& component, Object* owner, const json* fields,
                 const std::string& file, const std::string& pointer) {
    // `fields` may be null for a component without data: its fields then keep their defaults and
    // no key is reported.
    Reader r(host, owner, fields, nullptr, file, pointer);
    Describer d(r);
    component.describe(d);
    // Must follow `describe`, which fills `used`; run earlier, it would report every key not
    // starting with an underscore.
    r.report_unknown(component.type_name());
}

}  // namespace tt
