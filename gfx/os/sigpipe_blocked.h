#pragma once

#include <signal.h>

namespace gfx {

// SIGPIPE blocked on the calling thread for a scope, and so in every thread it starts meanwhile.
// A write to a connection the window system has closed raises SIGPIPE, which would kill the
// process before the window's code sees the error; blocked, the write fails with EPIPE and the
// lost display is handled as such (see display_lost_exit_status).
class SigpipeBlocked {
  public:
    SigpipeBlocked();
    ~SigpipeBlocked();
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

  private:
    sigset_t saved_{};
};

// The same for good, on a thread that talks to the window system and nothing else.
void block_sigpipe_on_this_thread();

}  // namespace gfx
