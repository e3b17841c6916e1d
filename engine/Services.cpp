/*
 * Implements the non-trivial parts of the headless services: saturating counters, key checks,
 * seeded random numbers and the event log. Counter updates go through the store's own virtual get
 * and set, so each store's key rules apply to them too. Both range and unit draw from next_u32, so
 * every call moves the one shared state on and the order of calls decides the results. Ads
 * requests end in EventSink::write, which can keep a line in memory, write it to a file, or both.
 */
#include "Services.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Files.h"

namespace tt {

bool valid_store_key(const std::string& key) {
    for (char c : key)
        if (c == '\t' || c == '\r' || c == '\n') return false;
    return true;
}

int32_t ProgressStore::add(const std::string& key, int32_t delta) {
    const int64_t sum = static_cast<int64_t>(get(key, 0)) + delta;
    const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    set(key, value);
    return value;
}

void MemoryStore::set(const std::string& key, int32_t value) {
    if (!valid_store_key(key)) {
        if (log_) log_->error("progress store: refused a key with a tab or line break");
        return;
    }
    values_[key] = value;
}

uint32_t Random::next_u32() {
    // splitmix64: small, fast and the same everywhere.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int32_t Random::range(int32_t min, int32_t max_exclusive) {
    if (max_exclusive <= min) return min;
    // Widened before subtracting: from -2147483648 to 2147483647 the span is 4294967295, which
    // would overflow 32 signed bits.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t v;
    // With a span of 10 the limit is 4294967290, so the six highest draws are thrown away; one
    // call may therefore consume several random numbers.
    do v = next_u32();
    while (v >= limit);
    return static_cast<int32_t>(min + static_cast<int64_t>(v % span));
}

float Random::unit() {
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and rounding
    // never reaches 1.
    return (next_u32() >> 8) * (1.0f / 16777216.0f);
}

bool EventSink::open_file(const std::string& path, std::string* why) {
    if (file_) std::fclose(file_);
    file_ = open_output(path, why);
    return file_ != nullptr;  // errno says why
}

void EventSink::write(std::string_view kind, std::string_view text) {
    if (keep_) {
        std::string l(kind);
        l.push_back(' ');
        l.append(text);
        lines_.push_back(std::move(l));
    }
    if (file_) {
        std::fputs(format_line(clock_ ? clock_() : 0.0, kind, text).c_str(), file_);
        std::fflush(file_);
    }
}

bool EventSink::contains(std::string_view line) const {
    return count(line) > 0;
}

size_t EventSink::count(std::string_view line) const {
    size_t n = 0;
    for (auto& l : lines_) n += l == line;
    return n;
}

EventSink::~EventSink() {
    if (file_) std::fclose(file_);
}

void EventAds::initialize(bool agreement) {
    // The flag is recorded as passed; requests stay child-directed whatever it says.
    (void)AdRequestPolicy::child_directed;
    sink_.write("ads", agreement ? "init true" : "init false");
}

}  // namespace tt
