// PNG files of every colour type come back as the same ARGB pixels, a broken file as a reason.
#include "platform/sdl/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tt::sdl {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory and a writer that calls libpng directly, so what load_png
// reads was not produced by save_png. The directory name carries the process id, which keeps test
// processes running at once apart; the constructor creates it and the destructor removes it with
// everything in it.
struct PngFiles : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("tinytill-png-" + std::to_string(::getpid()));
    PngFiles() { fs::create_directories(dir); }
    ~PngFiles() override { fs::remove_all(dir); }

    // A 3 x 2 image written by libpng as it stands, each row `bytes` long.
    std::string write(const char* name, int color, int depth, bool interlaced,
                      const std::vector<std::vector<uint8_t>>& rows,
                      const std::vector<png_color>& palette = {},
                      const std::vector<uint8_t>& alphas = {}) {
        const std::string path = (dir / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports an error by jumping back here with a non-zero value, which records a
        // failure; cleanup below runs either way.
        if (setjmp(png_jmpbuf(png))) {
            ADD_FAILURE() << "libpng could not write " << name;
        } else {
            png_init_io(png, f);
            png_set_IHDR(png, info, 3, 2, depth, color,
                         interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
            // For a palette image, the alphas pair with palette entries by index.
            if (!alphas.empty())
                png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
            png_write_info(png, info);
            std::vector<png_bytep> ptrs;
            // libpng takes bare row pointers without lengths, so each row must hold 3 pixels at
            // the given colour type and depth: 12 bytes for 8-bit RGBA, 24 for 16-bit.
            for (const auto& r : rows) ptrs.push_back(const_cast<png_bytep>(r.data()));
            // Takes the whole image at once, so libpng runs the Adam7 passes itself and interlaced
            // cases need no other handling.
            png_write_image(png, ptrs.data());
            png_write_end(png, nullptr);
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return path;
    }
};

// Collects pixels row by row from the top. The pitch is in bytes and may include padding, hence
// the division by 4 to step in 32-bit pixels; the surface must be a 32-bit one.
std::vector<uint32_t> pixels_of(SDL_Surface* s) {
    std::vector<uint32_t> px;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            px.push_back(static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x]);
    return px;
}

TEST_F(PngFiles, EveryColourTypeReadsAsTheSameArgbPixels) {
    struct Case {
        const char* what;
        int color, depth;
        bool interlaced;
        std::vector<std::vector<uint8_t>> rows;
        std::vector<uint32_t> argb;
        std::vector<png_color> palette = {};
        std::vector<uint8_t> alphas = {};
    };
    const std::vector<uint32_t> grey = {0xFF000000, 0xFF808080, 0xFFFFFFFF,
                                        0xFF101010, 0xFF202020, 0xFF303030};
    // The third pixel is fully transparent yet keeps 0x708090, so a loader that clears or
    // premultiplies such colours fails.
    const std::vector<uint32_t> colour = {0xFF102030, 0x80405060, 0x00708090,
                                          0xFFFF0000, 0xFF00FF00, 0x400000FF};
    // The bytes behind `colour`: 64, 80, 96, 128 in R, G, B, A order becomes 0x80405060.
    const std::vector<std::vector<uint8_t>> rgba = {
        {16, 32, 48, 255, 64, 80, 96, 128, 112, 128, 144, 0},
        {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 64}};
    // The 16-bit samples put the high byte first, and only that byte may survive: 255, 9 must read
    // as 0xFF, whereas rescaling 0xFF09 to 8 bits would round to 254. In the palette case index 2
    // joins colour 112, 128, 144 with alpha 0, giving 0x00708090.
    const Case cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, {{0, 128, 255}, {16, 32, 48}}, grey},
        {"grey and alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         false,
         {{0, 255, 128, 128, 255, 0}, {16, 255, 32, 255, 48, 255}},
         {0xFF000000, 0x80808080, 0x00FFFFFF, 0xFF101010, 0xFF202020, 0xFF303030}},
        {"RGB",
         PNG_COLOR_TYPE_RGB,
         8,
         false,
         {{16, 32, 48, 64, 80, 96, 112, 128, 144}, {255, 0, 0, 0, 255, 0, 0, 0, 255}},
         {0xFF102030, 0xFF405060, 0xFF708090, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, rgba, colour},
        {"RGBA in 16 bits",
         PNG_COLOR_TYPE_RGB_ALPHA,
         16,
         false,
         {{16, 1, 32,  1, 48,  1, 255, 255, 64,  1, 80, 1,
           96, 1, 128, 1, 112, 1, 128, 1,   144, 1, 0,  1},
          {255, 9, 0, 9, 0, 9, 255, 9, 0, 9, 255, 9, 0, 9, 255, 9, 0, 9, 0, 9, 255, 9, 64, 9}},
         colour},
        {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, rgba, colour},
        {"a palette with see-through entries",
         PNG_COLOR_TYPE_PALETTE,
         8,
         false,
         {{0, 1, 2}, {3, 4, 5}},
         colour,
         {{16, 32, 48}, {64, 80, 96}, {112, 128, 144}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
         {255, 128, 0, 255, 255, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            write("case.png", c.color, c.depth, c.interlaced, c.rows, c.palette, c.alphas);
        std::string why;
        SDL_Surface* s = load_png(path, why);
        // Stops the test here, since the checks below dereference the surface.
        ASSERT_NE(s, nullptr) << why;
        EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(pixels_of(s), c.argb);
        // Written back and read again, the same pixels.
        ASSERT_TRUE(save_png(s, (dir / "again.png").string(), why)) << why;
        SDL_Surface* again = load_png((dir / "again.png").string(), why);
        ASSERT_NE(again, nullptr) << why;
        EXPECT_EQ(pixels_of(again), c.argb);
        SDL_FreeSurface(again);
        SDL_FreeSurface(s);
    }
}

TEST_F(PngFiles, ABrokenFileIsRefusedWithAReason) {
    const std::string good =
        write("good.png", PNG_COLOR_TYPE_GRAY, 8, false, {{1, 2, 3}, {4, 5, 6}});
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* fragment;
    };
    // 40 bytes cover the 8-byte signature and the 25-byte IHDR chunk, then end 7 bytes into the
    // next chunk. Empty bytes mean that no file is created.
    const Case cases[] = {
        {"cut short after its header", bytes.substr(0, 40), "the file ends early"},
        {"not a PNG", "GIF89a and more of it, long enough", "not a PNG image"},
        {"missing", "", "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / "broken.png").string();
        // Clears the previous case's file, otherwise the missing case would find it.
        fs::remove(path);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // load_png opens the file.
        if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
        std::string why;
        EXPECT_EQ(load_png(path, why), nullptr);
        EXPECT_NE(why.find(c.fragment), std::string::npos) << why;
    }
    std::string why;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    // The surface is a valid one and the parent folder does not exist, so the failure comes from
    // the path and must also leave a reason.
    EXPECT_FALSE(save_png(s, (dir / "no such folder" / "x.png").string(), why));
    EXPECT_FALSE(why.empty());
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace tt::sdl
