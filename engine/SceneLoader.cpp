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
#include "Files.h"
#include "JsonText.h"
#include "PngHeader.h"
#include "UI.h"

namespace tt {

namespace {

// Run from the build tree, the data read is the build's copy of data/: errors name the file a
// contributor edits (and the copy that was read).
std::string source_of(const std::string& data_dir) {
#if defined(TT_SOURCE_DATA_DIR) && defined(TT_BUILD_DATA_DIR)
    std::error_code ec;
    if (std::filesystem::equivalent(data_dir, TT_BUILD_DATA_DIR, ec) &&
        std::filesystem::is_directory(TT_SOURCE_DATA_DIR, ec))
        return std::string(TT_SOURCE_DATA_DIR) + "/";
#else
    (void)data_dir;
#endif
    return {};
}

}  // namespace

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

bool Validation::require_child(const Object* parent, const std::string& path,
                               const std::string& field) {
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
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out.push_back(c);
    }
    return out;
}

// Labels that name a key take its words in the language in use, so a scene shows them from its
// first frame on.
void read_words(Object& o, const Strings& words) {
    if (o.has_kind(Object::kText))
        for (auto* t : o.get_components<Text>()) t->read_words(words);
    if (o.has_kind(Object::kLinkText))
        for (auto* t : o.get_components<LinkText>()) t->read_words(words);
    for (size_t i = 0; i < o.child_count(); ++i) read_words(*o.child(i), words);
}

