#pragma once

// What the program's side and a window process say to each other, one message a packet
// (SOCK_SEQPACKET: a packet arrives whole or not at all).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "gfx/screen.h"

namespace gfx {

// How long the window process may take to say whether its window can be had: the window's own
// bounds are answer_patience_ms for the display's first answers and 5 s for a compositor's first
// configure, 8 s together; a process that takes longer is stuck inside a library.
inline constexpr int window_start_patience_ms = 10000;

// The start of the memory both processes map, read and written by both without a lock; the
// framebuffer's rows follow, from shared_rows_offset on.
struct SharedFrame {
    // Set while the program holds its screen lock: the window takes no frame then.
    std::atomic<std::uint32_t> program_holds_lock{0};
    // Rows were sent that the child has not yet copied out: none may be written meanwhile.
    std::atomic<std::uint32_t> rows_in_use{0};
    // The program's side found them in use, and waits for a frame_taken to send the next.
    std::atomic<std::uint32_t> program_waits{0};
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "shared between processes");
inline constexpr std::size_t shared_rows_offset = 64;

inline Pixel* shared_rows(SharedFrame* shared) {
    return reinterpret_cast<Pixel*>(reinterpret_cast<unsigned char*>(shared) + shared_rows_offset);
}

// Bytes, not bools, on the wire: a packet is read as it came, and any byte is a valid one.
struct WindowMessage {
    enum class Kind : std::uint8_t {
        started,      // child: whether the backend started (opened)
        state,        // child: whether its display answers, and whether it delivers keys
        keys,         // child: the keys held now, and the codes typed since the last keys
        frame_taken,  // child: the shared rows are copied, to a program's side that waits
        lost,         // child: the display went away, its last word
        frame,        // parent: rows first_row..last_row are in the shared memory
    };
    Kind kind = Kind::started;
    std::uint8_t opened = 0;         // started
    std::uint8_t answering = 0;      // state
    std::uint8_t delivers_keys = 0;  // state
    // keys: the codes typed, oldest first, each of code_lengths[i] bytes; as many as the
    // screen's queue holds, so that one hand-over is one message, as it is one under the lock.
    std::uint8_t code_count = 0;
    std::array<std::uint8_t, KeyQueue::capacity> code_lengths{};
    std::array<std::array<char, 2>, KeyQueue::capacity> codes{};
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
