// The floor the web build's start-up is measured against: an SDL2 program built and linked as
// the game is, in the same page, that opens a window and presents frames, nothing else.
#include <SDL.h>
#include <emscripten.h>

namespace {

SDL_Renderer* renderer = nullptr;
bool first = true;

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 29, 59, 87, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (first) {
        first = false;
        EM_ASM({
            if (Module.ttFirstFrame) Module.ttFirstFrame();
        });
    }
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w =
        SDL_CreateWindow("empty", 0, 0, 1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return 1;
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
