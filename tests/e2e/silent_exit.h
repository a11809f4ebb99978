#pragma once

// The check most end-to-end tests finish with: the program ended by itself, with the status
// expected, not by a signal, and printed nothing on the way.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/program_process.h"

namespace e2e {

inline ::testing::AssertionResult ended_silently_with(ProgramProcess& program, int status,
                                                      std::chrono::milliseconds timeout) {
    const auto code = program.wait_for_exit(timeout);
    if (const auto signal = program.ended_by_signal())
        return ::testing::AssertionFailure() << "ended by signal " << *signal;
    if (!code)
        return ::testing::AssertionFailure() << "still running " << timeout.count() << " ms on";
    if (*code != status)
        return ::testing::AssertionFailure() << "exit status " << *code << ", not " << status;
    if (!program.stdout_text().empty() || !program.stderr_text().empty()) {
        return ::testing::AssertionFailure() << "printed:\n"
                                             << program.stdout_text() << program.stderr_text();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace e2e
