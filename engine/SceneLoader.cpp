#include "SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "Audio.h"
#include "Dump.h"
#include "Engine.h"
#include "UI.h"

namespace tt {

using nlohmann::json;

void Validation::error(const std::string& field, const std::string& message) {
    errors_.push_back({where_, field, message});
}

const Object* Validation::find_tagged(const std::string& tag) const {
    const Object* found = nullptr;
    std::function<void(const Object*)> walk = [&](const Object* o) {
        if (found) return;
        if (o->tag() == tag) found = o;
        for (auto& ch : o->children()) walk(ch.get());
    };
    for (const Object* r : roots) walk(r);
    return found;
}

bool Validation::require_child(const Object* parent, const std::string& path, const std::string& field) {
    if (!parent) {
        error(field, "expected an object, found none");
        return false;
    }
    if (parent->find(path)) return true;
    error(field, "expected a child \"" + path + "\" under \"" + parent->name() + "\", found none");
    return false;
}

namespace {

std::string escape_token(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out.push_back(c);
    }
    return out;
}

std::string describe_value(const json& v) {
    std::string kind;
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: kind = "a boolean"; break;
        case json::value_t::string: kind = "a string"; break;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: kind = "an integer"; break;
        case json::value_t::number_float: kind = "a number"; break;
        case json::value_t::array: return "an array of " + std::to_string(v.size());
        case json::value_t::object: return "an object";
        default: return "something else";
    }
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return kind + " " + text;
}

// ---- positions of JSON pointers in text ----

struct Scan {
    const std::string& s;
    size_t i = 0;
    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    std::string string_token() {
        std::string out;
        if (i >= s.size() || s[i] != '"') return out;
        ++i;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\' && i + 1 < s.size()) {
                out.push_back(s[i + 1]);
                i += 2;
            } else {
                out.push_back(s[i++]);
            }
        }
        ++i;
        return out;
    }
    void skip_value(int depth = 0) {
        ws();
        if (i >= s.size() || depth > 512) return;
        const char c = s[i];
        if (c == '"') {
            string_token();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i;
            while (true) {
                ws();
                if (i >= s.size()) return;
                if (s[i] == close) {
                    ++i;
                    return;
                }
                if (s[i] == ',') {
                    ++i;
                    continue;
                }
                if (c == '{') {
                    string_token();
                    ws();
                    if (i < s.size() && s[i] == ':') ++i;
                }
                const size_t before = i;
                skip_value(depth + 1);
                if (i == before) ++i;  // never stall on bad input
            }
        } else {
            while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != '\n') ++i;
        }
    }
};

std::vector<std::string> pointer_tokens(const std::string& p) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < p.size()) {
        if (p[i] == '/') ++i;
        size_t j = p.find('/', i);
        std::string t = p.substr(i, j == std::string::npos ? std::string::npos : j - i);
        std::string u;
        for (size_t k = 0; k < t.size(); ++k) {
            if (t[k] == '~' && k + 1 < t.size()) {
                u.push_back(t[k + 1] == '1' ? '/' : '~');
                ++k;
            } else {
                u.push_back(t[k]);
            }
        }
        out.push_back(u);
        if (j == std::string::npos) break;
        i = j;
    }
    return out;
}

