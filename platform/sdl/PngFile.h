#pragma once
// PNG files read and written through SDL_RWops (so an Android APK's assets are read too) with
// libpng, which the font library links anyway; a browser build, which has no libpng, uses
// SDL_image. Every image is checked against its header's size before any pixel is decoded.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

namespace tt::sdl {

// A PNG file's size as its header says, without decoding it; false with the reason (cannot be
// opened, not a PNG, or larger than the game decodes: engine/PngHeader.h).
bool png_size(const std::string& path, int& w, int& h, std::string& error);

// Decodes `path` top to bottom, one row of ARGB8888 (straight alpha) at a time, so a large sheet
// never has to be held whole. False with the reason in `error`; rows already handed over stay.
using PngRow = std::function<void(int y, const uint32_t* argb)>;
bool read_png_rows(const std::string& path, int& w, int& h, const PngRow& row, std::string& error);

// The whole image as an ARGB8888 surface, or null with the reason in `error`.
SDL_Surface* load_png(const std::string& path, std::string& error);

// Writes an ARGB8888 surface as an RGBA PNG; false with the reason in `error`.
bool save_png(SDL_Surface* argb, const std::string& path, std::string& error);

}  // namespace tt::sdl
