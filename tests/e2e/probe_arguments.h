#pragma once

// The counts the probes take on their command lines ("20", "--runs=3").

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace e2e {

// Digits only: a count, not a program's path.
inline bool is_count(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// At least 1, whatever was given.
inline int parse_count(std::string_view text) {
    return std::max(1, std::atoi(std::string(text).c_str()));
}

}  // namespace e2e
