// The floor for start-up time: an SDL2 program that opens a window with the same renderer the
// game asks for and presents frames, nothing else. Prints "first_frame_ns N" (real time of the
// first presented frame) as the game does with TT_PRINT_FIRST_FRAME=1; tools/first_frame.sh
// compares the two. With --screens N it also draws, each frame, N window-sized copies of a
// small blended picture, the fill work of a busy shop (the game's frame log says how many
// screens of pixels it draws), to tell what a renderer costs for the pixels alone.
//
//   empty_sdl [--frames N] [--software] [--width W --height H] [--screens N]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int frames = 30, width = 1280, height = 720, screens = 0;
    bool software = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--width") && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--height") && i + 1 < argc)
            height = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--screens") && i + 1 < argc)
            screens = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--software"))
            software = true;
        else {
            std::fprintf(stderr,
                         "usage: empty_sdl [--frames N] [--software] [--width W --height H] "
                         "[--screens N]\n");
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
    SDL_Texture* picture = nullptr;
    if (screens > 0) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; s && y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                    Uint32(128 + 2 * y) << 24 | Uint32(4 * x) << 16 | Uint32(4 * y) << 8 | 200;
        picture = s ? SDL_CreateTextureFromSurface(renderer, s) : nullptr;
        if (picture) SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
    for (int f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) frames = f;
        SDL_SetRenderDrawColor(renderer, 135, 206, 235, 255);
        SDL_RenderClear(renderer);
        for (int k = 0; picture && k < screens; ++k)
            SDL_RenderCopy(renderer, picture, nullptr, nullptr);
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
