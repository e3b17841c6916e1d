#pragma once
// A file's bytes, whole ("" when it cannot be read), for tests that compare files byte for byte.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace game::test {

inline std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace game::test
