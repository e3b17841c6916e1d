#include "app/Bot.h"

namespace app {

std::unique_ptr<Bot> make_bot(const tt::Options&) { return nullptr; }

}  // namespace app
