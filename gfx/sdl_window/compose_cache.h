#pragma once

// libX11 parses the locale's compose table (half a megabyte in UTF-8 locales) whenever an input
// method opens, and SDL opens one as it starts: about 8 ms, most of the time to the first frame.
// libX11 keeps the parsed table in a cache folder instead when the user has one, the folder
// XCOMPOSECACHE names or else ~/.compose-cache, and checks it against the table it came from;
// it keeps none for root.

#include <functional>
#include <string>

namespace gfx {

using EnvLookup = std::function<const char*(const char*)>;

// The folder to offer libX11 as its compose cache: X11/xcompose in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), where people who set XCOMPOSECACHE commonly keep it. Empty
// where libX11 would not use one or the user has chosen already: XCOMPOSECACHE set, root,
// ~/.compose-cache there, or neither folder named by an absolute path.
std::string compose_cache_folder(const EnvLookup& env, bool root);

// While it lives XCOMPOSECACHE names that folder, made private to the user if missing: held
// around SDL's start. Once it is gone the environment is as it was. Changes the environment,
// so it belongs where no other thread of the process reads it.
class ComposeCacheOffer {
  public:
    ComposeCacheOffer();
    explicit ComposeCacheOffer(bool root);
    ~ComposeCacheOffer();
    ComposeCacheOffer(const ComposeCacheOffer&) = delete;
    ComposeCacheOffer& operator=(const ComposeCacheOffer&) = delete;

  private:
    bool set_ = false;
};

}  // namespace gfx
