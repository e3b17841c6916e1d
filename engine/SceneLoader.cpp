// Scenes and prefabs from the data: objects, prefabs with their overrides, references between
// objects and bound calls, each component's fields read (FieldReader.cpp) and checked; the whole
// data folder read and checked once at start (the sprite, sound and settings files in
// DataFolder.cpp). Places in files are JSON pointers (JsonPointer.cpp).
#include "SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "DataFolder.h"
#include "Dump.h"
#include "Engine.h"
#include "FieldReader.h"
#include "Files.h"
#include "JsonPointer.h"
#include "JsonText.h"
#include "UI.h"

namespace tt {

namespace {

// Run from the build tree, the data read is the build's copy of data/: errors name the file a
// contributor edits (and the copy that was read).
std::string source_of(const std::string& data_dir) {
#if defined(TT_SOURCE_DATA_DIR) && defined(TT_BUILD_DATA_DIR)
    // The error_code overloads turn a missing folder into false instead of an exception, so in
    // doubt the result is empty and messages name the folder that was read.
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

// The place comes from the last set_where, so the caller must set it before each component's
// checks. An empty field blames the component's fields as a whole.
void Validation::error(const std::string& field, const std::string& message) {
    errors_.push_back({where_, field, message});
}

// Depth first, a parent before its children and the roots in order, so the first match in that
// order wins when several objects share a tag. Gives nullptr when none has it.
const Object* Validation::find_tagged(const std::string& tag) const {
    const Object* found = nullptr;
    // A std::function so that the lambda can call itself. Once something is found, the calls still
    // to come return at once.
    std::function<void(const Object*)> walk = [&](const Object* o) {
        if (found) return;
        if (o->tag() == tag) found = o;
        for (auto& ch : o->children()) walk(ch.get());
    };
    for (const Object* r : roots) walk(r);
    return found;
}

// Reports the fault itself and returns false, so a caller only has to stop before using the child.
// A null parent is an error too, not a crash.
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

// Labels that name a key take its words in the language in use, so a scene shows them from its
// first frame on.
void read_words(Object& o, const Strings& words) {
    if (o.has_kind(Object::kText))
        for (auto* t : o.get_components<Text>()) t->read_words(words);
    if (o.has_kind(Object::kLinkText))
        for (auto* t : o.get_components<LinkText>()) t->read_words(words);
    // Goes down the whole tree without looking at whether an object is active, so a dialog that
    // starts hidden has its words before it is first shown.
    for (size_t i = 0; i < o.child_count(); ++i) read_words(*o.child(i), words);
}

}  // namespace

// ---- the loader --------------------------------------------------------------------------

struct SceneLoader::Impl : FieldReaderHost {
    // One set of values for a component. `fields` points into a document held by `docs`, so it is
    // good only while the Impl lives.
    struct Source {
        std::string file;
        std::string pointer;  // of the "fields" object
        const json* fields;
    };
    // A component already on its object whose fields are still unread. `sources` is in reading
    // order: the component's own fields first, then those of each override, from the innermost
    // prefab outward.
    struct Pending {
        Component* comp;
        Object* owner;
        std::string file, pointer;  // of the component node
        std::vector<Source> sources;
    };
    // An empty `file` means that the message already names its place. Otherwise `line` 0 leaves
    // the place to be worked out from `pointer` when the message is printed.
    struct Error {
        std::string file, pointer, message;
        int line = 0, column = 0;  // set where the fault is in the text itself (not valid JSON)
    };

    SceneLoader& self;
    Engine& e;
    std::string shown_prefix;   // put before every file named in a message
    std::string source_prefix;  // from the build tree: data/ itself, named instead
    std::vector<Error> errors;
    // By path as the data names it. A null entry marks a file that could not be read or parsed, so
    // asking again fails without a second message.
    std::map<std::string, std::shared_ptr<json>> docs;
    // The raw text of each file read, kept because a JSON pointer can be turned into a line and
    // column only by going over the text again.
    std::map<std::string, std::string> texts;
    // In the order the components were made, which apply_overrides relies on when it counts to an
    // index.
    std::vector<std::unique_ptr<Pending>> pending;
    std::vector<std::unique_ptr<Object>> roots;
    // The prefab files being expanded right now, outermost first, for catching a prefab that
    // contains itself.
    std::vector<std::string> prefab_stack;
    bool words_failed = false;  // lang/ was refused: keys are not checked against it

