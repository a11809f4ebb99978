/*
 * A backend's side of the shared Screen. Key changes gather in the link's own fields without
 * taking the lock. hand_over_keys copies them to the screen only if try_lock_for_backend gets the
 * lock, so the backend never waits on the program. The link also installs the backend's present
 * wake and shows the program's lock depth in shared memory. display_lost runs the handler given at
 * construction, then ends the process.
 */
#include "gfx/screen_link.h"

#include <cstdlib>
#include <mutex>

#include "gfx/backend.h"
#include "gfx/keys/key_codes.h"

namespace gfx {

SpareRoom<ScreenLink> ScreenLink::spare_;

ScreenLink::ScreenLink(Screen& shared, LostDisplay on_lost) : screen_(shared), on_lost_(on_lost) {
    std::lock_guard guard(screen_.lock);
    width_ = screen_.framebuffer.width;
    height_ = screen_.framebuffer.height;
}

ScreenLink::~ScreenLink() {
    // Clears the screen's wake only if this link set it; see set_wake.
    set_wake(PresentWake{});
}

void ScreenLink::hold_key(int scancode, bool held) {
    // Only scancodes 1 to 127 are kept; 0 and 128 are dropped.
    if (scancode <= 0 || scancode >= scancode_count) return;
    held_[static_cast<std::size_t>(scancode)] = held;
    keys_waiting_ = true;
}

void ScreenLink::hold_keys(const std::array<bool, scancode_count>& held) {
    // An unchanged set of keys forces no hand-over.
    if (held == held_) return;
    held_ = held;
    keys_waiting_ = true;
}

void ScreenLink::release_all_keys() {
    held_ = {};
    dead_keys_.reset();
    keys_waiting_ = true;
}

void ScreenLink::typed(std::string_view code) {
    push_key_code(pending_, code);
    keys_waiting_ = true;
}

void ScreenLink::typed_key(const TypedKey& key) {
    dead_keys_.type(key, pending_);
    keys_waiting_ = true;
}

void ScreenLink::close_requested() {
    typed(extended_code(extended::close_request));
}

void ScreenLink::set_wake(PresentWake wake) {
    std::lock_guard guard(screen_.lock);
    // Clearing is for the link whose wake it is: the terminal's keys, stopped once a window has
    // the keyboard, must not silence the window.
    if (wake.wake == nullptr && !wakes_) return;
    screen_.present_wake = wake;
    // Remembers that the wake is this link's, so that only this link's clear removes it.
    wakes_ = wake.wake != nullptr;
}

void ScreenLink::show_lock_in(std::atomic<std::uint32_t>* shown) {
    std::lock_guard guard(screen_.lock);
    screen_.lock_shown = shown;
    // Starts the shared value at the current depth, so the other process sees a lock that is
    // already held.
    if (shown != nullptr) shown->store(screen_.lock_depth > 0 ? 1 : 0);
}

bool ScreenLink::hand_over_keys() {
    if (!keys_waiting_) return true;
    auto guard = try_lock_for_backend(screen_);
    // The program holds the lock, so the keys stay pending for a later call.
    if (!guard.owns_lock()) return false;
    publish_keys();
    return true;
}

void ScreenLink::publish_keys() {
    if (!keys_waiting_) return;
    while (pending_.count > 0)
        push_key_code(screen_.keys, pop_key_code(pending_));
    screen_.held = held_;
    keys_waiting_ = false;
    if (screen_.keys_wake.wake != nullptr) screen_.keys_wake.wake(screen_.keys_wake.context);
}

void ScreenLink::display_lost() const {
    on_lost_();
    // The facility's handler ends the process; should one ever return, the run ends all the same.
    std::_Exit(display_lost_exit_status);
}

int ScreenLink::program_locks() const {
    std::lock_guard guard(screen_.lock);
    return screen_.lock_depth;
}

}  // namespace gfx
