#pragma once
// The children of one device: up to six profiles, each known by an animal picture, each with its
// own progress store and report. The engine's store is this object; it sends every key to the
// store it belongs to.
//
// On disk, in the save folder:
//
//   progress.txt, report.txt       the device's keys, and profile 1's progress and report
//   profiles/N/progress.txt, ...   profile N's (2 to 6), each folder with its own lock
//
// Profile 1 lives where the single store of earlier versions lived, so that store is profile 1
// as it stands: nothing is moved or rewritten when a device first meets profiles, and a folder
// without any profile key is one profile with the first picture.
//
// The device's keys are those of `device_key`: music and sounds, the language, the consent and
// rating answers (a grown-up's) and the profile list ("Profile1" ... "Profile6", the picture
// number, 0 for a slot removed). Everything else is the child's, the voice and gentle mode
// included.
//
// Resetting or removing a profile touches that profile's file alone. A removed profile's folder
// is renamed to `profiles/N.removed` (profile 1's report to `report.txt.removed`) and not deleted,
// so a slip of a grown-up's finger can be undone by hand.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Services.h"
#include "game/framework/StoreKeys.h"

namespace tt {
class Engine;
class FileStore;
class Log;
}  // namespace tt

namespace game {

class Profiles : public tt::ProgressStore {
  public:
    static constexpr int kMost = 6;
    static constexpr int kPictures = 10;  // the animals a profile can be shown by

    // An empty `folder` keeps every profile in memory (tests, runs without a save folder).
    // Opens every listed profile's store now, so their folders' locks are held from the start.
    Profiles(std::string folder, tt::Log& log);
    // Around a store already made (profile 1 and the device), as the tests make them.
    Profiles(std::unique_ptr<tt::ProgressStore> root, std::string folder, tt::Log& log);
    ~Profiles() override;

    static bool device_key(const std::string& key);
    static std::string list_key(int slot) { return keys::kProfile + std::to_string(slot); }

    // The slots in use, lowest first; never empty.
    std::vector<int> slots() const;
    bool exists(int slot) const;
    // 1 to kPictures.
    int picture(int slot) const;
    int current() const { return current_; }

    // Plays as `slot` from now on: the store in use flushes, the other's keys are read and the
    // game's defaults written where missing. False for a slot not in use.
    bool use(int slot);
    // The lowest free slot, given the lowest picture no one has; 0 when all six are taken.
    int add();
    // Makes `slot` when it is missing (--profile N); true when it is in use afterwards.
    bool ensure(int slot);
    void set_picture(int slot, int picture);
    // The next picture no other profile has, after the slot's own.
    void next_picture(int slot);
    // Back to a first start for that child alone.
    void reset(int slot);
    // The last profile cannot go. Playing one that goes moves play to the lowest left.
    bool remove(int slot);

    // The store of `slot`'s own keys (for the corner's views of another child).
    tt::ProgressStore& own(int slot);
    // The folder of `slot`'s store and report ("" in memory).
    std::string folder_of(int slot) const;
    // The file of the store in use, if on disk.
    tt::FileStore* file() const;
    tt::FileStore* device_file() const;
    // Called after every write of any profile's file (the browser copies the folder out).
    void set_after_write(std::function<void()> f);

    // ProgressStore, for the profile in use.
    bool has(const std::string& key) const override;
    int32_t get(const std::string& key, int32_t fallback = 0) const override;
    void set(const std::string& key, int32_t value) override;
    void erase(const std::string& key) override;
    bool flush() override;
    // The device's keys and the child's own, together.
    std::map<std::string, int32_t> snapshot() const override;
    void hold_flushes() override;
    void release_flushes() override;
    std::string not_saving() const override { return root_->not_saving(); }
    std::string not_saving_key() const override { return root_->not_saving_key(); }

    // Chosen for this run (--profile): nobody is asked who is playing.
    bool pinned = false;

  private:
    tt::ProgressStore& person() const { return current_ == 1 ? *root_ : *own_[current_]; }
    tt::ProgressStore& route(const std::string& key) const {
        return device_key(key) ? *root_ : person();
    }
    bool listed() const;  // any profile key at all
    void open(int slot);
    void set_aside(const std::string& from, const std::string& to);

    std::string folder_;
    tt::Log& log_;
    std::unique_ptr<tt::ProgressStore> root_;
    std::array<std::unique_ptr<tt::ProgressStore>, kMost + 1> own_;  // 2..6
    int current_ = 1;
    bool held_ = false;
    std::function<void()> after_write_;
};

// The engine's store as profiles, or none (a test's plain store).
Profiles* profiles_of(tt::Engine& e);

}  // namespace game
