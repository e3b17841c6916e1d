/*
 * Decodes PNG files into ARGB8888 rows or surfaces and encodes surfaces back to PNG, with
 * SDL_image when built for Emscripten and libpng otherwise. Both readers go through png_size
 * first, so a header it refuses stops the work before a pixel buffer is sized from w and h. In the
 * libpng build load_png sits on top of read_png_rows; in the other it is the reverse. A Reader or
 * Writer carries the SDL stream and the failure text through libpng's C callbacks, and decode and
 * encode turn libpng's error jump into a false return.
 */
#include "PngFile.h"

#include <cstring>
#include <vector>

#include "Files.h"
#include "engine/PngHeader.h"

#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <png.h>
#endif

namespace tt::sdl {

bool png_size(const std::string& path, int& w, int& h, std::string& error) {
    char head[kPngHeaderBytes];
    SDL_RWops* rw = regular_or_asset(path) ? SDL_RWFromFile(path.c_str(), "rb") : nullptr;
    if (!rw) {
        error = "cannot be opened";
        return false;
    }
    // A file shorter than the buffer still goes to the parser, as a view of just the bytes read,
    // so the unset rest of head is not looked at.
    const size_t got = SDL_RWread(rw, head, 1, sizeof head);
    SDL_RWclose(rw);
    return tt::png_size(std::string_view(head, got), w, h, error);
}

#ifdef __EMSCRIPTEN__

// Rows are handed out from a finished surface, so a decoding failure here comes before the first
// row; the libpng version can fail after some rows.
bool read_png_rows(const std::string& path, int& w, int& h, const PngRow& row, std::string& error) {
    SDL_Surface* s = load_png(path, error);
    if (!s) return false;
    w = s->w;
    h = s->h;
    for (int y = 0; y < h; ++y)
        row(y, reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                 y * s->pitch));
    SDL_FreeSurface(s);
    return true;
}

SDL_Surface* load_png(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    if (!png_size(path, w, h, error)) return nullptr;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    // A failed load and a failed conversion both leave argb null and share this error path; the
    // loaded surface is freed in either case but the first.
    if (!argb) error = IMG_GetError();
    if (loaded) SDL_FreeSurface(loaded);
    return argb;
}

bool save_png(SDL_Surface* argb, const std::string& path, std::string& error) {
    if (IMG_SavePNG(argb, path.c_str()) == 0) return true;
    error = IMG_GetError();
    return false;
}

#else

