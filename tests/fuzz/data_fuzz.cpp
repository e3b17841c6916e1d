// A whole data folder through the game's start: the game's own data with any of its files
// replaced by the input. It loads and is checked whole, or it is refused with a message that
// names the place and leaves nothing behind; what loads must survive its scenes' first seconds.
//
// Input: sections "=== path\n" followed by that file's text, up to 1 MB in all; text before the
// first section stands for scenes/main.json.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/Game.h"

namespace {

std::map<std::string, std::string> sections(const std::string& in) {
    std::map<std::string, std::string> files;
    std::string path = "scenes/main.json", body;
    bool headed = false;
    for (size_t i = 0; i < in.size();) {
        const size_t eol = in.find('\n', i);
        const size_t end = eol == std::string::npos ? in.size() : eol + 1;
        if (in.compare(i, 4, "=== ") == 0) {
            if (headed || !body.empty()) files[path] = body;
            path = in.substr(i + 4, end - i - 4 - (eol == std::string::npos ? 0 : 1));
            body.clear();
            headed = true;
        } else {
            body.append(in, i, end - i);
        }
        i = end;
    }
    if (headed || !body.empty()) files[path] = body;
    return files;
}

// Whether a line of the message is placed at line 0, column 0: the first "file:line:column: " of
// a line is its own place, while a path it quotes later may hold anything, ":0:0:" included.
bool unplaced(const std::string& error) {
    static const std::regex place(R"(^.*?:(\d+):(\d+): )");
    size_t from = 0;
    while (from < error.size()) {
        size_t eol = error.find('\n', from);
        if (eol == std::string::npos) eol = error.size();
        const std::string line = error.substr(from, eol - from);
        std::smatch m;
        if (std::regex_search(line, m, place) && m[1] == "0" && m[2] == "0") return true;
        from = eol + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tt::Engine e;
    game::register_all(e.registry());
    e.log().keep_in_memory(false);
    e.services().events.keep_in_memory(false);
    e.random().reseed(size);
    tt::SceneLoader loader(e);
    loader.files = sections(text);
    std::string error;
    if (!loader.load_data(TT_FUZZ_DATA_DIR, error)) {
        if (error.empty() || unplaced(error) || e.live_object_count() != 0) std::abort();
        return 0;
    }
    // Each scene in build order for a while, with a few presses where the input says.
    for (int32_t scene = 0; scene < static_cast<int32_t>(e.build_list.size()) && scene < 2;
         ++scene) {
        if (!e.load_scene_now(scene, error)) std::abort();  // it was checked whole
        for (int frame = 0; frame < 45; ++frame) {
            if (frame % 9 == 0 && size > 0) {
                const uint8_t b = data[(frame * 7919u) % size];
                const tt::Vec2 at{float(b % 16) * 120 + 60, float(b / 16) * 67 + 30};
                e.input().push_pointer({tt::PointerEvent::Type::Down, 0, at});
                e.input().push_pointer({tt::PointerEvent::Type::Up, 0, at});
            }
            e.step(1.f / 15);
        }
        tt::DrawList list;
        e.build_draw_list(list);
    }
    return 0;  // the dump of what loaded is scene_fuzz's to drive: here it would take most of the
               // time
}
