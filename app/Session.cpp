#include "app/Session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/Bot.h"
#include "engine/FileStore.h"
#include "engine/SceneLoader.h"
#include "game/Game.h"
#include "game/framework/GameManager.h"
#include "game/framework/Money.h"
#include "game/framework/Profiles.h"
#include "game/framework/ProgressReport.h"
#include "game/framework/ReportCsv.h"
#include "game/framework/SaveNotice.h"
#include "game/screens/LevelStart.h"

namespace app {

// The engine is made here, on the thread that runs the game, as it becomes that thread's
// current engine; prepare may run on another.
Session::Session(tt::Options options)
    : opts_(std::move(options)), engine_(std::make_unique<tt::Engine>()) {}
Session::~Session() = default;

namespace {

std::string default_data_dir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0 ? argv0 : "tinytill", ec);
    // Installed under the prefix's share/ (cmake --install, the .deb), beside the binary, or
    // one level up (the build tree).
    const fs::path bin = exe.parent_path();
    for (fs::path dir :
         {bin.parent_path() / "share" / "tinytill", bin / "data", bin.parent_path() / "data"})
        if (fs::exists(dir / "build.json", ec)) return dir.string();
    return "data";
}

// Whether `path` can be written, found out at start and without leaving anything behind: a file
// made for the test is removed again, one already there is opened without being cut short.
bool can_write(const std::string& path, std::string& why) {
    // A FIFO would take the picture and wait for its reader at the end of the run.
    if (struct stat st{};
        ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        why = S_ISFIFO(st.st_mode) ? "a FIFO" : "a socket";
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return true;
    }
    if (errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    why = std::strerror(errno);
    return false;
}

}  // namespace

bool Session::prepare(const char* argv0, std::string& error) {
    tt::Engine& e = *engine_;
    const tt::Engine::OnThisThread on_this_thread(e);
    game::register_all(e.registry());
    tt::Log& log = e.log();
    std::string why;
    if (!opts_.log_file.empty() && !log.open_file(opts_.log_file, &why)) {
        error = "cannot write the log file " + opts_.log_file + ": " + why;
        return false;
    }
    // Errors, and what the store warns about (a damaged file set aside, another game on the
    // folder), also go to standard error: someone starting the game by hand should see them.
    log.add_sink([](const tt::LogLine& l) {
        const bool store_warning =
            l.kind == tt::LogKind::Warning && l.text.starts_with("progress store: ");
        if (l.kind == tt::LogKind::Error || store_warning)
            std::fprintf(stderr, "%s",
                         tt::format_line(l.time, tt::to_string(l.kind), l.text).c_str());
    });
    // Outputs asked for that cannot be written are refused now, not found out at the end.
    if (!opts_.events_file.empty() && !e.services().events.open_file(opts_.events_file, &why)) {
        error = "cannot write the events file " + opts_.events_file + ": " + why;
        return false;
    }
    e.services().events.keep_in_memory(false);
    if (!opts_.audio_log_file.empty() && !e.audio_log().open_file(opts_.audio_log_file)) {
        error = "cannot write the audio log " + opts_.audio_log_file + ": " + std::strerror(errno);
        return false;
    }
    for (const auto& c : opts_.captures) {
        std::string why;
        if (!can_write(c.file, why)) {
            error = std::string("cannot write the ") +
                    (c.kind == tt::Options::Capture::Kind::Dump ? "dump " : "screenshot ") +
                    c.file + ": " + why;
            return false;
        }
    }
    const uint64_t seed =
        opts_.seed_given
            ? opts_.seed
            : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    e.random().reseed(seed);
    e.voice_muted = opts_.mute_voice;
    if (!opts_.save_dir.empty()) {
        auto store = std::make_unique<game::Profiles>(opts_.save_dir, log);
        // A folder named on the command line that cannot be written is a mistake to refuse;
        // the platform's own folder failing is not the player's, so that game plays on unsaved
        // and says so on screen.
        const tt::FileStore* device = store->device_file();
        if (device->saving() == tt::FileStore::Saving::Unwritable && !opts_.save_dir_is_default) {
            error = "cannot save progress in " + opts_.save_dir + ": " + device->saving_problem();
            return false;
        }
        e.services().store = std::move(store);
    }
    for (const auto& setting : opts_.settings) {
        // Not a structured binding: the browser build's compiler takes none into a lambda.
        const std::string& key = setting.first;
        const auto& table = game::GameManager::key_defaults();
        if (std::none_of(table.begin(), table.end(), [&](auto& kd) { return key == kd.key; })) {
            error = "--setting knows no setting \"" + key + "\"";
            return false;
        }
    }
    // A level started from the command line is played by the child already in use.
    if (!opts_.level_shop.empty())
        if (game::Profiles* profiles = game::profiles_of(e)) profiles->pinned = true;
    if (opts_.profile) {
        game::Profiles* profiles = game::profiles_of(e);
        if (!profiles) {
            e.services().store =
                std::make_unique<game::Profiles>(std::make_unique<tt::MemoryStore>(&log), "", log);
            profiles = game::profiles_of(e);
        }
        profiles->ensure(opts_.profile);
        profiles->use(opts_.profile);
        profiles->pinned = true;
    }
    for (const auto& [key, value] : opts_.settings) e.store().set(key, value);
    tt::SceneLoader loader(e);
    if (!loader.load_data(data_dir(argv0), error)) return false;
    if (!e.start_language(opts_.language, error) ||
        !game::SetRunMoney(e, opts_.currency, opts_.cents, error)) {
        error += "\n";
        error += tt::usage_text();
        return false;
    }
    if (!opts_.autoplay.empty()) {
        bot_ = make_bot(opts_);
        if (!bot_) {
            error = "the " + opts_.autoplay + " player is not available";
            return false;
        }
    }
    captured_.assign(opts_.captures.size(), false);
    return true;
}

