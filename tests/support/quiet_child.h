#pragma once

// What every server or helper a test forks does first in the child: it dies with the test
// (even one killed outright), and its standard streams go to /dev/null so that nothing it
// prints mixes with the test's output.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace x11_test {

// Call in the child right after fork; `parent` is the test's pid, read before the fork.
inline void become_quiet_child_of(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the test died before the line above took hold
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
}

}  // namespace x11_test
