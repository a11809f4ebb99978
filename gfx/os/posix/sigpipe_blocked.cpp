/*
 * Blocks SIGPIPE on the calling thread, so a write to a closed pipe or socket fails instead of
 * ending the process; SigpipeBlocked restores the thread's previous mask when its scope ends.
 */
#include "gfx/os/sigpipe_blocked.h"

#include <pthread.h>

namespace gfx {
namespace {

sigset_t only_sigpipe() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    return pipe_signal;
}

}  // namespace

SigpipeBlocked::SigpipeBlocked() {
    const sigset_t pipe_signal = only_sigpipe();
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved_);
}

SigpipeBlocked::~SigpipeBlocked() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void block_sigpipe_on_this_thread() {
    const sigset_t pipe_signal = only_sigpipe();
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}

}  // namespace gfx
