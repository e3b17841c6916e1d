#pragma once
// SDL's mouse, finger and key events as the engine's input: the mouse and each finger as one
// kind of pointer in stage pixels (the mouse events SDL makes up from touches skipped), Escape
// and the Android back key as the back key, the arrows as directions and Enter or Space as the
// press. Remembers what is held, to let it go when the app
// loses focus or goes to the background.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <utility>

#include "Letterbox.h"
#include "engine/Input.h"

namespace tt::sdl {

class PointerInput {
  public:
    // Passes `e` on when it is input; `lb` fits the stage into a window of ww x wh.
    // Returns whether it was.
    bool handle(const SDL_Event& e, const Letterbox& lb, int ww, int wh, Input& input);
    // Every press still held, released.
    void release_all(Input& input);

  private:
    int32_t finger_id(SDL_FingerID f);

    bool mouse_held_ = false;
    bool press_held_ = false;  // Enter or Space
    Vec2 mouse_at_;
    std::map<SDL_FingerID, std::pair<int32_t, Vec2>> fingers_;
};

}  // namespace tt::sdl
