#pragma once

// The terminal's modes while the console backend reads keys from it: non-canonical (bytes as
// they are typed), no echo, signals kept (Ctrl+C still interrupts). The modes found before are
// put back when the object is destroyed (at exit, through the facility's static) and also when
// any signal whose default action ends the process does so (SIGINT, SIGTERM, a crash, ...): the
// modes first, then the process ends by that same signal. Job control: Ctrl+Z (SIGTSTP) puts them
// back and stops; SIGCONT in the foreground (`fg`) sets ours again. In the background (started
// there, or `bg`) the terminal is left alone until the run is in the foreground.

#include <cstddef>
#include <memory>
#include <new>

#include "gfx/os/wake_signal.h"
#include "gfx/spare_room.h"

namespace gfx {

class TerminalMode {
  public:
    // Changes the modes of the terminal on `fd`, at once in the foreground, else once the run
    // gets there; nullptr when fd is not a terminal (or its modes cannot be changed), which is
    // then left alone.
    static std::unique_ptr<TerminalMode> enter(int fd);
    ~TerminalMode();

    // In the background, the run gets its modes only once in the foreground, and `fg` on a
    // running job sends no signal: the key reader reads no keys meanwhile and calls
    // retake_if_foreground() when woken (each SIGCONT raises `wake`, given here; no_wake_signal
    // for none, before that signal is closed) and then now and then while
    // waiting_for_foreground() says so.
    void wake_on_continue(WakeSignal wake);
    bool waiting_for_foreground() const;
    void retake_if_foreground();

    // Puts the modes found before back at once, for a process about to end without running its
    // destructors (a lost display); safe from any thread.
    static void give_back_now();

    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    // The terminal's reader is the way out when the heap has no room: so is this.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return spare_.allocate(size);
    }
    static void operator delete(void* block) noexcept { spare_.release(block); }

  private:
    TerminalMode() = default;

    static SpareRoom<TerminalMode> spare_;
};

}  // namespace gfx
