/*
 * Helpers for tests that compare gfx::Image values. same_pixels gives a gtest AssertionResult that
 * names either the size mismatch or the first differing pixel, scanning rows top to bottom and
 * each row left to right. hex formats pixels for those messages. filled builds a solid image to
 * compare against.
 */
#pragma once

// Image comparison that says where images differ: the first differing pixel, expected vs actual.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gfx/image.h"

namespace gfx_test {

inline std::string hex(gfx::Pixel p) {
    char text[16];
    // %08X pads to eight hex digits, so 0x3366CC prints as 0x003366CC; the 16-byte buffer holds
    // those 10 characters and the terminator.
    std::snprintf(text, sizeof text, "0x%08X", p);
    return text;
}

inline ::testing::AssertionResult same_pixels(const gfx::Image& expected,
                                              const gfx::Image& actual) {
    // The pixel vector's size is checked too, so images whose width and height agree but whose
    // vectors do not fail here, before the scan.
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.pixels.size() != actual.pixels.size()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
               << "x" << expected.height;
    }
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (expected.at(x, y) != actual.at(x, y)) {
                return ::testing::AssertionFailure()
                       << "first differing pixel (" << x << ", " << y << "): expected "
                       << hex(expected.at(x, y)) << ", actual " << hex(actual.at(x, y));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline gfx::Image filled(int width, int height, gfx::Pixel fill) {
    gfx::Image image;
    image.width = width;
    image.height = height;
    // Both factors are widened before multiplying, so the product of two large ints is computed in
    // size_t rather than int.
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    return image;
}

}  // namespace gfx_test
