#pragma once

// Which of the facility's backends the next set_screen_mode in this process uses, as a user
// would choose it: through the environment.

#include <cstdlib>
#include <list>
#include <string>

#include "gfx/facility.h"

namespace test_support {

// putenv is the one call both the C library here and Windows' have; it may keep the string
// itself, so the strings live as long as the process's statics.
inline void choose_backend(const char* name) {
    static std::list<std::string> entries;
    entries.push_back(std::string(gfx::backend_variable) + "=" + name);
    putenv(entries.back().data());
}

// The session's own choice again (an empty name is no choice).
inline void forget_backend_choice() {
    choose_backend("");
}

// The in-memory screen on or off, for the tests of the facility's own calls.
inline void use_memory_backend(bool on) {
    choose_backend(on ? "memory" : "");
}

}  // namespace test_support
