#pragma once
// Pixels kept deflated while nothing is drawn from them: flat-coloured art packs to a tenth of
// its size and comes back in a fraction of a millisecond. A page has no zlib to link, so there
// they are kept as they are.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tt::sdl {

// Whether packing saves anything here (false in a browser build, where it only copies).
bool packing_saves();
// False when there was no memory for it.
bool pack_pixels(const uint32_t* px, size_t count, std::vector<uint8_t>& out);
// False unless `packed` holds exactly `count` pixels.
bool unpack_pixels(const std::vector<uint8_t>& packed, uint32_t* to, size_t count);

}  // namespace tt::sdl
