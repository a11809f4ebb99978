#pragma once

// Standard error pointed at /dev/null for a scope. Libraries the window backends call write to
// it themselves while they connect and set up, with no way to be told otherwise (libX11's
// "Authorization required", libdecor without plugins); the program prints nothing.
// Only around those calls: outside them stderr is left alone, so a sanitizer's report of a
// real fault still gets out. Scopes on several threads may overlap: stderr stays quiet until
// the last one ends (a connection left waiting on a display that never answers keeps it quiet
// while it waits, since the display's late refusal would be printed).

namespace gfx {

class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
};

}  // namespace gfx