    Impl(SceneLoader& s, Engine& eng) : self(s), e(eng) {}

    Engine& engine() override { return e; }

    // Only records the fault. Callers go on with the next key or entry where they can, so one run
    // lists many mistakes; make and load_data refuse the data afterwards.
    void fail(const std::string& file, const std::string& pointer,
              const std::string& message) override {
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
    // For messages that carry their own path. With shown_prefix "out/data/" and source_prefix
    // "src/data/", "out/data/a.json: bad" becomes "src/data/a.json: bad (read from the copy in
    // out/data/)". Messages that start otherwise pass unchanged.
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
            // Tested after the append, so the text may pass 8000 by part of one message, but no
            // message is cut in half.
            if (out.size() > 8000) break;
        }
        return out;
    }

    // Returns a document owned by `docs`, or nullptr with the reason recorded. from_file and
    // from_ptr are the place that names the path and take the blame for a bad one; from_file equal
    // to path means that no other file names it.
    const json* load_doc(const std::string& path, const std::string& from_file,
                         const std::string& from_ptr) {
        if (auto it = docs.find(path); it != docs.end()) return it->second.get();
        // Any ".." refuses the path, even inside a name such as "a..b.json". Paths given in
        // `files` are exempt, as they are not looked up on disk. A refusal here is not stored in
        // `docs`, so each place that names such a path gets its own error.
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
        // Stored before parsing, so the text is there for every later message about this file. The
        // reference stays good because a std::map does not move its elements.
        const std::string& text = texts[path] = std::move(*read);
        JsonFault fault;
        auto parsed = parse_json(text, fault);
        if (!parsed) {
            // The parser already knows the line and column, and with no document there is nothing
            // for a pointer to lead to.
            errors.push_back({path, "", fault.message, fault.line, fault.column});
            docs[path] = nullptr;
            return nullptr;
        }
        auto doc = std::make_shared<json>(std::move(*parsed));
        docs[path] = doc;
        return doc.get();
    }

    // Keys that start with an underscore are notes for people: the checks for unknown keys on
    // objects and components let them pass.
    static bool comment(const std::string& key) { return !key.empty() && key[0] == '_'; }

