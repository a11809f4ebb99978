/*
 * Offers libX11 a compose-cache folder by naming it in XCOMPOSECACHE for the lifetime of a
 * ComposeCacheOffer. compose_cache_folder reads the environment only through the given lookup and
 * returns empty when nothing is to be offered. The constructor creates any missing folders with
 * mode 0700 and sets the variable only when the final folder is a directory owned by the effective
 * user. set_ records a successful setenv, so the destructor unsets only what this offer set.
 */
#include "gfx/sdl_window/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace gfx {
namespace {

constexpr const char* variable = "XCOMPOSECACHE";

bool absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes each missing folder of the absolute `path`, private to the user. True when `path` ends
// up a folder of this user's.
bool make_folders(const std::string& path) {
    // Stops at each slash and at the end of the path; starting at 1 skips the root. For "/a/b" it
    // tries "/a", then "/a/b".
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string folder = path.substr(0, at);
        if (is_directory(folder)) continue;
        // EEXIST is accepted because another process may create the folder between the check and
        // mkdir.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    // lstat does not follow a symlink in the last place, so such a link fails the directory check.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

std::string cache_base(const EnvLookup& env) {
    const char* xdg = env("XDG_CACHE_HOME");
    if (absolute(xdg)) return xdg;
    const char* home = env("HOME");
    return absolute(home) ? std::string(home) + "/.cache" : std::string();
}

}  // namespace

std::string compose_cache_folder(const EnvLookup& env, bool root) {
    const char* chosen = env(variable);
    // An empty XCOMPOSECACHE counts as unset.
    if (root || (chosen != nullptr && chosen[0] != '\0')) return {};
    const char* home = env("HOME");
    if (absolute(home) && is_directory(std::string(home) + "/.compose-cache")) return {};
    const std::string base = cache_base(env);
    return base.empty() ? std::string() : base + "/X11/xcompose";
}

ComposeCacheOffer::ComposeCacheOffer() : ComposeCacheOffer(geteuid() == 0) {}

ComposeCacheOffer::ComposeCacheOffer(bool root) {
    const EnvLookup env = [](const char* name) { return std::getenv(name); };
    const std::string folder = compose_cache_folder(env, root);
    if (folder.empty() || !make_folders(folder)) return;
    set_ = setenv(variable, folder.c_str(), 1) == 0;
}

ComposeCacheOffer::~ComposeCacheOffer() {
    if (set_) unsetenv(variable);
}

}  // namespace gfx
