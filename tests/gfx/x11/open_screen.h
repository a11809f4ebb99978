#pragma once

// The facility's screen as a window on a test's own X server, for the length of a test.

#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "gfx/facility.h"
#include "tests/support/chosen_backend.h"
#include "tests/support/x11_session.h"

namespace x11_test {

class OpenScreen {
  public:
    // Opens a width x height screen on `x` through the X11 backend and finds its window by
    // `title` (the test program's name) within `patience`.
    OpenScreen(X11Session& x, const std::string& title, std::chrono::milliseconds patience,
               int width = 240, int height = 160) {
        setenv("DISPLAY", x.display_name().c_str(), 1);
        test_support::choose_backend("x11");
        unsetenv("SDL_VIDEODRIVER");
        if (!gfx::set_screen_mode(width, height, 32, 0, 0, 0)) return;
        window_ = x.find_window(title, patience);
    }
    ~OpenScreen() { gfx::close_screen(); }
    OpenScreen(const OpenScreen&) = delete;
    OpenScreen& operator=(const OpenScreen&) = delete;

    std::optional<WindowId> window() const { return window_; }

  private:
    std::optional<WindowId> window_;
};

}  // namespace x11_test
