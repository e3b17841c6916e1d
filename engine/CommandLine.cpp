/*
 * Turns the words of the command line into Options, or into one sentence saying why they were
 * refused. parse walks the words with a Reader and offers each to take_switch, take_file, take_bot
 * and take_run until one answers something other than NotMine; a step that needs a value moves the
 * Reader onto it. The first refusal ends the parse. What depends on two options, such as --input
 * needing --autoplay child, is checked after the last word, so those may come in either order. The
 * steps share one error string, which has to start empty.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tt {

// Plain text that nothing ties to the parser: limits such as 0.001 to 1 or 1 to 6 are written out
// again here, so an option or a range that changes below has to change here too.
const char* usage_text() {
    return "usage: tinytill [options]\n"
           "  --headless                 no window, no audio device; frames as fast as possible\n"
           "  --fixed-step SECONDS       frame time of every frame, 0.001 to 1 (default 1/60)\n"
           "  --seed N                   seed of the game's random source\n"
           "  --data DIR                 another data folder\n"
           "  --save-dir DIR             where the progress store lives\n"
           "  --log FILE                 every debug-log line\n"
           "  --events FILE              every analytics event and advertising request\n"
           "  --audio-log FILE           every clip played\n"
           "  --level SHOP:N             start level N of a shop (a wrong SHOP lists them)\n"
           "  --autoplay MODE            child | idle | monkey | parent | toddler\n"
           "  --hands-only               with --autoplay child: in a level it follows the hands "
           "only\n"
           "  --coin-games               with --autoplay child: it plays the coin games, then "
           "stops\n"
           "  --input HOW                with --autoplay child: drag (the default), taps, keys or "
           "switch\n"
           "  --errors P                 with --autoplay child: a wrong move with probability P, "
           "0 to 1\n"
           "  --events-per-second N      the monkey's rate (default 8)\n"
           "  --max-seconds S            stop after S seconds of unscaled game time\n"
           "  --window WxH               the window's size in pixels (default 1280x720)\n"
           "  --mute-voice               no spoken prompts (music and sounds play on)\n"
           "  --lang CODE                the language of this run: en, de, fr or es\n"
           "  --currency MONEY           the money of this run: play, eur, gbp or usd\n"
           "  --cents                    prices with cents in this run (with eur, gbp or usd)\n"
           "  --profile N                play as child N, 1 to 6 (made when missing)\n"
           "  --export-report FILE       write the child's report as CSV to FILE, then stop\n"
           "  --setting KEY=VALUE        store one of the game's settings first\n"
           "  --renderer gpu|software    draw the window with the GPU or in software (default: "
           "the\n"
           "                             GPU, unless its OpenGL is itself drawn in software)\n"
           "  --dump FILE --at S         the live scene as JSON at unscaled game time S\n"
           "  --screenshot FILE --at S   a PNG of the screen at unscaled game time S\n"
           "  --version                  the game's version\n"
           "  --help                     this text\n";
}

namespace {

// The empty word needs its own test, since strtod would stop at its end at once and give 0. nan is
// refused because it is neither below nor above a limit and would pass the range check in
// Reader::number.
bool to_float(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on failure but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // *end is the first character not read: the x of "1.5x", or the first letter of a word that is
    // no number at all.
    if (errno || *end || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// Takes 0 to 18446744073709551615; one more sets errno and is refused. `out` is written only on
// success.
bool to_u64(const std::string& s, uint64_t& out) {
    // Digits only: strtoull itself skips blanks and takes a sign, so " -5" would wrap.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

// A shop's name as --level takes it: lower-case letters.
bool word(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// Declared ahead because parse_command_line uses it, while its definition stands at the end, after
// the steps it calls.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error,
                             const std::string& level_forms);

}  // namespace

// Shared with callers outside, so that a value of the right shape but with an unknown shop can be
// refused in the same words as one of the wrong shape.
std::string level_error(const std::string& level_forms, const std::string& value) {
    return "--level takes " + level_forms + ", not \"" + value + "\"";
}

std::optional<Options> parse_command_line(const std::vector<std::string>& args, std::string& error,
                                          const std::string& level_forms) {
    // Several steps write their message only while `error` is still empty, so text left from an
    // earlier call would hide the real reason.
    error.clear();
    auto o = parse(args, error, level_forms);
    // Every refusal says why; a path that forgot to is still not a bare "tinytill: ".
    if (!o && error.empty()) error = "the command line cannot be read";
    return o;
}

namespace {

// --level SHOP:N, the shop a word: which words are shops is the game's to say.
bool take_level(const std::string& v, Options& o, std::string& error,
                const std::string& level_forms) {
    // "bakery:3" has its colon at 6 and gives shop "bakery" and level 3. Without a colon the whole
    // value becomes the shop, and the npos test refuses it before colon + 1 could wrap to 0. A
    // second colon falls into the number and fails there.
    const size_t colon = v.find(':');
    uint64_t n = 0;
    const std::string shop = v.substr(0, colon);
    if (colon == std::string::npos || !word(shop) || !to_u64(v.substr(colon + 1), n) || n < 1 ||
        n > 1000) {
        error = level_error(level_forms, v);
        return false;
    }
    o.level_shop = shop;
    o.level_number = static_cast<int>(n);
    return true;
}

bool take_window(const std::string& v, Options& o, std::string& error) {
    // "1280x720" splits at 4 into 1280 and 720; in "1280x720x2" the second part is "720x2", which
    // is not all digits. The upper limit also keeps the casts to int below from losing anything.
    const size_t x = v.find('x');
    uint64_t w = 0, h = 0;
    if (x == std::string::npos || !to_u64(v.substr(0, x), w) || !to_u64(v.substr(x + 1), h) ||
        w < 320 || h < 180 || w > 16384 || h > 16384) {
        error = "--window takes a size from 320x180 to 16384x16384, not \"" + v + "\"";
        return false;
    }
    o.window_w = static_cast<int>(w);
    o.window_h = static_cast<int>(h);
    o.window_given = true;
    return true;
}

// What only the whole command line can tell.
bool complete(const Options& o, std::string& error) {
    if (o.hands_only && o.autoplay != "child") {
        error = "--hands-only goes with --autoplay child";
        return false;
    }
    if (o.coin_games && o.autoplay != "child") {
        error = "--coin-games goes with --autoplay child";
        return false;
    }
    // A capture is stored with the time -1, and --at takes nothing below 0, so a negative time
    // means that none was given. In `--dump a --dump b --at 3` the time goes to b, and a is
    // refused here.
    for (auto& c : o.captures)
        if (c.at < 0) {
            error = (c.kind == Options::Capture::Kind::Dump ? "--dump " : "--screenshot ") +
                    c.file + " needs --at S";
            return false;
        }
    return true;
}

// The words of the command line and where the reading stands; `error` says why a step refused.
struct Reader {
    const std::vector<std::string>& args;
    std::string& error;
    // Stands on the option until value() moves it onto that option's value.
    size_t i = 0;

    const std::string& option() const { return args[i]; }

    bool value(std::string& out) {
        // A word starting with two dashes counts as the next option, so `--log --cents` lacks a
        // value. "-5" does pass, and so does an empty word; refusing those is left to the caller.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = args[i] + " needs a value";
            return false;
        }
        // Moving onto the value keeps the loop in parse from reading it as an option of its own.
        out = args[++i];
        return true;
    }

    // A number within [lo, hi] (above lo when `above` says so); `what` says what it takes.
    bool number(float lo, bool above, float hi, const std::string& what, float& out) {
        // Copied before value() moves i, after which args[i] is the value and no longer the
        // option's name.
        const std::string name = args[i];
        std::string v;
        float f;
        // The order counts: f holds a number only once to_float has succeeded.
        if (!value(v) || !to_float(v, f) || f < lo || (above && f == lo) || f > hi) {
            // A missing value has already been reported by value(), and that message must stay.
            if (error.empty()) error = name + " takes " + what + ", not \"" + v + "\"";
            return false;
        }
        out = f;
        return true;
    }
};

// NotMine passes the option on to the next step, with the reader not moved and no error set.
// Refused ends the parse and expects `error` to say why.
enum class Took { NotMine, Yes, Refused };

Took took(bool ok) {
    return ok ? Took::Yes : Took::Refused;
}

// The options that take no value.
Took take_switch(const std::string& a, Options& o) {
    // Picks the flag to set; null means that the word is none of these switches.
    bool* on = a == "--headless"            ? &o.headless
               : a == "--mute-voice"        ? &o.mute_voice
               : a == "--cents"             ? &o.cents
               : a == "--help" || a == "-h" ? &o.help
               : a == "--version"           ? &o.version
               : a == "--hands-only"        ? &o.hands_only
               : a == "--coin-games"        ? &o.coin_games
                                            : nullptr;
    if (!on) return Took::NotMine;
    *on = true;
    return Took::Yes;
}

// The files and folders a run reads or writes, and the captures with their times.
Took take_file(Reader& r, Options& o) {
    const std::string a = r.option();
    std::string v;
    // The choice of field below ends in audio_log_file without a test, so a name added to this
    // condition also needs an arm of its own there, or its value lands in the audio log's name.
    if (a == "--data" || a == "--save-dir" || a == "--log" || a == "--events" ||
        a == "--audio-log" || a == "--export-report") {
        if (!r.value(v)) return Took::Refused;
        if (v.empty()) {
            r.error = a +
                      (a == "--data" || a == "--save-dir" ? " takes a folder" : " takes a file") +
                      ", not an empty name";
            return Took::Refused;
        }
        (a == "--data"            ? o.data_dir
         : a == "--save-dir"      ? o.save_dir
         : a == "--log"           ? o.log_file
         : a == "--events"        ? o.events_file
         : a == "--export-report" ? o.export_report
                                  : o.audio_log_file) = v;
        return Took::Yes;
    }
    if (a == "--dump" || a == "--screenshot") {
        if (!r.value(v)) return Took::Refused;
        if (v.empty()) {
            r.error = a + " takes a file, not an empty name";
            return Took::Refused;
        }
        // The -1 stands until --at replaces it; complete() refuses a capture that still has it.
        o.captures.push_back(
            {a == "--dump" ? Options::Capture::Kind::Dump : Options::Capture::Kind::Screenshot, v,
             -1});
        return Took::Yes;
    }
    if (a == "--at") {
        float f;
        // --at belongs to the newest capture and is taken once for each: in `--dump a --at 3 --at
        // 4` the second finds a time of 3 already there and is refused.
        if (o.captures.empty() || o.captures.back().at >= 0) {
            r.error = "--at follows --dump FILE or --screenshot FILE";
            return Took::Refused;
        }
        if (!r.number(0, false, 1e9f, "seconds", f)) return Took::Refused;
        o.captures.back().at = f;
        return Took::Yes;
    }
    return Took::NotMine;
}

// What the bots do; `input_given`/`errors_given` are checked against --autoplay at the end.
Took take_bot(Reader& r, Options& o, bool& input_given, bool& errors_given) {
    const std::string a = r.option();
    std::string v;
    if (a == "--autoplay") {
        if (!r.value(v)) return Took::Refused;
        if (v != "child" && v != "idle" && v != "monkey" && v != "parent" && v != "toddler") {
            r.error = "--autoplay takes child, idle, monkey, parent or toddler, not \"" + v + "\"";
            return Took::Refused;
        }
        o.autoplay = v;
        return Took::Yes;
    }
    if (a == "--input") {
        if (!r.value(v)) return Took::Refused;
        if (v != "drag" && v != "taps" && v != "keys" && v != "switch") {
            r.error = "--input takes drag, taps, keys or switch, not \"" + v + "\"";
            return Took::Refused;
        }
        o.input = v;
        // The default is drag as well, so only this flag tells `--input drag` from no --input at
        // all.
        input_given = true;
        return Took::Yes;
    }
    if (a == "--errors") {
        errors_given = true;
        return took(r.number(0, false, 1, "a probability from 0 to 1", o.errors));
    }
    // The lower limit is exclusive here, so 0 is refused, while --errors takes it.
    if (a == "--events-per-second")
        return took(r.number(0, true, 10000, "a rate above 0", o.events_per_second));
    return Took::NotMine;
}

// --lang and --currency: a short lower-case word, checked by the game against its languages
// (once the data is loaded) or its moneys.
bool take_word(Reader& r, Options& o) {
    const bool lang = r.option() == "--lang";
    std::string v;
    // At most 8 letters from a to z, so "en-US" is refused for its dash and its capitals. Whether
    // the word is a known language or money is not decided here.
    if (!r.value(v) || v.empty() || v.size() > 8 ||
        v.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
        if (r.error.empty())
            r.error = lang ? "--lang takes a language code such as de, not \"" + v + "\""
                           : "--currency takes play, eur, gbp or usd, not \"" + v + "\"";
        return false;
    }
    (lang ? o.language : o.currency) = v;
    return true;
}

bool take_setting(Reader& r, Options& o) {
    std::string v;
    uint64_t n = 0;
    // Split at the first '=': "a=5" gives key "a" and 5, "=5" has no key, and in "a=b=5" the value
    // "b=5" is not a number. The value cannot be negative, and the limit of 1000000 keeps the cast
    // to int32_t exact.
    if (!r.value(v) || v.find('=') == std::string::npos || v.find('=') == 0 ||
        !to_u64(v.substr(v.find('=') + 1), n) || n > 1000000) {
        if (r.error.empty())
            r.error = "--setting takes KEY=VALUE with a whole number, not \"" + v + "\"";
        return false;
    }
    // Repeated keys are all kept, in the order given.
    o.settings.emplace_back(v.substr(0, v.find('=')), static_cast<int32_t>(n));
    return true;
}

// How this run goes: its clock, its seed, where it starts, its window, language and money.
Took take_run(Reader& r, Options& o, const std::string& level_forms) {
    const std::string a = r.option();
    std::string v;
    float f;
    if (a == "--fixed-step") {
        // Shorter steps would take days to reach a few seconds of game time.
        if (!r.number(min_fixed_step, false, 1, "seconds from 0.001 to 1", f)) return Took::Refused;
        o.fixed_step = f;
        return Took::Yes;
    }
    if (a == "--max-seconds") {
        if (!r.number(0, false, 1e9f, "seconds", f)) return Took::Refused;
        o.max_seconds = f;
        return Took::Yes;
    }
    if (a == "--seed") {
        // The seed goes straight into the options, which is harmless on a refusal because parse
        // then returns none.
        if (!r.value(v) || !to_u64(v, o.seed)) {
            if (r.error.empty()) r.error = "--seed takes a whole number, not \"" + v + "\"";
            return Took::Refused;
        }
        o.seed_given = true;
        return Took::Yes;
    }
    // When the value is missing, take_level is not called and the message of value() stands.
    if (a == "--level") return took(r.value(v) && take_level(v, o, r.error, level_forms));
    if (a == "--window") return took(r.value(v) && take_window(v, o, r.error));
    if (a == "--renderer") {
        if (!r.value(v)) return Took::Refused;
        if (v != "gpu" && v != "software") {
            r.error = "--renderer takes gpu or software, not \"" + v + "\"";
            return Took::Refused;
        }
        o.renderer = v == "gpu" ? Options::Renderer::Gpu : Options::Renderer::Software;
        return Took::Yes;
    }
    if (a == "--lang" || a == "--currency") return took(take_word(r, o));
    if (a == "--setting") return took(take_setting(r, o));
    if (a == "--profile") {
        uint64_t n = 0;
        // 0 is refused because in Options it means that no child was chosen on the command line.
        if (!r.value(v) || !to_u64(v, n) || n < 1 || n > 6) {
            if (r.error.empty())
                r.error = "--profile takes a child's number from 1 to 6, not \"" + v + "\"";
            return Took::Refused;
        }
        o.profile = static_cast<int>(n);
        return Took::Yes;
    }
    return Took::NotMine;
}

std::optional<Options> parse(const std::vector<std::string>& args, std::string& error,
                             const std::string& level_forms) {
    Options o;
    bool input_given = false, errors_given = false;
    Reader r{args, error};
    // A step with a value leaves i on that value and ++ goes past it: for `--seed 7 --cents`, i
    // goes from 0 to 1 inside take_run and then to 2. Given twice, an option with one value keeps
    // the last, while captures and settings add up. --help does not stop the loop, so a bad word
    // after it is still refused.
    for (; r.i < args.size(); ++r.i) {
        Took t = take_switch(r.option(), o);
        if (t == Took::NotMine) t = take_file(r, o);
        if (t == Took::NotMine) t = take_bot(r, o, input_given, errors_given);
        if (t == Took::NotMine) t = take_run(r, o, level_forms);
        // The reader still stands on the unknown word, since steps that answer NotMine do not move
        // it.
        if (t == Took::NotMine) error = "unknown option \"" + r.option() + "\"";
        if (t != Took::Yes) return std::nullopt;
    }
    // Can be judged only now, because --autoplay may come after --input or be given again.
    if (input_given && o.autoplay != "child") {
        error = "--input goes with --autoplay child";
        return std::nullopt;
    }
    if (errors_given && o.autoplay != "child") {
        error = "--errors goes with --autoplay child";
        return std::nullopt;
    }
    if (!complete(o, error)) return std::nullopt;
    return o;
}

}  // namespace

}  // namespace tt
