// The floor for start-up time: an SDL2 program that opens a window with the same renderer the
// game asks for and presents frames, nothing else. Prints "first_frame_ns N" (real time of the
// first presented frame) as the game does with TT_PRINT_FIRST_FRAME=1; tools/first_frame.sh
// compares the two.
//
//   empty_sdl [--frames N] [--software] [--width W --height H]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int frames = 30, width = 1280, height = 720;
    bool software = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--width") && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--height") && i + 1 < argc)
            height = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--software"))
            software = true;
        else {
            std::fprintf(stderr,
                         "usage: empty_sdl [--frames N] [--software] [--width W --height H]\n");
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    // As the game's platform does for software drawing: the window's own framebuffer.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "empty_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "empty_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer =
        software
            ? nullptr
            : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "empty_sdl: %s\n", SDL_GetError());
        return 1;
    }
    for (int f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) frames = f;
        SDL_SetRenderDrawColor(renderer, 135, 206, 235, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (f == 0) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("first_frame_ns %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::printf(
                "main_to_first_frame_ms %.2f\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            std::fflush(stdout);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
