#pragma once

// The one way a backend meets the program. A backend translates its system's events into the
// calls below (a key held or let go, a key typed, the focus gone, the close button, the display
// lost) and copies the rows that take_frame hands it; what a key means to the queue, what a
// focus change clears, when the program may be disturbed and how a lost display ends the run
// are decided here, once for every backend.
//
// Every call but display_lost is made on the backend's own thread (a backend without one makes
// them from its callbacks, between two of the program's calls). Nothing here waits for the
// program: a hand-over only tries the screen lock, and says when the program held it.

#include <array>
#include <cstddef>
#include <new>
#include <string_view>

#include "gfx/keys/key_queue.h"
#include "gfx/keys/typed_key.h"
#include "gfx/screen.h"
#include "gfx/spare_room.h"

namespace gfx {

// Gives back what the facility changed (the terminal's modes) and ends the process with
// display_lost_exit_status; never returns.
using LostDisplay = void (*)();

class ScreenLink {
  public:
    ScreenLink(Screen& shared, LostDisplay on_lost);
    ~ScreenLink();
    ScreenLink(const ScreenLink&) = delete;
    ScreenLink& operator=(const ScreenLink&) = delete;

    // Made with new (std::nothrow): the terminal's link has room even when the heap has none.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return spare_.allocate(size);
    }
    static void operator delete(void* block) noexcept { spare_.release(block); }

    // The framebuffer's size, which stays as it is while a backend runs; 0 x 0 without a screen.
    int width() const { return width_; }
    int height() const { return height_; }

    // Keys by PC set-1 scancode; others are ignored.
    void key_down(int scancode) { hold_key(scancode, true); }
    void key_up(int scancode) { hold_key(scancode, false); }
    void hold_key(int scancode, bool held);
    // The whole held table at once, for a system that reports its keyboard's state.
    void hold_keys(const std::array<bool, scancode_count>& held);
    // The keyboard went elsewhere (focus lost or gained, a new keymap): nothing counts as held,
    // and a dead accent waiting for its letter is forgotten.
    void release_all_keys();

    // A key code for the queue (gfx/keys/key_codes.h), as typed.
    void typed(std::string_view code);
    // A press through the layout: its own code, or its character with dead keys composed.
    void typed_key(const TypedKey& key);
    // The close button: the program decides, the window stays.
    void close_requested();

    // Whether keys are waiting to be handed over (the program held the lock last time).
    bool keys_waiting() const { return keys_waiting_; }
    // The keys this link holds; read once its backend has stopped.
    const std::array<bool, scancode_count>& held() const { return held_; }

    // What the program's outermost unlock calls when it leaves a frame complete, so that the
    // backend shows it at once instead of polling. Cleared when the link goes; clearing through
    // a link that set none leaves another link's wake in place.
    void set_wake(PresentWake wake);
    // Where the program's lock is shown to another process (Screen::lock_shown); nullptr stops
    // it.
    void show_lock_in(std::atomic<std::uint32_t>* shown);

    // Hands the keys over, unless the program holds the screen lock right now: false then, and
    // they wait for the next try.
    bool hand_over_keys();

    // Hands the keys over and takes the rows the program completed since the last take:
    // calls copy(framebuffer, rows) under the lock, rows clamped to the framebuffer (empty when
    // nothing changed). False, with nothing taken, when the program holds the lock.
    template <typename Copy>
    bool take_frame(Copy&& copy) {
        auto guard = try_lock_for_backend(screen_);
        if (!guard.owns_lock()) return false;
        publish_keys();
        const RowSpan rows = take_marked_rows(screen_);
        copy(static_cast<const Image&>(screen_.framebuffer), rows);
        return true;
    }

    // The display went away: nothing can be shown or read any more, and the run did not end by
    // Escape. Any thread may call it; it does not return.
    [[noreturn]] void display_lost() const;

    // lock_screen calls the program has not yet matched, for a backend that checks them.
    int program_locks() const;

  private:
    void publish_keys();

    Screen& screen_;
    LostDisplay on_lost_;
    int width_ = 0;
    int height_ = 0;
    KeyQueue pending_;  // codes typed since the last hand-over, oldest first
    std::array<bool, scancode_count> held_{};
    bool keys_waiting_ = false;
    bool wakes_ = false;  // the screen's present_wake is this link's
    DeadKeys dead_keys_;

    static SpareRoom<ScreenLink> spare_;
};

}  // namespace gfx
