#pragma once
// What must hold for any bytes handed to the progress parser. The fuzzer traps on a failure; the
// engine tests replay the seed corpus and the regressions through the same checks.
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "engine/CheckedText.h"
#include "engine/FileStore.h"

namespace tt::fuzz {

inline std::string check_parse(std::string_view bytes, const char* what) {
    std::string why;
    auto parsed = parse_progress(bytes, &why);
    if (!parsed) return why.empty() ? std::string(what) + ": refused without a reason" : "";
    // Only canonical files are accepted, so an accepted file is exactly what we would write.
    if (serialize_progress(*parsed) != bytes)
        return std::string(what) + ": accepted bytes differ from their serialization";
    return "";
}

// Empty when every property holds, else what broke.
inline std::string check_store_input(std::string_view bytes) {
    if (auto bad = check_parse(bytes, "raw"); !bad.empty()) return bad;

    // Random bytes almost never carry a right checksum; resealing them (their own checksum
    // line, if any, replaced by a right one) lets the line rules be explored past that test.
    std::string_view body = bytes;
    if (!body.empty() && body.back() == '\n') {
        const size_t last = body.find_last_of('\n', body.size() - 2);
        const size_t start = last == std::string_view::npos ? 0 : last + 1;
        if (body.substr(start).starts_with("# crc32 ")) body = body.substr(0, start);
    }
    const std::string sealed = seal_with_checksum(std::string(body));
    if (auto bad = check_parse(sealed, "sealed"); !bad.empty()) return bad;

    // The bytes read as entries: each line is 4 bytes of value, then the key (tabs and CRs
    // dropped). Whatever the map, writing and reading it gives it back.
    std::map<std::string, int32_t> values;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.size() < 5) continue;
        uint32_t raw;
        std::memcpy(&raw, line.data(), 4);
        std::string key;
        for (char c : line.substr(4))
            if (c != '\t' && c != '\r') key.push_back(c);
        if (valid_file_store_key(key)) values[key] = static_cast<int32_t>(raw);
    }
    const std::string written = serialize_progress(values);
    std::string why;
    auto back = parse_progress(written, &why);
    if (!back) return "written map refused: " + why;
    if (*back != values) return "written map read back different";
    return "";
}

}  // namespace tt::fuzz
