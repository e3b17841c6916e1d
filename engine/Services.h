#pragma once
// Interfaces to everything outside the game's logic. Each has a headless implementation here;
// the SDL platform provides the real ones where a device is involved.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Log.h"

namespace tt {

// The store's key of the language a device speaks (an index into Strings::languages).
inline constexpr const char* kLanguageKey = "Language";

// Persistent integers under string keys.
class ProgressStore {
  public:
    virtual ~ProgressStore() = default;
    virtual bool has(const std::string& key) const = 0;
    virtual int32_t get(const std::string& key, int32_t fallback = 0) const = 0;
    // Refuses keys holding a tab, CR or LF (they would break the file), with an error line.
    virtual void set(const std::string& key, int32_t value) = 0;
    // Forgets the key (nothing happens when it is missing).
    virtual void erase(const std::string& key) = 0;
    // Returns false (and writes an error line) when the data could not be made durable.
    virtual bool flush() = 0;
    virtual std::map<std::string, int32_t> snapshot() const = 0;

    // Adds to a stored counter and gives the new value, saturating at the 32-bit limits: a
    // counter the game raises must never wrap (a stored 2147483647 plus one would close a shop).
    int32_t add(const std::string& key, int32_t delta);
    // The engine holds flushes while a frame runs and releases them at its end, so a store may
    // write once for every flush asked for in the frame.
    virtual void hold_flushes() {}
    virtual void release_flushes() {}
    // Why what is played now will not be kept, in words for a parent; empty while it is.
    virtual std::string not_saving() const { return {}; }
    // The same as a key of the language files (data/lang), for the words on screen.
    virtual std::string not_saving_key() const { return {}; }
};

// In memory only: for tests and for runs without a save folder.
class MemoryStore : public ProgressStore {
  public:
    explicit MemoryStore(Log* log = nullptr) : log_(log) {}
    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    int32_t get(const std::string& key, int32_t fallback) const override {
        auto it = values_.find(key);
        return it == values_.end() ? fallback : it->second;
    }
    void set(const std::string& key, int32_t value) override;
    void erase(const std::string& key) override { values_.erase(key); }
    bool flush() override {
        ++flushes_;
        return true;
    }
    std::map<std::string, int32_t> snapshot() const override { return values_; }
    int flushes() const { return flushes_; }

  private:
    Log* log_;
    std::map<std::string, int32_t> values_;
    int flushes_ = 0;
};

bool valid_store_key(const std::string& key);

// Seedable source of integers; the same seed gives the same game on every platform.
class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed) { state_ = seed ? seed : 0x9E3779B97F4A7C15ull; }
    uint32_t next_u32();
    // An integer in [min, max_exclusive); min when the range is empty.
    int32_t range(int32_t min, int32_t max_exclusive);
    float unit();  // [0, 1)

  private:
    uint64_t state_;
};

// Where analytics events and advertising requests are written, one a line.
class EventSink {
  public:
    // False when the file cannot be written (errno says why).
    // False with `why` (when given) saying why: it cannot be made, or it is a FIFO.
    bool open_file(const std::string& path, std::string* why = nullptr);
    void write(std::string_view kind, std::string_view text);
    void set_clock(std::function<double()> clock) { clock_ = std::move(clock); }
    void keep_in_memory(bool on) { keep_ = on; }
    const std::vector<std::string>& lines() const { return lines_; }  // "<kind> <text>"
    bool contains(std::string_view line) const;
    size_t count(std::string_view line) const;
    ~EventSink();

  private:
    std::FILE* file_ = nullptr;
    std::function<double()> clock_;
    std::vector<std::string> lines_;
    bool keep_ = true;
};

// Every request is child-directed and never personalised; nothing in the game can change that.
struct AdRequestPolicy {
    static constexpr bool child_directed = true;
    static constexpr bool non_personalised = true;
};

class Ads {
  public:
    virtual ~Ads() = default;
    virtual void initialize(bool agreement) = 0;
    virtual void banner_top_centre() = 0;
    virtual void rect_banner_bottom_right() = 0;
    virtual void hide_rect_banner() = 0;
    virtual void interstitial() = 0;
    virtual void app_open() = 0;
    virtual bool instance_exists() const = 0;
};

// The desktop build shows no ads: requests are only written to the events sink.
class EventAds : public Ads {
  public:
    explicit EventAds(EventSink& sink) : sink_(sink) {}
    void initialize(bool agreement) override;
    void banner_top_centre() override { sink_.write("ads", "banner top-centre"); }
    void rect_banner_bottom_right() override { sink_.write("ads", "rect-banner bottom-right"); }
    void hide_rect_banner() override { sink_.write("ads", "hide rect-banner"); }
    void interstitial() override { sink_.write("ads", "interstitial"); }
    void app_open() override { sink_.write("ads", "app-open"); }
    bool instance_exists() const override { return exists; }
    bool exists = true;

  private:
    EventSink& sink_;
};

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void event(const std::string& name) = 0;  // no parameters, no device identifier
};

class EventAnalytics : public Analytics {
  public:
    explicit EventAnalytics(EventSink& sink) : sink_(sink) {}
    void event(const std::string& name) override { sink_.write("analytics", name); }

  private:
    EventSink& sink_;
};

// Opens a web address in the system browser. Checking addresses is the caller's job.
class Browser {
  public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

class RecordingBrowser : public Browser {
  public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

}  // namespace tt
