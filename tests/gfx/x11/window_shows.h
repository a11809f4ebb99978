#pragma once

// The one way the X11 window tests look at a picture: grab the window until it shows what is
// expected, every pixel, and say where it does not.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>

#include "tests/support/eventually.h"
#include "tests/support/x11_session.h"

namespace x11_test {

// Waits until `window` is width x height and each pixel (x, y) of it is expected(x, y), as
// 0xRRGGBB; on failure says what the last grab showed instead.
template <typename Expected>
::testing::AssertionResult window_shows(X11Session& x, WindowId window, int width, int height,
                                        Expected expected, std::chrono::milliseconds patience) {
    std::string difference = "no grab";
    const bool same = test_support::eventually(
        [&] {
            const auto grab = x.grab(window);
            if (!grab) return false;
            if (grab->width != width || grab->height != height) {
                difference =
                    "size " + std::to_string(grab->width) + "x" + std::to_string(grab->height);
                return false;
            }
            for (int y = 0; y < height; ++y)
                for (int px = 0; px < width; ++px) {
                    const std::uint32_t want = expected(px, y);
                    if (grab->at(px, y) != want) {
                        std::ostringstream out;
                        out << "first difference at (" << px << ", " << y << "): expected "
                            << std::hex << want << ", window shows " << grab->at(px, y);
                        difference = out.str();
                        return false;
                    }
                }
            return true;
        },
        patience);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
}

}  // namespace x11_test
