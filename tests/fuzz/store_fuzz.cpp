// libFuzzer entry for the progress file parser; the properties live in StoreCheck.h.
#include <cstdint>
#include <cstdio>

#include "StoreCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bad =
        tt::fuzz::check_store_input({reinterpret_cast<const char*>(data), size});
    if (!bad.empty()) {
        std::fprintf(stderr, "store_fuzz: %s\n", bad.c_str());
        __builtin_trap();
    }
    return 0;
}
