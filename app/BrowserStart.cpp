// The start in a browser page: the page's animation frames drive the loop, so main returns to
// the browser and the session, the platform and the loop live on with the page.
#include <emscripten.h>

#include <filesystem>
#include <memory>

#include "app/PlatformStart.h"
#include "app/Runs.h"
#include "app/WindowLoop.h"
#include "engine/FileStore.h"
#include "game/framework/Profiles.h"
#include "platform/sdl/Web.h"

namespace {

tt::Engine* web_engine = nullptr;  // the page's one game, for the page's calls

// One pass per animation frame of the page, which paces the loop itself.
void web_frame(void* loop_ptr) {
    auto* loop = static_cast<app::WindowLoop*>(loop_ptr);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    tt::sdl::web::finished(loop->session().finish());
}

}  // namespace

// Called by the page once the voice's package is in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void tt_voice_arrived() {
    if (web_engine) web_engine->voice_arriving = false;
}

namespace app {

int start_in_browser(const tt::Options& opts, const char* argv0) {
    // Declared before the session so it outlives the engine, whose services forward to it.
    std::unique_ptr<tt::sdl::Platform> platform;
    // The page's folder in IndexedDB is shared by every tab of the game: one of them owns it.
    if (opts.save_dir.rfind("/libsdl/", 0) == 0)
        tt::FileStore::set_platform_claim([] { return tt::sdl::web::owns_saves(); });
    auto session = std::make_unique<Session>(opts);
    if (const int status = prepare_with_platform(*session, opts, argv0, platform)) return status;
    if (!start_or_say(*session)) return 2;
    // The page brings the voice after the first frame: until it is there, it is awaited.
    web_engine = &session->engine();
    web_engine->voice_arriving = !std::filesystem::exists(web_engine->data_dir + "/voice/en");
    // The browser keeps the save folder in memory: every flush and a hidden page copy it out.
    if (auto* profiles = game::profiles_of(*web_engine))
        profiles->set_after_write([] { tt::sdl::web::sync_saves(); });
    tt::sdl::web::on_page_hidden([s = session.get()] { s->engine().store().flush(); });

    const float step = step_of(opts);
    if (!opts.headless && platform) {
        auto* loop = new WindowLoop(*session.release(), *platform.release(), step, true);
        emscripten_set_main_loop_arg(&web_frame, loop, 0, 0);
        return 0;
    }
    const int status = play_headless(*session, step);
    tt::sdl::web::finished(status);
    return status;
}

}  // namespace app
