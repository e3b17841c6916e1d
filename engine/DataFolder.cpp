// The data folder's files other than scenes and prefabs, checked when the game starts: the
// sprites (a PNG must be one the game can show, a label's key one of the words), the sound
// clips (readable, not too many, not too large) and the settings; and the fingerprint by which
// a folder the build has checked whole is not checked again.
#include "DataFolder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "Audio.h"
#include "Engine.h"
#include "Files.h"
#include "JsonPointer.h"
#include "JsonText.h"
#include "PngHeader.h"
#include "SceneLoader.h"
#include "Sprites.h"
#include "Strings.h"

namespace tt {

using nlohmann::json;

namespace {

// Each clip is decoded into memory when the device opens; the music is half a megabyte.
constexpr size_t kMaxClips = 1024;
constexpr uintmax_t kMaxClipBytes = 32u << 20;

// The first bytes of a file of the folder on disk, or nullopt.
std::optional<std::string> read_head(const Engine& e, const std::string& path, size_t n) {
    if (!is_regular(e.data_dir + "/" + path)) return std::nullopt;  // a FIFO would never answer
    std::ifstream in(e.data_dir + "/" + path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

}  // namespace

void check_sprites(FieldReaderHost& host, const std::string& file, const json& doc,
                   bool check_label_keys) {
    Engine& e = host.engine();
    auto fail = [&](const std::string& f, const std::string& p, const std::string& m) {
        host.fail(f, p, m);
    };
    std::string pointer, message, why;
    if (!e.sprites().load(doc, message, &pointer)) return fail(file, pointer, message);
    for (auto& [name, v] : doc["sprites"].items()) {
        const SpriteDef& def = e.sprites().at(*e.sprites().find(name));
        if (v.contains("labelKey") &&
            (!v["labelKey"].is_string() || (check_label_keys && !e.strings().has(def.label_key))))
            fail(file, "/sprites/" + escape_token(name) + "/labelKey",
                 "expected a key of lang/en.json, found " + describe_value(v["labelKey"]));
        if (v.contains("labelSizeWith") &&
            (!v["labelSizeWith"].is_string() ||
             (check_label_keys && !e.strings().has(def.label_size_with))))
            fail(file, "/sprites/" + escape_token(name) + "/labelSizeWith",
                 "expected a key of lang/en.json, found " + describe_value(v["labelSizeWith"]));
        if (def.kind != SpriteDef::Kind::Png) continue;
        const std::string& png = def.file;
        const std::string p = "/sprites/" + escape_token(name) + "/png";
        if (png.find("..") != std::string::npos || png.empty() || png[0] == '/')
            fail(file, p, "expected a path inside the data folder, found \"" + png + "\"");
        else if (auto head = read_head(e, png, kPngHeaderBytes); !head)
            fail(file, p, "expected a readable file \"" + png + "\", found none");
        else if (int w, h; !png_size(*head, w, h, why))
            fail(file, p,
                 "expected a PNG image the game can show in \"" + png + "\", found " + why);
    }
}

void check_sounds(FieldReaderHost& host, const std::string& file, const json& doc) {
    Engine& e = host.engine();
    auto fail = [&](const std::string& f, const std::string& p, const std::string& m) {
        host.fail(f, p, m);
    };
    if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object())
        return fail(file, "",
                    "expected {\"clips\": {\"name\": \"sounds/file.wav\", ...}}, found " +
                        describe_value(doc));
    if (doc["clips"].size() > kMaxClips)
        return fail(file, "/clips",
                    "expected at most " + std::to_string(kMaxClips) + " clips, found " +
                        std::to_string(doc["clips"].size()));
    for (auto& [name, v] : doc["clips"].items()) {
        const std::string p = "/clips/" + escape_token(name);
        if (!v.is_string()) {
            fail(file, p, "expected a file name, found " + describe_value(v));
            continue;
        }
        ClipDef d{name, v.get<std::string>(), 0.5f};
        if (d.file.find("..") != std::string::npos || d.file.empty() || d.file[0] == '/') {
            fail(file, p, "expected a path inside the data folder, found \"" + d.file + "\"");
            continue;
        }
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(e.data_dir + "/" + d.file, ec);
        if (!ec && bytes > kMaxClipBytes) {
            fail(file, p,
                 "expected a clip of at most " + std::to_string(kMaxClipBytes >> 20) +
                     " MB, found " + std::to_string(bytes >> 20) + " MB in \"" + d.file + "\"");
            continue;
        }
        auto len = clip_length(e.data_dir + "/" + d.file);
        if (!len) {
            fail(file, p, "expected a readable PCM WAV or Ogg file \"" + d.file + "\", found none");
            continue;
        }
        d.length = *len;
        e.clips().add(std::move(d));
    }
}

void check_settings(FieldReaderHost& host, const std::string& file, const json& doc) {
    Engine& e = host.engine();
    auto fail = [&](const std::string& f, const std::string& p, const std::string& m) {
        host.fail(f, p, m);
    };
    if (!doc.is_object())
        return fail(file, "", "expected an object of settings, found " + describe_value(doc));
    // An empty host on the allow-list would let an address without a host through.
    if (doc.contains("allowedHosts")) {
        const json& hosts = doc["allowedHosts"];
        if (!hosts.is_array())
            return fail(file, "/allowedHosts",
                        "expected an array of host names, found " + describe_value(hosts));
        for (size_t i = 0; i < hosts.size(); ++i)
            if (!hosts[i].is_string() || hosts[i].get<std::string>().empty())
                return fail(file, "/allowedHosts/" + std::to_string(i),
                            "expected a host name, found " + describe_value(hosts[i]));
    }
    e.settings() = doc;
}

std::string data_fingerprint(const std::string& data_dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::set<std::string> files;
    for (auto it = fs::recursive_directory_iterator(data_dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Lexically: fs::relative resolves every path's links, most of this function's time in a
        // browser, and names a linked file by where it points.
        const std::string rel = it->path().lexically_relative(data_dir).generic_string();
        if (it.depth() == 0 && (rel == "voice" || rel == "atlas" || rel == "checked.json")) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it.depth() > 8) return {};
        if (!it->is_directory(ec)) files.insert(rel);
    }
    if (ec) return {};
    // Each file's name, size and bytes, in name order, eight bytes at a time (MurmurHash3's
    // mixing): a byte at a time took a browser's start 10 ms.
    uint64_t h = 0x9368e53c2f6af274ull;
    const auto word = [&h](uint64_t w) {
        w *= 0x87c37b91114253d5ull;
        w = (w << 31) | (w >> 33);
        h ^= w * 0x4cf5ad432745937full;
        h = ((h << 27) | (h >> 37)) * 5 + 0x52dce729;
    };
    const auto mix = [&word](std::string_view bytes) {
        size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, bytes.data() + i, 8);
            word(w);
        }
        uint64_t tail = 0;
        if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        word(tail);
        word(bytes.size());
    };
    for (const std::string& rel : files) {
        const auto text = read_regular(data_dir + "/" + rel);
        if (!text) return {};
        mix(rel);
        mix(*text);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

bool checked_before(const std::string& data_dir) {
    const auto text = read_regular(data_dir + "/checked.json");
    if (!text) return false;
    JsonFault fault;
    const auto doc = parse_json(*text, fault);
    if (!doc || !doc->is_object() || !doc->contains("fingerprint") ||
        !(*doc)["fingerprint"].is_string())
        return false;
    const std::string fingerprint = data_fingerprint(data_dir);
    return !fingerprint.empty() && (*doc)["fingerprint"].get<std::string>() == fingerprint;
}

}  // namespace tt
