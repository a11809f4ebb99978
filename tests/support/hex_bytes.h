#pragma once

// Key codes shown byte by byte in a failure message ("FF 48"), since they hold unprintable
// bytes.

#include <cstdio>
#include <string>

namespace test_support {

inline std::string hex_bytes(const std::string& bytes) {
    std::string out;
    for (const char b : bytes) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(b));
        out += text;
    }
    return out.empty() ? "(none)" : out;
}

}  // namespace test_support
