// Makes the Wine prefix a test run shares, and removes it afterwards: CTest runs this before the
// first Wine test and after the last, so that the seconds a prefix takes are spent once.
//
//   wine_prefix_tool make RECORD     a fresh prefix in a new temporary folder, named in RECORD
//   wine_prefix_tool remove RECORD   that folder and RECORD gone

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/wine_session.h"

namespace {

std::filesystem::path recorded(const std::filesystem::path& record) {
    std::ifstream in(record);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return line;
}

void remove_recorded(const std::filesystem::path& record) {
    std::error_code ignored;
    const std::filesystem::path folder = recorded(record);
    // Only a folder this tool made: one that holds a prefix.
    if (!folder.empty() && wine_test::is_prefix(folder))
        std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(record, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s make|remove RECORD\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    const std::filesystem::path record = argv[2];
    remove_recorded(record);  // a run cut short leaves one behind
    if (command == "remove") return 0;
    if (command != "make") {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "unicorn-wine-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string error = wine_test::make_prefix(pattern);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
        return 1;
    }
    std::ofstream(record) << pattern << "\n";
    std::printf("Wine prefix in %s\n", pattern.c_str());
    return 0;
}
