#pragma once

// What the program's side and a window process say to each other, one message a packet
// (SOCK_SEQPACKET: a packet arrives whole or not at all).

#include <array>
#include <cstdint>

#include "gfx/screen.h"

namespace gfx {

// How long the window process may take to say whether its window can be had: the window's own
// bounds are answer_patience_ms for the display's first answers and 5 s for a compositor's first
// configure, 8 s together; a process that takes longer is stuck inside a library.
inline constexpr int window_start_patience_ms = 10000;

// Bytes, not bools, on the wire: a packet is read as it came, and any byte is a valid one.
struct WindowMessage {
    enum class Kind : std::uint8_t {
        started,      // child: the backend started (flag) or not
        state,        // child: answering (flag) and delivering keys (second_flag)
        held,         // child: the keys held now, one byte each (0 or not)
        typed,        // child: a key code typed (code_length bytes of code)
        frame_taken,  // child: the shared rows are copied; the next frame may be written
        lost,         // child: the display went away, its last word
        lock_held,    // child: holds its copy of the program's lock, as asked
        frame,        // parent: rows first_row..last_row are in the shared memory
        locked,       // parent: the program took its lock (answered with lock_held)
        unlocked,     // parent: the program let its lock go
    };
    Kind kind = Kind::started;
    std::uint8_t flag = 0;
    std::uint8_t second_flag = 0;
    std::uint8_t code_length = 0;
    std::array<char, 2> code{};
    std::int32_t first_row = 0;
    std::int32_t last_row = -1;
    std::array<std::uint8_t, scancode_count> held{};
};

// Whole messages over a blocking socket; false when the other side is gone. Sending is
// async-signal-safe.
bool send_message(int socket, const WindowMessage& message);
// False when the other side is gone, or sent something that is not a message.
bool receive_message(int socket, WindowMessage& message);

}  // namespace gfx
