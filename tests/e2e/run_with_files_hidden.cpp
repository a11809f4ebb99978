// Runs a program in a mount namespace of its own where some files read as empty (/dev/null is
// bound over each), the rest of the system as it is:
//
//   run_with_files_hidden FILE... -- PROGRAM [ARGUMENT...]
//
// So a test shows what the real program does where a library cannot be loaded, on this same
// machine and without a copy of its root. Root makes the namespace directly; anyone else in a
// user namespace of their own, where they keep their user and group ids. When the namespace
// cannot be made it says why on stderr and ends with 125, before the program is started.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int cannot_hide = 125;

int fail(const std::string& what) {
    std::fprintf(stderr, "run_with_files_hidden: %s: %s\n", what.c_str(), std::strerror(errno));
    return cannot_hide;
}

bool write_file(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A mount namespace, in a user namespace of its own unless this is root.
int enter_namespace() {
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) return fail("unshare(CLONE_NEWNS)");
        return 0;
    }
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return fail("unshare(CLONE_NEWUSER)");
    // The same ids inside as outside: the program sees its files as it would without us.
    if (!write_file("/proc/self/setgroups", "deny")) return fail("/proc/self/setgroups");
    if (!write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1"))
        return fail("/proc/self/uid_map");
    if (!write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        return fail("/proc/self/gid_map");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> files;
    int program = 1;
    while (program < argc && std::strcmp(argv[program], "--") != 0)
        files.push_back(argv[program++]);
    ++program;  // past "--"
    if (program >= argc) {
        std::fprintf(stderr, "usage: run_with_files_hidden FILE... -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    if (const int status = enter_namespace(); status != 0) return status;
    // Private: what is bound here stays out of the system's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fail("making / private");
    for (const char* file : files) {
        if (mount("/dev/null", file, nullptr, MS_BIND, nullptr) != 0)
            return fail(std::string("binding /dev/null over ") + file);
    }
    execv(argv[program], argv + program);
    std::fprintf(stderr, "run_with_files_hidden: %s: %s\n", argv[program], std::strerror(errno));
    return 127;
}
