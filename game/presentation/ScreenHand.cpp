/*
 * Each update asks whether a press at the middle of the parent button would land there, and hands
 * the answer to show, which acts only on a change. The flag shown_ carries that answer between
 * frames, and ControlUnderHand reads it to name the guided button.
 */
#include "game/presentation/ScreenHand.h"

#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "game/framework/Voice.h"

namespace game {

void ScreenHand::describe(tt::Describer& d) {
    d("prompt", prompt);
}

tt::Object* ScreenHand::ControlUnderHand(tt::Engine& e) {
    tt::Object* found = nullptr;
    e.each_object([&](tt::Object& o) {
        if (found || !o.active_in_hierarchy()) return;
        if (auto* h = o.get_component<ScreenHand>(); h && h->enabled() && h->shown())
            found = o.parent();
    });
    return found;
}

bool ScreenHand::reachable() const {
    const tt::Object* button = object().parent();
    if (!button || !button->active_in_hierarchy()) return false;
    if (auto* b = button->get_component<tt::Button>(); b && (!b->interactable || !b->enabled()))
        return false;
    float x, y, w, h;
    if (!engine().stage_box(*button, x, y, w, h)) return false;
    // Off the stage (a list still sliding in from the side) or under a box opened over it.
    if (x + w / 2 < 0 || y + h / 2 < 0 || x + w / 2 > tt::kStageWidth ||
        y + h / 2 > tt::kStageHeight)
        return false;
    const tt::Object* hit = engine().pointer_target({x + w / 2, y + h / 2});
    return hit && (hit == button || hit->is_descendant_of(button));
}

void ScreenHand::show(bool on) {
    if (on == shown_) return;
    shown_ = on;
    if (tt::Object* finger = object().find("Finger")) finger->set_active(on);
    if (on && !prompt.empty()) Say({prompt});
}

void ScreenHand::Moved(const std::string& newPrompt) {
    prompt = newPrompt;
    // Clearing shown_ makes the next reachable update a change, so the new prompt is spoken even
    // when both buttons are in view.
    show(false);
}

void ScreenHand::update() {
    show(reachable());
}

void ScreenHand::on_disable() {
    shown_ = false;
    if (tt::Object* finger = object().find("Finger")) finger->set_active(false);
}

}  // namespace game
