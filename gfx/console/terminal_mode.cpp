#include "gfx/console/terminal_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "gfx/os/wake_signal.h"

namespace gfx {
namespace {

// A signal handler can reach only globals, so the modes live here. Only one TerminalMode
// exists at a time (the console backend's); `active` tells the handlers whether to act.
termios saved_modes{};    // found before the run, put back at its end and while stopped
termios program_modes{};  // ours, put back when the run goes on
int saved_fd = -1;
volatile sig_atomic_t active = 0;
// Whether saved_modes holds the terminal's modes. A run started in the background takes them
// once it first gets the foreground: until then the shell may have its line editor's on it.
volatile sig_atomic_t have_saved = 0;
// In the background (started there, or `bg`), where the terminal is not ours: our modes wait
// for the foreground, and `fg` on a running job sends no signal to say when that comes.
volatile sig_atomic_t modes_pending = 0;
// Raised on each SIGCONT, so that a key reader asleep in poll looks again: the reader's own
// wake signal, which costs no descriptor of its own (a pipe would cost two, which a process
// short of descriptors may not have).
volatile sig_atomic_t continued_wake = -1;

// Only the foreground may set the modes: from the background, tcsetattr would stop us
// (SIGTTOU). tcgetpgrp, getpgrp and tcsetattr are all async-signal-safe.
void set_modes_if_foreground(const termios& modes) {
    if (active && have_saved && tcgetpgrp(saved_fd) == getpgrp()) {
        tcsetattr(saved_fd, TCSANOW, &modes);
    }
}

// Keys one at a time as typed, no echo, signals kept (Ctrl+C still interrupts).
termios modes_for_run(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_lflag |= ISIG;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Ours (again) when in the foreground, else as soon as the run gets there. tcgetattr is
// async-signal-safe too.
void take_back_program_modes() {
    if (!active) return;
    bool ours = tcgetpgrp(saved_fd) == getpgrp();
    if (ours && !have_saved) {
        termios found{};
        ours = tcgetattr(saved_fd, &found) == 0;
        if (ours) {
            saved_modes = found;
            program_modes = modes_for_run(found);
            have_saved = 1;
        }
    }
    if (ours) tcsetattr(saved_fd, TCSANOW, &program_modes);
    modes_pending = ours ? 0 : 1;
}

void restore_and_reraise(int signal_number) {
    set_modes_if_foreground(saved_modes);
    active = 0;
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    // Delivered with the default action as soon as this handler returns and unblocks it.
    raise(signal_number);
}

struct sigaction stop_action {};  // this handler's own action, to put back once continued

// Ctrl+Z: the shell gets its terminal back as it was, then we stop as SIGTSTP's default
// action would. When continued (or if the stop never happens, as in an orphaned process group)
// the run goes on in our modes.
void stop_with_modes_restored(int) {
    const int saved_errno = errno;
    set_modes_if_foreground(saved_modes);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGTSTP, &default_action, nullptr);
    raise(SIGTSTP);  // pending: SIGTSTP is blocked while this handler runs
    sigset_t only_stop;
    sigemptyset(&only_stop);
    sigaddset(&only_stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only_stop, nullptr);  // stopped here until SIGCONT
    sigprocmask(SIG_BLOCK, &only_stop, nullptr);
    sigaction(SIGTSTP, &stop_action, nullptr);
    take_back_program_modes();
    errno = saved_errno;
}

// `fg` or `bg` after any stop (Ctrl+Z, SIGSTOP, a background read): the shell has its own
// modes on the terminal.
void resume_program_modes(int) {
    const int saved_errno = errno;
    take_back_program_modes();
    raise_wake_signal(continued_wake);  // a write(): async-signal-safe
    errno = saved_errno;
}

struct Handled {
    int signal;
    void (*handler)(int);
};

// Every signal whose default action ends the process (SIGKILL aside, which cannot be caught):
// the terminal must not be left without echo whatever ends the run. Job control keeps its own
// handlers. The real-time signals' range is known only at run time.
constexpr std::array ending_signals = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
};
constexpr std::size_t most_handled = ending_signals.size() + 2 + 64;

struct HandledList {
    std::array<Handled, most_handled> entries{};
    std::size_t count = 0;
};

HandledList make_handled() {
    HandledList list;
    const auto add = [&list](int signal, void (*handler)(int)) {
        if (list.count < list.entries.size()) list.entries[list.count++] = {signal, handler};
    };
    for (const int signal : ending_signals)
        add(signal, restore_and_reraise);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        add(signal, restore_and_reraise);
    add(SIGTSTP, stop_with_modes_restored);
    add(SIGCONT, resume_program_modes);
    return list;
}

// Made before any handler is installed, and only read after.
const HandledList handled = make_handled();
std::array<struct sigaction, most_handled> previous_actions{};
std::array<bool, most_handled> handler_installed{};

sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for (std::size_t i = 0; i < handled.count; ++i)
        sigaddset(&set, handled.entries[i].signal);
    return set;
}

