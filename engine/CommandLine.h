#pragma once
// The command line shared by the game, the tests and the tools (see DESIGN.md).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tt {

struct Options {
    bool headless = false;
    std::optional<float> fixed_step;  // default 1/60 when headless
    uint64_t seed = 0;
    bool seed_given = false;
    std::string data_dir;
    std::string save_dir;
    bool save_dir_is_default = false;  // chosen by the game, not given with --save-dir
    std::string log_file;
    std::string events_file;
    std::string audio_log_file;  // the clips played, one line each
    std::string level_shop;      // a word: the game knows which are its shops
    int level_number = 0;
    std::string autoplay;        // child | idle | monkey
    bool hands_only = false;     // the child plays a level by the pointing hands alone
    bool coin_games = false;     // the child plays the coin games instead of the shops
    std::string input = "drag";  // how the child presses: drag | taps | keys | switch
    float errors = 0;            // the child's chance of a wrong move before each move
    float events_per_second = 8;
    std::optional<float> max_seconds;
    int window_w = 1280, window_h = 720;  // the window's first size, in pixels
    bool window_given = false;            // --window was on the command line
    bool mute_voice = false;              // no spoken prompts
    int profile = 0;            // --profile: the child (1 to 6) this run plays as; 0: asked
    std::string export_report;  // --export-report: write that child's report.csv there and stop
    // --setting KEY=VALUE: a setting stored before the run (checked against the game's keys).
    std::vector<std::pair<std::string, int32_t>> settings;
    // How a window is drawn: chosen by the game (the GPU, unless its OpenGL is a software
    // rasteriser), or forced.
    enum class Renderer { Auto, Gpu, Software } renderer = Renderer::Auto;
    std::string language;  // --lang: this run's language code; empty: the stored choice
    std::string currency;  // --currency: a word (the game knows its moneys); empty: the stored
    bool cents = false;    // --cents: prices with cents for this run
    struct Capture {
        enum class Kind { Dump, Screenshot } kind;
        std::string file;
        float at = 0;
    };
    std::vector<Capture> captures;
    bool help = false;
    bool version = false;
};

// The shortest --fixed-step taken.
inline constexpr float min_fixed_step = 0.001f;

const char* usage_text();

// Parses argv; on a bad option or value returns nullopt and sets `error`. --level is taken in the
// shape WORD:N; `level_forms` is how its error spells what it takes (the game lists its shops).
std::optional<Options> parse_command_line(const std::vector<std::string>& args, std::string& error,
                                          const std::string& level_forms = "SHOP:N");

// The error of a --level value that is not one the game takes.
std::string level_error(const std::string& level_forms, const std::string& value);

}  // namespace tt
