#pragma once

// A display that takes connections and never says a word: a listening socket where an X server
// or a Wayland compositor would have one. The kernel completes each connection (a listening
// socket needs no accept() for that), so a client's connect succeeds and its first read waits
// for good; connected() takes what came, to show that a client really got that far, and keeps
// it open so that the client keeps waiting rather than seeing the connection end.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/unused_display.h"

namespace test_support {

class SilentListener {
  public:
    SilentListener() = default;
    ~SilentListener() {
        for (const int fd : accepted_)
            close(fd);
        if (fd_ >= 0) close(fd_);
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove(path_, ignored);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // Listens at the Unix socket `path` (which must not exist yet).
    bool listen_at_path(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path.data(), path.size());
        if (!listen_on(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address))
            return false;
        path_ = path;
        return true;
    }

    // Listens on this machine's TCP `port` (IPv4 loopback).
    bool listen_at_port(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return listen_on(AF_INET, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }

    // A connection that came, to answer it after all; -1 when none is waiting. The caller owns
    // it.
    int take_connection() { return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }
    int fd() const { return fd_; }

    // Whether a client has connected by now.
    bool connected() {
        for (;;) {
            const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) break;
            accepted_.push_back(fd);
        }
        return !accepted_.empty();
    }

  private:
    bool listen_on(int family, const sockaddr* address, socklen_t length) {
        fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0) return false;
        if (bind(fd_, address, length) != 0 || listen(fd_, 16) != 0) {
            close(fd_);
            fd_ = -1;
            return false;
        }
        return true;
    }

    int fd_ = -1;
    std::string path_;
    std::vector<int> accepted_;
};

// A silent X server on a display number no X server holds, found on this machine; its listener
// on the display's Unix socket in /tmp/.X11-unix, or on its TCP port. nullopt when every number
// tried is taken (or /tmp/.X11-unix cannot be made).
struct SilentXDisplay {
    std::string name;  // for DISPLAY: ":N", or "127.0.0.1:N" over TCP
    std::unique_ptr<SilentListener> listener;
};

inline std::optional<SilentXDisplay> silent_x_display(bool over_tcp) {
    constexpr int highest = 65535 - 6000;
    std::error_code error;
    // As an X server makes it: everyone's, sticky.
    const std::filesystem::path folder = "/tmp/.X11-unix";
    if (!over_tcp && !std::filesystem::exists(folder, error)) {
        if (mkdir(folder.c_str(), 01777) != 0) return std::nullopt;
        chmod(folder.c_str(), 01777);
    }
    for (int n = highest - 1000; n > highest - 2000; --n) {
        if (x_display_taken(n)) continue;
        auto listener = std::make_unique<SilentListener>();
        // Taken since the look, by another process: the next number.
        std::string socket = "X";  // appended, not added: gcc 12 warns wrongly on "X" + s
        socket += std::to_string(n);
        const bool listening = over_tcp ? listener->listen_at_port(6000 + n)
                                        : listener->listen_at_path(folder / socket);
        if (!listening) continue;
        std::string name = over_tcp ? "127.0.0.1:" : ":";
        name += std::to_string(n);
        return SilentXDisplay{name, std::move(listener)};
    }
    return std::nullopt;
}

}  // namespace test_support
