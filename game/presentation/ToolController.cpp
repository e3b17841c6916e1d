#include "game/presentation/ToolController.h"

namespace game {

void ToolController::describe(tt::Describer& d) {
    d.state("startPos", startPos).state("BounceBack", BounceBack);
    d("Delayed_Position", Delayed_Position)("Delay_Timer", Delay_Timer);
}

void ToolController::operations(tt::Ops& ops) {
    ops.add("SetStartPosition", [this] { SetStartPosition(); });
}

void ToolController::start() {
    if (Delayed_Position) {
        BounceBack = false;
        invoke("SetStartPosition", Delay_Timer);
    } else {
        SetStartPosition();
    }
}

void ToolController::SetStartPosition() {
    BounceBack = true;
    startPos = object().local_position();
}

void ToolController::update() {
    if (!BounceBack) return;
    // Per frame on purpose, not per second, and whatever the time scale: the glide home is tuned
    // in frames and still runs while the game is paused.
    tt::Vec3 p = object().local_position();
    p.x += (startPos.x - p.x) * 0.08f;
    p.y += (startPos.y - p.y) * 0.08f;
    object().set_local_position(p);
}

}  // namespace game
