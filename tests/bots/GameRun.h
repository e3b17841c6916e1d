#pragma once
// Runs the game binary headless as a player would start it, with its own save folder, and reads
// back what it left: exit status, output, the progress file, events and log lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileStore.h"

namespace bots_test {

struct GameRun {
    int status = -1;
    std::string out, err;
    std::filesystem::path dir;  // save folder, events, log, outputs

    std::string file(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> lines(const std::string& name) const {
        std::vector<std::string> out;
        std::istringstream in(file(name));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // The progress store as the game left it; `why` says what is wrong with a damaged file.
    std::map<std::string, int32_t> progress(std::string& why) const {
        auto values = tt::parse_progress(file("save/progress.txt"), &why);
        return values ? *values : std::map<std::string, int32_t>{};
    }
};

// The folder of the run called `name` (made afresh when the run starts), for arguments that
// name files inside it.
inline std::filesystem::path run_dir(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("tinytill-bots-" + name + "-" + std::to_string(::getpid()));
}

// `args` go after the binary; `env` before it ("NAME=value ..."); `stored` is in the progress
// store before the game starts, as a parent's earlier settings would be.
inline GameRun run_game(const std::string& name, const std::string& args,
                        const std::string& env = {},
                        const std::map<std::string, int32_t>& stored = {}) {
    GameRun r;
    r.dir = run_dir(name);
    std::filesystem::remove_all(r.dir);
    std::filesystem::create_directories(r.dir / "save");
    if (!stored.empty())
        std::ofstream(r.dir / "save/progress.txt", std::ios::binary)
            << tt::serialize_progress(stored);
    const std::string d = r.dir.string();
    const std::string cmd = env + " '" TT_TINYTILL "' --headless --save-dir '" + d +
                            "/save' --log '" + d + "/log.txt' --events '" + d +
                            "/events.txt' --audio-log '" + d + "/audio.txt' " + args + " > '" + d +
                            "/out.txt' 2> '" + d + "/err.txt'";
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    r.out = r.file("out.txt");
    r.err = r.file("err.txt");
    return r;
}

// The run's folder goes once a test has passed; a failed one leaves it to look at.
inline void clean_up(const GameRun& r) {
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(r.dir);
}

inline int count_containing(const std::vector<std::string>& lines, const std::string& what) {
    int n = 0;
    for (auto& l : lines) n += l.find(what) != std::string::npos;
    return n;
}

}  // namespace bots_test
