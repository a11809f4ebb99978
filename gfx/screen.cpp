#include "gfx/screen.h"

#include <algorithm>

namespace gfx {

void mark_rows(Screen& screen, RowSpan rows) {
    const int last_screen_row = screen.framebuffer.height - 1;
    rows.first_row = std::max(rows.first_row, 0);
    rows.last_row = std::min(rows.last_row, last_screen_row);
    screen.marked = joined(screen.marked, rows);
}

RowSpan take_marked_rows(Screen& screen) {
    const RowSpan rows = screen.marked;
    screen.marked = RowSpan{};
    return rows;
}

void lock(Screen& screen) {
    screen.lock.lock();
    if (++screen.lock_depth == 1 && screen.lock_shown != nullptr) screen.lock_shown->store(1);
}

void unlock(Screen& screen, RowSpan rows) {
    PresentWake wake;
    {
        // Taking the mutex once more tells us safely whether this thread is the holder: a
        // recursive mutex only lets its owner in again, so lock_depth > 0 here means it is ours.
        std::lock_guard guard(screen.lock);
        mark_rows(screen, rows);
        if (screen.lock_depth > 0) {
            if (--screen.lock_depth == 0 && screen.lock_shown != nullptr)
                screen.lock_shown->store(0);
            screen.lock.unlock();
        }
        if (screen.lock_depth == 0 && !screen.marked.empty()) wake = screen.present_wake;
    }
    // Once the lock is free, or the woken backend would find it taken. What the wake uses
    // goes only when the screen is closed, which a program does not do while it draws.
    if (wake.wake != nullptr) wake.wake(wake.context);
}

std::unique_lock<std::recursive_mutex> try_lock_for_backend(Screen& screen) {
    std::unique_lock guard(screen.lock, std::try_to_lock);
    // Owning it means no lock_screen is outstanding: only the program's thread nests it, and
    // it would be holding the mutex. The check keeps that true if a backend ever nested it.
    if (guard.owns_lock() && screen.lock_depth > 0) guard.unlock();
    if (guard.owns_lock() && screen.lock_held_elsewhere != nullptr &&
        screen.lock_held_elsewhere->load() != 0)
        guard.unlock();
    return guard;
}

}  // namespace gfx
