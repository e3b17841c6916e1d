/*
 * Keeps one root store for the device and slot 1 and a further store per higher slot, and acts as
 * a single store in front of them. A key passes through route(), which picks the root for device
 * keys and person() for the rest, and person() follows current_. The profile list itself lives in
 * the root, so exists(), slots() and picture() work from its keys and hold no copy. A slot above 1
 * must be opened before it becomes current_, because person() dereferences its store unchecked.
 */
#include "game/framework/Profiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Engine.h"
#include "engine/FileStore.h"
#include "game/framework/GameManager.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// An empty folder selects the memory store, so callers need no separate path for runs without a
// save folder.
std::unique_ptr<tt::ProgressStore> open_store(const std::string& folder, tt::Log& log) {
    if (folder.empty()) return std::make_unique<tt::MemoryStore>(&log);
    return std::make_unique<tt::FileStore>(folder, log);
}

}  // namespace

// The folder is passed on by copy because the order in which the arguments are evaluated is not
// fixed, and open_store reads the same string.
Profiles::Profiles(std::string folder, tt::Log& log)
    : Profiles(open_store(folder, log), folder, log) {}

Profiles::Profiles(std::unique_ptr<tt::ProgressStore> root, std::string folder, tt::Log& log)
    : folder_(std::move(folder)), log_(log), root_(std::move(root)) {
    // The root must be in place first, since slots() reads the list from it. Slot 1 is skipped
    // because its store is the root.
    for (int slot : slots())
        if (slot != 1) open(slot);
    // This can be a slot other than 1, for example 2 when the list holds 0 for slot 1.
    current_ = slots().front();
}

Profiles::~Profiles() = default;

bool Profiles::device_key(const std::string& key) {
    using namespace keys;
    static const std::string_view device[] = {kMusicOn,    kSoundOn,     kLanguage,
                                              kTermsShown, kUserConsent, kRateUs};
    if (std::find(std::begin(device), std::end(device), key) != std::end(device)) return true;
    const std::string_view list = kProfile;
    // The length test comes first, so back() is not reached on an empty key. The upper bound is
    // exclusive: with kMost 6 the last character must be below '7', so "Profile6" matches, while
    // "Profile7" and "Profile12" go to the child's store.
    return key.size() == list.size() + 1 && key.starts_with(list) && key.back() >= '1' &&
           key.back() < '1' + kMost;
}

bool Profiles::listed() const {
    // Tests for the key and not its value, so a removed slot's 0 still counts as a list.
    for (int slot = 1; slot <= kMost; ++slot)
        if (root_->has(list_key(slot))) return true;
    return false;
}

bool Profiles::exists(int slot) const {
    if (slot < 1 || slot > kMost) return false;
    // Without a list the device has the first profile alone. Once one key exists, a slot with no
    // key reads as 0 and is not in use.
    if (!listed()) return slot == 1;
    return root_->get(list_key(slot), 0) > 0;
}

std::vector<int> Profiles::slots() const {
    std::vector<int> out;
    for (int slot = 1; slot <= kMost; ++slot)
        if (exists(slot)) out.push_back(slot);
    // A list that names no one (every slot 0, by a damaged hand) is the first profile again.
    if (out.empty()) out.push_back(1);
    return out;
}

int Profiles::picture(int slot) const {
    // A missing key and a number outside 1 to kPictures both give picture 1, so callers may index
    // a table of kPictures + 1 entries with the result.
    const int32_t p = root_->get(list_key(slot), 1);
    return p >= 1 && p <= kPictures ? p : 1;
}

std::string Profiles::folder_of(int slot) const {
    if (folder_.empty()) return {};
    if (slot == 1) return folder_;
    // With folder "saves", slot 1 gives "saves" and slot 3 gives "saves/profiles/3".
    return (fs::path(folder_) / "profiles" / std::to_string(slot)).string();
}

void Profiles::open(int slot) {
    // Does nothing for a store already open, so own() can call it freely.
    if (slot == 1 || own_[slot]) return;
    own_[slot] = open_store(folder_of(slot), log_);
    // A store opened late catches up with the state the others already have: a hold in progress
    // and the write callback.
    if (held_) own_[slot]->hold_flushes();
    if (auto* f = dynamic_cast<tt::FileStore*>(own_[slot].get())) f->after_write = after_write_;
}

tt::ProgressStore& Profiles::own(int slot) {
    if (slot == 1) return *root_;
    open(slot);
    return *own_[slot];
}

bool Profiles::use(int slot) {
    if (!exists(slot)) return false;
    // Must come before current_ changes, since person() would then name the incoming store and
    // leave the outgoing one unflushed.
    person().flush();
    current_ = slot;
    tt::ProgressStore& store = own(slot);
    GameManager::WriteDefaults(store, true);
    store.flush();
    log_.info("Profile: playing as " + std::to_string(slot));
    return true;
}

int Profiles::add() {
    int slot = 0;
    // The loop stops at the first gap: with slots 1, 2 and 4 in use it picks 3.
    for (int s = 1; s <= kMost && !slot; ++s)
        if (!exists(s)) slot = s;
    if (!slot) return 0;
    ensure(slot);
    return slot;
}

bool Profiles::ensure(int slot) {
    if (slot < 1 || slot > kMost) return false;
    if (exists(slot)) return true;
    // The first profile of a device that had one is written out before a second joins it.
    if (!listed()) root_->set(list_key(1), 1);
    // Index 0 is unused, so a picture number is its own index. At most five other profiles exist
    // here, so with ten pictures the search ends on a free one: with 1, 2 and 4 taken it gives 3.
    std::vector<bool> taken(kPictures + 1, false);
    for (int s : slots()) taken[static_cast<size_t>(picture(s))] = true;
    int free = 1;
    while (free < kPictures && taken[static_cast<size_t>(free)]) ++free;
    root_->set(list_key(slot), free);
    tt::ProgressStore& store = own(slot);
    GameManager::WriteDefaults(store, true);
    // The new store is flushed before the root, whose list names it.
    store.flush();
    root_->flush();
    log_.info("Profile: added " + std::to_string(slot));
    return true;
}

