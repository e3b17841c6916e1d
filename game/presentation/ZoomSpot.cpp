/*
 * Zooms the main camera to a point offset from this object and back out by timer, by call or on
 * disable. The zoomed flag records whether this spot has a zoom to undo.
 */
#include "game/presentation/ZoomSpot.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/presentation/ExtensionMethods.h"

namespace game {

void ZoomSpot::operations(tt::Ops& ops) {
    ops.add("ZoomIn", [this] { ZoomIn(); });
    ops.add("ZoomOut", [this] { ZoomOut(); });
}

void ZoomSpot::validate(tt::Validation& v) const {
    if (!(value >= 1 && value <= 20))
        v.error("value", "expected a camera size of 1..20, found " + std::to_string(value));
    if (!(holdSeconds >= 0 && holdSeconds <= 60))
        v.error("holdSeconds", "expected 0..60 seconds, found " + std::to_string(holdSeconds));
}

void ZoomSpot::ZoomIn() {
    const tt::Vec3 here = object().world_position();
    ExtensionMethods::ZoomIn(engine().main_camera(), {here.x + offset.x, here.y + offset.y, -10},
                             value);
    zoomed_ = true;
    // Drops an earlier countdown so the hold starts afresh: with a hold of 3, zooming again at 2
    // ends at 5.
    cancel_invoke("ZoomOut");
    if (holdSeconds > 0) invoke("ZoomOut", holdSeconds);
}

void ZoomSpot::on_disable() {
    // Without the flag, hiding an idle spot would zoom out a camera another spot had zoomed.
    if (zoomed_) ZoomOut();
}

void ZoomSpot::ZoomOut() {
    zoomed_ = false;
    cancel_invoke("ZoomOut");
    ExtensionMethods::ZoomOut(engine().main_camera());
}

}  // namespace game
