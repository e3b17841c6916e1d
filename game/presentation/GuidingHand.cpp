#include "game/presentation/GuidingHand.h"

#include "engine/UI.h"
#include "game/presentation/HandPulse.h"
#include "game/presentation/ScreenHand.h"

namespace game {

bool HandPoint(const tt::Engine& e, tt::Vec2& stage) {
    bool found = false;
    e.each_object([&](tt::Object& o) {
        if (found || !o.active_in_scene()) return;
        if (!o.get_component<HandPulse>() && !o.get_component<ScreenHand>()) return;
        // The picture of an upward index finger: its tip near the top, left of the middle.
        o.each_in_children<tt::Image>([&](tt::Image& im) {
            float x, y, w, h;
            if (found || !im.enabled() || !im.object().active_in_hierarchy() ||
                !e.stage_box(im.object(), x, y, w, h))
                return;
            stage = {x + w * 0.3f, y + h * 0.06f};
            found = true;
        });
    });
    return found;
}

}  // namespace game
