#pragma once

// An X display name that nothing answers on, found on this machine rather than assumed: a test
// of what a program does with a display that is not there must not meet one that is.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

// Whether a listener takes a connection at the Unix socket `path`; a path starting with '\0'
// names an abstract socket.
inline bool unix_socket_answers(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return answered;
}

// Whether a listener takes a connection on this machine's TCP `port`, over IPv4 or IPv6.
inline bool local_tcp_port_answers(int port) {
    bool answered = false;
    const int v4 = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (v4 >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        answered = connect(v4, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(v4);
    }
    const int v6 = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (v6 >= 0) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        answered = answered ||
                   connect(v6, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(v6);
    }
    return answered;
}

// Whether an X server holds display number `n`: its lock file, something on its socket
// (abstract or in /tmp/.X11-unix) or on its TCP port, which a client tries last.
inline bool x_display_taken(int n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    std::error_code ignored;
    return std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock", ignored) ||
           unix_socket_answers(socket) || unix_socket_answers(std::string(1, '\0') + socket) ||
           local_tcp_port_answers(6000 + n);
}

// ":N" for a display number no X server holds, searched down from the highest whose TCP port
// exists, far from the low numbers servers take first; nullopt if all it tries are taken.
inline std::optional<std::string> unused_x_display() {
    constexpr int highest = 65535 - 6000;
    for (int n = highest; n > highest - 1000; --n) {
        if (x_display_taken(n)) continue;
        std::string display = ":";  // appended, not added: gcc 12 warns wrongly on ":" + s
        display += std::to_string(n);
        return display;
    }
    return std::nullopt;
}

}  // namespace test_support
