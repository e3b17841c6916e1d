/*
 * Translates SDL key, mouse and finger events into the engine's key and pointer events. handle
 * returns true for the event types it deals with, even when it drops the event, and false for the
 * rest. The held flags and the finger map remember which presses have been sent, so a release goes
 * out only for a press that did. release_all uses the same state to end whatever is still held.
 */
#include "PointerInput.h"

#include <algorithm>

namespace tt::sdl {

bool PointerInput::handle(const SDL_Event& e, const Letterbox& lb, int ww, int wh, Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode k = e.key.keysym.sym;
            if (down && !e.key.repeat && (k == SDLK_ESCAPE || k == SDLK_AC_BACK))
                input.push_back_key();
            using Key = KeyEvent::Key;
            // A held arrow repeats and moves on; a held press is one press.
            if (down) {
                if (k == SDLK_LEFT) input.push_key({Key::Left});
                if (k == SDLK_RIGHT) input.push_key({Key::Right});
                if (k == SDLK_UP) input.push_key({Key::Up});
                if (k == SDLK_DOWN) input.push_key({Key::Down});
            }
            if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) {
                // Three keys share one press. With Return held, Space adds nothing; letting go of
                // Return sends the release, and the later release of Space is dropped.
                if (down && !e.key.repeat && !press_held_) input.push_key({Key::Press, true});
                if (!down && press_held_) input.push_key({Key::Press, false});
                if (!e.key.repeat) press_held_ = down;
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events. The finger cases handle those, so without
            // this test one tap would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            mouse_held_ = true;
            mouse_at_ = lb.to_stage(float(e.button.x), float(e.button.y));
            input.push_pointer({PointerEvent::Type::Down, 0, mouse_at_});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            mouse_at_ = lb.to_stage(float(e.motion.x), float(e.motion.y));
            if (mouse_held_) input.push_pointer({PointerEvent::Type::Move, 0, mouse_at_});
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release without a recorded press is dropped, as happens after release_all.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouse_held_)
                return true;
            mouse_held_ = false;
            mouse_at_ = lb.to_stage(float(e.button.x), float(e.button.y));
            input.push_pointer({PointerEvent::Type::Up, 0, mouse_at_});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool known = fingers_.count(e.tfinger.fingerId) != 0;
            // A finger pressed before we were looking, or a second down for a held one.
            if ((e.type == SDL_FINGERDOWN) == known) return true;
            const int32_t id = finger_id(e.tfinger.fingerId);
            // Finger positions run from 0 to 1 across the window, so 0.5 in a window 1280 wide is
            // 640, the units that mouse events already use.
            const Vec2 at = lb.to_stage(e.tfinger.x * ww, e.tfinger.y * wh);
            // finger_id has already made the entry; this keeps the latest position for
            // release_all.
            fingers_[e.tfinger.fingerId].second = at;
            const auto type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                              : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                       : PointerEvent::Type::Move;
            input.push_pointer({type, id, at});
            // Erased only after the Up is sent, which frees the number for another finger.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            return true;
        }
        default:
            return false;
    }
}

// Each pointer is lifted where it was last seen. Clearing the state makes a second call do
// nothing, and late moves or lifts of these fingers are ignored until they press again.
void PointerInput::release_all(Input& input) {
    for (auto& [id, f] : fingers_) input.push_pointer({PointerEvent::Type::Up, f.first, f.second});
    fingers_.clear();
    if (mouse_held_) input.push_pointer({PointerEvent::Type::Up, 0, mouse_at_});
    mouse_held_ = false;
    if (press_held_) input.push_key({KeyEvent::Key::Press, false});
    press_held_ = false;
}

int32_t PointerInput::finger_id(SDL_FingerID f) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second.first;
    // With fingers 1 and 2 down, lifting 1 and touching again gives 1, while 2 keeps its number.
    int32_t id = 1;  // the mouse is 0; fingers take the smallest free number from 1
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](auto& kv) { return kv.second.first == id; }))
        ++id;
    fingers_[f] = {id, {}};
    return id;
}

}  // namespace tt::sdl