std::pair<int, int> line_col(const std::string& text, size_t offset) {
    int line = 1, col = 1;
    for (size_t k = 0; k < offset && k < text.size(); ++k) {
        if (text[k] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

}  // namespace

std::pair<int, int> SceneLoader::locate(const std::string& text, const std::string& pointer) {
    Scan sc{text};
    sc.ws();
    size_t best = sc.i;
    for (const std::string& tok : pointer_tokens(pointer)) {
        sc.ws();
        if (sc.i >= text.size()) break;
        bool found = false;
        if (text[sc.i] == '{') {
            ++sc.i;
            while (true) {
                sc.ws();
                if (sc.i >= text.size() || text[sc.i] == '}') break;
                if (text[sc.i] == ',') {
                    ++sc.i;
                    continue;
                }
                const std::string key = sc.string_token();
                sc.ws();
                if (sc.i < text.size() && text[sc.i] == ':') ++sc.i;
                sc.ws();
                if (key == tok) {
                    found = true;
                    break;
                }
                const size_t before = sc.i;
                sc.skip_value();
                if (sc.i == before) ++sc.i;
            }
        } else if (text[sc.i] == '[') {
            ++sc.i;
            size_t want = 0;
            try {
                want = std::stoul(tok);
            } catch (...) {
                break;
            }
            size_t idx = 0;
            while (true) {
                sc.ws();
                if (sc.i >= text.size() || text[sc.i] == ']') break;
                if (text[sc.i] == ',') {
                    ++sc.i;
                    continue;
                }
                if (idx == want) {
                    found = true;
                    break;
                }
                const size_t before = sc.i;
                sc.skip_value();
                if (sc.i == before) ++sc.i;
                ++idx;
            }
        }
        if (!found) break;
        best = sc.i;
    }
    if (best > text.size()) return {0, 0};
    return line_col(text, best);
}

// ---- the loader --------------------------------------------------------------------------

struct SceneLoader::Impl {
    struct Source {
        std::string file;
        std::string pointer;  // of the "fields" object
        const json* fields;
    };
    struct Pending {
        Component* comp;
        Object* owner;
        std::string file, pointer;  // of the component node
        std::vector<Source> sources;
    };
    struct Error {
        std::string file, pointer, message;
    };

    SceneLoader& self;
    Engine& e;
    std::vector<Error> errors;
    std::map<std::string, std::shared_ptr<json>> docs;
    std::map<std::string, std::string> texts;
    std::vector<std::unique_ptr<Pending>> pending;
    std::vector<std::unique_ptr<Object>> roots;
    std::vector<std::string> prefab_stack;

    Impl(SceneLoader& s, Engine& eng) : self(s), e(eng) {}

    void fail(const std::string& file, const std::string& pointer, const std::string& message) {
        errors.push_back({file, pointer, message});
    }

    std::string format_errors() const {
        std::string out;
        for (auto& er : errors) {
            auto it = texts.find(er.file);
            auto [line, col] = it == texts.end() ? std::pair<int, int>{0, 0} : locate(it->second, er.pointer);
            out += er.file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " +
                   (er.pointer.empty() ? "/" : er.pointer) + ": " + er.message + "\n";
            if (out.size() > 8000) break;
        }
        return out;
    }

    const json* load_doc(const std::string& path, const std::string& from_file, const std::string& from_ptr) {
        if (auto it = docs.find(path); it != docs.end()) return it->second.get();
        std::string text;
        if (auto f = self.files.find(path); f != self.files.end()) {
            text = f->second;
        } else {
            if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/')) {
                fail(from_file, from_ptr, "expected a path inside the data folder, found \"" + path + "\"");
                return nullptr;
            }
            std::ifstream in(e.data_dir + "/" + path, std::ios::binary);
            if (!in) {
                fail(from_file, from_ptr, "expected a readable file \"" + path + "\", found none");
                return nullptr;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
        texts[path] = text;
        try {
            auto doc = std::make_shared<json>(json::parse(text));
            docs[path] = doc;
            return doc.get();
        } catch (const json::parse_error& pe) {
            auto [line, col] = line_col(text, pe.byte > 0 ? pe.byte - 1 : 0);
            errors.push_back({"", "", path + ":" + std::to_string(line) + ":" + std::to_string(col) +
                                          ": not valid JSON: " + pe.what()});
            docs[path] = nullptr;
            return nullptr;
        }
    }

    static bool comment(const std::string& key) { return !key.empty() && key[0] == '_'; }

    bool read_vec3(const json& v, Vec3& out, float fill_z) {
        if (v.is_number()) {
            const float f = v.get<float>();
            out = {f, f, fill_z == 1 ? f : fill_z};
            return true;
        }
        if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
        for (auto& x : v)
            if (!x.is_number()) return false;
        out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : fill_z};
        return true;
    }

    void apply_common(Object& o, const json& node, const std::string& file, const std::string& ptr) {
        for (auto& [key, v] : node.items()) {
            const std::string p = ptr + "/" + escape_token(key);
            if (key == "name") {
                if (v.is_string() && !v.get<std::string>().empty()) o.set_name(v.get<std::string>());
                else fail(file, p, "expected a non-empty string, found " + describe_value(v));
            } else if (key == "tag") {
                if (v.is_string()) o.set_tag(v.get<std::string>());
                else fail(file, p, "expected a string, found " + describe_value(v));
            } else if (key == "active") {
                if (v.is_boolean()) o.set_active(v.get<bool>());
                else fail(file, p, "expected a boolean, found " + describe_value(v));
            } else if (key == "position") {
                Vec3 x;
                if (read_vec3(v, x, 0) && !v.is_number()) o.set_local_position(x);
                else fail(file, p, "expected [x, y] or [x, y, z], found " + describe_value(v));
            } else if (key == "scale") {
                Vec3 x;
                if (read_vec3(v, x, 1)) o.set_local_scale(x);
                else fail(file, p, "expected a number, [x, y] or [x, y, z], found " + describe_value(v));
            } else if (key == "rotation") {
                if (v.is_number()) o.set_local_rotation({0, 0, v.get<float>()});
                else if (Vec3 x; read_vec3(v, x, 0) && !v.is_number()) o.set_local_rotation(x);
                else fail(file, p, "expected degrees or [x, y, z], found " + describe_value(v));
            }
        }
    }

    void add_components(Object& o, const json& list, const std::string& file, const std::string& ptr) {
        if (!list.is_array()) {
            fail(file, ptr, "expected an array of components, found " + describe_value(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const std::string p = ptr + "/" + std::to_string(i);
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                fail(file, p, "expected a component {\"type\": ..., \"fields\": {...}}, found " + describe_value(c));
                continue;
            }
            const std::string type = c["type"].get<std::string>();
            auto comp = e.registry().create(type);
            if (!comp) {
                fail(file, p + "/type", "expected a known component type, found \"" + type + "\"");
                continue;
            }
            bool enabled = !comp->is_tweener();
            for (auto& [key, v] : c.items()) {
                if (key == "type" || comment(key)) continue;
                if (key == "enabled") {
                    if (v.is_boolean()) enabled = v.get<bool>();
                    else fail(file, p + "/enabled", "expected a boolean, found " + describe_value(v));
                } else if (key == "fields") {
                    if (!v.is_object()) fail(file, p + "/fields", "expected an object, found " + describe_value(v));
                } else {
                    fail(file, p + "/" + escape_token(key), "expected \"type\", \"enabled\" or \"fields\", found \"" + key + "\"");
                }
            }
            comp->enabled_ = enabled;
            Component* raw = o.add_component(std::move(comp));
            auto pend = std::make_unique<Pending>(Pending{raw, &o, file, p, {}});
            if (c.contains("fields") && c["fields"].is_object())
                pend->sources.push_back({file, p + "/fields", &c["fields"]});
            pending.push_back(std::move(pend));
        }
    }

    std::unique_ptr<Object> build_object(const json& node, const std::string& file, const std::string& ptr, int depth) {
        if (!node.is_object()) {
            fail(file, ptr, "expected an object, found " + describe_value(node));
            return nullptr;
        }
        if (depth > 64) {
            fail(file, ptr, "expected objects nested at most 64 deep");
            return nullptr;
        }
        std::unique_ptr<Object> obj;
        if (node.contains("prefab")) {
            const json& pf = node["prefab"];
            if (!pf.is_string()) {
                fail(file, ptr + "/prefab", "expected a file name, found " + describe_value(pf));
                return nullptr;
            }
            const std::string path = pf.get<std::string>();
            if (std::find(prefab_stack.begin(), prefab_stack.end(), path) != prefab_stack.end() || prefab_stack.size() > 16) {
                fail(file, ptr + "/prefab", "expected a prefab that does not contain itself, found \"" + path + "\"");
                return nullptr;
            }
            const json* doc = load_doc(path, file, ptr + "/prefab");
            if (!doc) return nullptr;
            prefab_stack.push_back(path);
            obj = build_object(*doc, path, "", depth + 1);
            prefab_stack.pop_back();
            if (!obj) return nullptr;
            for (auto& [key, v] : node.items()) {
                static const std::set<std::string> known{"prefab", "name", "tag", "active", "position", "scale",
                                                         "rotation", "overrides", "activeOverrides", "components", "children"};
                if (!known.count(key) && !comment(key))
                    fail(file, ptr + "/" + escape_token(key), "expected a prefab key, found \"" + key + "\"");
            }
        } else {
            if (!node.contains("name") || !node["name"].is_string()) {
                fail(file, ptr + (node.contains("name") ? "/name" : ""),
                     "expected an object with a \"name\" string" +
                         (node.contains("name") ? ", found " + describe_value(node["name"]) : std::string{}));
                return nullptr;
            }
            obj = std::make_unique<Object>(e, node["name"].get<std::string>());
            for (auto& [key, v] : node.items()) {
                static const std::set<std::string> known{"name", "tag", "active", "position", "scale", "rotation",
                                                         "components", "children"};
                if (!known.count(key) && !comment(key))
                    fail(file, ptr + "/" + escape_token(key), "expected an object key, found \"" + key + "\"");
            }
        }
        apply_common(*obj, node, file, ptr);
        if (node.contains("components")) add_components(*obj, node["components"], file, ptr + "/components");
        if (node.contains("children")) {
            const json& kids = node["children"];
            if (!kids.is_array()) {
                fail(file, ptr + "/children", "expected an array, found " + describe_value(kids));
            } else {
                for (size_t i = 0; i < kids.size(); ++i)
                    if (auto ch = build_object(kids[i], file, ptr + "/children/" + std::to_string(i), depth + 1))
                        obj->adopt_child(std::move(ch));
            }
        }
        if (node.contains("prefab")) apply_overrides(*obj, node, file, ptr);
        return obj;
    }

    void apply_overrides(Object& root, const json& node, const std::string& file, const std::string& ptr) {
        if (node.contains("activeOverrides")) {
            const json& ao = node["activeOverrides"];
            if (!ao.is_object()) fail(file, ptr + "/activeOverrides", "expected an object, found " + describe_value(ao));
            else
                for (auto& [path, v] : ao.items()) {
                    const std::string p = ptr + "/activeOverrides/" + escape_token(path);
                    Object* t = root.find(path);
                    if (!t) fail(file, p, "expected a child \"" + path + "\" of the prefab, found none");
                    else if (!v.is_boolean()) fail(file, p, "expected a boolean, found " + describe_value(v));
                    else t->set_active(v.get<bool>());
                }
        }
        if (!node.contains("overrides")) return;
        const json& list = node["overrides"];
        if (!list.is_array()) {
            fail(file, ptr + "/overrides", "expected an array, found " + describe_value(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& ov = list[i];
            const std::string p = ptr + "/overrides/" + std::to_string(i);
            if (!ov.is_object() || !ov.contains("type") || !ov["type"].is_string()) {
                fail(file, p, "expected {\"path\", \"type\", \"fields\"}, found " + describe_value(ov));
                continue;
            }
            if (ov.contains("path") && !ov["path"].is_string()) {
                fail(file, p + "/path", "expected a child path, found " + describe_value(ov["path"]));
                continue;
            }
            const std::string path = ov.value("path", std::string{});
            Object* target = path.empty() ? &root : root.find(path);
            if (!target) {
                fail(file, p + "/path", "expected a child \"" + path + "\" of the prefab, found none");
                continue;
            }
            const std::string type = ov["type"].get<std::string>();
            size_t want = 0;
            if (ov.contains("index")) {
                if (!ov["index"].is_number_unsigned()) {
                    fail(file, p + "/index", "expected a component index, found " + describe_value(ov["index"]));
                    continue;
                }
                want = ov["index"].get<size_t>();
            }
            Pending* hit = nullptr;
            size_t seen = 0;
            for (auto& pd : pending)
                if (pd->owner == target && type == pd->comp->type_name() && seen++ == want) {
                    hit = pd.get();
                    break;
                }
            if (!hit) {
                fail(file, p + "/type", "expected a " + type + " on \"" + target->name() + "\", found none");
                continue;
            }
            if (ov.contains("enabled")) {
                if (ov["enabled"].is_boolean()) hit->comp->enabled_ = ov["enabled"].get<bool>();
                else fail(file, p + "/enabled", "expected a boolean, found " + describe_value(ov["enabled"]));
            }
            if (ov.contains("fields")) {
                if (ov["fields"].is_object()) hit->sources.push_back({file, p + "/fields", &ov["fields"]});
                else fail(file, p + "/fields", "expected an object, found " + describe_value(ov["fields"]));
            }
        }
    }

    Object* resolve(Object* owner, const std::string& path) {
        if (path.empty() || path == ".") return owner;
        if (path[0] == '/') {
            std::string rest = path.substr(1);
            const size_t slash = rest.find('/');
            const std::string head = rest.substr(0, slash);
            const std::string tail = slash == std::string::npos ? "" : rest.substr(slash + 1);
            for (auto& r : roots)
                if (r->name() == head) return tail.empty() ? r.get() : r->find(tail);
            return e.find_path(path);
        }
        return owner->find(path);
    }

    class Reader : public FieldVisitor {
    public:
        Reader(Impl& im, Object* owner, const json* obj, const json* value, std::string file, std::string ptr)
            : im_(im), owner_(owner), obj_(obj), value_(value), file_(std::move(file)), ptr_(std::move(ptr)) {}
        std::set<std::string> used;

        void on_int(const FieldInfo& f, int32_t& v) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_number_integer() && j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX)
                    v = static_cast<int32_t>(j.get<int64_t>());
                else bad(p, "a 32-bit integer", j);
            });
        }
        void on_float(const FieldInfo& f, float& v) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_number() && std::isfinite(j.get<double>())) v = j.get<float>();
                else bad(p, "a number", j);
            });
        }
        void on_bool(const FieldInfo& f, bool& v) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_boolean()) v = j.get<bool>();
                else bad(p, "a boolean", j);
            });
        }
        void on_string(const FieldInfo& f, std::string& v) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_string()) v = j.get<std::string>();
                else bad(p, "a string", j);
            });
        }
        void on_vec2(const FieldInfo& f, Vec2& v) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
                    v = {j[0].get<float>(), j[1].get<float>()};
                else bad(p, "[x, y]", j);
            });
        }
        void on_vec3(const FieldInfo& f, Vec3& v) override {
            with(f, [&](const json& j, const std::string& p) {
                Vec3 x;
                if (!j.is_number() && im_.read_vec3(j, x, 0)) v = x;
                else bad(p, "[x, y] or [x, y, z]", j);
            });
        }
        void on_color(const FieldInfo& f, Color& v) override {
            with(f, [&](const json& j, const std::string& p) {
                if (!read_color(j, v)) bad(p, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] within 0..1", j);
            });
        }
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
                if (j.is_null()) {
                    r.reset();
                    return;
                }
                if (!j.is_string()) return bad(p, "a path to an object", j);
                Object* o = im_.resolve(owner_, j.get<std::string>());
                if (!o) return im_.fail(file_, p, "expected an object at \"" + j.get<std::string>() + "\", found none");
                if (!r.assign(o))
                    im_.fail(file_, p, std::string("expected an object with a ") + r.wanted_type() + " at \"" +
                                           j.get<std::string>() + "\", found none");
            });
        }
        void on_sprite(const FieldInfo& f, SpriteRef& s) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_null()) {
                    s = {};
                    return;
                }
                auto id = j.is_string() ? im_.e.sprites().find(j.get<std::string>()) : std::nullopt;
                if (id) s.id = *id;
                else bad(p, "a sprite named in sprites.json", j);
            });
        }
        void on_clip(const FieldInfo& f, ClipRef& c) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_null()) {
                    c = {};
                    return;
                }
                auto id = j.is_string() ? im_.e.clips().find(j.get<std::string>()) : std::nullopt;
                if (id) c.id = *id;
                else bad(p, "a clip named in sounds.json", j);
            });
        }
        void on_binding(const FieldInfo& f, Binding& b) override {
            with(f, [&](const json& j, const std::string& p) {
                if (!j.is_array()) return bad(p, "an array of calls", j);
                b.calls.clear();
                for (size_t i = 0; i < j.size(); ++i) read_call(j[i], p + "/" + std::to_string(i), b);
            });
        }
        void on_list(const FieldInfo& f, ListAccess& l) override {
            with(f, [&](const json& j, const std::string& p) {
                if (!j.is_array()) return bad(p, "an array", j);
                l.resize(j.size());
                for (size_t i = 0; i < j.size(); ++i) {
                    Reader inner(im_, owner_, nullptr, &j[i], file_, p + "/" + std::to_string(i));
                    Describer d(inner);
                    l.visit(i, d);
                }
            });
        }
        void on_record(const FieldInfo& f, RecordAccess& r) override {
            with(f, [&](const json& j, const std::string& p) {
                if (!j.is_object()) return bad(p, "an object", j);
                Reader inner(im_, owner_, &j, nullptr, file_, p);
                Describer d(inner);
                r.describe(d);
                inner.report_unknown("record");
            });
        }

        void report_unknown(const std::string& what) {
            if (!obj_) return;
            for (auto& [key, v] : obj_->items())
                if (!used.count(key) && !comment(key))
                    im_.fail(file_, ptr_ + "/" + escape_token(key), "expected a field of " + what + ", found \"" + key + "\"");
        }

    private:
        template <class Fn>
        void with(const FieldInfo& f, Fn fn) {
            if (!f.persistent) return;
            if (value_) return fn(*value_, ptr_);
            if (!obj_ || !obj_->contains(f.name)) return;
            used.insert(f.name);
            fn((*obj_)[f.name], ptr_ + "/" + escape_token(f.name));
        }
        void bad(const std::string& p, const std::string& expected, const json& found) {
            im_.fail(file_, p, "expected " + expected + ", found " + describe_value(found));
        }
        static bool read_color(const json& j, Color& c) {
            if (j.is_string()) {
                const std::string s = j.get<std::string>();
                if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
                for (size_t i = 1; i < s.size(); ++i)
                    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
                auto hex = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f; };
                c = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
                return true;
            }
            if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
            float v[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < j.size(); ++i) {
                if (!j[i].is_number()) return false;
                v[i] = j[i].get<float>();
                if (!(v[i] >= 0 && v[i] <= 1)) return false;
            }
            c = {v[0], v[1], v[2], v[3]};
            return true;
        }
        void read_call(const json& j, const std::string& p, Binding& b) {
            if (!j.is_object() || !j.contains("op") || !j["op"].is_string())
                return bad(p, "{\"target\": path, \"op\": name}", j);
            for (auto& [key, v] : j.items())
                if (key != "target" && key != "op" && key != "component" && key != "arg" && key != "forward" && !comment(key))
                    im_.fail(file_, p + "/" + escape_token(key), "expected target, op, component, arg or forward, found \"" + key + "\"");
            BoundCall call;
            call.op = j["op"].get<std::string>();
            const std::string target = j.contains("target") && j["target"].is_string() ? j["target"].get<std::string>() : ".";
            Object* t = im_.resolve(owner_, target);
            if (!t) return im_.fail(file_, p + "/target", "expected an object at \"" + target + "\", found none");
            call.target.assign(t);
            if (j.contains("component")) {
                if (!j["component"].is_string()) return bad(p + "/component", "a component type", j["component"]);
                call.component = j["component"].get<std::string>();
            }
            const Ops::Op* op = nullptr;
            for (auto& c : t->components()) {
                if (!call.component.empty() && call.component != c->type_name()) continue;
                if ((op = c->ops().find(call.op))) break;
            }
            if (!op) {
                std::string known;
                for (auto& c : t->components())
                    if (call.component.empty() || call.component == c->type_name())
                        for (auto& n : c->ops().names()) known += (known.empty() ? "" : ", ") + n;
                return im_.fail(file_, p + "/op", "expected an operation of \"" + t->name() + "\"" +
                                                      (known.empty() ? std::string(" (it has none)") : " (" + known + ")") +
                                                      ", found \"" + call.op + "\"");
            }
            if (j.contains("forward") && !j["forward"].is_boolean()) return bad(p + "/forward", "a boolean", j["forward"]);
            const bool forward = j.value("forward", false);
            switch (op->kind) {
                case Ops::Kind::Plain:
                    if (j.contains("arg") || forward) return im_.fail(file_, p, "expected no argument for \"" + call.op + "\"");
                    call.arg = BoundCall::Arg::None;
                    break;
                case Ops::Kind::Object:
                    call.arg = BoundCall::Arg::Object;
                    if (j.contains("arg")) {
                        if (!j["arg"].is_string()) return bad(p + "/arg", "a path to an object", j["arg"]);
                        Object* a = im_.resolve(owner_, j["arg"].get<std::string>());
                        if (!a) return im_.fail(file_, p + "/arg", "expected an object at \"" + j["arg"].get<std::string>() + "\", found none");
                        call.object_arg.assign(a);
                    }
                    break;
                case Ops::Kind::String:
                    if (forward) {
                        call.arg = BoundCall::Arg::Forwarded;
                    } else {
                        if (!j.contains("arg") || !j["arg"].is_string()) return bad(p + "/arg", "a string argument", j.value("arg", json()));
                        call.arg = BoundCall::Arg::String;
                        call.string_arg = j["arg"].get<std::string>();
                    }
                    break;
            }
            b.calls.push_back(std::move(call));
        }

        Impl& im_;
        Object* owner_;
        const json* obj_;
        const json* value_;
        std::string file_, ptr_;
    };

    void load_fields() {
        for (auto& pd : pending)
            for (auto& src : pd->sources) {
                Reader r(*this, pd->owner, src.fields, nullptr, src.file, src.pointer);
                Describer d(r);
                pd->comp->describe(d);
                r.report_unknown(pd->comp->type_name());
            }
    }

    void validate() {
        Validation v;
        for (auto& r : roots) v.roots.push_back(r.get());
        for (auto& pd : pending) {
            v.set_where({pd->file, pd->pointer + "/fields"});
            pd->comp->validate(v);
        }
        for (auto& er : v.errors())
            fail(er.where.file, er.where.pointer + (er.field.empty() ? "" : "/" + escape_token(er.field)), er.message);
    }

    bool build(const std::string& file, const json* doc, std::string& error) {
        if (doc) {
            if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
                fail(file, "", "expected a scene {\"name\": ..., \"objects\": [...]}, found " + describe_value(*doc));
            } else {
                const json& objs = (*doc)["objects"];
                for (size_t i = 0; i < objs.size(); ++i)
                    if (auto o = build_object(objs[i], file, "/objects/" + std::to_string(i), 0)) roots.push_back(std::move(o));
                if (errors.empty()) load_fields();
                if (errors.empty()) validate();
            }
        }
        if (!errors.empty() || !doc) {
            error = format_errors();
            pending.clear();
            roots.clear();  // never attached: no behaviour ran, nothing to undo
            return false;
        }
        if (doc->contains("name") && (*doc)["name"].is_string()) e.active_scene().name = (*doc)["name"].get<std::string>();
        // Labels show their words from the first frame on.
        for (auto& pd : pending) {
            if (auto* t = dynamic_cast<Text*>(pd->comp)) t->read_words(e.strings());
            if (auto* l = dynamic_cast<LinkText*>(pd->comp)) l->read_words(e.strings());
        }
        pending.clear();
        // Every object of the scene exists before the first behaviour wakes up.
        e.attach_roots(std::move(roots));
        roots.clear();
        return true;
    }
};

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {}

