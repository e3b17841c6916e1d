/*
 * Turns pixels into a byte buffer and back, by plain copy under Emscripten and through zlib
 * elsewhere. The buffer does not tell its pixel count, so the caller has to remember it for
 * unpacking.
 */
#include "Packed.h"

#include <cstring>

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

namespace tt::sdl {

#ifdef __EMSCRIPTEN__

bool packing_saves() {
    return false;
}

bool pack_pixels(const uint32_t* px, size_t count, std::vector<uint8_t>& out) {
    out.resize(count * 4);
    std::memcpy(out.data(), px, out.size());
    return true;
}

bool unpack_pixels(const std::vector<uint8_t>& packed, uint32_t* to, size_t count) {
    if (packed.size() != count * 4) return false;
    std::memcpy(to, packed.data(), packed.size());
    return true;
}

#else

bool packing_saves() {
    return true;
}

bool pack_pixels(const uint32_t* px, size_t count, std::vector<uint8_t>& out) {
    // The fastest level: 6 MB of emoji in some 15 ms, to a tenth of their size.
    const uLong raw = uLong(count * 4);
    // Goes in as the room available, the worst case, and comes back as the bytes written.
    uLongf size = compressBound(raw);
    out.resize(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(px), raw, 1) != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(size);
    out.shrink_to_fit();
    return true;
}

bool unpack_pixels(const std::vector<uint8_t>& packed, uint32_t* to, size_t count) {
    // A longer stream fails for lack of room and a shorter one fails the size comparison; either
    // may leave `to` partly written.
    uLongf size = uLongf(count * 4);
    return !packed.empty() &&
           uncompress(reinterpret_cast<Bytef*>(to), &size, packed.data(), uLong(packed.size())) ==
               Z_OK &&
           size == uLongf(count * 4);
}

#endif

}  // namespace tt::sdl