    // Touches only what the node names. On a prefab instance, a key left out therefore keeps the
    // value set by the prefab's own file. Unknown keys are passed over here because build_object
    // reports them.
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
                // A bare number is refused although scale, read with the same helper, takes one: a
                // single number does not say where an object is.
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
                // A single number turns the object about z, the axis that matters on a flat stage:
                // 90 becomes {0, 0, 90}. An array sets all three angles.
                if (v.is_number())
                    o.set_local_rotation({0, 0, v.get<float>()});
                else if (Vec3 x; read_vec3(v, x, 0) && !v.is_number())
                    o.set_local_rotation(x);
                else
                    fail(file, p, "expected degrees or [x, y, z], found " + describe_value(v));
            }
        }
    }

    // Makes each component and puts it on the object at once, but only queues its fields. They may
    // refer to objects that are not built yet, so load_fields reads them after the whole scene
    // stands. A bad entry is skipped and the rest are still checked.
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
            // Tweeners start switched off unless the data says "enabled": true; every other
            // component starts switched on.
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
            // The object takes ownership in add_component, so from there on `raw` is the only
            // handle left here, and Pending keeps it.
            comp->enabled_ = enabled;
            Component* raw = o.add_component(std::move(comp));
            auto pend = std::make_unique<Pending>(Pending{raw, &o, file, p, {}});
            // Fields that are not an object were reported in the loop above and are left out here,
            // so load_fields meets only objects.
            if (c.contains("fields") && c["fields"].is_object())
                pend->sources.push_back({file, p + "/fields", &c["fields"]});
            pending.push_back(std::move(pend));
        }
    }

    // Makes the object from a prefab or from its name, then applies the common keys, components,
    // children and overrides, in that order. Returns nullptr, with an error recorded, when no
    // object can be made; lesser faults are recorded and the object is still returned so that
    // checking goes on.
    std::unique_ptr<Object> build_object(const json& node, const std::string& file,
                                         const std::string& ptr, int depth) {
        if (!node.is_object()) {
            fail(file, ptr, "expected an object, found " + describe_value(node));
            return nullptr;
        }
        // Bounds the recursion. Expanding a prefab uses a level as well as going down to a child,
        // so the limit holds across files. A scene's top objects are at depth 0.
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
            // If a.json holds b.json and b.json holds a.json, the stack is [a.json, b.json] when
            // a.json comes up again, and it is refused. Using one prefab twice side by side is
            // fine, since each is popped when done. The size test also stops very long chains of
            // different files.
            if (std::find(prefab_stack.begin(), prefab_stack.end(), path) != prefab_stack.end() ||
                prefab_stack.size() > 16) {
                fail(file, ptr + "/prefab",
                     "expected a prefab that does not contain itself, found \"" + path + "\"");
                return nullptr;
            }
            const json* doc = load_doc(path, file, ptr + "/prefab");
            if (!doc) return nullptr;
            prefab_stack.push_back(path);
            // The pointer starts again at "" because the errors inside belong to the prefab's own
            // file, not to the one that uses it.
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
            // A plain object must bring a name, while a prefab instance may take the one from its
            // file. An empty string passes here and is refused by apply_common.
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
        // On a prefab instance this runs after the prefab is built, so the instance's own name,
        // position and the like replace those of the prefab's root. Its components and children
        // are added to the prefab's, not put in their place.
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
        // Last, because overrides look up children and queued components, and all of them must
        // exist by then, including those the instance has just added.
        if (node.contains("prefab")) apply_overrides(*obj, node, file, ptr);
        return obj;
    }

    // Changes parts of a built prefab. Active and enabled flags take effect at once; fields are
    // only queued behind the component's earlier sources. A path or type that matches nothing is
    // an error, so a renamed child cannot silently lose its override.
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
            // The type was checked above because value() throws when the key holds something other
            // than a string. Without a path the override is for the prefab's root.
            const std::string path = ov.value("path", std::string{});
            Object* target = path.empty() ? &root : root.find(path);
            if (!target) {
                fail(file, p + "/path",
                     "expected a child \"" + path + "\" of the prefab, found none");
                continue;
            }
            const std::string type = ov["type"].get<std::string>();
            // Counts only components of the given type on the target, so without an index the
            // first one is meant.
            size_t want = 0;
            if (ov.contains("index")) {
                // Refuses -1 and 1.5 as well as text, so the conversion to size_t below cannot
                // change the number.
                if (!ov["index"].is_number_unsigned()) {
                    fail(file, p + "/index",
                         "expected a component index, found " + describe_value(ov["index"]));
                    continue;
                }
                want = ov["index"].get<size_t>();
            }
            Pending* hit = nullptr;
            size_t seen = 0;
            // `seen` goes up only when owner and type both match. For Text, Image, Text with type
            // Text and index 1, the first Text is passed with seen 0, Image does not count, and
            // the second Text is hit with seen 1.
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
            // Can also switch on a tweener that the prefab left off by default.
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

    // Finds the object that a reference in the data means: "" or "." is the owner, a leading slash
    // starts from the scene's top objects, and anything else is looked up below the owner.
    Object* resolve(Object* owner, const std::string& path) override {
        if (path.empty() || path == ".") return owner;
        if (path[0] == '/') {
            // "/Menu/Panel/Title" gives head "Menu" and tail "Panel/Title"; "/Menu" gives an empty
            // tail and so the top object itself. The first root with that name decides, even if
            // the tail is not found under it.
            std::string rest = path.substr(1);
            const size_t slash = rest.find('/');
            const std::string head = rest.substr(0, slash);
            const std::string tail = slash == std::string::npos ? "" : rest.substr(slash + 1);
            for (auto& r : roots)
                if (r->name() == head) return tail.empty() ? r.get() : r->find(tail);
            // The objects being built are not attached to the engine yet, so they had to be
            // searched first, and only a name not among them is left to the engine.
            return e.find_path(path);
        }
        return owner->find(path);
    }

    // Must run when `roots` is complete, since resolve searches it and a reference may point to an
    // object further down the file. The sources are read in the order they were queued, so an
    // override comes after the values it changes.
    void load_fields() {
        for (auto& pd : pending)
            for (auto& src : pd->sources) {
                read_fields(*this, *pd->comp, pd->owner, src.fields, src.file, src.pointer);
            }
    }

    // Gives the components one shared Validation with all the scene's roots, so a check such as
    // find_tagged sees the whole scene. The errors it gathers are then moved into this loader's
    // own list.
    void validate() {
        Validation v;
        for (auto& r : roots) v.roots.push_back(r.get());
        for (auto& pd : pending) {
            // An error is placed at the component's own node, even where an override supplied the
            // value. For a component at "/objects/3/components/1" and the field "speed" it becomes
            // "/objects/3/components/1/fields/speed".
            v.set_where({pd->file, pd->pointer + "/fields"});
            // The component's own checks may count on what it requires.
            if (!report_missing_required(v, *pd->comp)) pd->comp->validate(v);
        }
        for (auto& er : v.errors())
            fail(er.where.file,
                 er.where.pointer + (er.field.empty() ? "" : "/" + escape_token(er.field)),
                 er.message);
    }

    // Makes the scene's objects and checks them, leaving them in `roots`; false when anything
    // was wrong (the errors say what).
    bool make(const std::string& file, const json* doc) {
        // load_doc has already recorded why there is no document.
        if (!doc) return false;
        if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
            fail(file, "",
                 "expected a scene {\"name\": ..., \"objects\": [...]}, found " +
                     describe_value(*doc));
            return false;
        }
        // Only errors added from here on count, so in load_data a broken scene does not keep the
        // next one from being checked in full.
        const size_t before = errors.size();
        const json& objs = (*doc)["objects"];
        for (size_t i = 0; i < objs.size(); ++i)
            if (auto o = build_object(objs[i], file, "/objects/" + std::to_string(i), 0))
                roots.push_back(std::move(o));
        // Each stage needs the one before it to be without errors: fields refer to objects that
        // must exist, and the components' checks count on fields that were read.
        if (errors.size() == before) load_fields();
        if (errors.size() == before) validate();
        return errors.size() == before;
    }

    // Never attached: no behaviour ran, nothing to undo.
    void drop() {
        // The entries of `pending` point at components owned by `roots`, so the two are emptied
        // together.
        pending.clear();
        roots.clear();
    }

    // All or nothing: the engine is first touched after every check has passed, so a refused scene
    // leaves the active one's name and objects as they were.
    bool build(const std::string& file, const json* doc, std::string& error) {
        if (!make(file, doc) || !errors.empty()) {
            error = format_errors();
            drop();
            return false;
        }
        if (doc->contains("name") && (*doc)["name"].is_string())
            e.active_scene().name = (*doc)["name"].get<std::string>();
        // The engine takes the objects over below, and raw pointers to their components should not
        // outlast that.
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
        // With the error_code, a path that cannot be examined counts as absent instead of
        // throwing.
        std::error_code ec;
        return self.files.count(path) || std::filesystem::exists(e.data_dir + "/" + path, ec);
    }

    // Text given in `files` hides a file of the same path on disk. `why` is passed on only for the
    // disk.
    std::optional<std::string> read_text(const std::string& path, std::string* why = nullptr) {
        if (auto f = self.files.find(path); f != self.files.end()) return f->second;
        return read_regular(e.data_dir + "/" + path, why);
    }

    // Every JSON file of the folder (and of `files`), relative to it, in name order.
    std::vector<std::string> json_files(const std::string& below) const {
        // A set gives the name order and keeps a path that is both on disk and in `files` from
        // being listed twice.
        std::set<std::string> out;
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path root = fs::path(e.data_dir) / below;
        // A missing folder sets `ec` and the loop does not start, so an absent sprites/ is simply
        // an empty list. An error on the way ends the walk with what was found so far.
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it.depth() > 8)
                it.disable_recursion_pending();  // a looping link, or a tree no one made by hand
            // Not only regular files: a FIFO named like one is refused when read, not passed over.
            if (it->path().extension() == ".json" && !it->is_directory(ec))
                out.insert(fs::relative(it->path(), e.data_dir, ec).generic_string());
        }
        // rfind at position 0 tests for a prefix, and an empty `below` matches every path. The
        // size test comes before substr because size() - 5 would wrap around on a shorter path.
        for (auto& [path, text] : self.files)
            if (path.rfind(below, 0) == 0 && path.size() > 5 &&
                path.substr(path.size() - 5) == ".json")
                out.insert(path);
        return {out.begin(), out.end()};
    }
};

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {}

