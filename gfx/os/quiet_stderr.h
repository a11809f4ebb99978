#pragma once

// Standard error pointed at /dev/null for a scope. Libraries the window backends call write to
// it themselves while they connect and set up, with no way to be told otherwise (libX11's
// "Authorization required", libdecor without plugins); the program prints nothing.
// Only around those calls: outside them stderr is left alone, so a sanitizer's report of a
// real fault still gets out.

namespace gfx {

class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;  // the original fd 2, to put back
};

}  // namespace gfx