bool SceneLoader::build_scene(const std::string& rel_path, std::string& error) {
    Impl im(*this, engine_);
    try {
        const json* doc = im.load_doc(rel_path, rel_path, "");
        return im.build(rel_path, doc, error);
    } catch (const json::exception& ex) {
        // A shape the checks above missed: still a refusal, never a crash.
        error = rel_path + ":0:0: " + ex.what() + "\n";
        im.pending.clear();
        im.roots.clear();
        return false;
    }
}

bool SceneLoader::build_scene_text(const std::string& name, const std::string& text, std::string& error) {
    files[name] = text;
    return build_scene(name, error);
}

bool SceneLoader::load_data(const std::string& data_dir, std::string& error) {
    engine_.data_dir = data_dir;
    auto read = [&](const std::string& name, bool required, json& out) -> bool {
        std::ifstream in(data_dir + "/" + name, std::ios::binary);
        if (!in) {
            if (required) error = data_dir + "/" + name + ": expected a readable file, found none";
            return !required;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        try {
            out = json::parse(text);
        } catch (const json::parse_error& pe) {
            auto [line, col] = line_col(text, pe.byte > 0 ? pe.byte - 1 : 0);
            error = data_dir + "/" + name + ":" + std::to_string(line) + ":" + std::to_string(col) + ": not valid JSON";
            return false;
        }
        return true;
    };
    json build, sprites, sounds, settings;
    if (!read("build.json", true, build)) return false;
    // Before the sprites and scenes, whose labels name its keys.
    if (!engine_.strings().load(data_dir, error)) return false;
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array() || build["scenes"].empty()) {
        error = data_dir + "/build.json:1:1: /scenes: expected a non-empty array of scene files";
        return false;
    }
    engine_.build_list.clear();
    for (auto& s : build["scenes"]) {
        if (!s.is_string()) {
            error = data_dir + "/build.json: /scenes: expected file names, found " + describe_value(s);
            return false;
        }
        engine_.build_list.push_back(s.get<std::string>());
    }
    if (!read("sprites.json", false, sprites)) return false;
    if (!sprites.is_null() && !engine_.sprites().load(sprites, error)) {
        error = data_dir + "/sprites.json: " + error;
        return false;
    }
    // Every file in sprites/ adds its own sprites, so each part of the game keeps its own list.
    std::error_code ec;
    std::vector<std::string> sprite_files;
    for (auto& entry : std::filesystem::directory_iterator(data_dir + "/sprites", ec))
        if (entry.path().extension() == ".json") sprite_files.push_back("sprites/" + entry.path().filename().string());
    std::sort(sprite_files.begin(), sprite_files.end());
    for (auto& f : sprite_files) {
        json more;
        if (!read(f, true, more)) return false;
        if (!engine_.sprites().load(more, error)) {
            error = data_dir + "/" + f + ": " + error;
            return false;
        }
    }
    for (auto& def : engine_.sprites().all())
        if (def.params.contains("labelKey")) {
            const json& key = def.params["labelKey"];
            if (!key.is_string() || !engine_.strings().has(key.get<std::string>())) {
                error = data_dir + "/sprites: /" + def.name + "/labelKey: expected a key of lang/en.json, found " +
                        describe_value(key);
                return false;
            }
        }
    if (!read("sounds.json", false, sounds)) return false;
    if (sounds.is_object() && sounds.contains("clips") && sounds["clips"].is_object()) {
        for (auto& [name, file] : sounds["clips"].items()) {
            if (!file.is_string()) {
                error = data_dir + "/sounds.json: /clips/" + name + ": expected a file name";
                return false;
            }
            ClipDef d{name, file.get<std::string>(), 0.5f};
            if (auto len = wav_length(data_dir + "/" + d.file)) d.length = *len;
            engine_.clips().add(std::move(d));
        }
    }
    if (!read("settings.json", false, settings)) return false;
    if (settings.is_object()) engine_.settings() = settings;
    engine_.scene_builder = [](Engine& e, int32_t index, std::string& err) {
        SceneLoader loader(e);
        return loader.build_scene(e.build_list[static_cast<size_t>(index)], err);
    };
    return true;
}

}  // namespace tt