// Works with a new Impl for each call, so files are read again and no error from an earlier build
// carries over. The path stands as its own source, since no other file names it here.
bool SceneLoader::build_scene(const std::string& rel_path, std::string& error) {
    Impl im(*this, engine_);
    try {
        const json* doc = im.load_doc(rel_path, rel_path, "");
        return im.build(rel_path, doc, error);
    } catch (const json::exception& ex) {
        // A shape the checks above missed: still a refusal, never a crash.
        error = located(rel_path, 1, 1, "", std::string("unexpected data: ") + ex.what()) + "\n";
        // An exception can leave a scene half built; nothing of it may remain.
        im.pending.clear();
        im.roots.clear();
        return false;
    }
}

// The text stays in `files` after the call, so a later build of the same name uses it, and
// load_data then does its full check.
bool SceneLoader::build_scene_text(const std::string& name, const std::string& text,
                                   std::string& error) {
    files[name] = text;
    return build_scene(name, error);
}

// Checks the folder in stages, gathering errors over the single files first, then building the
// scenes and running the engine's data checks only if there were none. On success it leaves a
// scene_builder in the engine; on failure it returns false with the messages in `error`.
bool SceneLoader::load_data(const std::string& data_dir, std::string& error) {
    // Set first, because read_text, present and json_files all start from the engine's data_dir.
    engine_.data_dir = data_dir;
    Impl im(*this, engine_);
    // The scenes built for the check are kept, unattached, for their first load: the check
    // costs the game nothing it would not spend anyway.
    struct Built {
        // The name is copied out because the scene's document goes away with the Impl at the end
        // of this function.
        std::vector<std::unique_ptr<Object>> roots;
        std::string name;
    };
    // Shared, because the scene_builder set at the end outlives this call, and a map that holds
    // unique_ptrs could not be copied into it.
    auto built = std::make_shared<std::map<std::string, Built>>();  // by scene file
    im.shown_prefix = data_dir + "/";
    im.source_prefix = source_of(data_dir);
    try {
        // A missing or broken build.json is recorded, and the checks of the other files still run
        // so that their faults show in the same report.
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
        // Reads through the Impl, so language text given in `files` is used before the disk. The
        // reason goes in without a file name because it is printed as it stands.
        if (std::string why; !engine_.strings().load(data_dir, why, words)) {
            im.errors.push_back({"", "", why, 0, 0});
            im.words_failed = true;  // a label's key is not to be judged by words that failed
        }
        // This file may be absent, and the test keeps that from being an error. sounds.json below
        // has no such test, so it must be there.
        if (im.present("sprites.json"))
            if (const json* doc = im.load_doc("sprites.json", "sprites.json", ""))
                check_sprites(im, "sprites.json", *doc, !im.words_failed);
        // Every file in sprites/ adds its own sprites, so each part of the game keeps its own list.
        for (const std::string& f : im.json_files("sprites/"))
            if (const json* doc = im.load_doc(f, f, ""))
                check_sprites(im, f, *doc, !im.words_failed);
        // A game that starts has sound data.
        if (const json* doc = im.load_doc("sounds.json", "sounds.json", ""))
            check_sounds(im, "sounds.json", *doc);
        // Optional like sprites.json, but checked once it is there.
        if (im.present("settings.json"))
            if (const json* doc = im.load_doc("settings.json", "settings.json", ""))
                check_settings(im, "settings.json", *doc);
        // checked_before is asked only when nothing has failed and no text was given in `files`.
        // When it says yes, the rest of the checks are skipped and `built` stays empty, so each
        // scene is built from its file when it is first loaded.
        const bool checked = im.errors.empty() && files.empty() && checked_before(data_dir);
        // Every other file is at least well-formed JSON (prefabs no scene names yet, languages).
        if (!checked)
            for (const std::string& f : im.json_files(""))
                if (!(im.words_failed && f.starts_with("lang/"))) im.load_doc(f, f, "");
        // Every scene is built once without waking, so bad data stops the game here, with the
        // file and the place, and not seconds later on a splash that never ends.
        if (im.errors.empty() && !checked)
            for (const std::string& scene : engine_.build_list) {
                // A scene file that cannot be read is blamed on the list in build.json that names
                // it.
                const json* doc = im.load_doc(scene, "build.json", "/scenes");
                if (im.make(scene, doc)) {
                    auto& kept = (*built)[scene];
                    // Only the objects move out; they stay unattached, so no behaviour wakes
                    // during the check. A scene listed twice is built twice, and the later copy
                    // replaces the earlier.
                    kept.roots = std::move(im.roots);
                    if (doc->contains("name") && (*doc)["name"].is_string())
                        kept.name = (*doc)["name"].get<std::string>();
                }
                // Needed after success too: entries left in `pending` would have their fields read
                // and checked again with the next scene's roots.
                im.drop();
            }
        if (im.errors.empty() && !checked)
            for (auto& check : engine_.data_checks) {
                // As with the words, a failing check's own message is printed without a place
                // added.
                std::string why;
                if (!check(engine_, why)) im.errors.push_back({"", "", why, 0, 0});
            }
    } catch (const json::exception& ex) {
        // The exception does not tell which file was at fault, so the refusal is filed under
        // build.json.
        im.drop();
        im.fail("build.json", "", std::string("unexpected data: ") + ex.what());
    }
    if (!im.errors.empty()) {
        // A folder without its words fails every label that names a key: the missing file is
        // the fault to name, once.
        const std::string& missing = engine_.strings().missing();
        if (!missing.empty()) {
            // The count shows whether any message about a key was removed. If none was, the
            // missing file is not added, which avoids naming it a second time.
            const size_t before = im.errors.size();
            // Goes by the wording of the message, so this phrase must stay the same as in the
            // messages it is meant to remove.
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
    // The first load of a scene takes the objects kept from the check; each later load builds it
    // anew from its file. `index` must lie inside build_list.
    engine_.scene_builder = [built](Engine& e, int32_t index, std::string& err) {
        const std::string& file = e.build_list[static_cast<size_t>(index)];
        if (auto it = built->find(file); it != built->end()) {
            // Moved out before the erase, which destroys the map's entry. With the entry gone, the
            // next load of this scene takes the path below.
            Built scene = std::move(it->second);
            built->erase(it);
            if (!scene.name.empty()) e.active_scene().name = scene.name;
            // Built before the run's language was chosen.
            for (auto& r : scene.roots) read_words(*r, e.strings());
            e.attach_roots(std::move(scene.roots));
            return true;
        }
        // A new loader starts without the `files` of the one that did the check.
        SceneLoader loader(e);
        return loader.build_scene(file, err);
    };
    return true;
}

}  // namespace tt
