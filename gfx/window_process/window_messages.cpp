#include "gfx/window_process/window_messages.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace gfx {

bool send_message(int socket, const WindowMessage& message) {
    for (;;) {
        const ssize_t sent = send(socket, &message, sizeof message, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(sizeof message)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

bool receive_message(int socket, WindowMessage& message) {
    // One byte more than a message, so that a longer packet shows as one.
    unsigned char packet[sizeof(WindowMessage) + 1];
    ssize_t got = 0;
    bool reset_told = false;
    for (;;) {
        got = recv(socket, packet, sizeof packet, 0);
        if (got >= 0) break;
        if (errno == EINTR) continue;
        // A peer that ended with messages of ours unread resets the connection, and the kernel
        // says so once, before the messages the peer sent: its last word (a lost display) is
        // still to be read.
        if (errno == ECONNRESET && !reset_told) {
            reset_told = true;
            continue;
        }
        break;
    }
    if (got != static_cast<ssize_t>(sizeof(WindowMessage))) return false;
    std::memcpy(&message, packet, sizeof message);
    if (message.kind > WindowMessage::Kind::frame) return false;
    if (message.code_count > message.codes.size()) return false;
    for (std::size_t i = 0; i < message.code_count; ++i)
        if (message.code_lengths[i] > message.codes[i].size()) return false;
    return true;
}

}  // namespace gfx
