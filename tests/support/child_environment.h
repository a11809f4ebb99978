#pragma once

// The environment a test hands a child process: this process's own, less the names in `unset`,
// with the `set` pairs in their place. Built before fork, since allocating after it is unsafe
// in a threaded test.

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace test_support {

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// NAME=value strings.
inline std::vector<std::string> child_environment(const EnvPairs& set,
                                                  const std::vector<std::string>& unset) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool removed = false;
        for (const auto& gone : unset)
            removed = removed || name == gone;
        for (const auto& [replaced, value] : set)
            removed = removed || name == replaced;
        if (!removed) out.push_back(text);
    }
    for (const auto& [name, value] : set)
        out.push_back(name + "=" + value);
    return out;
}

// The null-terminated array execve and posix_spawn take, pointing into `entries`.
inline std::vector<char*> env_pointers(std::vector<std::string>& entries) {
    std::vector<char*> pointers;
    for (auto& entry : entries)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace test_support
