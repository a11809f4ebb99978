#pragma once

// How long a display may take to answer a window's first requests (X's connection setup,
// Wayland's first round trips) before the window system counts as absent and the next one, or
// the terminal, is tried. Without a bound, a server that takes the connection and never
// answers (hung, stopped, or a listener that is not a display at all) would hold the program
// before its first frame for good.
//
// 3 s: a working local server answers in milliseconds (an X connection's setup took 3 ms on
// average and 84 ms at worst in 200 tries on our two-core machine under a load of 5), and a
// display forwarded over a slow network needs a round trip or two of it; three seconds is many
// times either. Longer would only leave a person looking at nothing for longer: meanwhile no
// picture shows, though the terminal's keys are read (Escape typed there counts).

namespace gfx {

inline constexpr int answer_patience_ms = 3000;

}  // namespace gfx
