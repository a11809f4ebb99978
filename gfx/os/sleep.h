#pragma once

namespace gfx {

// Sleeps `milliseconds` (more than 0) as closely as the system allows, to a deadline: a signal
// or a woken thread neither shortens nor stretches it.
void sleep_for_ms(int milliseconds);

}  // namespace gfx
