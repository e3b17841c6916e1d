#pragma once
// Scene data: JSON scenes in build order, prefabs with overrides, references by path, bindings
// by operation name. Everything is checked before the first object is attached, so a bad file
// gives one clear error (file:line:column, the JSON path, expected versus found) and never a
// half-loaded game.
//
// Object:    {"name", "tag"?, "active"?, "position"?, "scale"?, "rotation"?, "components"?,
// "children"?} Prefab:    {"prefab": "prefabs/x.json", name/tag/active/position/scale/rotation?,
//             "overrides"?: [{"path": "child/grandchild" or "", "type": "Button", "index"?: 0,
//                             "enabled"?: bool, "fields"?: {...}}],
//             "activeOverrides"?: {"child/path": bool}, "components"?: [...], "children"?: [...]}
// Component: {"type": "Image", "enabled"?: bool, "fields"?: {"name": value, ...}}
// Tweens and animations start disabled (not playing) unless "enabled" says otherwise.
// A reference is a path: "a/b" from the component's object ("..", "." allowed), "/Root/a" from
// the scene's roots. A binding is a list of {"target": path, "op": name, "component"?: type,
// "arg"?: path-or-string, "forward"?: true}.
// Keys starting with "_" are comments.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tt {

class Engine;
class Object;
class Component;

class Validation {
  public:
    void error(const std::string& field, const std::string& message);
    // `path` below `parent` must exist; reported against `field`.
    bool require_child(const Object* parent, const std::string& path, const std::string& field);
    bool ok() const { return errors_.empty(); }
    // Every root of the scene being loaded (a check may look across the whole scene).
    std::vector<const Object*> roots;
    const Object* find_tagged(const std::string& tag) const;

    // Loader side.
    struct Where {
        std::string file;
        std::string pointer;  // of the component's "fields"
    };
    void set_where(Where w) { where_ = std::move(w); }
    struct Error {
        Where where;
        std::string field;
        std::string message;
    };
    const std::vector<Error>& errors() const { return errors_; }

  private:
    Where where_;
    std::vector<Error> errors_;
};

class SceneLoader {
  public:
    explicit SceneLoader(Engine& engine);

    // Reads build.json, sprites.json, sounds.json and settings.json of a data folder into the
    // engine and makes the engine build its scenes through this loader.
    bool load_data(const std::string& data_dir, std::string& error);
    // Builds one scene file (relative to the data folder) into the active scene.
    bool build_scene(const std::string& rel_path, std::string& error);
    // The same from text, for tests and tools; `name` stands for the file in messages. Prefabs
    // named inside it are read from the data folder, or from `files` when given there.
    bool build_scene_text(const std::string& name, const std::string& text, std::string& error);
    std::map<std::string, std::string> files;  // path -> text, looked up before the disk

    // line:column of a JSON pointer inside a JSON text (1-based); {0, 0} when not found.
    static std::pair<int, int> locate(const std::string& text, const std::string& pointer);

  private:
    struct Impl;
    Engine& engine_;
    std::string data_dir_;
};

// A build that has checked a data folder whole may leave its fingerprint beside it, in
// checked.json ({"fingerprint": "..."}): while the folder still matches, load_data reads what
// the game needs and skips the rest of the check (each scene is then built when it loads), as a
// browser must start quickly. Any file changed, added or removed, and the folder is checked
// whole again. Covers every file but voice/ and atlas/ (their readers check them as they read)
// and checked.json itself; empty when a file cannot be read.
std::string data_fingerprint(const std::string& data_dir);

}  // namespace tt