void install_handlers() {
    for (std::size_t i = 0; i < handled.count; ++i) {
        const Handled& h = handled.entries[i];
        struct sigaction current {};
        sigaction(h.signal, nullptr, &current);
        // An ignored signal (nohup, a background job's SIGINT, a shell without job control's
        // SIGTSTP) must stay ignored, and a handler the program set up is its own business.
        handler_installed[i] =
            (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!handler_installed[i]) continue;
        struct sigaction action {};
        action.sa_handler = h.handler;
        action.sa_mask = handled_set();  // one handler at a time
        action.sa_flags = SA_RESTART;
        if (h.signal == SIGTSTP) stop_action = action;
        sigaction(h.signal, &action, &previous_actions[i]);
    }
}

void remove_handlers() {
    for (std::size_t i = 0; i < handled.count; ++i) {
        if (handler_installed[i])
            sigaction(handled.entries[i].signal, &previous_actions[i], nullptr);
        handler_installed[i] = false;
    }
}

}  // namespace

SpareRoom<TerminalMode> TerminalMode::spare_;

std::unique_ptr<TerminalMode> TerminalMode::enter(int fd) {
    if (active || !isatty(fd)) return nullptr;
    saved_fd = fd;
    have_saved = 0;
    const bool foreground = tcgetpgrp(fd) == getpgrp();
    if (foreground) {
        // Changed at once, so that nothing typed from now on is echoed.
        termios modes{};
        if (tcgetattr(fd, &modes) != 0) return nullptr;
        saved_modes = modes;
        program_modes = modes_for_run(modes);
        have_saved = 1;
    }
    active = 1;  // before the handlers can run
    modes_pending = foreground ? 0 : 1;
    install_handlers();
    if (foreground && tcsetattr(fd, TCSANOW, &program_modes) != 0) {
        remove_handlers();
        active = 0;
        modes_pending = 0;
        return nullptr;
    }
    return std::unique_ptr<TerminalMode>(new (std::nothrow) TerminalMode);
}

void TerminalMode::wake_on_continue(WakeSignal wake) {
    continued_wake = static_cast<sig_atomic_t>(wake);
}

bool TerminalMode::waiting_for_foreground() const {
    return modes_pending != 0;
}

void TerminalMode::retake_if_foreground() {
    if (!modes_pending) return;
    // Blocked, so that a handler cannot change the modes halfway through.
    const sigset_t block = handled_set();
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &block, &old);
    if (modes_pending) take_back_program_modes();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TerminalMode::~TerminalMode() {
    // Block the signals while restoring, so a handler cannot run halfway through.
    const sigset_t block = handled_set();
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &block, &old);
    set_modes_if_foreground(saved_modes);
    active = 0;
    modes_pending = 0;
    continued_wake = -1;
    remove_handlers();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void TerminalMode::give_back_now() {
    // From another thread on the way to the process's end: the modes found before, and no
    // handler acts on them again. Only async-signal-safe calls, like the handlers'.
    set_modes_if_foreground(saved_modes);
    active = 0;
}

}  // namespace gfx
