#pragma once
#include <string>

namespace game {

// A float as the game's log writes it: the shortest digits that read back as the same float,
// plain decimals from 1E-04 up to 9 digits before the point, else "1.5E+09" / "1E-05".
std::string float_text(float v);

}  // namespace game
