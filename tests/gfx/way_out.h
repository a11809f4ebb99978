#pragma once

// What every case of "whatever the world does, Escape ends it" checks of facility_probe on its
// pseudo-terminal: which way it went (a screen or none), that the terminal's keys count when no
// window has them, and that Escape ended it with 0, nothing printed, the terminal as it was.

#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/gfx/probe_process.h"

namespace probe {

// "still running", "exited with 69", "killed by signal 11": for a message.
inline std::string how_it_stands(ProbeProcess& p) {
    const auto exit = p.wait_exit(std::chrono::milliseconds(0));
    if (!exit) return "still running";
    if (exit->exited) return "exited with " + std::to_string(exit->status);
    return "killed by signal " + std::to_string(exit->signal);
}

// True once the probe said a screen opened, false once it said none did; nullopt when it said
// neither within `timeout`, or ended first.
inline std::optional<bool> screen_opened(ProbeProcess& p, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto said = [&](const char* line) {
        return std::find(p.history().begin(), p.history().end(), line) != p.history().end();
    };
    for (;;) {
        // Reads what came meanwhile into history().
        p.wait_for("never said", std::chrono::milliseconds(20));
        if (said("ready 1")) return true;
        if (said("ready 0")) return false;
        if (std::chrono::steady_clock::now() >= deadline ||
            p.wait_exit(std::chrono::milliseconds(0)))
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // if the probe ended
    }
}

// Whether the terminal is in the probe's modes: keys read one at a time as typed, unechoed.
inline bool keys_from_terminal(const termios& modes) {
    return (modes.c_lflag & ICANON) == 0 && (modes.c_lflag & ECHO) == 0;
}

inline bool terminal_read_within(ProbeProcess& p, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!keys_from_terminal(p.terminal_modes())) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What a run may print besides nothing, which then cannot be judged: a sanitizer's note that it
// had no descriptors for its own check, say.
using ExcusedOutput = bool (*)(const std::string& output);

// Once Escape is typed (wherever the keys come from): the probe read it and ended with 0,
// printed nothing (or only what `excused` excuses: the test is then skipped), and left the
// terminal in the modes it found.
inline void expect_ended_by_escape(ProbeProcess& p, std::chrono::milliseconds timeout,
                                   ExcusedOutput excused = nullptr) {
    const termios& before = p.modes_before_start();
    const bool read_before =
        std::find(p.history().begin(), p.history().end(), "key 1B") != p.history().end();
    EXPECT_TRUE(read_before || p.wait_for("key 1B", timeout))
        << "Escape never read: " << p.lines_text();
    const auto exit = p.wait_exit(timeout);
    ASSERT_TRUE(exit.has_value()) << "still running after Escape";
    EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal;
    EXPECT_EQ(exit->status, 0);
    const termios after = p.terminal_modes();
    EXPECT_TRUE(same_modes(after, before))
        << "the terminal left in other modes: local flags " << std::hex << before.c_lflag
        << " before, " << after.c_lflag << " after";
    const std::string output = p.output();
    if (!output.empty() && excused != nullptr && excused(output))
        GTEST_SKIP() << "printed what cannot be judged: " << output;
    EXPECT_EQ(output, "") << "printed (or echoed) on the terminal";
}

}  // namespace probe
