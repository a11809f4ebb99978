#pragma once

// A process and those it started, as the program is: its window is shown by a process of its
// own. Read from /proc, a snapshot.

#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// `pid`, then its children, theirs, and so on.
inline std::vector<pid_t> process_tree(pid_t pid) {
    std::vector<pid_t> tree{pid};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        // Each thread's children; the program forks from its first thread alone, but any will do.
        std::ifstream children("/proc/" + std::to_string(tree[i]) + "/task/" +
                               std::to_string(tree[i]) + "/children");
        pid_t child = 0;
        while (children >> child)
            tree.push_back(child);
    }
    return tree;
}

}  // namespace test_support
