/*
 * Walks a scene's JSON depth first and gathers the ids of the sprites its strings name. value()
 * recurses through objects and arrays and passes a "prefab" string to file(), which parses that
 * file and hands its content back to value(). One Walk holds the ids found and the stack of files
 * being walked.
 */
#include "app/FirstScreen.h"

#include <fstream>
#include <sstream>

#include "engine/JsonText.h"

namespace app {

namespace {

struct Walk {
    const std::string& data_dir;
    const tt::SpriteTable& sprites;
    std::vector<int32_t> found;
    std::vector<bool> seen;
    std::vector<std::string> files;  // the file being walked and those that took it in

    void file(const std::string& path) {
        // A prefab that takes itself in is refused by the loader; here it is only not walked twice.
        for (const std::string& f : files)
            if (f == path) return;
        // With 17 files on the stack, a prefab nested deeper adds nothing.
        if (files.size() > 16) return;
        std::ifstream in(data_dir + "/" + path, std::ios::binary);
        if (!in) return;
        std::ostringstream text;
        text << in.rdbuf();
        tt::JsonFault fault;
        const auto doc = tt::parse_json(text.str(), fault);
        if (!doc) return;
        files.push_back(path);
        value(*doc);
        files.pop_back();
    }

    void value(const nlohmann::json& v) {
        if (v.is_string()) {
            if (auto id = sprites.find(v.get_ref<const std::string&>()); id && !seen[*id]) {
                seen[*id] = true;
                found.push_back(*id);
            }
        } else if (v.is_object()) {
            // nlohmann::json keeps an object's keys sorted, so members are visited by key, not in
            // the file's order.
            for (auto& [key, item] : v.items()) {
                if (key == "prefab" && item.is_string())
                    file(item.get<std::string>());
                else
                    value(item);
            }
        } else if (v.is_array()) {
            for (const auto& item : v) value(item);
        }
    }
};

}  // namespace

std::vector<int32_t> sprites_named_in(const std::string& data_dir, const std::string& scene,
                                      const tt::SpriteTable& sprites) {
    Walk walk{data_dir, sprites, {}, std::vector<bool>(sprites.size(), false), {}};
    walk.file(scene);
    return std::move(walk.found);
}

}  // namespace app
