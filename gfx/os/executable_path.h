#pragma once

#include <string>

namespace gfx {

// The running executable's path: /proc/self/exe, else the name the program was started by.
std::string executable_path();

}  // namespace gfx
