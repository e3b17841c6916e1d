#include "app/bots/Harness.h"

#include <malloc.h>

#include "engine/SceneLoader.h"
#include "game/Game.h"
#include "game/framework/Profiles.h"

#if defined(__SANITIZE_ADDRESS__)
#define TT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TT_ASAN 1
#endif
#endif
#ifdef TT_ASAN
// From the sanitizer runtime (its header does not come with every compiler's packages).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace app::bots {

Harness::Harness(const std::string& data_dir, uint64_t seed, const std::string& save_dir)
    : data_dir_(data_dir) {
    game::register_all(e_.registry());
    e_.random().reseed(seed);
    // Nothing piles up in memory over a long run: no kept log or event lines.
    e_.log().keep_in_memory(false);
    e_.services().events.keep_in_memory(false);
    if (!save_dir.empty())
        e_.services().store = std::make_unique<game::Profiles>(save_dir, e_.log());
}

bool Harness::start(std::string& error, int32_t scene) {
    tt::SceneLoader loader(e_);
    return loader.load_data(data_dir_, error) && e_.load_scene_now(scene, error);
}

uint64_t Harness::run(Bot& bot, double max_seconds, float dt) {
    uint64_t frames = 0;
    while (!bot.done() && !e_.quit_requested() && e_.time().unscaled_time < max_seconds) {
        bot.before_frame(e_);
        e_.step(dt);
        bot.after_frame(e_);
        ++frames;
    }
    return frames;
}

size_t heap_in_use() {
#ifdef TT_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace app::bots
