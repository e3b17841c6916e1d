#include "Web.h"

#include <emscripten.h>

#include <utility>

namespace tt::sdl::web {

namespace {
std::function<void()>& hidden_flush() {
    static std::function<void()> f;
    return f;
}
}  // namespace

// The JavaScript inside EM_ASM is not C++: the formatter would break it.
// clang-format off
void sync_saves() {
    EM_ASM({
        if (Module.ttSyncSaves) Module.ttSyncSaves();
    });
}

bool owns_saves() {
    return EM_ASM_INT({ return Module.ttOwnsSaves === false ? 0 : 1; }) != 0;
}

void on_page_hidden(std::function<void()> flush) {
    hidden_flush() = std::move(flush);
}

void first_frame() {
    EM_ASM({
        if (Module.ttFirstFrame) Module.ttFirstFrame();
    });
}

void finished(int status) {
    EM_ASM({ if (Module.ttFinished) Module.ttFinished($0); }, status);
}
// clang-format on

}  // namespace tt::sdl::web

// Called by the page once the tab before it has closed and what it saved has been read.
extern "C" EMSCRIPTEN_KEEPALIVE void tt_saves_claimed() {
    if (auto& f = tt::sdl::web::hidden_flush()) f();
}

// Called by the page on visibilitychange (hidden) and pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void tt_page_hidden() {
    if (auto& f = tt::sdl::web::hidden_flush()) f();
    tt::sdl::web::sync_saves();
}