std::string Session::data_dir(const char* argv0) const {
    return opts_.data_dir.empty() ? default_data_dir(argv0) : opts_.data_dir;
}

bool Session::wants_screenshots() const {
    for (auto& c : opts_.captures)
        if (c.kind == tt::Options::Capture::Kind::Screenshot) return true;
    return false;
}

bool Session::export_report(std::string& error) {
    tt::Engine& e = *engine_;
    const game::Profiles* profiles = game::profiles_of(e);
    const std::string csv = game::report_csv(
        game::report_of(e).records(), profiles ? profiles->current() : 1, game::coin_records(e));
    namespace fs = std::filesystem;
    const fs::path file = fs::absolute(opts_.export_report);
    std::string why;
    if (!tt::write_file_durably(file.parent_path().string(), file.string(), csv, &why)) {
        error = "cannot write the report " + opts_.export_report + ": " + why;
        return false;
    }
    exported_ = true;
    return true;
}

bool Session::start(std::string& error) {
    tt::Engine& e = *engine_;
    if (!opts_.export_report.empty()) return export_report(error);
    if (first_scene() == 1) {
        // The main scene at once, as if the player had come through the splash.
        if (e.build_list.size() < 2) {
            error = "there is no main scene to start a level in";
            return false;
        }
        if (!e.load_scene_now(1, error)) return false;
        level_start_ = std::make_unique<game::LevelStart>(opts_.level_shop, opts_.level_number);
        return true;
    }
    return e.load_scene_now(0, error);
}

void Session::frame(float dt) {
    tt::Engine& e = *engine_;
    // A bot takes over once --level has pressed its button.
    Bot* bot = level_start_ ? nullptr : bot_.get();
    if (bot) bot->before_frame(e);
    e.step(dt);
    if (level_start_) {
        std::string error;
        const auto step = level_start_->next(e, error);
        if (step == game::LevelStart::Step::Failed) {
            std::fprintf(stderr, "tinytill: %s\n%s", error.c_str(), tt::usage_text());
            exit_status = 2;
        }
        if (step != game::LevelStart::Step::Going) level_start_.reset();
    }
    if (bot) bot->after_frame(e);
    captures();
    if (!notice_shown_) {
        std::string why = e.store().not_saving(), key = e.store().not_saving_key();
        // The report failing is the same news for a parent: one note, in the same words.
        if (why.empty() && !(key = game::report_not_saving(e)).empty())
            why = e.strings().text_in(0, key);
        if (!why.empty()) notice_shown_ = game::SaveNotice::Show(e, why, key) != nullptr;
    }
    // The window that played unsaved beside another saves again once that one has closed.
    const game::Profiles* profiles = game::profiles_of(e);
    if (const auto* file =
            profiles ? profiles->file() : dynamic_cast<const tt::FileStore*>(&e.store());
        file && file->take_overs() > 0 && !saved_again_shown_) {
        saved_again_shown_ = true;
        notice_shown_ = true;  // its old note is gone for good
        const std::string key = file->saved_again_key();
        game::SaveNotice::Show(e, e.strings().text_in(0, key), key);
    }
}

void Session::captures() {
    tt::Engine& e = *engine_;
    for (size_t i = 0; i < opts_.captures.size(); ++i) {
        if (captured_[i] || e.time().unscaled_time + 1e-6 < opts_.captures[i].at) continue;
        captured_[i] = true;
        const auto& c = opts_.captures[i];
        if (c.kind == tt::Options::Capture::Kind::Dump) {
            std::ofstream out(c.file);
            out << e.dump().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            if (!out) {
                e.log().error("cannot write the dump " + c.file);
                capture_failed_ = true;
            }
        } else if (!screenshot || !screenshot(c.file)) {
            e.log().error("cannot write the screenshot " + c.file);
            capture_failed_ = true;
        }
    }
}

bool Session::finished() const {
    const tt::Engine& e = *engine_;
    if (exit_status != 0 || e.quit_requested() || exported_) return true;
    if (bot_ && bot_->done()) return true;
    if (opts_.max_seconds && e.time().unscaled_time + 1e-6 >= *opts_.max_seconds) return true;
    // Headless without a limit stops once every capture has been taken.
    if (opts_.headless && !bot_ && !opts_.max_seconds && !opts_.captures.empty()) {
        for (bool done : captured_)
            if (!done) return false;
        return true;
    }
    return false;
}

int Session::finish() {
    engine_->store().flush();
    if (exit_status) return exit_status;
    const int bot = bot_ ? bot_->status() : 0;
    // A capture that was asked for and not written is a failed run, not a quiet success.
    return bot ? bot : capture_failed_ ? 1 : 0;
}

}  // namespace app
