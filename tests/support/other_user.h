#pragma once

// A user for a run that must not be root's: a user id nobody on this machine has (no account,
// no process, no file in the places checked), so that what the run leaves behind, and the
// processes it may start, are its own alone. Only root can run a child as another user.

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace test_support {

struct UnusedUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Whether some process runs with `uid` as its real user id.
inline bool has_processes(uid_t uid) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return true;  // cannot tell: take it as in use
    bool found = false;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        std::string word;
        while (status >> word) {
            if (word != "Uid:") continue;
            unsigned long real = 0;
            status >> real;
            found = found || real == uid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// nullopt when this process is not root.
inline std::optional<UnusedUser> unused_user() {
    if (geteuid() != 0) return std::nullopt;
    // A range above the usual accounts; starting from the pid keeps concurrent tests apart.
    const uid_t first = 40000;
    const uid_t span = 20000;
    const auto start = static_cast<uid_t>(getpid()) % span;
    for (uid_t i = 0; i < span; ++i) {
        const uid_t uid = first + (start + i) % span;
        if (getpwuid(uid) != nullptr || has_processes(uid)) continue;
        return UnusedUser{uid, uid};
    }
    return std::nullopt;
}

}  // namespace test_support
