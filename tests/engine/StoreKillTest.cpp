// The store survives being killed at any moment: a process that keeps flushing new values is
// killed with SIGKILL hundreds of times, and every time the store reads back whole, holding one
// complete generation of values, never a mix and never older than one already seen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/FileStore.h"

namespace tt {
namespace {

constexpr int kKeys = 12;

[[noreturn]] void keep_flushing(const std::string& dir, int32_t from) {
    Log log;
    FileStore store(dir, log);
    for (int32_t g = from;; ++g) {
        for (int k = 0; k < kKeys; ++k) store.set("StarB" + std::to_string(k), g);
        store.flush();
    }
}

TEST(StoreKill, KilledMidFlushLeavesOldOrNewValues) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("tt_kill_" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::mt19937 rng(7);
    int32_t seen = 0;
    int kills = 0;
    for (int round = 0; round < 520; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) keep_flushing(dir, seen + 1);
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 2500));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        kills += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;

        Log log;
        log.keep_in_memory(true);
        FileStore reopened(dir, log);
        ASSERT_FALSE(log.contains("damaged")) << "round " << round;
        const auto values = reopened.snapshot();
        if (values.empty()) {
            ASSERT_EQ(seen, 0) << "a store that once held values never reads back empty";
            continue;
        }
        ASSERT_EQ(values.size(), size_t(kKeys)) << "round " << round;
        const int32_t g = values.begin()->second;
        for (auto& [k, v] : values) ASSERT_EQ(v, g) << "a mix of two flushes in round " << round;
        ASSERT_GE(g, seen) << "older than a value already read back";
        seen = g;
    }
    EXPECT_GE(kills, 500);
    EXPECT_GT(seen, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tt
