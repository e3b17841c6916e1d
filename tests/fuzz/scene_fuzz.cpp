// Scene data from anywhere must never crash the loader or the frames that follow: it loads
// whole, or it is refused with a message and leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tt::Engine e;
    tt::SpriteDef star;
    star.name = "star";
    e.sprites().add(star);
    e.clips().add({"click", "sounds/click.wav", 0.1f});
    tt::SceneLoader loader(e);
    loader.files["prefabs/panel.json"] =
        R"({"name": "panel", "components": [{"type": "Rect"}, {"type": "Image", "fields": {"sprite": "star"}}],
            "children": [{"name": "label", "components": [{"type": "Text", "fields": {"text": "5"}}]}]})";
    std::string error;
    if (!loader.build_scene_text("fuzz.json", text, error)) {
        if (error.empty() || e.live_object_count() != 0) std::abort();
        return 0;
    }
    // Whatever loaded must survive frames, a press, a drag, clones, drawing and a dump.
    tt::DrawList list;
    e.input().push_pointer({tt::PointerEvent::Type::Down, 0, {960, 540}});
    for (int i = 0; i < 4; ++i) {
        e.input().push_pointer({tt::PointerEvent::Type::Move, 0, {960.f + 40 * i, 540}});
        e.step(1.f / 60);
    }
    e.input().push_pointer({tt::PointerEvent::Type::Up, 0, {1100, 540}});
    e.step(1.f / 60);
    for (auto& r : e.active_scene().roots)
        if (!r->destroyed()) {
            e.instantiate(*r);
            break;
        }
    e.step(0.5f);
    e.build_draw_list(list);
    (void)e.dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
