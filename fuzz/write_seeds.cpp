// Writes every BMP fixture of the decoder's tests into a directory, one file each, as the
// fuzzer's seed corpus.

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/gfx/bmp/bmp_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        // Wrong usage exits with 2, apart from the 1 that a failed write gives.
        return 2;
    }
    const std::string dir = argv[1];
    int written = 0;
    // Counts only files written in full, and returns false so that the first failure ends the run.
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir + "/" + name + ".bmp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // The stream's state covers both a failed open and a failed write, since writing to an
        // unopened stream fails too.
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s.bmp\n", dir.c_str(), name.c_str());
            return false;
        }
        ++written;
        return true;
    };
    for (const auto& c : gfx_test::valid_cases()) {
        if (!write(c.name, bmp_test::build(c.description))) return 1;
    }
    for (const auto& c : gfx_test::damaged_cases()) {
        // The prefix keeps a damaged case from overwriting a valid case of the same name.
        if (!write("damaged_" + c.name, c.bytes)) return 1;
    }
    std::printf("%d seeds written to %s\n", written, dir.c_str());
    return 0;
}
