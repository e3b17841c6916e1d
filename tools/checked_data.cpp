// Writes checked.json for a data folder the build has just checked whole (by starting the game
// on it), so that a browser starting the game on the same files may skip that check.
//
//   checked_data DATA_DIR OUT_FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/SceneLoader.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: checked_data DATA_DIR OUT_FILE\n");
        return 2;
    }
    const std::string fingerprint = tt::data_fingerprint(argv[1]);
    if (fingerprint.empty()) {
        std::fprintf(stderr, "checked_data: cannot read every file of %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2]);
    out << "{\"fingerprint\": \"" << fingerprint << "\"}\n";
    if (!out) {
        std::fprintf(stderr, "checked_data: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
