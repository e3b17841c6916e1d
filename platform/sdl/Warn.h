#pragma once
// How the platform's parts report a warning: to the game's log, or standard error without one.
#include <functional>
#include <string>

namespace tt::sdl {

using Warn = std::function<void(const std::string&)>;

}  // namespace tt::sdl
