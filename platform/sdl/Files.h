#pragma once
// Whole-file reads through SDL_RWops, which also reach an Android APK's assets.
#include <SDL.h>

#include <string>

#include "engine/Files.h"

namespace tt::sdl {

// Android's assets are no files of the file system; everywhere else only a regular file is read.
inline bool regular_or_asset(const std::string& path) {
#ifdef __ANDROID__
    (void)path;
    return true;
#else
    return is_regular(path);
#endif
}

inline bool read_file(const std::string& path, std::string& out) {
    if (!regular_or_asset(path)) return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    const Sint64 size = SDL_RWsize(rw);
    out.clear();
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        const size_t got = SDL_RWread(rw, out.data(), 1, out.size());
        out.resize(got);
    } else {  // size unknown: read in chunks
        char buf[4096];
        size_t n;
        while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
    }
    SDL_RWclose(rw);
    return true;
}

inline bool file_exists(const std::string& path) {
    if (!regular_or_asset(path)) return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

}  // namespace tt::sdl
