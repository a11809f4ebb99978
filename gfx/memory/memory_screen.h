#pragma once

// The in-memory backend, selected like any other (UNICORN_GFX_BACKEND=memory): the screen is
// shown nowhere but in a picture of its own, and keys are held and typed by the caller. For
// programs and tests that drive the facility without a display. Each call acts on the memory
// backend running now and does nothing when there is none.

#include <string_view>

#include "gfx/blit.h"
#include "gfx/image.h"

namespace gfx::memory {

// Holds or lets go a key by PC set-1 scancode, as a keyboard would.
void hold_key(int scancode, bool held);

// Queues a key code (gfx/keys/key_codes.h), as a typed key would.
void type_code(std::string_view code);

// The picture as last presented: each frame is presented whole when the program's outermost
// unlock completes it. Empty without a screen.
Image shown_picture();

// The rows presented since the last call; none when nothing was.
RowSpan take_presented_rows();

// lock_screen calls not yet matched by unlock_screen.
int lock_depth();

}  // namespace gfx::memory
