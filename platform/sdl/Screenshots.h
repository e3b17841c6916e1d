#pragma once
// PNGs of the stage as last presented. Keeps a copy of the last frame's draw list, since a
// window's back buffer is undefined once shown and the frame may have to be drawn again.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "Warn.h"
#include "engine/Render.h"

namespace tt::sdl {

class Screenshots {
  public:
    Screenshots() = default;
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;
    ~Screenshots() { drop_target(); }

    // Remembers the frame just presented.
    void keep(const DrawList& list);
    // Draws the kept frame again into the renderer's current target, at the stage's size.
    using Redraw = std::function<void(const std::vector<DrawItem>& items, Color clear)>;
    // Writes the last frame, 1920 x 1080, to `path`: read straight from `offscreen` when that
    // is of the stage's size, else drawn again into a texture by `redraw`.
    bool save(const std::string& path, SDL_Renderer* renderer, SDL_Surface* offscreen,
              const Redraw& redraw, const Warn& warn);
    // The render target goes with the device (a reset) or the renderer.
    void drop_target();

  private:
    SDL_Texture* target_ = nullptr;
    std::vector<DrawItem> items_;
    std::vector<std::string> texts_;  // the texts of items_, owned
    Color clear_;
};

}  // namespace tt::sdl
