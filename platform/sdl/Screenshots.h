#pragma once
// The last frame presented, kept as its draw list, for PNGs of it (a window's back buffer is
// undefined once shown, so the frame may have to be drawn again).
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
    void forget() {
        items_.clear();
        kept_ = false;
    }
    // Draws the kept frame again into the renderer's current target, of the output's size.
    using Redraw = std::function<void(const std::vector<DrawItem>& items, Color clear)>;
    // Writes the last frame as the output (W x H) shows it to `path`: read straight from
    // `offscreen` when there is one, else drawn again into a texture by `redraw`.
    bool save(const std::string& path, SDL_Renderer* renderer, SDL_Surface* offscreen, int W, int H,
              const Redraw& redraw, const Warn& warn);
    // The render target goes with the device (a reset) or the renderer.
    void drop_target();

  private:
    SDL_Texture* target_ = nullptr;
    int target_w_ = 0, target_h_ = 0;
    std::vector<DrawItem> items_;
    std::vector<std::string> texts_;  // the texts of items_, owned
    Color clear_;
    bool kept_ = false;
};

}  // namespace tt::sdl