namespace {

struct Reader {
    SDL_RWops* rw = nullptr;
    std::string why;  // libpng's own message, or ours
};

void on_read(png_structp png, png_bytep data, size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // A short read has to end in png_error, since libpng takes a plain return to mean that all n
    // bytes arrived.
    if (SDL_RWread(r->rw, data, 1, n) != n) png_error(png, "the file ends early");
}

void on_error(png_structp png, png_const_charp message) {
    // The text is copied before the jump because libpng may have built it in a stack frame that
    // the jump discards. An error callback must not return to libpng.
    static_cast<Reader*>(png_get_error_ptr(png))->why = message;
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to standard error.
void on_warning(png_structp, png_const_charp) {}

// Kept apart from anything with a destructor: libpng reports errors by jumping back here.
bool decode(Reader& r, std::vector<uint8_t>& line, std::vector<png_bytep>& rows, int w, int h,
            const PngRow& row) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        r.why = "out of memory";
        return false;
    }
    // Errors raised below land here a second time. png and info are not assigned after this point,
    // so their values still hold, and the vectors belong to the caller, so the jump skips no
    // destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &r, on_read);
    png_read_info(png, info);
    // The caller sized line from an earlier opening of the file. If the file changed in between,
    // wider rows would run past that buffer.
    if (png_get_image_width(png, info) != png_uint_32(w) ||
        png_get_image_height(png, info) != png_uint_32(h))
        png_error(png, "decoded to another size than its header says");
    // Whatever the file holds, 8-bit BGRA in memory: ARGB8888 on a little-endian machine.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // The filler adds an opaque alpha only where the image has none. On a little-endian machine a
    // grey pixel 0x40 becomes the bytes 40 40 40 FF, which read as 0xFF404040.
    if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    } else {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (passes == 1) {
        for (int y = 0; y < h; ++y) {
            png_read_row(png, line.data(), nullptr);
            row(y, reinterpret_cast<const uint32_t*>(line.data()));
        }
    } else {  // an interlaced image is only whole after its last pass
        // With w = 100 and h = 50 the buffer grows to 20000 bytes and row 3 starts at byte 1200.
        // The pointers are taken after the resize, which may move the data.
        rows.resize(size_t(h));
        line.resize(size_t(w) * 4 * size_t(h));
        for (int y = 0; y < h; ++y) rows[y] = line.data() + size_t(y) * w * 4;
        png_read_image(png, rows.data());
        for (int y = 0; y < h; ++y) row(y, reinterpret_cast<const uint32_t*>(rows[y]));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool read_png_rows(const std::string& path, int& w, int& h, const PngRow& row, std::string& error) {
    if (!png_size(path, w, h, error)) return false;
    Reader r;
    r.rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!r.rw) {
        error = "cannot be opened";
        return false;
    }
    std::vector<uint8_t> line(size_t(w) * 4);
    std::vector<png_bytep> rows;
    const bool ok = decode(r, line, rows, w, h, row);
    SDL_RWclose(r.rw);
    if (!ok) error = r.why;
    return ok;
}

SDL_Surface* load_png(const std::string& path, std::string& error) {
    SDL_Surface* s = nullptr;
    int w = 0, h = 0;
    const bool ok = read_png_rows(
        path, w, h,
        [&](int y, const uint32_t* argb) {
            // Made at the first row, when read_png_rows has already filled in w and h. Rows are
            // copied one by one because the pitch may be larger than w * 4.
            if (!s) s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (s)
                std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, argb, size_t(w) * 4);
        },
        error);
    if (ok && !s) error = "out of memory";
    if (ok && s) return s;
    // Decoding stopped partway, so the partly filled surface is dropped.
    if (s) SDL_FreeSurface(s);
    return nullptr;
}

namespace {

struct Writer {
    SDL_RWops* rw = nullptr;
    std::string why;
};

void on_write(png_structp png, png_bytep data, size_t n) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    if (SDL_RWwrite(w->rw, data, 1, n) != n) png_error(png, "cannot be written");
}

// Closing the stream does the flushing. libpng still needs a function here, as its default one
// would treat the Writer as a C FILE.
void on_flush(png_structp) {}

void on_write_error(png_structp png, png_const_charp message) {
    static_cast<Writer*>(png_get_error_ptr(png))->why = message;
    png_longjmp(png, 1);
}

bool encode(Writer& wr, SDL_Surface* s) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &wr, on_write_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        wr.why = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &wr, on_write, on_flush);
    png_set_IHDR(png, info, png_uint_32(s->w), png_uint_32(s->h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The header promises RGBA while memory holds native ARGB8888. On a little-endian machine
    // 0x80FF4020 lies as 20 40 FF 80 and is written as FF 40 20 80.
    if (SDL_BYTEORDER == SDL_BIG_ENDIAN)
        png_set_swap_alpha(png);
    else
        png_set_bgr(png);
    for (int y = 0; y < s->h; ++y)
        png_write_row(png, static_cast<png_const_bytep>(s->pixels) + y * s->pitch);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool save_png(SDL_Surface* argb, const std::string& path, std::string& error) {
    if (!argb || argb->format->format != SDL_PIXELFORMAT_ARGB8888) {
        error = "not an ARGB8888 picture";
        return false;
    }
    Writer wr;
    wr.rw = SDL_RWFromFile(path.c_str(), "wb");
    if (!wr.rw) {
        error = SDL_GetError();
        return false;
    }
    // Remembers whether the lock was really taken, so that only a successful lock is undone.
    const bool locked = SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) == 0;
    bool ok = encode(wr, argb);
    if (locked) SDL_UnlockSurface(argb);
    // Buffered bytes may reach the disk only on closing, so a failure here also fails the save. An
    // earlier encoding error keeps its own, more telling message.
    if (SDL_RWclose(wr.rw) != 0 && ok) {
        ok = false;
        wr.why = SDL_GetError();
    }
    if (!ok) error = wr.why;
    return ok;
}

#endif

}  // namespace tt::sdl
