#pragma once
// CRC-32 with zlib's polynomial (reflected 0xEDB88320), so files we write can be checked with any
// zlib-based tool.
#include <cstdint>
#include <string_view>

namespace tt {

// Continues from `crc` (the result over earlier bytes), so a long input can be fed in pieces:
// crc32(b, crc32(a)) == crc32(a + b).
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace tt