std::string describe_value(const json& v) {
    std::string kind;
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            kind = "a boolean";
            break;
        case json::value_t::string:
            kind = "a string";
            break;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            kind = "an integer";
            break;
        case json::value_t::number_float:
            kind = "a number";
            break;
        case json::value_t::array:
            return "an array of " + std::to_string(v.size());
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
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
    return line_column(text, best);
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
        int line = 0, column = 0;  // set where the fault is in the text itself (not valid JSON)
    };

    // Each clip is decoded into memory when the device opens; the music is half a megabyte.
    static constexpr size_t kMaxClips = 1024;
    static constexpr uintmax_t kMaxClipBytes = 32u << 20;

    SceneLoader& self;
    Engine& e;
    std::string shown_prefix;   // put before every file named in a message
    std::string source_prefix;  // from the build tree: data/ itself, named instead
    std::vector<Error> errors;
    std::map<std::string, std::shared_ptr<json>> docs;
    std::map<std::string, std::string> texts;
    std::vector<std::unique_ptr<Pending>> pending;
    std::vector<std::unique_ptr<Object>> roots;
    std::vector<std::string> prefab_stack;
    bool words_failed = false;  // lang/ was refused: keys are not checked against it

    Impl(SceneLoader& s, Engine& eng) : self(s), e(eng) {}

    void fail(const std::string& file, const std::string& pointer, const std::string& message) {
        errors.push_back({file, pointer, message});
    }

    // The file a message names: the one under data/ when the build's copy was read, with the
    // copy after the message.
    std::string named(const std::string& file) const {
        return (source_prefix.empty() ? shown_prefix : source_prefix) + file;
    }
    std::string read_from(const std::string& file) const {
        return source_prefix.empty() ? "" : " (read from " + shown_prefix + file + ")";
    }
    std::string unnamed(const std::string& message) const {
        if (source_prefix.empty() || !message.starts_with(shown_prefix)) return message;
        return source_prefix + message.substr(shown_prefix.size()) + " (read from the copy in " +
               shown_prefix + ")";
    }

    std::string format_errors() const {
        std::string out;
        for (auto& er : errors) {
            if (er.file.empty()) {
                out += unnamed(er.message) + "\n";
            } else if (er.line > 0) {
                out += named(er.file) + ":" + std::to_string(er.line) + ":" +
                       std::to_string(er.column) + ": " + er.message + read_from(er.file) + "\n";
            } else {
                auto it = texts.find(er.file);
                auto [line, col] =
                    it == texts.end() ? std::pair<int, int>{1, 1} : locate(it->second, er.pointer);
                out += located(named(er.file), line, col, er.pointer, er.message) +
                       read_from(er.file) + "\n";
            }
            if (out.size() > 8000) break;
        }
        return out;
    }

    const json* load_doc(const std::string& path, const std::string& from_file,
                         const std::string& from_ptr) {
        if (auto it = docs.find(path); it != docs.end()) return it->second.get();
        if (!self.files.count(path) &&
            (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/'))) {
            fail(from_file, from_ptr,
                 "expected a path inside the data folder, found \"" + path + "\"");
            return nullptr;
        }
        std::string why;
        auto read = read_text(path, &why);
        if (!read) {
            // A FIFO or a folder in a file's place is named as such; a missing file is "none".
            const std::string found = present(path) && !why.empty() ? why : "none";
            if (from_file == path)  // a file of the folder itself: nothing names it
                errors.push_back(
                    {"", "", shown_prefix + path + ": expected a readable file, found " + found});
            else
                fail(from_file, from_ptr,
                     "expected a readable file \"" + path + "\", found " + found);
            docs[path] = nullptr;
            return nullptr;
        }
        const std::string& text = texts[path] = std::move(*read);
        JsonFault fault;
        auto parsed = parse_json(text, fault);
        if (!parsed) {
            errors.push_back({path, "", fault.message, fault.line, fault.column});
            docs[path] = nullptr;
            return nullptr;
        }
        auto doc = std::make_shared<json>(std::move(*parsed));
        docs[path] = doc;
        return doc.get();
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

    void apply_common(Object& o, const json& node, const std::string& file,
                      const std::string& ptr) {
        for (auto& [key, v] : node.items()) {
            const std::string p = ptr + "/" + escape_token(key);
            if (key == "name") {
                if (v.is_string() && !v.get<std::string>().empty())
                    o.set_name(v.get<std::string>());
                else
                    fail(file, p, "expected a non-empty string, found " + describe_value(v));
            } else if (key == "tag") {
                if (v.is_string())
                    o.set_tag(v.get<std::string>());
                else
                    fail(file, p, "expected a string, found " + describe_value(v));
            } else if (key == "active") {
                if (v.is_boolean())
                    o.set_active(v.get<bool>());
                else
                    fail(file, p, "expected a boolean, found " + describe_value(v));
            } else if (key == "position") {
                Vec3 x;
                if (read_vec3(v, x, 0) && !v.is_number())
                    o.set_local_position(x);
                else
                    fail(file, p, "expected [x, y] or [x, y, z], found " + describe_value(v));
            } else if (key == "scale") {
                Vec3 x;
                if (read_vec3(v, x, 1))
                    o.set_local_scale(x);
                else
                    fail(file, p,
                         "expected a number, [x, y] or [x, y, z], found " + describe_value(v));
            } else if (key == "rotation") {
                if (v.is_number())
                    o.set_local_rotation({0, 0, v.get<float>()});
                else if (Vec3 x; read_vec3(v, x, 0) && !v.is_number())
                    o.set_local_rotation(x);
                else
                    fail(file, p, "expected degrees or [x, y, z], found " + describe_value(v));
            }
        }
    }

    void add_components(Object& o, const json& list, const std::string& file,
                        const std::string& ptr) {
        if (!list.is_array()) {
            fail(file, ptr, "expected an array of components, found " + describe_value(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const std::string p = ptr + "/" + std::to_string(i);
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                fail(file, p,
                     "expected a component {\"type\": ..., \"fields\": {...}}, found " +
                         describe_value(c));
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
                    if (v.is_boolean())
                        enabled = v.get<bool>();
                    else
                        fail(file, p + "/enabled",
                             "expected a boolean, found " + describe_value(v));
                } else if (key == "fields") {
                    if (!v.is_object())
                        fail(file, p + "/fields", "expected an object, found " + describe_value(v));
                } else {
                    fail(file, p + "/" + escape_token(key),
                         "expected \"type\", \"enabled\" or \"fields\", found \"" + key + "\"");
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

    std::unique_ptr<Object> build_object(const json& node, const std::string& file,
                                         const std::string& ptr, int depth) {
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
            if (std::find(prefab_stack.begin(), prefab_stack.end(), path) != prefab_stack.end() ||
                prefab_stack.size() > 16) {
                fail(file, ptr + "/prefab",
                     "expected a prefab that does not contain itself, found \"" + path + "\"");
                return nullptr;
            }
            const json* doc = load_doc(path, file, ptr + "/prefab");
            if (!doc) return nullptr;
            prefab_stack.push_back(path);
            obj = build_object(*doc, path, "", depth + 1);
            prefab_stack.pop_back();
            if (!obj) return nullptr;
            for (auto& [key, v] : node.items()) {
                static const std::set<std::string> known{
                    "prefab",          "name",       "tag",      "active",
                    "position",        "scale",      "rotation", "overrides",
                    "activeOverrides", "components", "children"};
                if (!known.count(key) && !comment(key))
                    fail(file, ptr + "/" + escape_token(key),
                         "expected a prefab key, found \"" + key + "\"");
            }
        } else {
            if (!node.contains("name") || !node["name"].is_string()) {
                fail(file, ptr + (node.contains("name") ? "/name" : ""),
                     "expected an object with a \"name\" string" +
                         (node.contains("name") ? ", found " + describe_value(node["name"])
                                                : std::string{}));
                return nullptr;
            }
            obj = std::make_unique<Object>(e, node["name"].get<std::string>());
            for (auto& [key, v] : node.items()) {
                static const std::set<std::string> known{"name",       "tag",     "active",
                                                         "position",   "scale",   "rotation",
                                                         "components", "children"};
                if (!known.count(key) && !comment(key))
                    fail(file, ptr + "/" + escape_token(key),
                         "expected an object key, found \"" + key + "\"");
            }
        }
        apply_common(*obj, node, file, ptr);
        if (node.contains("components"))
            add_components(*obj, node["components"], file, ptr + "/components");
        if (node.contains("children")) {
            const json& kids = node["children"];
            if (!kids.is_array()) {
                fail(file, ptr + "/children", "expected an array, found " + describe_value(kids));
            } else {
                for (size_t i = 0; i < kids.size(); ++i)
                    if (auto ch = build_object(kids[i], file,
                                               ptr + "/children/" + std::to_string(i), depth + 1))
                        obj->adopt_child(std::move(ch));
            }
        }
        if (node.contains("prefab")) apply_overrides(*obj, node, file, ptr);
        return obj;
    }

    void apply_overrides(Object& root, const json& node, const std::string& file,
                         const std::string& ptr) {
        if (node.contains("activeOverrides")) {
            const json& ao = node["activeOverrides"];
            if (!ao.is_object())
                fail(file, ptr + "/activeOverrides",
                     "expected an object, found " + describe_value(ao));
            else
                for (auto& [path, v] : ao.items()) {
                    const std::string p = ptr + "/activeOverrides/" + escape_token(path);
                    Object* t = root.find(path);
                    if (!t)
                        fail(file, p,
                             "expected a child \"" + path + "\" of the prefab, found none");
                    else if (!v.is_boolean())
                        fail(file, p, "expected a boolean, found " + describe_value(v));
                    else
                        t->set_active(v.get<bool>());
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
                fail(file, p,
                     "expected {\"path\", \"type\", \"fields\"}, found " + describe_value(ov));
                continue;
            }
            if (ov.contains("path") && !ov["path"].is_string()) {
                fail(file, p + "/path",
                     "expected a child path, found " + describe_value(ov["path"]));
                continue;
            }
            const std::string path = ov.value("path", std::string{});
            Object* target = path.empty() ? &root : root.find(path);
            if (!target) {
                fail(file, p + "/path",
                     "expected a child \"" + path + "\" of the prefab, found none");
                continue;
            }
            const std::string type = ov["type"].get<std::string>();
            size_t want = 0;
            if (ov.contains("index")) {
                if (!ov["index"].is_number_unsigned()) {
                    fail(file, p + "/index",
                         "expected a component index, found " + describe_value(ov["index"]));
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
                fail(file, p + "/type",
                     "expected a " + type + " on \"" + target->name() + "\", found none");
                continue;
            }
            if (ov.contains("enabled")) {
                if (ov["enabled"].is_boolean())
                    hit->comp->enabled_ = ov["enabled"].get<bool>();
                else
                    fail(file, p + "/enabled",
                         "expected a boolean, found " + describe_value(ov["enabled"]));
            }
            if (ov.contains("fields")) {
                if (ov["fields"].is_object())
                    hit->sources.push_back({file, p + "/fields", &ov["fields"]});
                else
                    fail(file, p + "/fields",
                         "expected an object, found " + describe_value(ov["fields"]));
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
        Reader(Impl& im, Object* owner, const json* obj, const json* value, std::string file,
               std::string ptr)
            : im_(im),
              owner_(owner),
              obj_(obj),
              value_(value),
              file_(std::move(file)),
              ptr_(std::move(ptr)) {}
        std::set<std::string> used;

        void on_int(const FieldInfo& f, int32_t& v) override {
            with(f, [&](const json& j, const std::string& p) {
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
                if (!j.is_number() && im_.read_vec3(j, x, 0))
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
                           (names.empty() ||
                            j.get<int64_t>() < static_cast<int64_t>(names.size())) &&
                           j.get<int64_t>() <= INT32_MAX) {
                    v = static_cast<int32_t>(j.get<int64_t>());
                } else {
                    bad(p, names.empty() ? "an enumeration value" : "a name or index within range",
                        j);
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
                if (!o)
                    return im_.fail(
                        file_, p,
                        "expected an object at \"" + j.get<std::string>() + "\", found none");
                if (!r.assign(o))
                    im_.fail(file_, p,
                             std::string("expected an object with a ") + r.wanted_type() +
                                 " at \"" + j.get<std::string>() + "\", found none");
            });
        }
        void on_sprite(const FieldInfo& f, SpriteRef& s) override {
            with(f, [&](const json& j, const std::string& p) {
                if (j.is_null()) {
                    s = {};
                    return;
                }
                auto id = j.is_string() ? im_.e.sprites().find(j.get<std::string>()) : std::nullopt;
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
                auto id = j.is_string() ? im_.e.clips().find(j.get<std::string>()) : std::nullopt;
                if (id)
                    c.id = *id;
                else
                    bad(p, "a clip named in sounds.json", j);
            });
        }
        void on_binding(const FieldInfo& f, Binding& b) override {
            with(f, [&](const json& j, const std::string& p) {
                if (!j.is_array()) return bad(p, "an array of calls", j);
                b.calls.clear();
                for (size_t i = 0; i < j.size(); ++i)
                    read_call(j[i], p + "/" + std::to_string(i), b);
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
                    im_.fail(file_, ptr_ + "/" + escape_token(key),
                             "expected a field of " + what + ", found \"" + key + "\"");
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
                auto hex = [&](size_t at) {
                    return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f;
                };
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
                if (key != "target" && key != "op" && key != "component" && key != "arg" &&
                    key != "forward" && !comment(key))
                    im_.fail(
                        file_, p + "/" + escape_token(key),
                        "expected target, op, component, arg or forward, found \"" + key + "\"");
            BoundCall call;
            call.op = j["op"].get<std::string>();
            const std::string target = j.contains("target") && j["target"].is_string()
                                           ? j["target"].get<std::string>()
                                           : ".";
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
            for (auto& c : t->components()) {
                if (!call.component.empty() && call.component != c->type_name()) continue;
                if ((op = c->ops().find(call.op))) break;
            }
            if (!op) {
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
                    if (j.contains("arg")) {
                        if (!j["arg"].is_string())
                            return bad(p + "/arg", "a path to an object", j["arg"]);
                        Object* a = im_.resolve(owner_, j["arg"].get<std::string>());
                        if (!a)
                            return im_.fail(file_, p + "/arg",
                                            "expected an object at \"" +
                                                j["arg"].get<std::string>() + "\", found none");
                        call.object_arg.assign(a);
                    }
                    break;
                case Ops::Kind::String:
                    if (forward) {
                        call.arg = BoundCall::Arg::Forwarded;
                    } else {
                        if (!j.contains("arg") || !j["arg"].is_string())
                            return bad(p + "/arg", "a string argument", j.value("arg", json()));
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

    void validate() {
        Validation v;
        for (auto& r : roots) v.roots.push_back(r.get());
        for (auto& pd : pending) {
            v.set_where({pd->file, pd->pointer + "/fields"});
            MissingRequired missing(v);
            Describer d(missing);
            pd->comp->describe(d);
            // The component's own checks may count on what it requires.
            if (!missing.any) pd->comp->validate(v);
        }
        for (auto& er : v.errors())
            fail(er.where.file,
                 er.where.pointer + (er.field.empty() ? "" : "/" + escape_token(er.field)),
                 er.message);
    }

    // Makes the scene's objects and checks them, leaving them in `roots`; false when anything
    // was wrong (the errors say what).
    bool make(const std::string& file, const json* doc) {
        if (!doc) return false;
        if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
            fail(file, "",
                 "expected a scene {\"name\": ..., \"objects\": [...]}, found " +
                     describe_value(*doc));
            return false;
        }
        const size_t before = errors.size();
        const json& objs = (*doc)["objects"];
        for (size_t i = 0; i < objs.size(); ++i)
            if (auto o = build_object(objs[i], file, "/objects/" + std::to_string(i), 0))
                roots.push_back(std::move(o));
        if (errors.size() == before) load_fields();
        if (errors.size() == before) validate();
        return errors.size() == before;
    }

    // Never attached: no behaviour ran, nothing to undo.
    void drop() {
        pending.clear();
        roots.clear();
    }

    bool build(const std::string& file, const json* doc, std::string& error) {
        if (!make(file, doc) || !errors.empty()) {
            error = format_errors();
            drop();
            return false;
        }
        if (doc->contains("name") && (*doc)["name"].is_string())
            e.active_scene().name = (*doc)["name"].get<std::string>();
        pending.clear();
        for (auto& r : roots) read_words(*r, e.strings());
        // Every object of the scene exists before the first behaviour wakes up.
        e.attach_roots(std::move(roots));
        roots.clear();
        return true;
    }

    // ---- the whole data folder, checked at start ----

    // A file of the folder: from `files` when given there, else from the disk; nullopt when
    // there is no such file.
    // Whether the folder has something at `path`, a file or not.
    bool present(const std::string& path) const {
        std::error_code ec;
        return self.files.count(path) || std::filesystem::exists(e.data_dir + "/" + path, ec);
    }

    std::optional<std::string> read_text(const std::string& path, std::string* why = nullptr) {
        if (auto f = self.files.find(path); f != self.files.end()) return f->second;
        return read_regular(e.data_dir + "/" + path, why);
    }

    // Every JSON file of the folder (and of `files`), relative to it, in name order.
    std::vector<std::string> json_files(const std::string& below) const {
        std::set<std::string> out;
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path root = fs::path(e.data_dir) / below;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it.depth() > 8)
                it.disable_recursion_pending();  // a looping link, or a tree no one made by hand
            // Not only regular files: a FIFO named like one is refused when read, not passed over.
            if (it->path().extension() == ".json" && !it->is_directory(ec))
                out.insert(fs::relative(it->path(), e.data_dir, ec).generic_string());
        }
        for (auto& [path, text] : self.files)
            if (path.rfind(below, 0) == 0 && path.size() > 5 &&
                path.substr(path.size() - 5) == ".json")
                out.insert(path);
        return {out.begin(), out.end()};
    }

    // The first bytes of a file of the folder on disk, or nullopt.
    std::optional<std::string> read_head(const std::string& path, size_t n) {
        if (!is_regular(e.data_dir + "/" + path)) return std::nullopt;
        std::ifstream in(e.data_dir + "/" + path, std::ios::binary);
        if (!in) return std::nullopt;
        std::string head(n, '\0');
        in.read(head.data(), static_cast<std::streamsize>(n));
        head.resize(static_cast<size_t>(in.gcount()));
        return head;
    }

    void load_sprites(const std::string& file, const json& doc) {
        std::string pointer, message, why;
        if (!e.sprites().load(doc, message, &pointer)) return fail(file, pointer, message);
        for (auto& [name, v] : doc["sprites"].items()) {
            const SpriteDef& def = e.sprites().at(*e.sprites().find(name));
            if (v.contains("labelKey") &&
                (!v["labelKey"].is_string() || (!words_failed && !e.strings().has(def.label_key))))
                fail(file, "/sprites/" + escape_token(name) + "/labelKey",
                     "expected a key of lang/en.json, found " + describe_value(v["labelKey"]));
            if (def.kind != SpriteDef::Kind::Png) continue;
            const std::string& png = def.file;
            const std::string p = "/sprites/" + escape_token(name) + "/png";
            if (png.find("..") != std::string::npos || png.empty() || png[0] == '/')
                fail(file, p, "expected a path inside the data folder, found \"" + png + "\"");
            else if (auto head = read_head(png, kPngHeaderBytes); !head)
                fail(file, p, "expected a readable file \"" + png + "\", found none");
            else if (int w, h; !png_size(*head, w, h, why))
                fail(file, p,
                     "expected a PNG image the game can show in \"" + png + "\", found " + why);
        }
    }

    void load_sounds(const std::string& file, const json& doc) {
        if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object())
            return fail(file, "",
                        "expected {\"clips\": {\"name\": \"sounds/file.wav\", ...}}, found " +
                            describe_value(doc));
        if (doc["clips"].size() > kMaxClips)
            return fail(file, "/clips",
                        "expected at most " + std::to_string(kMaxClips) + " clips, found " +
                            std::to_string(doc["clips"].size()));
        for (auto& [name, v] : doc["clips"].items()) {
            const std::string p = "/clips/" + escape_token(name);
            if (!v.is_string()) {
                fail(file, p, "expected a file name, found " + describe_value(v));
                continue;
            }
            ClipDef d{name, v.get<std::string>(), 0.5f};
            if (d.file.find("..") != std::string::npos || d.file.empty() || d.file[0] == '/') {
                fail(file, p, "expected a path inside the data folder, found \"" + d.file + "\"");
                continue;
            }
            std::error_code ec;
            const auto bytes = std::filesystem::file_size(e.data_dir + "/" + d.file, ec);
            if (!ec && bytes > kMaxClipBytes) {
                fail(file, p,
                     "expected a clip of at most " + std::to_string(kMaxClipBytes >> 20) +
                         " MB, found " + std::to_string(bytes >> 20) + " MB in \"" + d.file + "\"");
                continue;
            }
            auto len = clip_length(e.data_dir + "/" + d.file);
            if (!len) {
                fail(file, p,
                     "expected a readable PCM WAV or Ogg file \"" + d.file + "\", found none");
                continue;
            }
            d.length = *len;
            e.clips().add(std::move(d));
        }
    }

    void load_settings(const std::string& file, const json& doc) {
        if (!doc.is_object())
            return fail(file, "", "expected an object of settings, found " + describe_value(doc));
        // An empty host on the allow-list would let an address without a host through.
        if (doc.contains("allowedHosts")) {
            const json& hosts = doc["allowedHosts"];
            if (!hosts.is_array())
                return fail(file, "/allowedHosts",
                            "expected an array of host names, found " + describe_value(hosts));
            for (size_t i = 0; i < hosts.size(); ++i)
                if (!hosts[i].is_string() || hosts[i].get<std::string>().empty())
                    return fail(file, "/allowedHosts/" + std::to_string(i),
                                "expected a host name, found " + describe_value(hosts[i]));
        }
        e.settings() = doc;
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
        error = located(rel_path, 1, 1, "", std::string("unexpected data: ") + ex.what()) + "\n";
        im.pending.clear();
        im.roots.clear();
        return false;
    }
}

bool SceneLoader::build_scene_text(const std::string& name, const std::string& text,
                                   std::string& error) {
    files[name] = text;
    return build_scene(name, error);
}

bool SceneLoader::load_data(const std::string& data_dir, std::string& error) {
    engine_.data_dir = data_dir;
    Impl im(*this, engine_);
    // The scenes built for the check are kept, unattached, for their first load: the check
    // costs the game nothing it would not spend anyway.
    struct Built {
        std::vector<std::unique_ptr<Object>> roots;
        std::string name;
    };
    auto built = std::make_shared<std::map<std::string, Built>>();  // by scene file
    im.shown_prefix = data_dir + "/";
    im.source_prefix = source_of(data_dir);
    try {
        const json* build = im.load_doc("build.json", "build.json", "");
        if (build && (!build->is_object() || !build->contains("scenes") ||
                      !(*build)["scenes"].is_array() || (*build)["scenes"].empty())) {
            im.fail("build.json", "",
                    "expected {\"scenes\": [\"scenes/first.json\", ...]}, found " +
                        describe_value(*build));
        } else if (build) {
            engine_.build_list.clear();
            const json& list = (*build)["scenes"];
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].is_string())
                    engine_.build_list.push_back(list[i].get<std::string>());
                else
                    im.fail("build.json", "/scenes/" + std::to_string(i),
                            "expected a file name, found " + describe_value(list[i]));
            }
        }
        // Before the sprites and scenes, whose labels name its keys.
        const auto words = [&im](const std::string& path, std::string& why) {
            return im.read_text(path, &why);
        };
        if (std::string why; !engine_.strings().load(data_dir, why, words)) {
            im.errors.push_back({"", "", why, 0, 0});
            im.words_failed = true;  // a label's key is not to be judged by words that failed
        }
        if (im.present("sprites.json"))
            if (const json* doc = im.load_doc("sprites.json", "sprites.json", ""))
                im.load_sprites("sprites.json", *doc);
        // Every file in sprites/ adds its own sprites, so each part of the game keeps its own list.
        for (const std::string& f : im.json_files("sprites/"))
            if (const json* doc = im.load_doc(f, f, "")) im.load_sprites(f, *doc);
        // A game that starts has sound data.
        if (const json* doc = im.load_doc("sounds.json", "sounds.json", ""))
            im.load_sounds("sounds.json", *doc);
        if (im.present("settings.json"))
            if (const json* doc = im.load_doc("settings.json", "settings.json", ""))
                im.load_settings("settings.json", *doc);
        // Every other file is at least well-formed JSON (prefabs no scene names yet, languages).
        for (const std::string& f : im.json_files(""))
            if (!(im.words_failed && f.starts_with("lang/"))) im.load_doc(f, f, "");
        // Every scene is built once without waking, so bad data stops the game here, with the
        // file and the place, and not seconds later on a splash that never ends.
        if (im.errors.empty())
            for (const std::string& scene : engine_.build_list) {
                const json* doc = im.load_doc(scene, "build.json", "/scenes");
                if (im.make(scene, doc)) {
                    auto& kept = (*built)[scene];
                    kept.roots = std::move(im.roots);
                    if (doc->contains("name") && (*doc)["name"].is_string())
                        kept.name = (*doc)["name"].get<std::string>();
                }
                im.drop();
            }
        if (im.errors.empty())
            for (auto& check : engine_.data_checks) {
                std::string why;
                if (!check(engine_, why)) im.errors.push_back({"", "", why, 0, 0});
            }
    } catch (const json::exception& ex) {
        im.drop();
        im.fail("build.json", "", std::string("unexpected data: ") + ex.what());
    }
    if (!im.errors.empty()) {
        // A folder without its words fails every label that names a key: the missing file is
        // the fault to name, once.
        const std::string& missing = engine_.strings().missing();
        if (!missing.empty()) {
            const size_t before = im.errors.size();
            std::erase_if(im.errors, [](auto& er) {
                return er.message.find("expected a key of lang/en.json") != std::string::npos;
            });
            if (!missing.empty() && im.errors.size() < before)
                im.errors.insert(
                    im.errors.begin(),
                    {"", "", missing + ": expected a readable file, found none", 0, 0});
        }
        error = im.format_errors();
        while (!error.empty() && error.back() == '\n') error.pop_back();
        return false;
    }
    engine_.scene_builder = [built](Engine& e, int32_t index, std::string& err) {
        const std::string& file = e.build_list[static_cast<size_t>(index)];
        if (auto it = built->find(file); it != built->end()) {
            Built scene = std::move(it->second);
            built->erase(it);
            if (!scene.name.empty()) e.active_scene().name = scene.name;
            // Built before the run's language was chosen.
            for (auto& r : scene.roots) read_words(*r, e.strings());
            e.attach_roots(std::move(scene.roots));
            return true;
        }
        SceneLoader loader(e);
        return loader.build_scene(file, err);
    };
    return true;
}

}  // namespace tt