void Profiles::set_picture(int slot, int p) {
    if (!exists(slot) || p < 1 || p > kPictures) return;
    root_->set(list_key(slot), p);
    root_->flush();
}

void Profiles::next_picture(int slot) {
    if (!exists(slot)) return;
    std::vector<bool> taken(kPictures + 1, false);
    // The slot's own picture is left out, so that it does not count as taken by somebody else.
    for (int s : slots())
        if (s != slot) taken[static_cast<size_t>(picture(s))] = true;
    int p = picture(slot);
    for (int i = 0; i < kPictures; ++i) {
        // Steps round from 1 to kPictures: 9 goes to 10, and 10 goes to 1. A slot with picture 9,
        // when others have 10 and 1, ends on 2.
        p = p % kPictures + 1;
        if (!taken[static_cast<size_t>(p)]) break;
    }
    set_picture(slot, p);
}

void Profiles::reset(int slot) {
    if (!exists(slot)) return;
    // Goes through own() and not route(), so a child who is not playing can be reset too.
    GameManager::ResetProgress(own(slot));
    log_.info("Profile: reset " + std::to_string(slot));
}

void Profiles::set_aside(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) return;
    // An earlier copy has to go first, because a rename does not replace a folder that has
    // something in it. One removed copy is therefore kept per name.
    fs::remove_all(to, ec);
    fs::rename(from, to, ec);
    if (ec) log_.warning("profiles: cannot move " + from + " to " + to + ": " + ec.message());
}

bool Profiles::remove(int slot) {
    const std::vector<int> in_use = slots();
    if (!exists(slot) || in_use.size() < 2) return false;
    // Play moves away first, while the outgoing store still exists, because use() flushes it and
    // person() must not be left pointing at an empty slot.
    if (current_ == slot) use(in_use.front() == slot ? in_use[1] : in_use.front());
    const bool saving = !root_->not_saving().size();
    if (slot == 1) {
        // The loop walks a copy, so erasing from the root does not disturb it. The device's keys
        // share this store and must outlive the first profile.
        for (const auto& [key, value] : root_->snapshot())
            if (!device_key(key)) root_->erase(key);
        if (saving && !folder_.empty()) {
            set_aside(folder_of(1) + "/report.txt", folder_of(1) + "/report.txt.removed");
            set_aside(folder_of(1) + "/coins.txt", folder_of(1) + "/coins.txt.removed");
        }
    } else {
        own_[slot]->flush();
        own_[slot]->release_flushes();  // a write held for the frame's end happens now
        own_[slot].reset();             // lets go of the folder's lock before it moves
        if (saving && !folder_.empty()) set_aside(folder_of(slot), folder_of(slot) + ".removed");
    }
    // Writes 0 and does not erase the key, so the list still exists and slot 1 is not taken as in
    // use by default.
    root_->set(list_key(slot), 0);
    root_->flush();
    log_.info("Profile: removed " + std::to_string(slot));
    return true;
}

tt::FileStore* Profiles::file() const {
    return dynamic_cast<tt::FileStore*>(&person());
}

tt::FileStore* Profiles::device_file() const {
    return dynamic_cast<tt::FileStore*>(root_.get());
}

void Profiles::set_after_write(std::function<void()> f) {
    // Kept as well as handed out, so that open() can give it to stores made later.
    after_write_ = std::move(f);
    if (auto* r = device_file()) r->after_write = after_write_;
    for (auto& s : own_)
        if (auto* f2 = dynamic_cast<tt::FileStore*>(s.get())) f2->after_write = after_write_;
}

bool Profiles::has(const std::string& key) const {
    return route(key).has(key);
}

int32_t Profiles::get(const std::string& key, int32_t fallback) const {
    return route(key).get(key, fallback);
}

void Profiles::set(const std::string& key, int32_t value) {
    route(key).set(key, value);
}

void Profiles::erase(const std::string& key) {
    route(key).erase(key);
}

bool Profiles::flush() {
    // Flushed on its own line, so a failure in the profile's store cannot skip the device's. When
    // slot 1 plays, the root is both and one flush is enough.
    const bool device = root_->flush();
    return (current_ == 1 || person().flush()) && device;
}

std::map<std::string, int32_t> Profiles::snapshot() const {
    if (current_ == 1) return root_->snapshot();
    std::map<std::string, int32_t> out;
    // Filtered the same way as route(): device keys come from the root alone, and the first
    // profile's progress, which shares the root, stays out of another child's view.
    for (const auto& [key, value] : person().snapshot())
        if (!device_key(key)) out[key] = value;
    for (const auto& [key, value] : root_->snapshot())
        if (device_key(key)) out[key] = value;
    return out;
}

void Profiles::hold_flushes() {
    // Remembered for open(), which applies the hold to a store opened before the release.
    held_ = true;
    root_->hold_flushes();
    for (auto& s : own_)
        if (s) s->hold_flushes();
}

void Profiles::release_flushes() {
    held_ = false;
    root_->release_flushes();
    for (auto& s : own_)
        if (s) s->release_flushes();
}

Profiles* profiles_of(tt::Engine& e) {
    // Null when the engine runs on another kind of store, so callers must test the result.
    return dynamic_cast<Profiles*>(&e.store());
}

}  // namespace game
